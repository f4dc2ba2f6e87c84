/*
 * Feeds hand-built JSON messages to the stream handlers for users, notification channels and
 * alerts, then checks the lists, the held records and the log. Each test builds its own
 * StreamWorld, whose core() and kiosk() handlers work on the same lists, so what one creates the
 * other can delete. A message names its target by "oid" and its effect by "operation": full, patch
 * or delete; alert messages carry no operation. Log lines are compared as text, so rewording one
 * in the handlers fails these tests.
 */
#include <functional>
#include <string>
#include <variant>

#include "tests/ulvi_common/api/syncer/sse/updates/stream_updates_fixture.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"

namespace ulvi::test {
namespace {

using base::json::Json;

// The base record belongs to the current organization "care" and passes the handlers' checks. Each
// case overrides just the field it is about, so a refusal can only come from that field.
Json userRecord(const Json& extra = Json::object()) {
  Json r = {{"oid", "u1"}, {"id", "u1"}, {"organizationLabel", "care"}, {"role", 2}, {"username", "ann"}};
  // Keys in extra win over the defaults: {"role", 7} turns role 2 into 7 and leaves the other four
  // keys alone.
  r.update(extra);
  return r;
}

// The envelope's oid is independent of the one inside data. Deletes depend on that, as they send
// null data and name the user only here.
Json envelope(const char* operation, const Json& data, const char* oid = "u1") {
  return {{"type", "user"}, {"oid", oid}, {"operation", operation}, {"data", data}};
}

// Call it only where a record was stored under the key: callers dereference the result directly.
// The default key is the instance the fixture is logged in on.
const Json* heldJson(const ObservableUlviUser& u, const std::string& key = kLogistic) {
  return holding<Json>(u.SourceDTO_Users().get(key));
}

struct UserCase {
  const char* name;
  StreamSide side;
  Json message;
  bool applied;  // the record under the stream's key is the message's and the version counted one
  // An unchanged record alone would not tell which check refused the message; this line does.
  const char* line;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name on failure
  // instead of the object's bytes.
  friend void PrintTo(const UserCase& c, std::ostream* os) { *os << c.name; }
};

// User "u1" is held with a record from this server; the organization is current and migrated.
const std::vector<UserCase>& userCases() {
  static const std::vector<UserCase> cases = {
      {"a full record of the organization replaces the held one", StreamSide::Core,
       envelope("full", userRecord({{"username", "anna"}})), true,
       "SSE - ULVICORE - ProcessUser - updated user with oid: u1, version: 1"},
      {"a sensor account is skipped", StreamSide::Core, envelope("full", userRecord({{"role", 7}})), false,
       "SSE - ULVICORE - ProcessUser - skipping sensor user with oid: u1"},
      {"a notification user is skipped", StreamSide::Kiosk,
       envelope("full", userRecord({{"isNotificationUser", true}})), false,
       "SSE - ULVICORE - ProcessUser - skipping notification user with oid: u1"},
      {"a user of another organization is skipped", StreamSide::Core,
       envelope("full", userRecord({{"organizationLabel", "other"}})), false,
       "SSE - ULVICORE - ProcessUser - user u1 not accessible to current organization"},
      {"a full user message whose data is a list is not applied", StreamSide::Core, envelope("full", Json::array()),
       false, "SSE - ULVICORE - ProcessUsers - unknown operation: full or invalid data type"},
      {"a message without oid is refused", StreamSide::Core,
       Json{{"type", "user"}, {"operation", "full"}, {"data", userRecord()}}, false,
       "SSE - ULVICORE - ProcessUsers - missing oid in message"},
  };
  return cases;
}

class UserMessages : public ::testing::TestWithParam<UserCase> {};

// The held user starts without a version. An applied message stores data whole and counts the
// absent version as 0, giving 1; a refused one must leave both the record and the empty version as
// they were.
TEST_P(UserMessages, Apply) {
  StreamWorld w;
  auto held = w.user("u1", userRecord());
  const auto& c = GetParam();
  (c.side == StreamSide::Core ? w.core() : w.kiosk()).ProcessUsers(c.message);
  EXPECT_TRUE(w.logged(c.line)) << ::testing::PrintToString(w.lines());
  if (c.applied) {
    EXPECT_EQ(*heldJson(*held), c.message["data"]);
    EXPECT_EQ(held->version(), 1);
  } else {
    EXPECT_EQ(*heldJson(*held), userRecord());
    EXPECT_FALSE(held->version().has_value());
  }
  // Holds for both outcomes: an update must not add a second entry for "u1", and a refusal must
  // not drop the held one.
  EXPECT_EQ(w.users->list.size(), 1u);
}

// The names are plain sentences, and GoogleTest allows no spaces in a test name, so the index is
// used: "case0" to "case5". Inserting a case in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(StreamUpdates, UserMessages, ::testing::ValuesIn(userCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The order matters: the core stream must see the message while the list is still empty. After the
// kiosk call the user exists, and the core stream would no longer take the unknown-user path.
TEST(UserUpdates, UnknownUserIsIgnoredByTheCoreStreamAndCreatedByTheKiosk) {
  StreamWorld w;
  w.core().ProcessUsers(envelope("full", userRecord()));
  EXPECT_TRUE(w.users->list.empty());
  EXPECT_TRUE(w.logged(
      "[SSE-USER-UPDATE] ⚠️  User u1 not in store yet, ignoring SSE event (will be synced via Short Polling)"));

  w.kiosk().ProcessUsers(envelope("full", userRecord()));
  ASSERT_EQ(w.users->list.size(), 1u);
  const auto& created = w.users->list.peek().front();
  EXPECT_EQ(created->oid(), "u1");
  EXPECT_EQ(created->id(), "u1");
  EXPECT_EQ(created->version(), 1);
  EXPECT_EQ(*heldJson(*created), userRecord());
}

TEST(UserUpdates, NonMigratedOrganizationSkipsFullRecordsButNotPatches) {
  StreamWorld w;
  // This record is what makes orgIsMigrated() false; the assertion after it keeps the test from
  // passing for another reason.
  w.care->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = false});
  ASSERT_FALSE(w.care->orgIsMigrated());
  auto held = w.user("u1", userRecord());
  w.core().ProcessUsers(envelope("full", userRecord({{"username", "x"}})));
  EXPECT_TRUE(w.logged(
      "SSE - ULVICORE - ProcessUser - skipping user u1 because organization is not migrated (should use OpenAPI)"));
  EXPECT_EQ(*heldJson(*held), userRecord());

