#include "ulvi_common/api/syncer/sync_manager.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"

namespace ulvi::syncer::test {
namespace {

using namespace std::chrono_literals;

TEST(SyncManagerTest, RefusesOtherOrganizationsAndTakesOverTheSameOneAfter300Seconds) {
  base::async::ManualScheduler clock;
  SyncManager lock(&clock);

  auto a = lock.tryAcquireLock("A");
  ASSERT_TRUE(a);
  clock.advance(10s);
  EXPECT_FALSE(lock.tryAcquireLock("A"));
  clock.advance(290s);  // 300 s: still the holder's
  EXPECT_FALSE(lock.tryAcquireLock("A"));
  EXPECT_FALSE(lock.tryAcquireLock("B"));
  clock.advance(1s);
  auto takenOver = lock.tryAcquireLock("A");
  ASSERT_TRUE(takenOver);
  EXPECT_EQ(lock.lockedAt(), clock.now());

  // Another organization is refused however old the holder is.
  clock.advance(3600s);
  EXPECT_FALSE(lock.tryAcquireLock("B"));
  EXPECT_EQ(lock.lockedOrganization(), "A");
}

TEST(SyncManagerTest, OnlyTheCurrentAcquisitionFreesTheLock) {
  base::async::ManualScheduler clock;
  SyncManager lock(&clock);
  auto first = lock.tryAcquireLock("A");
  ASSERT_TRUE(first);
  clock.advance(301s);
  auto second = lock.tryAcquireLock("A");
  ASSERT_TRUE(second);

  // The holder that was taken over finishes late: the new holder keeps the lock.
  lock.releaseLock(*first);
  EXPECT_TRUE(lock.isLocked());
  lock.releaseLock(SyncLockToken());
  EXPECT_TRUE(lock.isLocked());

  lock.releaseLock(*second);
  EXPECT_FALSE(lock.isLocked());
  EXPECT_FALSE(lock.lockedOrganization());
  lock.releaseLock(*second);  // a second release of the same token changes nothing
  auto b = lock.tryAcquireLock("B");
  ASSERT_TRUE(b);
  lock.releaseLock(*second);
  EXPECT_EQ(lock.lockedOrganization(), "B");

  lock.forceReleaseLock();
  EXPECT_FALSE(lock.isLocked());
}

}  // namespace
}  // namespace ulvi::syncer::test
