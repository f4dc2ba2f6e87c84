/*
 * Checks how roomset and organization messages change the held organizations. The roomset table
 * sends one message to a fresh world that starts with one polled roomset, rs1, and then looks at
 * three things that can change separately: the stored list, the record under the server's key and
 * the reference list. A roomset's record is either the polled type or the type written by a full
 * stream message, and many checks turn on which of them is held. The last test follows one
 * organization through full messages and patches and counts the signals for a changed inactivity
 * time.
 */
#include <functional>
#include <string>
#include <variant>

#include "tests/ulvi_common/api/syncer/sse/updates/stream_updates_fixture.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"

namespace ulvi::test {
namespace {

using base::json::Json;

// Searches the stored list, not the accessible roomsets an organization offers through roomSets(),
// so it also finds one that no reference names. Gives null when the oid is not there.
std::shared_ptr<ObservableRoomset> roomsetIn(const ObservableOrganization& o, const std::string& oid) {
  for (const auto& rs : o.dtoRoomsets().peek())
    if (rs->oid() == oid) return rs;
  return nullptr;
}

// Null when the polled type is held instead, so a non-null result proves that a full stream
// message was written.
const ulvicore::PutRoomsetCreateRequest* streamRecord(const ObservableRoomset& rs) {
  return holding<ulvicore::PutRoomsetCreateRequest>(rs.SourceDTO_Roomset().get(kLogistic));
}

// The check gets no snapshot, as every world starts the same: one roomset, rs1, labelled "Wing",
// in the organization "care".
struct RoomsetCase {
  const char* name;
  StreamSide side;
  const char* message;
  std::function<void(StreamWorld&)> check;
  friend void PrintTo(const RoomsetCase& c, std::ostream* os) { *os << c.name; }
};

const RoomsetCase kRoomsetCases[] = {
    {"an unknown roomset of the current organization is created and referenced", StreamSide::Core,
     R"({"type": "roomset", "oid": "rs2", "label": "East", "organizationLabel": "care", "operation": "full",
         "featureCloseFollowUpWindowMinutes": 15,
         "roomList": [{"oid": "r1", "sensor": {"settings": {"bedExitTimeRanges": [{"startHourLocalTime": 8,
                                                                                  "note": "dropped"}]}}}]})",
     [](StreamWorld& w) {
       // The unknown key "note" deep in the room list does not keep the record from being read.
       // The list itself is then left out of what is stored, and the new reference is appended
       // after rs1.
       auto rs = roomsetIn(*w.care, "rs2");
       ASSERT_NE(rs, nullptr);
       EXPECT_EQ(rs->organizationLabel(), "care");
       ASSERT_NE(streamRecord(*rs), nullptr);
       EXPECT_EQ(streamRecord(*rs)->featureCloseFollowUpWindowMinutes, 15);
       EXPECT_FALSE(streamRecord(*rs)->roomList);  // the rooms' own models hold the rooms
       EXPECT_EQ(refsOf(w.care->SourceDTO_RoomsetRefs(), kLogistic), (std::vector<std::string>{"rs1", "rs2"}));
       EXPECT_EQ(rs->label(), "East");
     }},
    {"kiosk: an unknown roomset is kept in the stored list without a reference", StreamSide::Kiosk,
     R"({"oid": "rs2", "label": "East", "organizationLabel": "care"})",
     [](StreamWorld& w) {
       // Stored list and reference list part ways here: rs2 is created with its record, but the
       // references still name rs1 alone.
       auto rs = roomsetIn(*w.care, "rs2");
       ASSERT_NE(rs, nullptr);
       EXPECT_NE(streamRecord(*rs), nullptr);
       EXPECT_EQ(refsOf(w.care->SourceDTO_RoomsetRefs(), kLogistic), std::vector<std::string>{"rs1"});
     }},
    {"a roomset marked deleted changes nothing", StreamSide::Core,
     R"({"oid": "rs1", "label": "%$%DELETED Wing", "organizationLabel": "care"})",
     [](StreamWorld& w) {
       // The held type is still the polled one, so the message's record was not written, and the
       // roomset was not removed from the stored list either.
       EXPECT_TRUE(std::holds_alternative<ulvicore::Roomset>(*w.wing->SourceDTO_Roomset().get(kLogistic)));
       EXPECT_EQ(w.care->dtoRoomsets().size(), 1u);
     }},
    {"a full record replaces the polled record whole", StreamSide::Core,
     R"({"oid": "rs1", "label": "Wing B", "organizationLabel": "care", "operation": "delete"})",
     [](StreamWorld& w) {
       // The operation is "delete", yet the message is taken as a full record: rs1 stays in the
       // list, and its record changes from the polled type to the stream type.
       ASSERT_NE(streamRecord(*w.wing), nullptr);
       EXPECT_EQ(streamRecord(*w.wing)->label, "Wing B");
       EXPECT_EQ(w.care->dtoRoomsets().size(), 1u);
     }},
    {"a roomset of an organization neither listed nor current is dropped", StreamSide::Core,
     R"({"oid": "rs9", "label": "Far", "organizationLabel": "elsewhere"})",
     [](StreamWorld& w) {
       EXPECT_EQ(w.care->dtoRoomsets().size(), 1u);
       EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessRoomset - organization elsewhere not held, roomset rs9 dropped"));
     }},
    {"a roomset without organization label is refused", StreamSide::Core, R"({"oid": "rs2", "label": "East"})",
     [](StreamWorld& w) {
       // The current organization is not used as a fallback. The label is required even though
       // "care" would be at hand.
       EXPECT_EQ(w.care->dtoRoomsets().size(), 1u);
       EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessRoomset - missing organizationLabel"));
     }},
    {"a roomset whose record does not read is created without a record", StreamSide::Core,
     R"({"oid": "rs2", "label": "East", "organizationLabel": "care", "roomList": {"r1": {}}})",
     [](StreamWorld& w) {
       // The room list is an object where a list is needed, so reading fails. By then the roomset
       // has been created, but the record and the reference come later and are both missing.
       auto rs = roomsetIn(*w.care, "rs2");
       ASSERT_NE(rs, nullptr);
       EXPECT_TRUE(rs->SourceDTO_Roomset().empty());
       EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessRoomset - error processing data"));
       EXPECT_EQ(refsOf(w.care->SourceDTO_RoomsetRefs(), kLogistic), std::vector<std::string>{"rs1"});
     }},
};

