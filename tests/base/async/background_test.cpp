#include "base/async/background.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"

using namespace base::async;

TEST(RunInBackground, RunsOffTheLoopAndResumesOnItWithValueOrError) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  const auto loopThread = std::this_thread::get_id();
  std::thread::id workerThread;
  auto t = runInBackground([&] {
    workerThread = std::this_thread::get_id();
    return 6 * 7;
  });
  EXPECT_EQ(tevra::test::drive(s, t), 42);
  EXPECT_NE(workerThread, loopThread);

  auto failing = runInBackground([]() -> int { throw std::invalid_argument("decode"); });
  EXPECT_THROW(tevra::test::drive(s, failing), std::invalid_argument);
}

TEST(RunInBackground, ResumesOnTheRealLoopThread) {
  const auto loopThread = std::this_thread::get_id();
  auto resumedOn = []() -> Task<std::thread::id> {
    co_await runInBackground([] {});
    co_return std::this_thread::get_id();
  };
  EXPECT_EQ(tevra::test::driveGlib(resumedOn()), loopThread);
}
