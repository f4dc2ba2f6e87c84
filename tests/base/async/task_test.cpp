#include <gtest/gtest.h>

#include "base/async/combinators.h"
#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"

using namespace base::async;

TEST(Task, Smoke) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  auto t = [](int x) -> Task<int> {
    co_await delay(Millis(100));
    co_return x * 2;
  }(21);
  EXPECT_FALSE(t.isReady());
  EXPECT_EQ(tevra::test::drive(s, t), 42);
  EXPECT_EQ(s.elapsedMs(), 100);
}
