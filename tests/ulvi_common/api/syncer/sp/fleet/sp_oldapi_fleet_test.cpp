// The open API fleet poller against a loopback server: full and incremental bodies, a failed request that
// merges nothing, the cleanup guard, and room positions held back after a manual reordering.
#include <gtest/gtest.h>

#include "base/sys/clock.h"
#include "tests/ulvi_common/api/syncer/sp/fleet/fleet_sync_fixture.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/store/fleet/room_position_update_blocker.h"

namespace ulvi::syncer::test {
namespace {

using base::json::Json;

// The tests' common ground: "acme" is current before a poller is made, started() brings a poller
// past its first poll, and room() and record() read back what the store then holds for the open
// API's URL.
class OldApiFleetTest : public FleetSyncTest {
 protected:
  void SetUp() override {
    FleetSyncTest::SetUp();
    makeAcmeCurrent();
  }
  void TearDown() override {
    // The blocker is reached through static calls, so a reordering marked in one test would
    // outlast its fixture and could hold back positions in the next.
    RoomPositionUpdateBlocker::resetForTesting();
    FleetSyncTest::TearDown();
  }
  // The first poll waits for kFirstPollDelay of virtual time, so that has to pass before settle()
  // can see it end. The poller comes back with its next poll armed.
  std::shared_ptr<OldApiSPFleet> started() {
    auto syncer = makeOpen();
    scheduler_.advance(OldApiSPFleet::kFirstPollDelay);
    settle(*syncer);
    return syncer;
  }
  // Care units "rs1" to "rs<n>" with one room each. A shorter list is the start of a longer one:
  // after roomsets(10), an answer of roomsets(3) leaves out rs4 to rs10.
  static std::vector<Json> roomsets(int n) {
    std::vector<Json> out;
    for (int i = 1; i <= n; ++i) out.push_back(openRoomset("rs" + std::to_string(i), "acme", 1));
    return out;
  }
  // Null when the organization has no room of that oid.
  std::shared_ptr<ObservableRoom> room(const std::string& oid) {
    for (const auto& r : organization("acme")->allRooms().peek())
      if (r->oid() == oid) return r;
    return nullptr;
  }
  // The room must exist, as it is dereferenced unchecked. The pointer leads into the held record,
  // so a test that needs the value after a later poll or write copies it first.
  const openapi::Room* record(const std::string& oid) {
    return holding<openapi::Room>(room(oid)->SourceDTO_Rooms().get(openUrl));
  }
};

TEST_F(OldApiFleetTest, AFailedPollMergesNothingAndTheNextSendsTheKeptVersions) {
  answer("/open", pollAnswer({openRoomset("rsA", "acme", 2)}));
  auto syncer = started();
  ASSERT_EQ(pollBodies("/open").size(), 1u);
  // A person who is not the maker's administrator names no organization.
  EXPECT_EQ(server.requestsTo("/open/short-polling").at(0).body,
            R"({"roomsetList":[],"user":{"version":0},"augmented":true})");
  ASSERT_EQ(organization("acme")->allRooms().size(), 2u);
  EXPECT_EQ(syncer->sp_position(), 1);
  EXPECT_TRUE(fleet->initialized());

  // The event stream changed the room since; a request that fails must not bring the older answer back.
  openapi::Room streamed = *record("rsA-r1");
  streamed.label = "From the stream";
  room("rsA-r1")->SourceDTO_Rooms().set(openUrl, streamed);
  openTransportFails = true;
  logger_.clearLogHistory();
  nextPoll(*syncer);
  EXPECT_EQ(record("rsA-r1")->label, "From the stream");
  // The position counts merged polls: 1 after the first, still 1 after the failed one, 2 after the
  // next.
  EXPECT_EQ(syncer->sp_position(), 1);
  EXPECT_TRUE(loggedContaining("Error in sp_oldapi_fleet"));
  EXPECT_FALSE(loggedContaining("getOrganizations done"));

  openTransportFails = false;
  nextPoll(*syncer);
  const auto bodies = pollBodies("/open");
  // Three polls but two bodies: the failed request never reached the server.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_FALSE(bodies[1].contains("augmented"));
  // The kept answer is read after the poll, which works because "/open" still answers the same, so
  // its versions equal those the request was built from.
  EXPECT_EQ(bodies[1], openapi::ShortPollRequest::incremental(*syncer->keptAnswer(), std::nullopt).toJson());
  EXPECT_EQ(bodies[1]["roomsetList"][0]["roomList"].size(), 2u);
  EXPECT_EQ(syncer->sp_position(), 2);
}

// What the servers-away sign hears of each poll: a 200 without its data object is a failed exchange.
TEST_F(OldApiFleetTest, AnAnswerWithoutItsDataIsAnUnreadablePoll) {
  answer("/open", pollAnswer(roomsets(1)));
  std::vector<PollExchange> heard;
  auto syncer = makeOpen([&](FleetPollServices& s) {
    s.reportPoll = [&](const std::string& url, PollExchange outcome, const std::string&) {
      EXPECT_EQ(url, openUrl);
      heard.push_back(outcome);
    };
  });
  scheduler_.advance(OldApiSPFleet::kFirstPollDelay);
  settle(*syncer);
  // Each body goes out with status 200, so the content alone makes the exchange undecodable.
  for (const char* body : {"", R"({"status":200})", "not JSON"}) {
    answer("/open", body);
    nextPoll(*syncer);
    EXPECT_EQ(heard.back(), PollExchange::undecodable) << body;
  }
  EXPECT_EQ(heard.front(), PollExchange::decoded);
  // The unit of the first, readable poll outlives the three failed exchanges.
  EXPECT_EQ(organization("acme")->dtoRoomsets().size(), 1u);
}

TEST_F(OldApiFleetTest, AFullAnswerFarBelowTheKnownRoomsetsRemovesNothing) {
  struct Case {
    int answered;
    std::size_t remaining;
  };
  // With ten units known, answers of one or two remove nothing, while three is believed and the
  // other seven go.
  for (const Case c : {Case{1, 10}, Case{2, 10}, Case{3, 3}}) {
    SCOPED_TRACE(c.answered);
    // The models and this source's references are both emptied, so each case starts from exactly
    // the ten units of its own first poll.
    organization("acme")->dtoRoomsets().clear();
    organization("acme")->SourceDTO_RoomsetRefs().set(openUrl, {});
    answer("/open", pollAnswer(roomsets(10)));
    auto syncer = started();
    ASSERT_EQ(organization("acme")->dtoRoomsets().size(), 10u);

    answer("/open", pollAnswer(roomsets(c.answered)));
    // Position 0 makes the next poll a full one; only then is a unit missing from the answer a
    // candidate for removal.
    syncer->setSp_position(0);
    nextPoll(*syncer);
    EXPECT_EQ(organization("acme")->dtoRoomsets().size(), c.remaining);
    // Otherwise this case's poller would go on polling while the next case advances the scheduler.
    syncer->dispose();
  }
}

TEST_F(OldApiFleetTest, OneUnreadableValueKeepsItsCareUnitAndItsHeldRecord) {
  answer("/open", pollAnswer(roomsets(3)));
  auto syncer = started();
  ASSERT_EQ(organization("acme")->dtoRoomsets().size(), 3u);
  const auto held = *record("rs2-r1");
  EXPECT_FALSE(syncer->sp_dataFault());

  auto bad = roomsets(3);
  // A text where a number belongs, in the only room of rs2; rs1 and rs3 stay readable.
  bad[1]["roomList"][0]["dashboardPosition"] = "first";
  answer("/open", pollAnswer(bad));
  logger_.clearLogHistory();
  for (int poll = 0; poll < 3; ++poll) {
    syncer->setSp_position(0);  // each a full poll, whose cleanup removes what the answer does not name
    nextPoll(*syncer);
    EXPECT_EQ(organization("acme")->dtoRoomsets().size(), 3u) << "poll " << poll;
    ASSERT_TRUE(room("rs2-r1")) << "poll " << poll;
    EXPECT_EQ(*record("rs2-r1"), held);
  }
  // Three polls met the same fault, yet its path may be logged only once.
  std::size_t said = 0;
  for (const auto& e : logger_.logHistory())
    if (e.error && e.error->find("roomsetList[1].roomList[0].dashboardPosition") != std::string::npos) ++said;
  EXPECT_EQ(said, 1u) << "the record's path, logged once";
  EXPECT_TRUE(syncer->sp_dataFault());
  answer("/open", pollAnswer(roomsets(3)));
  nextPoll(*syncer);
  EXPECT_FALSE(syncer->sp_dataFault());
}

TEST_F(OldApiFleetTest, PositionsWithinFiveSecondsOfAReorderingKeepTheStoredOnes) {
  base::sys::FakeClock clock;
  // The wall clock is apart from the scheduler's virtual time: nextPoll() does not move it, so the
  // age of the reordering is exactly what the steps set.
  base::sys::ScopedClock scopedClock(clock);
  answer("/open", pollAnswer({openRoomset("rsA", "acme", 1)}));
  auto syncer = started();
  ASSERT_EQ(record("rsA-r1")->dashboardPosition, 1);

  Json moved = openRoomset("rsA", "acme", 1);
  moved["roomList"][0]["dashboardPosition"] = 9;
  answer("/open", pollAnswer({moved}));
  // Marked while the clock is still at its default start, from which the steps count their
  // seconds.
  RoomPositionUpdateBlocker::markReorderingHappened();
  struct Step {
    int secondsLater;
    std::int64_t position;
  };
  // The limit itself is outside the block: at 4 s the stored 1 stays, at 5 s the server's 9 lands.
  for (const Step step : {Step{4, 1}, Step{5, 9}}) {
    SCOPED_TRACE(step.secondsLater);
    // Puts the stored position back to 1, so each step begins alike whatever the one before it
    // merged.
    room("rsA-r1")->SourceDTO_Rooms().set(openUrl, openapi::Room{.oid = "rsA-r1", .dashboardPosition = 1});
    clock.set(base::sys::FakeClock::defaultStart() + std::chrono::seconds(step.secondsLater));
    nextPoll(*syncer);
    EXPECT_EQ(record("rsA-r1")->dashboardPosition, step.position);
  }
}

}  // namespace
}  // namespace ulvi::syncer::test
