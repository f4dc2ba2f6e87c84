/*
 * Checks that the coroutine mutex passes from holder to holder in arrival order and refuses an
 * unlock nobody is entitled to, and that StateError keeps its message apart from the prefixed
 * text.
 */
#include "base/async/async_mutex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/manual_scheduler.h"
#include "base/async/state_error.h"
#include "tests/support/drive.h"

namespace base::async {
namespace {

TEST(AsyncMutexTest, WaitersAreServedInArrivalOrderAndTheLockIsHeldByOneAtATime) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  AsyncMutex mutex;
  std::vector<std::string> trace;
  int holders = 0;
  auto worker = [&](std::string name, Millis work) -> Task<void> {
    co_await mutex.lock();
    ++holders;
    EXPECT_EQ(holders, 1);
    trace.push_back(name + "+");
    co_await delay(work);
    trace.push_back(name + "-");
    --holders;
    mutex.unlock();
  };
  // The first holds longest; later arrivals must not overtake one another.
  auto a = worker("a", Millis(300));
  auto b = worker("b", Millis(10));
  auto c = worker("c", Millis(20));
  // No task has been driven yet: each worker runs up to its first wait when called, so "a" holds
  // the lock and the other two are queued.
  EXPECT_EQ(mutex.waiting(), 2u);
  // The last arrival is driven first on purpose. It can finish only after "a" and "b" have
  // unlocked, so the trace shows arrival order and not the order of driving.
  tevra::test::drive(s, c);
  tevra::test::drive(s, a);
  tevra::test::drive(s, b);
  EXPECT_EQ(trace, (std::vector<std::string>{"a+", "a-", "b+", "b-", "c+", "c-"}));
  EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutexTest, UnlockingAFreeLockIsAnError) {
  AsyncMutex mutex;
  EXPECT_THROW(mutex.unlock(), std::logic_error);
}

TEST(StateErrorTest, TextCarriesThePrefix) {
  StateError e("Not connected!");
  EXPECT_STREQ(e.what(), "Bad state: Not connected!");
  EXPECT_EQ(e.message(), "Not connected!");
}

}  // namespace
}  // namespace base::async