class RoomsetMessages : public ::testing::TestWithParam<RoomsetCase> {};

// A fresh world for each case keeps the counts and reference lists independent of the order in
// which cases run.
TEST_P(RoomsetMessages, Apply) {
  StreamWorld w;
  const auto& c = GetParam();
  (c.side == StreamSide::Core ? w.core() : w.kiosk()).ProcessRoomsets(Json::parse(c.message));
  c.check(w);
}

INSTANTIATE_TEST_SUITE_P(StreamUpdates, RoomsetMessages, ::testing::ValuesIn(kRoomsetCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Both streams patch the held record, polled or streamed; the envelope itself is never read as a record.
TEST(RoomsetUpdates, PatchChangesOnlyThePatchedKeyOnBothStreams) {
  for (auto side : {StreamSide::Core, StreamSide::Kiosk}) {
    StreamWorld w;
    auto& handler = side == StreamSide::Core ? w.core() : w.kiosk();
    // The first replace can be applied and the second cannot, because its path runs through the
    // room list. Both outcomes are checked after one message.
    const auto patch = Json::parse(R"({"oid": "rs1", "label": "Wing", "organizationLabel": "care",
        "operation": "patch", "data": [{"op": "replace", "path": "/featureCloseFollowUpWindowMinutes", "value": 20},
                                       {"op": "replace", "path": "/roomList/0/label", "value": "x"}]})");
    handler.ProcessRoomsets(patch);
    // The record must still be of the polled type: a patch edits what is held and does not turn it
    // into a stream record.
    const auto* polled = holding<ulvicore::Roomset>(w.wing->SourceDTO_Roomset().get(kLogistic));
    ASSERT_NE(polled, nullptr);
    EXPECT_EQ(polled->featureCloseFollowUpWindowMinutes, 20);
    EXPECT_EQ(polled->label, "Wing");
    EXPECT_EQ(polled->oid, "rs1");
    EXPECT_TRUE(w.logged("SSE - ULVICORE - Applied roomset patch: /featureCloseFollowUpWindowMinutes = 20"));
    EXPECT_TRUE(w.logged("Error applying replace patch to roomset for path: /roomList/0/label"));

    // Without an operation the message counts as a full record and replaces the polled one. It has
    // no follow-up window, so the earlier 20 is gone and the 20 checked below can only come from
    // the second patch.
    handler.ProcessRoomsets(Json::parse(R"({"oid": "rs1", "label": "Wing", "organizationLabel": "care",
        "featureFallEnabled": true})"));
    handler.ProcessRoomsets(patch);
    ASSERT_NE(streamRecord(*w.wing), nullptr);
    EXPECT_EQ(streamRecord(*w.wing)->featureCloseFollowUpWindowMinutes, 20);
    // Survives the patch, which shows that the stream record was edited in place and not rebuilt
    // from the message.
    EXPECT_EQ(streamRecord(*w.wing)->featureFallEnabled, true);
  }
}

TEST(RoomsetUpdates, NewRoomsetGoesToTheOrganizationTheMessageNames) {
  StreamWorld w;
  auto other = w.org("other");
  // The organization has to be listed to be found by its label; "care" remains the current one, so
  // the message's label must decide.
  w.store().setOrganizationList({w.care, other});
  w.core().ProcessRoomsets(Json::parse(R"({"oid": "rs5", "label": "North", "organizationLabel": "other"})"));
  EXPECT_NE(roomsetIn(*other, "rs5"), nullptr);
  EXPECT_EQ(roomsetIn(*w.care, "rs5"), nullptr);
  EXPECT_EQ(refsOf(other->SourceDTO_RoomsetRefs(), kLogistic), std::vector<std::string>{"rs5"});
  // Found there the next time: no second roomset.
  w.core().ProcessRoomsets(Json::parse(R"({"oid": "rs5", "label": "North 2", "organizationLabel": "other"})"));
  EXPECT_EQ(other->dtoRoomsets().size(), 1u);
}

TEST(RoomsetUpdates, KioskNeverMakesASecondRoomsetOfOneItCannotSee) {
  StreamWorld w;
  w.care->SourceDTO_RoomsetRefs().set(kLogistic, {});  // rs1 is stored but not among the accessible roomsets
  // Confirms the setup: rs1 is out of sight for the accessible view while the stored list still
  // has it.
  ASSERT_TRUE(w.care->roomSets()->empty());
  w.kiosk().ProcessRoomsets(Json::parse(R"({"oid": "rs1", "label": "Wing", "organizationLabel": "care"})"));
  // The kiosk handler must look in the stored list before it creates anything. The count stays 1,
  // and the record lands on the existing roomset.
  EXPECT_EQ(w.care->dtoRoomsets().size(), 1u);
  EXPECT_NE(streamRecord(*w.wing), nullptr);
}

TEST(OrganizationUpdates, InactivityChangeSignalsOnce) {
  StreamWorld w;
  // The argument is spliced into the data object after readyToMigrate, so it has to begin with a
  // comma; the closing braces end data and message. The organization is found by oid, as the label
  // "ignored" matches none.
  auto full = [](const char* licencing) {
    return Json::parse(std::string(R"({"type": "organization", "oid": "care", "organizationLabel": "ignored",
                                       "operation": "full", "data": {"readyToMigrate": true)") +
                       licencing + "}}");
  };
  w.core().ProcessOrganizations(full(R"(, "licencing": {"inactivityLogoutSeconds": 300})"));
  EXPECT_EQ(w.inactivitySignals(), 1);
  EXPECT_EQ(w.care->SourceDTO_ErpData().get(kLogistic)->licencing->inactivityLogoutSeconds, 300);
  w.core().ProcessOrganizations(full(R"(, "licencing": {"inactivityLogoutSeconds": 300})"));
  EXPECT_EQ(w.inactivitySignals(), 1);  // unchanged: no signal

  // The count in the log covers all three elements, including the "test" operation and the bare 5.
  // Neither of these undoes the replace before them, so the value goes from 300 to 600 and a
  // second signal follows.
  w.core().ProcessOrganizations(Json::parse(R"({"oid": "care", "operation": "patch", "data": [
      {"op": "replace", "path": "/licencing/inactivityLogoutSeconds", "value": 600},
      {"op": "test", "path": "/x", "value": 1}, 5]})"));
  EXPECT_EQ(w.inactivitySignals(), 2);
  EXPECT_TRUE(w.logged("SSE - ULVICORE - Processing 3 organization patches"));
  EXPECT_TRUE(w.logged("SSE - ULVICORE - Applied organization patch: /licencing/inactivityLogoutSeconds = 600"));

  // Text where seconds are needed makes the data unreadable as a whole. The held 600 stays, and no
  // signal is sent.
  w.core().ProcessOrganizations(full(R"(, "licencing": {"inactivityLogoutSeconds": "soon"})"));
  EXPECT_TRUE(w.logged("SSE - ULVICORE - Error parsing organization data"));
  EXPECT_EQ(w.care->SourceDTO_ErpData().get(kLogistic)->licencing->inactivityLogoutSeconds, 600);
  EXPECT_EQ(w.inactivitySignals(), 2);

  w.core().ProcessOrganizations(Json::parse(R"({"oid": "nobody", "data": {}})"));
  EXPECT_TRUE(w.logged("SSE - ULVICORE - ProcessOrganization - organization nobody not found"));
  w.kiosk().ProcessOrganizations(full(R"(, "licencing": {"inactivityLogoutSeconds": 60})"));
  EXPECT_EQ(w.inactivitySignals(), 2);  // the kiosk stream ignores organization messages
}

}  // namespace
}  // namespace ulvi::test
