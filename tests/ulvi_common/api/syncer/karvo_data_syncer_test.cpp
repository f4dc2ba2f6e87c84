// The syncer's one-second clock: it ticks only while something shows `now` or a value derived from it.
#include "ulvi_common/api/syncer/karvo_data_syncer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/api/syncer/syncer_fakes.h"

namespace ulvi::syncer {
namespace {

using namespace std::chrono_literals;
using test::FakeSyncer;

struct ClockCase {
  const char* label;
  SyncDuration (*read)(const KarvoDataSyncer&);
};

class SyncerClock : public testing::TestWithParam<ClockCase> {
 protected:
  base::async::ManualScheduler scheduler;
  base::sys::FakeClock wall;
  base::sys::ScopedClock installed{wall};
};

TEST_P(SyncerClock, TicksOnlyWhileObserved) {
  SyncerEnvironment env;
  env.scheduler = &scheduler;
  FakeSyncer syncer(SyncerKind::UlvicoreSPFleet, ULVIAPI{}, nullptr, env);
  syncer.setSp_last(wall.now());
  syncer.setSse_last(wall.now());
  EXPECT_EQ(scheduler.pendingCount(), 0u);  // nobody shows the clock: nothing wakes the loop

  // An unobserved read is the wall clock of the moment, without a tick.
  wall.advance(5s);
  EXPECT_EQ(GetParam().read(syncer), 5s);
  EXPECT_EQ(scheduler.pendingCount(), 0u);

  std::vector<SyncDuration> seen;
  auto shown = base::rx::autorun([&] { seen.push_back(GetParam().read(syncer)); });
  EXPECT_EQ(seen, std::vector<SyncDuration>{5s});  // at once
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  for (int i = 0; i < 3; ++i) {
    wall.advance(1s);
    scheduler.advance(1s);
  }
  EXPECT_EQ(seen, (std::vector<SyncDuration>{5s, 6s, 7s, 8s}));  // then each second

  shown.dispose();
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  wall.advance(10s);
  scheduler.advance(10s);
  EXPECT_EQ(seen.size(), 4u);

  // Shown again: the current value at once, and the ticks resume.
  auto again = base::rx::autorun([&] { seen.push_back(GetParam().read(syncer)); });
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.back(), 18s);
  wall.advance(1s);
  scheduler.advance(1s);
  EXPECT_EQ(seen.back(), 19s);

  syncer.dispose();
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, SyncerClock,
    testing::Values(ClockCase{"sp_lastSince", [](const KarvoDataSyncer& s) { return s.sp_lastSince(); }},
                    ClockCase{"sse_lastSince", [](const KarvoDataSyncer& s) { return s.sse_lastSince(); }},
                    ClockCase{"now",
                              [](const KarvoDataSyncer& s) {
                                return std::chrono::duration_cast<SyncDuration>(s.now() - s.sp_last());
                              }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace ulvi::syncer
