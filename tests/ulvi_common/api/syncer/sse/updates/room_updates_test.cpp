/*
 * Checks what room messages from a stream do to the held records, the update codes and the
 * reference lists. A table case builds a fresh world, snapshots the record of r1, passes one
 * message to the core or kiosk handler and hands world and snapshot to the case's check. Bursts
 * are played twice, batched and one by one, and the two end states are compared as JSON instead of
 * with written-out results. The remaining tests drive a world by hand, and in the longest one each
 * expected label depends on all the sends before it. Records and codes are kept per server key, so
 * one room can hold different ones under kLogistic and kBroker.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tests/ulvi_common/api/syncer/sse/updates/stream_updates_fixture.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace ulvi::test {
namespace {

using base::json::Json;

// One message and its expected effect. The check gets the world after the message and the record
// as it was before it, so a case can assert either single fields or equality with the old record.
// googletest finds PrintTo by its name and uses it to show the case name in reports.
struct RoomCase {
  const char* name;
  StreamSide side;
  const char* message;
  std::function<void(StreamWorld&, const ulvicore::Room& before)> check;
  friend void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }
};

// Needs a record with at least one stay whose alert is set; neither is checked here, so a case
// must be sure of both before it calls this.
const ulvicore::Alert& firstAlert(const ulvicore::Room& r) { return *r.admissionList.front().alert; }

// Each message goes to room "r1" as the stream delivers it; every one carries an update code.
const RoomCase kRoomCases[] = {
    {"full record without label keeps the held label and settings it leaves out", StreamSide::Core,
     R"({"type": "room", "oid": "r1", "operation": "full", "popt": 41, "ucode": 5,
         "sensor": {"settings": {"enableBedExitDetection": false}}})",
     [](StreamWorld& w, const ulvicore::Room&) {
       // The message carries one setting, enableBedExitDetection, and the merge works setting by
       // setting: that one turns false while the other two keep true and 30. Of the held stays 10
       // and 9 only the first survives, because the message has no admission list.
       const auto r = w.record();
       EXPECT_EQ(r.label, "Room 1");
       EXPECT_EQ(r.sensor->settings->enableBedExitDetection, false);
       EXPECT_EQ(r.sensor->settings->enableFallDetection, true);
       EXPECT_EQ(r.sensor->settings->noBedReturnDurationThreshold, 30);
       EXPECT_EQ(r.sensor->isOnline, 1);
       EXPECT_EQ(r.userSensor->wanSignal, -40);
       EXPECT_EQ(r.lastInstalledByName, "Ann");  // installation audit: incoming, else held
       EXPECT_TRUE(r.lastInstalledDate.has_value());
       EXPECT_TRUE(r.authorizedUserOIDList.empty());  // the incoming list, always
       ASSERT_EQ(r.admissionList.size(), 1u);         // only the held first stay
       EXPECT_EQ(r.admissionList.front().id, 10);
       EXPECT_EQ(*w.r1->ucode().get(kLogistic), 41);  // popt wins over ucode
     }},
    {"same alert without handled keeps the held handling and logs a stable-state change", StreamSide::Core,
     R"({"oid": "r1", "organizationLabel": "care", "popt": 1,
         "admissionList": [{"id": 10, "alert": {"oid": "a1", "code": 4}}]})",
     [](StreamWorld& w, const ulvicore::Room&) {
       // The message matches stay 10 and alert a1, so the alert's code goes from 2 to 4 and what
       // the message leaves out is filled from the held record. The log line compares the held
       // code with the message itself, not with the merged result: it says 3 → null although the
       // record still ends with code 3.
       const auto r = w.record();
       const auto& a = firstAlert(r);
       EXPECT_EQ(a.code, 4);
       EXPECT_TRUE(a.handled.has_value());
       EXPECT_EQ(a.snoozed, true);
       EXPECT_EQ(a.captureOID, "c1");
       EXPECT_EQ(r.admissionList.front().patientExternalID, "P-1");
       EXPECT_EQ(r.admissionList.front().stableState->code, 3);
       EXPECT_TRUE(w.logged("🔄 SSE UlviCore [care] - StableState changed: 3 → null (Room: r1)"));
     }},
    {"the same alert found by capture when the message has no alert oid", StreamSide::Core,
     R"({"oid": "r1", "popt": 1, "admissionList": [{"id": 10, "alert": {"captureOID": "c1"}}]})",
     [](StreamWorld& w, const ulvicore::Room&) {
       // With no oid to compare, captureOID "c1" alone identifies the held alert, and the merge
       // then supplies the missing oid "a1" along with the handling.
       const auto& a = firstAlert(w.record());
       EXPECT_EQ(a.oid, "a1");
       EXPECT_TRUE(a.handled.has_value());
     }},
    {"a new alert after a handled one arrives unhandled", StreamSide::Core,
     R"({"oid": "r1", "popt": 1, "admissionList": [{"id": 10, "alert": {"oid": "a2", "captureOID": "c2"}}]})",
     [](StreamWorld& w, const ulvicore::Room&) {
       // Neither oid nor captureOID matches the held a1 and c1, so nothing is carried over. Even
       // the code is absent, though the held alert had 2; a leak from the old alert would show a
       // new alarm as already handled.
       const auto& a = firstAlert(w.record());
       EXPECT_EQ(a.oid, "a2");
       EXPECT_FALSE(a.handled.has_value());
       EXPECT_FALSE(a.snoozed.has_value());
       EXPECT_FALSE(a.code.has_value());
     }},
    {"a new stay is taken as it came", StreamSide::Core,
     R"({"oid": "r1", "popt": 1, "admissionList": [{"id": 11, "alert": {"oid": "a1"}}]})",
     [](StreamWorld& w, const ulvicore::Room&) {
       // Stay 11 differs from the held stay 10, and that decides first: although the alert oid is
       // again a1, neither the patient id nor the handling passes from one stay to the other.
       const auto r = w.record();
       ASSERT_EQ(r.admissionList.size(), 1u);
       EXPECT_FALSE(r.admissionList.front().patientExternalID.has_value());
       EXPECT_FALSE(firstAlert(r).handled.has_value());
     }},
    {"kiosk: a record without admissions leaves the room without any", StreamSide::Kiosk,
     R"({"oid": "r1", "popt": 1, "label": "Renamed"})",
     [](StreamWorld& w, const ulvicore::Room&) {
       // The kiosk side differs from the core side here: a missing admission list empties the
       // stays, where the core stream keeps the first one. Settings are still merged with the held
       // ones.
       const auto r = w.record();
       EXPECT_TRUE(r.admissionList.empty());
       EXPECT_EQ(r.label, "Renamed");
       EXPECT_EQ(r.sensor->settings->enableFallDetection, true);
     }},
    {"core patch of a nested switch", StreamSide::Core,
     R"({"oid": "r1", "operation": "patch", "ucode": 8,
         "data": [{"op": "replace", "path": "/sensor/settings/enableFallDetection", "value": false},
                  {"op": "add", "path": "/label", "value": "ignored"},
                  {"op": "replace", "value": "no path"}]})",
     [](StreamWorld& w, const ulvicore::Room& before) {
       // Comparing with a changed copy of the old record proves that nothing else moved. The "add"
       // on the label and the replace without a path have no effect, so the label stays "Room 1",
       // and neither stops the walk or the storing of code 8.
       auto expected = before;
       expected.sensor->settings->enableFallDetection = false;
       EXPECT_EQ(w.record(), expected);
       EXPECT_TRUE(w.logged("SSE - ULVICORE - Applied room patch: /sensor/settings/enableFallDetection = false"));
       EXPECT_EQ(*w.r1->ucode().get(kLogistic), 8);
     }},
    {"kiosk patch of a nested switch, and of a label it does not apply", StreamSide::Kiosk,
     R"({"oid": "r1", "operation": "patch", "ucode": 8,
         "data": [{"op": "replace", "path": "sensor/settings/enableFallDetection", "value": false},
                  {"op": "replace", "path": "/label", "value": "Other"},
                  {"op": "replace", "path": "/version", "value": 12}]})",
     [](StreamWorld& w, const ulvicore::Room& before) {
       // The first path has no leading slash and is applied all the same. Version goes from 7 to
       // 12, the label stays as held, and unlike the core stream the kiosk writes no line for an
       // applied patch.
       auto expected = before;
       expected.sensor->settings->enableFallDetection = false;
       expected.version = 12;
       EXPECT_EQ(w.record(), expected);
       EXPECT_FALSE(w.loggedPrefix("SSE - ULVICORE - Applied room patch"));
     }},
    {"a path through the admission list is logged and the record kept", StreamSide::Core,
     R"({"oid": "r1", "operation": "patch", "popt": 9,
         "data": [{"op": "replace", "path": "/admissionList/0/alert/handled", "value": null},
                  {"op": "replace", "path": "/sensor/isOnline", "value": "yes"},
                  {"op": "replace", "path": "/label", "value": "Kept going"}]})",
     [](StreamWorld& w, const ulvicore::Room& before) {
       // Two replaces fail for different reasons, one because its path runs through a list and one
       // because "yes" is no value for a number. Each is logged by its path, and the third is
       // still applied.
       auto expected = before;
       expected.label = "Kept going";  // the walk goes on after a failed replace
       EXPECT_EQ(w.record(), expected);
       EXPECT_TRUE(w.logged("Error applying replace patch for path: /admissionList/0/alert/handled"));
       EXPECT_TRUE(w.logged("Error applying replace patch for path: /sensor/isOnline"));
       EXPECT_EQ(*w.r1->ucode().get(kLogistic), 9);  // the update code is still stored
     }},
    {"kiosk: a path ending at sensor and a text for a switch are refused", StreamSide::Kiosk,
     R"({"oid": "r1", "operation": "patch", "popt": 2,
         "data": [{"op": "replace", "path": "/sensor", "value": {}},
                  {"op": "replace", "path": "/sensor/settings/enableFollowUp", "value": "on"},
                  {"op": "replace", "path": "/sensor/settings/enableFollowUp", "value": null}]})",
     [](StreamWorld& w, const ulvicore::Room& before) {
       // The held record has no enableFollowUp, so the closing null must leave it equal to the
       // snapshot as well. The second log check is met by a single matching line and does not tell
       // how many replaces of that path were refused.
       EXPECT_EQ(w.record(), before);
       EXPECT_TRUE(w.logged("Error applying replace patch for path: /sensor"));
       EXPECT_TRUE(w.logged("Error applying replace patch for path: /sensor/settings/enableFollowUp"));
     }},
    {"a patch element whose path is a number ends the walk", StreamSide::Core,
     R"({"oid": "r1", "operation": "patch", "popt": 2,
         "data": [{"op": "replace", "path": "/label", "value": "First"},
                  {"op": "replace", "path": 7, "value": "x"},
                  {"op": "replace", "path": "/externalID", "value": "never"}]})",
     [](StreamWorld& w, const ulvicore::Room& before) {
       // Elements are applied in order and not rolled back: "First" stays, the numeric path stops
       // the walk, and the externalID after it is never reached. A replace that merely fails, by
       // contrast, lets the walk continue.
       auto expected = before;
       expected.label = "First";
       EXPECT_EQ(w.record(), expected);
       EXPECT_TRUE(w.logged("Error applying JSON patch"));
     }},
    {"a delete changes no record and stores the update code", StreamSide::Core,
     R"({"oid": "r1", "operation": "delete", "popt": 77})",
     [](StreamWorld& w, const ulvicore::Room& before) {
       // Only the code moves, to 77. The record must stay because removing the room is left to the
       // polling named in the log line.
       EXPECT_EQ(w.record(), before);
       EXPECT_EQ(*w.r1->ucode().get(kLogistic), 77);
       EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessRoom - delete of room r1 left to fleet polling"));
     }},
    {"a message of another organization is not matched against this one's rooms", StreamSide::Core,
     R"({"oid": "r1", "organizationLabel": "elsewhere", "popt": 3, "label": "Other"})",
     [](StreamWorld& w, const ulvicore::Room& before) {
       // The oid r1 exists in "care", but the message names an organization that is not held, so
       // the search must not fall back to the current one. The missing code shows that the message
       // stopped before any write.
       EXPECT_EQ(w.record(), before);
       EXPECT_FALSE(w.r1->ucode().contains(kLogistic));
     }},
    {"a full record that does not read changes nothing", StreamSide::Core, R"({"oid": "r1", "popt": 3, "label": 12})",
     [](StreamWorld& w, const ulvicore::Room& before) {
       // A number where the label needs text makes the whole record unreadable. Reading comes
       // before writing, so neither the record nor code 3 is stored.
       EXPECT_EQ(w.record(), before);
       EXPECT_FALSE(w.r1->ucode().contains(kLogistic));
       EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessRooms error"));
     }},
    {"without an update code the record is written but no reference", StreamSide::Core,
     R"({"oid": "r1", "label": "New name"})",
     [](StreamWorld& w, const ulvicore::Room&) {
       // The order of steps shows here: the record is written first and the missing code is
       // noticed afterwards. The message therefore ends in an error although the new label is
       // already in place.
       EXPECT_EQ(w.record().label, "New name");
       EXPECT_FALSE(w.r1->ucode().contains(kLogistic));
       EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessRooms error"));
     }},
};

class RoomMessages : public ::testing::TestWithParam<RoomCase> {};

TEST_P(RoomMessages, Apply) {
  StreamWorld w;
  // Taken before the message is processed. record() returns a copy, so later writes to the room
  // cannot change the snapshot.
  const auto before = w.record();
  const auto& c = GetParam();
  auto& handler = c.side == StreamSide::Core ? w.core() : w.kiosk();
  handler.ProcessRooms(Json::parse(c.message));
  c.check(w, before);
}

// googletest allows only letters, digits and underscores in these names, so the sentences in the
// table cannot serve; the index gives names such as "case0".
INSTANTIATE_TEST_SUITE_P(StreamUpdates, RoomMessages, ::testing::ValuesIn(kRoomCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A patch with an empty data list changes no field, which leaves the references as the only effect
// to look at.
TEST(RoomUpdates, CoreStreamReferencesTheRoomOnceInItsRoomsetAndOrganization) {
  for (auto side : {StreamSide::Core, StreamSide::Kiosk}) {
    StreamWorld w;
    // Emptied so that a reference added by the message can be seen; the roomset's list is left
    // alone and already names r1.
    w.care->SourceDTO_RoomRefs().set(kLogistic, {});
    ASSERT_EQ(w.r1->roomset(), w.wing);
    (side == StreamSide::Core ? w.core() : w.kiosk())
        .ProcessRooms(Json::parse(R"({"oid": "r1", "operation": "patch", "popt": 5, "data": []})"));
    // The core stream adds r1 to the organization's list and the kiosk stream does not. The
    // roomset's list must hold r1 exactly once on both sides.
    const auto expected = side == StreamSide::Core ? std::vector<std::string>{"r1"} : std::vector<std::string>{};
    EXPECT_EQ(refsOf(w.care->SourceDTO_RoomRefs(), kLogistic), expected);
    EXPECT_EQ(refsOf(w.wing->SourceDTO_RoomRefs(), kLogistic), std::vector<std::string>{"r1"});  // no duplicate
  }
}

// Two handlers work on one fleet under different server keys. The patch sent to the broker's
// handler must change only the record and the code kept under kBroker.
TEST(RoomUpdates, EachServerWritesOnlyItsOwnRecord) {
  StreamWorld w;
  StreamUpdates broker(StreamSide::Core, kBroker, {.fleet = [&w] {
                         w.store();
                         return w.store_;
                       }});
  auto r2 = w.room(*w.care, w.wing.get(), "r2");
  // Gives r2 a record from the broker beside its logistic one. The patch needs it, since a
  // server's messages are matched and applied to that server's own record.
  r2->SourceDTO_Rooms().set(kBroker, ulvicore::Room{.oid = "r2"});
  broker.ProcessRooms(Json::parse(R"({"oid": "r2", "operation": "patch", "popt": 4, "data": [
      {"op": "replace", "path": "label", "value": "B"}]})"));
  EXPECT_EQ(holding<ulvicore::Room>(r2->SourceDTO_Rooms().get(kBroker))->label, "B");
  EXPECT_EQ(holding<ulvicore::Room>(r2->SourceDTO_Rooms().get(kLogistic))->label, "r2");  // other server untouched
  EXPECT_EQ(*r2->ucode().get(kBroker), 4);
}

// A burst of room messages that arrives together is applied in one reactive batch; the store must end as
// it ends when the messages are applied one by one.
struct BurstMessage {
  bool broker;  // else the logistic server's stream
  const char* message;
};
// Holds no expected values. The result of playing the messages one by one serves as the
// expectation for the batch.
struct BurstCase {
  const char* name;
  std::vector<BurstMessage> messages;
  friend void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }
};

// In the first case the third message has no label, so it must find the "A" that the first one
// left, before the fourth sets "B". A batch that hid earlier writes from later messages would
// break this. The last case also includes a message whose update code is text, so a failing
// message in mid-burst has to end the same way in both runs.
const BurstCase kBurstCases[] = {
    {"one room's full records and patches in turn: each merges with the one before",
     {{false, R"({"oid": "r1", "operation": "full", "popt": 1, "label": "A", "sensor": {"isOnline": 0}})"},
      {false, R"({"oid": "r1", "operation": "patch", "popt": 2,
                  "data": [{"op": "replace", "path": "/sensor/isOnline", "value": 1}]})"},
      {false, R"({"oid": "r1", "operation": "full", "popt": 3, "dashboardPosition": 1,
                  "admissionList": [{"id": 10, "alert": {"oid": "a1", "code": 5}}]})"},
      {false, R"({"oid": "r1", "operation": "full", "popt": 4, "label": "B"})"}}},
    {"a room deleted and re-added",
     {{false, R"({"oid": "r2", "operation": "full", "popt": 1, "label": "Two"})"},
      {false, R"({"oid": "r2", "operation": "delete", "popt": 2})"},
      {false, R"({"oid": "r2", "operation": "full", "popt": 3, "label": "Two again", "dashboardPosition": 0})"},
      {false, R"({"oid": "r2", "operation": "patch", "popt": 4,
                  "data": [{"op": "replace", "path": "/label", "value": "Two, patched"}]})"}}},
    {"two servers' messages interleaved, for the same rooms",
     {{true, R"({"oid": "r1", "operation": "full", "popt": 1, "label": "Broker one"})"},
      {false, R"({"oid": "r1", "operation": "full", "popt": 2, "label": "Logistic one"})"},
      {true, R"({"oid": "r2", "operation": "patch", "popt": 3,
                 "data": [{"op": "replace", "path": "/label", "value": "Broker two"}]})"},
      {false, R"({"oid": "r2", "operation": "delete", "popt": 4})"},
      {true, R"({"oid": "r1", "operation": "full", "popt": 5, "dashboardPosition": 9})"},
      {false, R"({"oid": "r1", "operation": "full", "popt": "bad", "label": "unread"})"},
      {false, R"({"oid": "r2", "operation": "full", "popt": 6, "label": "Logistic two"})"}}},
};

class RoomBursts : public ::testing::TestWithParam<BurstCase> {};

// The run function builds its own world each time, so the two runs share nothing but the messages,
// and returns everything compared as one JSON value.
TEST_P(RoomBursts, InOneBatchAsOneByOne) {
  auto run = [](bool batched) {
    StreamWorld w;
    auto r2 = w.room(*w.care, w.wing.get(), "r2", 2);
    // Both rooms get a broker record with a label of its own, so that a write landing under the
    // wrong server key changes the compared state.
    for (const auto& room : {w.r1, r2})
      room->SourceDTO_Rooms().set(kBroker,
                                  ulvicore::Room{.label = *room->oid() + " at the broker", .oid = room->oid()});
    StreamUpdates broker(StreamSide::Core, kBroker, {.fleet = [&w] {
                           w.store();
                           return w.store_;
                         }});
    // The rooms view as the grid observes it: in a batch its reaction runs once, after the last message.
    std::vector<std::string> view;
    int viewRuns = 0;
    auto observer = base::rx::autorun([&] {
      ++viewRuns;
      view.clear();
      for (const auto& room : w.store().allRoomsSorted()) view.push_back(room->label().value_or("-"));
    });
    // Counted from here, so that runs caused by setting up the observer are left out of the limit
    // below.
    const int runsBefore = viewRuns;
    {
      // The optional makes the batch conditional while keeping its lifetime tied to this block.
      // The closing brace ends the batch, and that must happen before the view and its run count
      // are read.
      std::optional<base::rx::Batch> batch;
      if (batched) batch.emplace();
      for (const auto& m : GetParam().messages) (m.broker ? broker : w.core()).ProcessRooms(Json::parse(m.message));
    }
    if (batched) {
      // No run at all is accepted too. The limit holds for the batched run only; one by one, each
      // message may set off the reaction.
      EXPECT_LE(viewRuns - runsBefore, 1);
    }
    Json state = {{"view", view}};
    // Covers both rooms under both keys. A missing record or code becomes a JSON null, so
    // something present in one run and absent in the other counts as a difference.
    for (const auto& room : {w.r1, r2}) {
      for (const auto& key : {kLogistic, kBroker}) {
        const auto* record = holding<ulvicore::Room>(room->SourceDTO_Rooms().get(key));
        const auto* ucode = room->ucode().get(key);
        state[*room->oid()][key] = {{"record", record ? record->toJson() : Json()},
                                    {"ucode", ucode ? Json(*ucode) : Json()}};
      }
    }
    // The reference lists are compared as sequences, so a different order or a duplicate fails as
    // well.
    for (const auto& key : {kLogistic, kBroker})
      state["refs"][key] = {refsOf(w.care->SourceDTO_RoomRefs(), key), refsOf(w.wing->SourceDTO_RoomRefs(), key)};
    return state;
  };
  const Json oneByOne = run(false);
  EXPECT_EQ(run(true), oneByOne);
  // Guards the comparison above, which would also pass if both runs had shown no rooms at all.
  EXPECT_NE(oneByOne["view"], Json::array());
}

INSTANTIATE_TEST_SUITE_P(StreamUpdates, RoomBursts, ::testing::ValuesIn(kBurstCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The core stream finds rooms through an index of its own: it must find what a walk of the fleet finds while
// rooms come, go, move between organizations, gain or change their record, and the organization changes.
TEST(RoomUpdates, TheCoreStreamFindsTheRoomTheFleetHoldsNow) {
  StreamWorld w;
  auto other = w.org("other");
  w.store().setOrganizationList({w.care, other});
  w.settle();
  auto r2 = w.room(*w.care, w.wing.get(), "r2");
  auto label = [](const std::shared_ptr<ObservableRoom>& r) {
    const auto* record = holding<ulvicore::Room>(r->SourceDTO_Rooms().get(kLogistic));
    return record && record->label ? *record->label : std::string("-");
  };
  // Serves as update code and label number alike and grows with every send, even one that finds no
  // room. The number in an expected label is therefore the count of sends up to then.
  int n = 0;
  // Sends a label patch to `oid` (in `organization`, if named); the labels of r1 and r2 after it.
  auto send = [&](const std::string& oid, const char* organization = nullptr) {
    Json m = {{"oid", oid}, {"operation", "patch"}, {"popt", ++n}};
    if (organization) m["organizationLabel"] = organization;
    m["data"] = Json::array({{{"op", "replace"}, {"path", "/label"}, {"value", "L" + std::to_string(n)}}});
    w.core().ProcessRooms(m);
    return label(w.r1) + " " + label(r2);
  };
  EXPECT_EQ(send("r1"), "L1 r2");
  EXPECT_EQ(send("r2"), "L1 L2");
  // A room that gains its record from this server after the index was made, without the list changing.
  auto r3 = std::make_shared<ObservableRoom>(w.store_);
  w.care->allRooms().push_back(r3);
  // Send 3 changes nothing: r3 is in the list, but without a record from this server there is no
  // oid to find it by.
  EXPECT_EQ(send("r3"), "L1 L2");
  r3->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.label = "r3", .oid = "r3"});
  send("r3");
  EXPECT_EQ(label(r3), "L4");
  // A record that now names another oid.
  r2->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.label = "r2", .oid = "r2x"});
  // Send 5 goes to the old oid and misses, leaving the label "r2" of the record just set. Send 6
  // uses the new oid and reaches the same room.
  EXPECT_EQ(send("r2"), "L1 r2");
  EXPECT_EQ(send("r2x"), "L1 L6");
  // r1 moves to the other organization.
  w.care->allRooms().remove(w.r1);
  other->allRooms().push_back(w.r1);
  // Send 7 names the organization r1 has left and must miss, so an index entry that outlived the
  // move would show up as "L7". Send 8 names the new one and hits.
  EXPECT_EQ(send("r1", "care"), "L1 L6");
  EXPECT_EQ(send("r1", "other"), "L8 L6");
  // Without a label: the current organization first, then the list; after a switch, the new current one.
  EXPECT_EQ(send("r1"), "L9 L6");
  w.store().setCurrentOrganization(other);
  w.settle();
  EXPECT_EQ(send("r1"), "L10 L6");
  // After the switch "care" is no longer current, yet naming it still finds its room.
  EXPECT_EQ(send("r2x", "care"), "L10 L11");
  // A room that left every organization is no longer found.
  other->allRooms().remove(w.r1);
  // Send 12 has nothing to hit, so both labels stay as sends 10 and 11 left them.
  EXPECT_EQ(send("r1"), "L10 L11");
}

// Clearing the store leaves the kiosk handler without an organization to search, and it logs an
// error. The world keeps its own pointer to r1, so the record can still be read afterwards and
// shown to be unchanged.
TEST(RoomUpdates, KioskNeedsACurrentOrganization) {
  StreamWorld w;
  w.store().clearStore();
  w.kiosk().ProcessRooms(Json::parse(R"({"oid": "r1", "popt": 1, "label": "X"})"));
  EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessRooms error"));
  EXPECT_EQ(w.record().label, "Room 1");
}

}  // namespace
}  // namespace ulvi::test
