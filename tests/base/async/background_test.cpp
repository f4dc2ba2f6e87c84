/*
 * Checks that background work runs away from the loop's thread while its result, value or
 * exception, comes back on it. The tests use a manual scheduler with real worker threads, one
 * without them, and the GLib loop.
 */
#include "base/async/background.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"

using namespace base::async;

TEST(RunInBackground, RunsOffTheLoopAndResumesOnItWithValueOrError) {
  ManualScheduler s(ManualScheduler::Workers::Threads);
  ScopedScheduler scoped(s);
  const auto loopThread = std::this_thread::get_id();
  std::thread::id workerThread;
  auto t = runInBackground([&] {
    workerThread = std::this_thread::get_id();
    return 6 * 7;
  });
  EXPECT_EQ(tevra::test::drive(s, t), 42);
  // The worker wrote workerThread; it is read only after drive has returned the result, so the two
  // threads do not race for it.
  EXPECT_NE(workerThread, loopThread);

  // The exception is thrown inside the job and must surface from drive with its type kept.
  auto failing = runInBackground([]() -> int { throw std::invalid_argument("decode"); });
  EXPECT_THROW(tevra::test::drive(s, failing), std::invalid_argument);
}

// A decoded answer can be tens of megabytes: the awaiter gets the worker's value itself, not a copy of it.
TEST(RunInBackground, HandsTheWorkersValueToTheAwaiterWithoutACopy) {
  ManualScheduler s(ManualScheduler::Workers::Threads);
  ScopedScheduler scoped(s);
  const int* madeAt = nullptr;
  auto awaiter = [&madeAt]() -> Task<bool> {
    auto decoding = runInBackground([&madeAt] {
      std::vector<int> v(1000, 7);
      madeAt = v.data();
      return v;
    });
    const std::vector<int> got = co_await decoding;
    // Moving a vector keeps its buffer, while copying allocates another. Equal addresses therefore
    // show that the 1000 elements were handed over and not duplicated.
    co_return got.size() == 1000 && got.data() == madeAt;
  };
  EXPECT_TRUE(tevra::test::drive(s, awaiter()));
}

TEST(RunInBackground, ResumesOnTheRealLoopThread) {
  const auto loopThread = std::this_thread::get_id();
  auto resumedOn = []() -> Task<std::thread::id> {
    co_await runInBackground([] {});
    co_return std::this_thread::get_id();
  };
  EXPECT_EQ(tevra::test::driveGlib(resumedOn()), loopThread);
}

// With the scheduler's default workers, calling runInBackground only queues the job. Both jobs
// stay untouched until runUntilIdle, then run in the order 1, 2.
TEST(RunInBackground, UnderADrivenManualSchedulerJobsRunInCallOrderOnlyWhenTheTestRunsIt) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  std::vector<int> ran;
  auto first = runInBackground([&] {
    ran.push_back(1);
    return 1;
  });
  auto second = runInBackground([&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(first.isReady());

  s.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  // Stops the test here if the task is unfinished, so get() is called only on a ready one.
  ASSERT_TRUE(first.isReady());
  EXPECT_EQ(first.get(), 1);
  EXPECT_TRUE(second.isReady());
}
