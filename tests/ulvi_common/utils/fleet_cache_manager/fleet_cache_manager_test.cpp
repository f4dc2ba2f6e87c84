/*
 * Runs the fleet cache manager against a real box store on disk, under a virtual scheduler and a
 * fake clock. A test builds a CacheWorld, puts raw entries straight into the box, then calls the
 * manager and compares the returned statistics or the keys that are left. The manager is built by
 * the first call to cache(), so entries put before that call are already in the box when it
 * starts. It reaches the store and the username through callbacks into the world, so it must not
 * outlive that world.
 */
#include "ulvi_common/utils/fleet_cache_manager/fleet_cache_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "base/async/manual_scheduler.h"
#include "base/storage/box_store.h"
#include "base/sys/clock.h"
#include "tests/support/drive.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi::test {
namespace {

using base::json::Json;

struct CacheWorld {
  CacheWorld() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tevra-fleet-cache-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = tmpl;
    store = std::make_shared<base::storage::BoxStore>(folder / "boxes.sqlite");
  }
  // The manager goes first because it can still reach the store, and the store goes before its
  // folder is deleted. The error_code overload keeps a failed deletion from throwing out of the
  // destructor.
  ~CacheWorld() {
    manager.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  FleetCacheManager& cache() {
    // The callbacks read the members at call time, so a test can change username after the manager
    // exists.
    if (!manager)
      manager = std::make_shared<FleetCacheManager>(FleetCacheManager::Services{
          .boxStore = [this] { return store; }, .currentUsername = [this] { return username; }});
    return *manager;
  }
  base::storage::Box& box() { return store->openBox(FleetCacheManager::kBoxName); }
  // A payload entry whose answer is `ageMicros` old.
  Json payloadAged(std::int64_t ageMicros) {
    // The age counts back from the fake clock, so an entry made with the expiry limit is exactly
    // that old when the manager reads it.
    const auto at = clock.now() - std::chrono::microseconds(ageMicros);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    return Json{{"organizationLabel", "care"},
                {"sourceUrl", "https://logistic.test"},
                {"sourceType", "ulvicore"},
                {"timestamp", wire::formatDateTime(wire::DateTime{micros, true})},
                {"payload", {{"rooms", Json::array()}, {"roomsets", Json::array()}}}};
  }
  Json stats() { return tevra::test::drive(scheduler, cache().getCacheStats()); }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  std::filesystem::path folder;
  std::shared_ptr<base::storage::BoxStore> store;
  std::optional<std::string> username = "ann";
  std::shared_ptr<FleetCacheManager> manager;
};

TEST(FleetCacheManager, EmptyBox) {
  CacheWorld w;
  EXPECT_EQ(w.stats(), (Json{{"box_store_available", true},
                             {"box_name", "fleet_cache_box"},
                             {"box_length", 0},
                             {"username", "ann"},
                             {"user_cache_count", 0},
                             {"cache_expiration_days", 7},
                             {"last_sync_dates", Json::object()},
                             {"last_payload", nullptr}}));
  tevra::test::drive(w.scheduler, w.cache().clearAllCaches());
  EXPECT_EQ(w.box().size(), 0u);

  // Without a user the whole report is replaced by a single error object.
  w.username.reset();
  EXPECT_EQ(w.stats(), (Json{{"error", "Utilisateur non connecté"}}));
}

TEST(FleetCacheManager, ClearingMatchesTheUserExactly) {
  CacheWorld w;
  // A key goes when its user part is "ann" alone or "ann" followed by "|". "anna" and "joann" only
  // contain the name, and "other_ann" has neither of the two cache prefixes.
  for (const char* key : {"last_sp_payload_ann", "last_sp_payload_ann|https://logistic.test", "last_sync_dates_ann",
                          "last_sp_payload_anna", "last_sync_dates_joann|x", "other_ann"})
    w.box().put(key, Json{{"v", 1}});
  tevra::test::drive(w.scheduler, w.cache().clearCachesOfUser("ann"));
  EXPECT_EQ(w.box().keys(), (std::vector<std::string>{"last_sp_payload_anna", "last_sync_dates_joann|x", "other_ann"}));
}

TEST(FleetCacheManager, OpeningExpiresPayloadsOlderThanSevenDaysOfEveryUser) {
  CacheWorld w;
  const auto week = FleetCacheManager::kExpiry.count();
  w.box().put("last_sp_payload_ann", w.payloadAged(week));
  // One microsecond past the limit is expired, while exactly the limit is still kept.
  w.box().put("last_sp_payload_bob", w.payloadAged(week + 1));
  // Neither a numeric timestamp nor an array in place of an object gives an age, and such entries
  // are kept.
  w.box().put("last_sp_payload_carl", Json{{"timestamp", 5}});
  w.box().put("last_sp_payload_dora", Json::array());
  w.box().put("last_sync_dates_ann", Json{{"https://logistic.test", "2025-01-01T00:00:00.000Z"}});
  const auto stats = w.stats();
  EXPECT_EQ(w.box().keys(), (std::vector<std::string>{"last_sp_payload_ann", "last_sp_payload_carl",
                                                      "last_sp_payload_dora", "last_sync_dates_ann"}));
  // Four entries remain but the count is 1: carl's and dora's belong to other users, and ann's
  // payload and sync dates together add one.
  EXPECT_EQ(stats["user_cache_count"], 1);
  EXPECT_EQ(stats["box_length"], 4);
  EXPECT_EQ(stats["last_sync_dates"], (Json{{"ann", {{"https://logistic.test", "2025-01-01T00:00:00.000Z"}}}}));
  EXPECT_EQ(stats["last_payload"]["age_minutes"], 7 * 24 * 60);
  EXPECT_EQ(stats["last_payload"]["payload_keys"], (Json{"rooms", "roomsets"}));
}

}  // namespace
}  // namespace ulvi::test
