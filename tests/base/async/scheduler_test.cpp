#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/coalesced_timer.h"
#include "base/async/combinators.h"
#include "base/async/glib_scheduler.h"
#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"

using namespace base::async;

TEST(ManualScheduler, RunsEntriesAtTheirDeadlinesInCreationOrderForTies) {
  ManualScheduler s;
  std::vector<std::string> trace;
  auto log = [&](std::string what) {
    return [&, what] { trace.push_back(what + "@" + std::to_string(s.elapsedMs())); };
  };
  auto a = s.after(Millis(20), log("a"));
  auto b = s.after(Millis(10), log("b"));
  auto c = s.after(Millis(20), log("c"));
  auto p = s.post(log("p"));
  auto e = s.every(Millis(15), log("e"));
  s.advance(Millis(45));
  EXPECT_EQ(trace, (std::vector<std::string>{"p@0", "b@10", "e@15", "a@20", "c@20", "e@30", "e@45"}));
  EXPECT_FALSE(a.active());
  EXPECT_TRUE(e.active());
}

TEST(ManualScheduler, HandlesCancelOnDestructionCancelAndDetach) {
  ManualScheduler s;
  int runs = 0;
  {
    auto dropped = s.after(Millis(5), [&] { ++runs; });
  }
  s.after(Millis(5), [&] { runs += 10; }).detach();
  auto cancelled = s.after(Millis(5), [&] { runs += 100; });
  cancelled.cancel();
  // A repeating timer that cancels itself from its own callback stops.
  TimerHandle self;
  int ticks = 0;
  self = s.every(Millis(1), [&] {
    if (++ticks == 3) self.cancel();
  });
  s.advance(Millis(20));
  EXPECT_EQ(runs, 10);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(ManualScheduler, ThrowingCallbackIsReportedAndOthersStillRun) {
  ManualScheduler s;
  std::vector<std::string> errors;
  ScopedUnhandledErrorSink sink([&](std::exception_ptr e) { errors.push_back(describeError(e)); });
  bool second = false;
  auto a = s.post([] { throw std::runtime_error("cb"); });
  auto b = s.post([&] { second = true; });
  s.runUntilIdle();
  EXPECT_TRUE(second);
  EXPECT_EQ(errors, (std::vector<std::string>{"cb"}));
}

TEST(GlibScheduler, PostAfterEveryAndCancelOnTheRealLoop) {
  GlibScheduler s;
  std::vector<std::string> trace;
  // Read before scheduling: a test thread preempted between the two would otherwise see less than 30 ms.
  const auto start = s.now();
  // Posted first: when a stalled loop finds both due, sources of one priority run in the order they came.
  auto first = s.post([&] { trace.push_back("post"); });
  auto later = s.after(Millis(30), [&] { trace.push_back("after"); });
  auto cancelled = s.after(Millis(10), [&] { trace.push_back("cancelled"); });
  cancelled.cancel();
  int ticks = 0;
  auto tick = s.every(Millis(5), [&] { ++ticks; });
  // Until the ticker has run twice as well: a loop stalled past 30 ms on a loaded machine runs the due ticker
  // once, not once per missed period.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return trace.size() == 2 && ticks >= 2; }));
  EXPECT_EQ(trace, (std::vector<std::string>{"post", "after"}));
  EXPECT_GE(s.now() - start, Millis(30));
  tick.cancel();
  const int frozen = ticks;
  tevra::test::pumpGlib([] { return false; }, Millis(30));
  EXPECT_EQ(ticks, frozen);
}

TEST(GlibScheduler, DelayOnTheDefaultScheduler) {
  // Nothing installed: the process scheduler is the GLib default loop.
  auto t = delay(Millis(20));
  tevra::test::driveGlib(t);
}

TEST(GlibScheduler, CoalescedTimersFireOnASharedGridNeverBeforeAFullPeriod) {
  constexpr std::int64_t s = 1'000'000;
  struct Case {
    std::int64_t from;
    Millis period;
    std::int64_t due;
  };
  const Case cases[] = {
      {12 * s + 300'000, Millis(5'000), 20 * s},          // 17.3 s: the next 5 s point
      {10 * s, Millis(5'000), 15 * s},                    // on the grid already: exactly a period on
      {10 * s + 1, Millis(15'000), 30 * s},               // multiples of 5 s share the 5 s grid
      {3 * s + 200'000, Millis(60'000), 65 * s},          //
      {1 * s + 500'000, Millis(3'000), 5 * s},            // other whole seconds: the 1 s grid
      {7 * s + 250'000, Millis(1'500), 8 * s + 750'000},  // not whole seconds: exact
      {7 * s + 250'000, Millis(500), 7 * s + 750'000},    // under a second: exact
  };
  for (const auto& c : cases)
    EXPECT_EQ(GlibScheduler::coalescedDueUs(c.from, c.period), c.due) << c.from << " + " << c.period.count() << " ms";

  // Later firings keep the phase; a busy loop skips what it missed instead of running it in a burst.
  EXPECT_EQ(GlibScheduler::nextCoalescedDueUs(20 * s, 5 * s, 20 * s + 3'000), 25 * s);
  EXPECT_EQ(GlibScheduler::nextCoalescedDueUs(20 * s, 5 * s, 31 * s), 35 * s);
  EXPECT_EQ(GlibScheduler::nextCoalescedDueUs(20 * s, 5 * s, 30 * s), 30 * s);
}

TEST(GlibScheduler, ACoalescedTimerWakesItsLoopAtItsGridPointAndNotAfterCancel) {
  std::unique_ptr<GMainContext, decltype(&g_main_context_unref)> owned(g_main_context_new(), g_main_context_unref);
  GMainContext* context = owned.get();
  GlibScheduler s(context);
  // How long the context would sleep, read without running anything, and the clock's readings around it.
  struct Wake {
    std::int64_t before, timeoutMs, after;
  };
  auto nextWake = [&] {
    Wake w{g_get_monotonic_time(), -1, 0};
    gint priority = 0;
    g_main_context_acquire(context);
    g_main_context_prepare(context, &priority);
    gint timeout = -1;
    GPollFD fds[4];
    g_main_context_query(context, priority, &timeout, fds, 4);
    g_main_context_release(context);
    w.timeoutMs = timeout;
    w.after = g_get_monotonic_time();
    return w;
  };
  const std::int64_t armedFrom = g_get_monotonic_time();
  auto poll = everyCoalesced(s, Millis(5'000), [] {});
  const std::int64_t armedBy = g_get_monotonic_time();
  const std::int64_t due = GlibScheduler::coalescedDueUs(armedBy, Millis(5'000));
  if (GlibScheduler::coalescedDueUs(armedFrom, Millis(5'000)) != due) GTEST_SKIP() << "armed across a grid point";
  // The loop's own reading of the clock is between ours, and it rounds its sleep up to whole milliseconds.
  const Wake w = nextWake();
  EXPECT_GE(w.after + w.timeoutMs * 1000, due);
  EXPECT_LE(w.before + w.timeoutMs * 1000, due + 1000);
  poll.cancel();
  EXPECT_EQ(nextWake().timeoutMs, -1);
}