  // Two replaces count one version; a replace of /version sets the counter, then the patch adds one.
  w.core().ProcessUsers(envelope("patch", Json::parse(R"([
      {"op": "replace", "path": "/role", "value": 4},
      {"op": "replace", "path": "/profile/phone", "value": "+32"},
      {"op": "remove", "path": "/username"}, "junk",
      {"op": "replace", "path": "/password", "value": "hunter2"}])")));
  // The key comes from the user itself, with "ulvicore" when it has no instance URL, whereas
  // heldJson falls back to kLogistic.
  const auto* record = holding<Json>(held->SourceDTO_Users().get(held->apiInstanceUrl().value_or("ulvicore")));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ((*record)["role"], 4);
  // The held record has no "profile" object, so a replace on /profile/phone has to create the
  // parent. Strict JSON Patch would reject a replace of a missing target.
  EXPECT_EQ((*record)["profile"]["phone"], "+32");
  // Neither the remove operation nor the refused full record with username "x" touched the name,
  // and the "junk" entry did not stop the operations around it.
  EXPECT_EQ((*record)["username"], "ann");
  EXPECT_EQ(held->version(), 1);
  EXPECT_TRUE(w.logged("[SSE-USER-UPDATE] ✅ Role successfully updated to 4 for user u1"));
  EXPECT_TRUE(w.logged("[SSE-USER-UPDATE] 📝 Patch received for user u1: path=/password, op=replace, value=***"));
  // The fixture turns debug logging on, so this covers debug lines too: the password's value must
  // appear in none of them, not just be masked in the patch line above.
  for (const auto& line : w.lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  w.core().ProcessUsers(envelope("patch", Json::parse(R"([{"op": "replace", "path": "/version", "value": 5}])")));
  EXPECT_EQ(held->version(), 6);
}

TEST(UserUpdates, DeleteAndDeletedRecordsRemoveTheUser) {
  StreamWorld w;
  w.user("u1", userRecord());
  w.user("u2", userRecord({{"oid", "u2"}, {"id", "u2"}}));
  // The record is both deleted and of the sensor role 7, which alone would be skipped. The list
  // shrinking from 2 to 1 shows that the deleted flag is looked at first.
  w.core().ProcessUsers(envelope("full", userRecord({{"deleted", true}, {"role", 7}})));
  EXPECT_EQ(w.users->list.size(), 1u);
  w.kiosk().ProcessUsers(envelope("delete", Json(), "u2"));
  EXPECT_TRUE(w.users->list.empty());
  // For an unknown oid the attempt is logged but the confirmation is not, so the second line can
  // be read as proof that a user was really removed.
  w.core().ProcessUsers(envelope("delete", Json(), "nobody"));
  EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessUserDelete - removing user: nobody"));
  EXPECT_FALSE(w.logged("SSE - ULVICORE - ProcessUser - removed user with oid: nobody from store"));
}

// ---- notification channels ----

Json channelRecord() {
  return Json::parse(R"({"id": "3f1c2d4e-1111-4222-8333-944455556666", "oid": "3f1c2d4e-1111-4222-8333-944455556666",
      "organizationLabel": "care", "label": "Night calls", "type": "twilioCall", "enabled": true,
      "enableFallNotification": true, "schedule": {"always": true}})");
}

// The fixed oid equals the one in channelRecord(), so all these messages address the same channel.
Json channelMessage(const char* operation, const Json& data) {
  return {{"type", "notificationChannel"},
          {"oid", "3f1c2d4e-1111-4222-8333-944455556666"},
          {"operation", operation},
          {"data", data}};
}

// A full message on the core stream is merged field by field: label and type stay as held,
// enabled, schedule and roomsetIdList come from the message, and enableFallNotification, absent
// from it, survives.
TEST(ChannelUpdates, CoreMergeKeepsLabelAndTypeAndTakesTheScope) {
  StreamWorld w;
  auto held = w.channel(channelRecord());
  auto incoming = Json::parse(R"({"oid": "3f1c2d4e-1111-4222-8333-944455556666", "organizationLabel": "care",
      "label": "Renamed elsewhere", "type": "email", "enabled": false, "schedule": {"always": false},
      "roomsetIdList": ["rs1"]})");
  w.core().ProcessNotificationChannels(channelMessage("full", incoming));
  const auto* record = held->SourceDTO_NotificationChannels().get(kLogistic);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ((*record)["label"], "Night calls");
  EXPECT_EQ((*record)["type"], "twilioCall");
  EXPECT_EQ((*record)["enableFallNotification"], true);
  EXPECT_EQ((*record)["enabled"], false);
  EXPECT_EQ((*record)["schedule"], Json::parse(R"({"always": false})"));
  EXPECT_EQ((*record)["roomsetIdList"], Json::array({"rs1"}));

