/*
 * Checks how long a URL and JWT pair stays blocked after being cached, using a manual clock so
 * that 300 seconds pass at once. The fixture installs its scheduler before the cache is used, and
 * advancing it both shortens the reported wait and fires the removal timers. A separate test
 * checks the text form of an entry.
 */
#include "ulvi_common/api/jwt_401_cache.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"

namespace ulvi::api {
namespace {

using namespace std::chrono_literals;

class Jwt401CacheTest : public ::testing::Test {
 protected:
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  Jwt401Cache cache;
  // Empties the cache while the scheduler is still alive and installed.
  void TearDown() override { cache.clear(); }
};

TEST_F(Jwt401CacheTest, BlocksThePairForThreeHundredSecondsIncludingTheExpiryInstant) {
  const std::string url = "https://a.example.com/user";
  EXPECT_FALSE(cache.getRemainingWaitTime(url, "jwt"));
  cache.cacheJwt401(url, "jwt");
  EXPECT_TRUE(cache.isJwtCached(url, "jwt"));
  EXPECT_EQ(cache.getRemainingWaitTime(url, "jwt"), 300000ms);
  // Same JWT elsewhere, or another JWT here: not blocked.
  EXPECT_FALSE(cache.isJwtCached("https://a.example.com/roomset", "jwt"));
  EXPECT_FALSE(cache.isJwtCached(url, "other"));

  scheduler.advance(299999ms);
  EXPECT_TRUE(cache.isJwtCached(url, "jwt"));
  EXPECT_EQ(cache.getRemainingWaitTime(url, "jwt"), 1ms);
  scheduler.advance(1ms);  // the timer removes the entry
  EXPECT_FALSE(cache.isJwtCached(url, "jwt"));
  EXPECT_FALSE(cache.getRemainingWaitTime(url, "jwt"));
  EXPECT_EQ(cache.size(), 0u);
}

TEST_F(Jwt401CacheTest, ANewBlockOfThePairRestartsTheWaitAndTheOldTimerNoLongerEndsIt) {
  const std::string url = "https://a.example.com/user";
  cache.cacheJwt401(url, "jwt");
  // The first block would end at 300 s. Renewed at 200 s, the pair is blocked until 500 s, so at
  // 350 s there are 150 s left.
  scheduler.advance(200s);
  cache.cacheJwt401(url, "jwt");
  scheduler.advance(150s);  // past the first block's end
  EXPECT_TRUE(cache.isJwtCached(url, "jwt"));
  EXPECT_EQ(cache.getRemainingWaitTime(url, "jwt"), 150000ms);
  scheduler.advance(150s);
  EXPECT_FALSE(cache.isJwtCached(url, "jwt"));
}

TEST(Jwt401EntryTest, TextFormNamesTheUrlAndTheWait) {
  Jwt401Cache::Entry e;
  e.baseUrl = "https://a.example.com/user";
  const std::string text = e.toString();
  // rfind with position 0 can match only at the start, making this a prefix check. It stops before
  // the expiry value, which the test does not fix.
  EXPECT_EQ(text.rfind("_Jwt401Entry(baseUrl: https://a.example.com/user, expiryTime: ", 0), 0u) << text;
  EXPECT_NE(text.find(", waitDuration: 300s)"), std::string::npos) << text;
}

}  // namespace
}  // namespace ulvi::api
