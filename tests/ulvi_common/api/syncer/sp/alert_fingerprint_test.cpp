#include "ulvi_common/api/syncer/sp/alert_fingerprint.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/api/syncer/sp/alert_sync_fixture.h"

namespace ulvi::sp::test {
namespace {

class AlertFingerprintTest : public AlertSyncTest {};

TEST_F(AlertFingerprintTest, NamesTypePositionRoomAndRoundedSecond) {
  struct Case {
    AlertType type;
    std::optional<std::string> room;
    wire::DateTime date;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {AlertType::fall, "101", atMs(1'700'000'000'500), "3_101_1700000001"},
      {AlertType::bedExit, std::nullopt, atMs(1'700'000'000'499), "2_noroom_1700000000"},
      {AlertType::fall, "", atMs(1'700'000'000'000), "3__1700000000"},  // an empty room stays empty
      // sub-millisecond digits are dropped before rounding: 499.999 ms is 499 ms
      {AlertType::noBedReturn, "7", wire::DateTime{1'700'000'000'499'999, true}, "5_7_1700000000"},
      {AlertType::unknown, "7", atMs(-1'500), "0_7_-2"},  // halves away from zero
      {AlertType::longTermMissing, "7", atMs(-1'499), "4_7_-1"},
      {AlertType::orientationChange, "7", wire::DateTime{-1, true}, "1_7_0"},  // -1 µs is -1 ms
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(generateAlertFingerprint(*makeAlert({.date = c.date, .room = c.room, .type = c.type})), c.expected);
  }
}

TEST_F(AlertFingerprintTest, FindsByIdThenByFingerprintAndNeverByAnEmptyId) {
  const AlertList list = {
      makeAlert({.date = atMs(1'700'000'000'100), .id = "a", .room = "101", .type = AlertType::fall}),
      makeAlert({.date = atMs(1'700'000'005'000), .id = "", .room = "102", .type = AlertType::fall}),
      makeAlert({.date = atMs(1'700'000'009'000), .id = "", .room = "", .type = AlertType::bedExit}),
  };
  auto find = [&](AlertInit init) { return findExistingAlertByFingerprint(list, *makeAlert(std::move(init))); };
  EXPECT_EQ(find({.date = atMs(0), .id = "a", .type = AlertType::unknown}), 0);  // same id, whatever else
  EXPECT_EQ(find({.date = atMs(1'700'000'000'400), .id = "b", .room = "101", .type = AlertType::fall}), 0);
  EXPECT_EQ(find({.date = atMs(1'700'000'000'500), .id = "b", .room = "101", .type = AlertType::fall}), -1);
  // Two id-less alerts are two alerts unless their fingerprints agree.
  EXPECT_EQ(find({.date = atMs(1'700'000'007'000), .id = "", .room = "103", .type = AlertType::fall}), -1);
  EXPECT_EQ(find({.date = atMs(1'700'000'005'200), .id = "", .room = "102", .type = AlertType::fall}), 1);
  // No room and an empty room never meet.
  EXPECT_EQ(find({.date = atMs(1'700'000'009'000), .id = "", .room = std::nullopt, .type = AlertType::bedExit}), -1);
}

TEST_F(AlertFingerprintTest, ACoreRecordTakesTheOpenRecordsPlaceAndKeepsItsVideoFlags) {
  auto other = makeAlert({.apiType = ApiType::openAPI, .date = atMs(0), .id = "o0", .room = "1"});
  auto open = makeAlert({.apiType = ApiType::openAPI,
                         .date = atMs(1'700'000'000'000),
                         .id = "o1",
                         .room = "101",
                         .status = "True Detection",
                         .type = AlertType::fall,
                         .moderationResult = true});
  open->setHasVideo(true);
  open->setVideoAvailable(true);
  AlertList list = {other, open};

  auto core = makeAlert({.apiType = ApiType::ulvicore,
                         .date = atMs(1'700'000'000'200),
                         .id = "c1",
                         .room = "101",
                         .status = "UN",
                         .type = AlertType::fall});
  EXPECT_EQ(mergeFetchedAlert(list, core, kUlvicoreSource, kUlvicoreSource, kTagUlvicoreFull), MergeOutcome::replaced);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], core);
  EXPECT_TRUE(core->hasVideo());
  EXPECT_TRUE(core->videoAvailable());
  EXPECT_EQ(core->moderationResult(), true);
  EXPECT_EQ(core->status(), "UN");  // only an empty or "Unknown" status is taken over
  EXPECT_EQ(takeAlertLines(),
            std::vector<std::string>{
                "🔄 [DEDUP FINGERPRINT ULVICORE] Replacing OpenAPI with ULVICore, preserving hasVideo from OpenAPI"});

  // The open record of the same event arriving later only lends its flags (here: no video any more).
  auto lateOpen = makeAlert({.apiType = ApiType::openAPI,
                             .date = atMs(1'700'000'000'300),
                             .id = "c1",
                             .room = "101",
                             .status = "False Alert",
                             .type = AlertType::fall});
  core->setStatus("Unknown");
  EXPECT_EQ(mergeFetchedAlert(list, lateOpen, kOpenApiSource, kOpenApiSource, kTagOpenApiRecent),
            MergeOutcome::dropped);
  EXPECT_EQ(list, (AlertList{other, core}));
  EXPECT_FALSE(core->hasVideo());
  EXPECT_EQ(core->status(), "False Alert");
  EXPECT_EQ(
      takeAlertLines(),
      std::vector<std::string>{"⏭️  [DEDUP FINGERPRINT RECENT] Keeping ULVICore, updating hasVideo from OpenAPI"});
}

TEST_F(AlertFingerprintTest, SameKindDuplicatesFollowTheGivenSource) {
  auto first = makeAlert({.apiType = ApiType::openAPI, .date = atMs(5'000), .id = "a", .room = "1"});
  auto second = makeAlert({.apiType = ApiType::openAPI, .date = atMs(5'300), .id = "b", .room = "1"});
  AlertList list;
  EXPECT_EQ(mergeFetchedAlert(list, first, kOpenApiSource, kOpenApiSource, kTagOpenApiFull), MergeOutcome::added);
  EXPECT_EQ(mergeFetchedAlert(list, second, kOpenApiSource, "ulvicore", kTagOpenApiFull), MergeOutcome::dropped);
  EXPECT_EQ(list, AlertList{first});
  EXPECT_EQ(mergeFetchedAlert(list, second, kOpenApiSource, kOpenApiSource, kTagOpenApiFull), MergeOutcome::replaced);
  EXPECT_EQ(list, AlertList{second});
  EXPECT_TRUE(takeAlertLines().empty());
}

}  // namespace
}  // namespace ulvi::sp::test
