#include <gtest/gtest.h>

#include <string>
#include <vector>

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
