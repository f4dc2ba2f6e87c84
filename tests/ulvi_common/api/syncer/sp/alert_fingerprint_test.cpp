#include "ulvi_common/api/syncer/sp/alert_fingerprint.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/colliding_ids.h"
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

TEST_F(AlertFingerprintTest, FindsByIdThenByTheOtherGenerationsFingerprintAndNeverByAnEmptyId) {
  using A = ApiType;
  const std::int64_t t = 1'700'000'000'000;
  const AlertList list = {
      makeAlert({.apiType = A::openAPI, .date = atMs(t + 100), .id = "a", .room = "101", .type = AlertType::fall}),
      makeAlert({.apiType = A::openAPI, .date = atMs(t + 5'000), .id = "", .room = "102", .type = AlertType::fall}),
      makeAlert({.apiType = A::openAPI, .date = atMs(t + 9'000), .id = "", .room = "", .type = AlertType::bedExit}),
  };
  auto find = [&](AlertInit init) { return findExistingAlertByFingerprint(list, *makeAlert(std::move(init))); };
  EXPECT_EQ(find({.date = atMs(0), .id = "a", .type = AlertType::unknown}), 0);  // same id, whatever else
  EXPECT_EQ(find({.apiType = A::ulvicore, .date = atMs(t + 400), .id = "b", .room = "101", .type = AlertType::fall}),
            0);
  EXPECT_EQ(find({.apiType = A::ulvicore, .date = atMs(t + 500), .id = "b", .room = "101", .type = AlertType::fall}),
            -1);
  // Two ids of one server are two alerts, whatever they share.
  EXPECT_EQ(find({.apiType = A::openAPI, .date = atMs(t + 400), .id = "b", .room = "101", .type = AlertType::fall}),
            -1);
  // Two id-less alerts are two alerts unless their fingerprints agree.
  EXPECT_EQ(find({.apiType = A::openAPI, .date = atMs(t + 7'000), .id = "", .room = "103", .type = AlertType::fall}),
            -1);
  EXPECT_EQ(find({.apiType = A::openAPI, .date = atMs(t + 5'200), .id = "", .room = "102", .type = AlertType::fall}),
            1);
  // No room and an empty room never meet.
  EXPECT_EQ(find({.apiType = A::ulvicore,
                  .date = atMs(t + 9'000),
                  .id = "",
                  .room = std::nullopt,
                  .type = AlertType::bedExit}),
            -1);
  // Without a readable date a record has no fingerprint: it meets others by its id only.
  EXPECT_EQ(find({.apiType = A::ulvicore,
                  .date = atMs(t + 400),
                  .id = "b",
                  .room = "101",
                  .type = AlertType::fall,
                  .undated = true}),
            -1);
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
  // Id-less twins of one server: the later replaces the earlier only from the engine's own source.
  auto first = makeAlert({.apiType = ApiType::openAPI, .date = atMs(5'000), .id = "", .room = "1"});
  auto second = makeAlert({.apiType = ApiType::openAPI, .date = atMs(5'300), .id = "", .room = "1"});
  AlertList list;
  EXPECT_EQ(mergeFetchedAlert(list, first, kOpenApiSource, kOpenApiSource, kTagOpenApiFull), MergeOutcome::added);
  EXPECT_EQ(mergeFetchedAlert(list, second, kOpenApiSource, "ulvicore", kTagOpenApiFull), MergeOutcome::dropped);
  EXPECT_EQ(list, AlertList{first});
  EXPECT_EQ(mergeFetchedAlert(list, second, kOpenApiSource, kOpenApiSource, kTagOpenApiFull), MergeOutcome::replaced);
  EXPECT_EQ(list, AlertList{second});
  // Another id with the same fingerprint is another alert.
  auto other = makeAlert({.apiType = ApiType::openAPI, .date = atMs(5'100), .id = "b", .room = "1"});
  EXPECT_EQ(mergeFetchedAlert(list, other, kOpenApiSource, kOpenApiSource, kTagOpenApiFull), MergeOutcome::added);
  EXPECT_EQ(list, (AlertList{second, other}));
  EXPECT_TRUE(takeAlertLines().empty());
}

// One alert of a page, as written in the table below.
struct Row {
  std::string id;
  std::optional<std::string> room;
  std::int64_t ms;
  ApiType api = ApiType::openAPI;
  AlertType type = AlertType::fall;
  bool video = false;
  std::optional<std::string> status{};
};

std::shared_ptr<ObservableAlert> alertOf(const Row& r) {
  auto a =
      makeAlert({.apiType = r.api, .date = atMs(r.ms), .id = r.id, .room = r.room, .status = r.status, .type = r.type});
  a->setHasVideo(r.video);
  return a;
}

// What a merged list shows of each alert: enough to tell any two outcomes apart.
std::vector<std::string> shownList(const AlertList& list) {
  std::vector<std::string> out;
  for (const auto& a : list)
    out.push_back(a->id() + "|" + generateAlertFingerprint(*a) + "|" + std::to_string(static_cast<int>(a->apiType())) +
                  "|" + (a->hasVideo() ? "v" : "-") + "|" + a->status().value_or("null"));
  return out;
}

// Key hashes as the index's seam sees them: as they are, all one (every key collides with every other), and in
// two classes (long runs that the tables' removals must keep reachable).
std::uint64_t allCollide(std::uint64_t) { return 0; }
std::uint64_t twoClasses(std::uint64_t h) { return h & 1; }

// The index merges as the scan does, page after page, with the ids and fingerprints of held alerts changing
// under it: same-id updates that move an alert to another room or second (so two held alerts come to share a
// fingerprint), a fingerprint match that renames a held alert, id-less twins, the other generation's records, a
// source that may not replace, and a list that held alerts before the index was made; and the same when keys'
// hashes collide.
TEST_F(AlertFingerprintTest, TheIndexedMergeGivesWhatTheScanGives) {
  using A = ApiType;
  const std::int64_t t = 1'700'000'000'000;
  const std::vector<Row> held = {{"h1", "101", t}, {"", "102", t + 1'000}};
  const std::vector<std::vector<Row>> pages = {
      {{"a", "101", t + 5'000}, {"b", "102", t + 5'000}, {"", "103", t + 6'000}, {"", "103", t + 6'400}},
      // "b" moves to "a"'s room and second: the two share a fingerprint, the first one met keeps winning.
      {{"b", "101", t + 5'200}, {"c", "101", t + 4'700}, {"a", "104", t + 9'000}},
      // Now "b" is the only holder of that fingerprint; a new id with it renames "b".
      {{"d", "101", t + 5'100}, {"b", "101", t + 5'000}, {"", "102", t + 1'300}},
      // The core server's records meet the open ones by fingerprint and by id; the open ones come again.
      {{"k1", "104", t + 9'000, A::ulvicore},
       {"d", "101", t + 5'000, A::ulvicore, AlertType::fall, false, "Unknown"},
       {"a", "103", t + 6'000, A::openAPI, AlertType::fall, true, "True Detection"},
       {"o9", "104", t + 8'800, A::openAPI, AlertType::fall, true}},
      // Another type in one room and second is another alert; a bed exit twin, an id-less one.
      {{"e", "101", t + 5'000, A::openAPI, AlertType::bedExit}, {"", std::nullopt, t}, {"", std::nullopt, t + 200}},
      {{"h1", std::nullopt, t + 200}, {"f", "", t}, {"", "", t}, {"e", "105", t + 5'000, A::ulvicore}},
  };
  for (const auto hashed : {static_cast<std::uint64_t (*)(std::uint64_t)>(nullptr), &allCollide, &twoClasses})
    for (const std::string_view given : {kOpenApiSource, kUlvicoreSource}) {
      SCOPED_TRACE(std::string(given) + (hashed == nullptr       ? ""
                                         : hashed == &allCollide ? ", all collide"
                                                                 : ", two classes"));
      AlertList scanned, indexed;
      for (const auto& r : held) {
        scanned.push_back(alertOf(r));
        indexed.push_back(alertOf(r));
      }
      FetchedAlertIndex index(indexed, hashed);
      for (std::size_t p = 0; p < pages.size(); ++p) {
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
          SCOPED_TRACE("page " + std::to_string(p) + " row " + std::to_string(i));
          const auto probe = alertOf(pages[p][i]);
          EXPECT_EQ(index.find(*probe), findExistingAlertByFingerprint(scanned, *probe));
          const auto scanOutcome =
              mergeFetchedAlert(scanned, alertOf(pages[p][i]), kOpenApiSource, given, kTagOpenApiFull);
          EXPECT_EQ(index.merge(alertOf(pages[p][i]), kOpenApiSource, given, kTagOpenApiFull), scanOutcome);
        }
        EXPECT_EQ(shownList(indexed), shownList(scanned)) << "after page " << p;
      }
      EXPECT_GT(scanned.size(), held.size());
    }
}

// With every hash one, only the held alert itself tells keys apart; an alert replaced under a new id and
// fingerprint is found under those alone.
TEST_F(AlertFingerprintTest, CollidingKeysAreToldApartAndAReplacedAlertLeavesItsKeys) {
  const std::int64_t t = 1'700'000'000'000;
  AlertList list;
  FetchedAlertIndex index(list, &allCollide);
  // Probed with the other generation's records, which may meet the held ones by fingerprint.
  auto probe = [&](std::string id, std::optional<std::string> room, std::int64_t ms, AlertType type = AlertType::fall) {
    return index.find(*makeAlert(
        {.apiType = ApiType::openAPI, .date = atMs(ms), .id = std::move(id), .room = std::move(room), .type = type}));
  };
  auto merge = [&](std::string id, std::optional<std::string> room, std::int64_t ms) {
    return index.merge(makeAlert({.apiType = ApiType::ulvicore,
                                  .date = atMs(ms),
                                  .id = std::move(id),
                                  .room = std::move(room),
                                  .type = AlertType::fall}),
                       kUlvicoreSource, kUlvicoreSource, kTagUlvicoreFull);
  };
  EXPECT_EQ(merge("a", "101", t), MergeOutcome::added);
  EXPECT_EQ(merge("b", "102", t), MergeOutcome::added);
  EXPECT_EQ(merge("", std::nullopt, t + 3'000), MergeOutcome::added);
  // Each part of a fingerprint counts: room, second, type; "noroom" is how a missing room is written.
  EXPECT_EQ(probe("x", "101", t + 400), 0);
  EXPECT_EQ(probe("x", "102", t), 1);
  EXPECT_EQ(probe("x", "103", t), -1);
  EXPECT_EQ(probe("x", "101", t + 600), -1);
  EXPECT_EQ(probe("x", "101", t, AlertType::bedExit), -1);
  EXPECT_EQ(probe("", "noroom", t + 3'000), 2);
  EXPECT_EQ(probe("", "", t + 3'000), -1);
  EXPECT_EQ(probe("b", "999", 0), 1);

  // "a" comes again from another room and second: its old fingerprint no longer finds it.
  EXPECT_EQ(merge("a", "105", t + 9'000), MergeOutcome::replaced);
  EXPECT_EQ(probe("x", "101", t), -1);
  EXPECT_EQ(probe("x", "105", t + 9'000), 0);
  // Another id of the same server with "b"'s fingerprint is another alert: both are found by their ids, and the
  // first held by the fingerprint.
  EXPECT_EQ(merge("c", "102", t + 200), MergeOutcome::added);
  EXPECT_EQ(probe("b", "999", 0), 1);
  EXPECT_EQ(probe("c", "999", 0), 3);
  EXPECT_EQ(probe("x", "102", t), 1);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]->room(), "105");
}

// What a server chooses cannot make the fetch's index walk every row, nor fold distinct ids into one: ids sharing
// one std::hash value, rows without a readable date, and one server's rows of one room, type and second are all
// kept, in table probes proportional to their count (the seed fixed, so the count is the same at every run).
TEST_F(AlertFingerprintTest, CraftedIdsUndatedRowsAndOneSecondsRowsAreAllKeptInLinearProbes) {
  setKeyHashSeed(7);
  constexpr std::size_t kRows = 2'000;
  const auto crafted = ulvi::test::idsCollidingUnderStdHash(kRows);
  const std::int64_t t = 1'700'000'000'000;
  struct Kind {
    const char* name;
    std::function<AlertInit(std::size_t)> row;
  };
  const std::vector<Kind> kinds = {
      {"ids sharing one std::hash",
       [&](std::size_t i) {
         return AlertInit{
             .apiType = ApiType::ulvicore, .date = atMs(t + std::int64_t(i) * 1'000), .id = crafted[i], .room = "1"};
       }},
      {"undated rows",
       [&](std::size_t i) {
         return AlertInit{.apiType = ApiType::ulvicore,
                          .date = atMs(0),
                          .id = "u" + std::to_string(i),
                          .room = "1",
                          .undated = true};
       }},
      {"one room, type and second",
       [&](std::size_t i) {
         return AlertInit{.apiType = ApiType::ulvicore, .date = atMs(t), .id = "s" + std::to_string(i), .room = "1"};
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    AlertList list;
    FetchedAlertIndex index(list);
    const auto before = FlatPositions::probes();
    for (int page = 0; page < 2; ++page)  // the second time, every row is found by its id
      for (std::size_t i = 0; i < kRows; ++i)
        index.merge(makeAlert(kind.row(i)), kUlvicoreSource, kUlvicoreSource, kTagUlvicoreFull);
    EXPECT_EQ(list.size(), kRows);
    EXPECT_LT(FlatPositions::probes() - before, 40 * kRows);
  }
}

}  // namespace
}  // namespace ulvi::sp::test