  incoming["enabled"] = nullptr;  // a null keeps the held value
  w.core().ProcessNotificationChannels(channelMessage("full", incoming));
  // The first merge set enabled to false, so false here means the null was skipped; storing it
  // would make the field null.
  EXPECT_EQ((*held->SourceDTO_NotificationChannels().get(kLogistic))["enabled"], false);

  // Only full messages protect the label. A patch that names /label does change it.
  w.core().ProcessNotificationChannels(
      channelMessage("patch", Json::parse(R"([{"op": "replace", "path": "/label", "value": "Day calls"}])")));
  EXPECT_EQ(held->label(), "Day calls");
}

TEST(ChannelUpdates, KioskCreatesAndReplacesTheCoreStreamIgnoresUnknown) {
  StreamWorld w;
  w.core().ProcessNotificationChannels(channelMessage("full", channelRecord()));
  EXPECT_TRUE(w.channels->list.empty());

  w.kiosk().ProcessNotificationChannels(channelMessage("full", channelRecord()));
  ASSERT_EQ(w.channels->list.size(), 1u);
  // Leaving out the label tells replacing from merging: a merge would still hold "Night calls"
  // afterwards.
  auto replacement = Json::parse(R"({"oid": "3f1c2d4e-1111-4222-8333-944455556666", "organizationLabel": "care"})");
  w.kiosk().ProcessNotificationChannels(channelMessage("full", replacement));
  EXPECT_FALSE(w.channels->list.peek().front()->SourceDTO_NotificationChannels().get(kLogistic)->contains("label"));

  w.core().ProcessNotificationChannels(channelMessage("delete", Json()));
  EXPECT_TRUE(w.channels->list.empty());
}

// ---- alerts ----

TEST(AlertUpdates, DetectionSetsTheStatusOfTheAlertFoundByIdOrCapture) {
  StreamWorld w;
  // Both alerts start as "Unknown" and have nothing but an id. The alert "c7" is found because its
  // id equals a message's captureOID.
  auto make = [](const char* id) {
    return std::make_shared<ObservableAlert>(AlertInit{.id = id, .status = std::string("Unknown")});
  };
  auto a1 = make("a1");
  auto c7 = make("c7");
  w.alerts->push_back(a1);
  w.alerts->push_back(c7);

  struct Case {
    Json message;
    std::shared_ptr<ObservableAlert> alert;
    const char* status;
  };
  // The cases run in order on the same two alerts, so each starts from the status the one before
  // left. Alert a1 goes Unknown, True Detection, Unconfirmed, Unknown, and the last case must
  // leave it there. The second case has null data, so its detection is read from payload.
  const Case cases[] = {
      {Json::parse(R"({"type": "alert", "oid": "x", "data": {"detection": "FA", "captureOID": "c7"}})"), c7,
       "False Alert"},
      {Json::parse(R"({"oid": "a1", "data": null, "payload": {"detection": "TD"}})"), a1, "True Detection"},
      {Json::parse(R"({"oid": "a1", "data": {"detection": "UN"}})"), a1, "Unconfirmed"},  // as alert polling reads it
      {Json::parse(R"({"oid": "a1", "data": {"detection": "??"}})"), a1, "Unknown"},
      {Json::parse(R"({"oid": "a1", "data": {"captureOID": "c7"}})"), a1, "Unknown"},  // no detection: no change
  };
  for (const auto& c : cases) {
    w.core().ProcessAlert(c.message);
    EXPECT_EQ(c.alert->status(), c.status) << c.message.dump();
  }
  // The line names the message's oid "x", although the alert changed is "c7".
  EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessAlert - updated alert x status to False Alert"));
  EXPECT_EQ(c7->status(), "False Alert");

  w.kiosk().ProcessAlert(Json::parse(R"({"oid": "a1", "data": {"detection": "FA"}})"));
  EXPECT_EQ(a1->status(), "Unknown");  // the kiosk stream drops alert messages
}

}  // namespace
}  // namespace ulvi::test
