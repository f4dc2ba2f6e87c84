/*
 * Opens the fleet cache box on demand, sweeps old payloads out of it, and clears or summarises one
 * user's entries. Each public coroutine awaits _openFleetBox() first and gives up if box_ is still
 * null; the first successful opening also runs the expiry sweep, and later calls find box_ set and
 * go straight on. Entries are then picked by walking all the box's keys through isEntryOfUser(),
 * since the owner is known only from the key. Exceptions stop inside the methods, which log them
 * or turn them into an "error" member.
 */
#include "ulvi_common/utils/fleet_cache_manager/fleet_cache_manager.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "base/storage/box_store.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using base::json::Json;

namespace {

// Throws on anything but a text that parses as a date-time, so it is called inside a try block.
std::chrono::system_clock::time_point timestampOf(const Json& value) {
  if (!value.is_string()) throw std::runtime_error("\"timestamp\" is not a text");
  const auto parsed = wire::parseDateTime(value.get<std::string>());
  if (!parsed) throw std::runtime_error("invalid date-time \"" + value.get<std::string>() + "\"");
  return instantOf(*parsed);
}

}  // namespace

FleetCacheManager::FleetCacheManager(Services services) : services_(std::move(services)) {}

// The character after the name decides: for "ann", the key "last_sync_dates_ann|x" leaves "ann|x",
// whose fourth character is "|", so it matches, while "anna" has an "a" there and does not. An
// empty name is refused first, as it would otherwise match a bare prefix or one followed by "|".
bool FleetCacheManager::isEntryOfUser(std::string_view key, std::string_view username) {
  if (username.empty()) return false;
  for (const auto prefix : {kPayloadPrefix, kSyncDatesPrefix}) {
    if (!key.starts_with(prefix)) continue;
    const auto rest = key.substr(prefix.size());
    if (!rest.starts_with(username)) return false;
    return rest.size() == username.size() || rest[username.size()] == '|';
  }
  return false;
}

// No provider, nobody logged in and a provider that throws all come out as none, so callers treat
// them alike; only the throw is logged.
std::optional<std::string> FleetCacheManager::_getCurrentUsername() {
  try {
    return services_.currentUsername ? services_.currentUsername() : std::nullopt;
  } catch (const std::exception& e) {
    logger().syncerError("❌ Erreur lors de la récupération de l'utilisateur: ", LogError(e));
    return std::nullopt;
  }
}

base::async::Task<void> FleetCacheManager::_openFleetBox() {
  if (box_) co_return;
  try {
    auto store = services_.boxStore ? services_.boxStore() : nullptr;
    if (!store) throw std::runtime_error("no box store");
    box_ = &store->openBox(kBoxName);
    // box_ is a plain pointer obtained from the store, so the store is held for as long as this
    // object uses it. A failure before this point leaves box_ null, and the next call tries again.
    store_ = std::move(store);
    logger().syncer("📦 Box Fleet \"" + std::string(kBoxName) + "\" initialisée");
  } catch (const std::exception& e) {
    logger().syncerError("❌ Erreur lors de l'ouverture de la box Fleet: ", LogError(e));
    box_ = nullptr;
    co_return;
  }
  _cleanupExpiredCaches();
}

void FleetCacheManager::_cleanupExpiredCaches() {
  if (!box_) return;
  try {
    const auto now = base::sys::Clock::current().now();
    std::vector<std::string> expired;
    for (const auto& key : box_->keys()) {
      // Only payload entries age out; synchronisation dates are kept however old they are.
      if (!key.starts_with(kPayloadPrefix)) continue;
      const auto value = box_->get(key);
      if (!value || !value->is_object()) continue;
      const auto timestamp = value->find("timestamp");
      if (timestamp == value->end() || !timestamp->is_string()) continue;
      const auto age = now - timestampOf(*timestamp);
      // Strictly older: an entry of exactly 7 days stays, and one stamped in the future has a
      // negative age and stays too. The logged age is in whole days, so 200 hours shows as 8.
      if (age > kExpiry) {
        expired.push_back(key);
        logger().syncer("🧹 Cache expiré supprimé: " + key + " (âge: " +
                        std::to_string(std::chrono::duration_cast<std::chrono::hours>(age).count() / 24) + " jours)");
      }
    }
    // Removed in a second pass, once the walk over the keys is finished, so the box does not
    // change under it.
    for (const auto& key : expired) box_->remove(key);
    if (!expired.empty()) logger().syncer("🧹 " + std::to_string(expired.size()) + " caches expirés supprimés");
  } catch (const std::exception& e) {
    logger().syncerError("❌ Erreur lors du nettoyage des caches expirés: ", LogError(e));
  }
}

// Despite its name, clears the current user's entries only; without a known user nothing is
// removed.
base::async::Task<void> FleetCacheManager::clearAllCaches() {
  co_await _openFleetBox();
  if (!box_) co_return;
  const auto username = _getCurrentUsername();
  if (!username) co_return;
  co_await clearCachesOfUser(*username);
}

// The name is taken by value so that the coroutine's frame owns it across the wait below. An empty
// name removes nothing.
base::async::Task<void> FleetCacheManager::clearCachesOfUser(std::string username) {
  co_await _openFleetBox();
  if (!box_ || username.empty()) co_return;
  try {
    std::vector<std::string> keys;
    for (const auto& key : box_->keys())
      if (isEntryOfUser(key, username)) keys.push_back(key);
    for (const auto& key : keys) box_->remove(key);
    logger().syncer("🧹 Tous les caches Fleet de " + username + " ont été effacés (" + std::to_string(keys.size()) +
                    " entrées)");
  } catch (const std::exception& e) {
    logger().syncerError("❌ Erreur lors de l'effacement des caches Fleet: ", LogError(e));
  }
}

base::async::Task<Json> FleetCacheManager::getCacheStats() {
  co_await _openFleetBox();
  if (!box_) co_return Json{{"error", "Le stockage local des caches (box store) n'est pas disponible"}};
  const auto username = _getCurrentUsername();
  if (!username) co_return Json{{"error", "Utilisateur non connecté"}};
  try {
    std::size_t count = 0;
    std::optional<Json> payload;
    Json syncDates = Json::object();
    for (const auto& key : box_->keys()) {
      if (!isEntryOfUser(key, *username)) continue;
      if (key.starts_with(kPayloadPrefix)) {
        ++count;
        // The first payload that is an object, in the order keys() gives, is the one summarised;
        // the others, and values that are not objects, are still counted.
        if (!payload)
          if (auto value = box_->get(key); value && value->is_object()) payload = std::move(value);
      } else if (key.starts_with(kSyncDatesPrefix)) {
        // Filed under the key without its prefix: "last_sync_dates_ann|x" becomes "ann|x". Null
        // values are left out.
        if (auto value = box_->get(key); value && !value->is_null())
          syncDates[key.substr(kSyncDatesPrefix.size())] = *value;
      }
    }
    Json last = nullptr;
    if (payload) {
      const auto& p = *payload;
      // A missing member becomes null in the summary, except "timestamp": timestampOf() throws on
      // null, and the whole answer becomes an "error".
      auto member = [&](const char* k) { return p.contains(k) ? p[k] : Json(nullptr); };
      const auto inner = p.find("payload");
      if (inner == p.end() || !inner->is_object()) throw std::runtime_error("\"payload\" is not a map");
      Json keys = Json::array();
      // Lists the names of the payload's members only, not their contents.
      for (auto it = inner->begin(); it != inner->end(); ++it) keys.push_back(it.key());
      const auto age = base::sys::Clock::current().now() - timestampOf(member("timestamp"));
      last = Json{{"organizationLabel", member("organizationLabel")},
                  {"sourceUrl", member("sourceUrl")},
                  {"sourceType", member("sourceType")},
                  {"timestamp", member("timestamp")},
                  {"age_minutes", std::chrono::duration_cast<std::chrono::minutes>(age).count()},
                  {"payload_keys", std::move(keys)}};
    }
    Json out = Json::object();
    out["box_store_available"] = true;
    out["box_name"] = std::string(kBoxName);
    // Counts the entries of every user, whereas "user_cache_count" covers this user's payload
    // entries alone.
    out["box_length"] = box_->size();
    out["username"] = *username;
    out["user_cache_count"] = count;
    out["cache_expiration_days"] = kExpiryDays;
    out["last_sync_dates"] = std::move(syncDates);
    out["last_payload"] = std::move(last);
    co_return out;
  } catch (const std::exception& e) {
    co_return Json{{"error", std::string("Erreur: ") + e.what()}};
  }
}

void registerFleetCacheManager(di::ServiceLocator& locator,
                               std::function<std::shared_ptr<base::storage::BoxStore>()> boxStore) {
  // The factories keep this pointer and use it when they run, as does the username callback later
  // on, so the locator must outlive them all.
  di::ServiceLocator* l = &locator;
  locator.registerLazySingletonIfAbsent<FleetCacheManager>([l, boxStore = std::move(boxStore)] {
    FleetCacheManager::Services s;
    s.boxStore = boxStore;
    // Looks the user up at each call rather than once, so the manager follows logins and logouts.
    s.currentUsername = [l]() -> std::optional<std::string> {
      auto user = l->get<UserStore>()->user();
      return user ? user->username() : std::nullopt;
    };
    return std::make_shared<FleetCacheManager>(std::move(s));
  });
  // Resolves the concrete type instead of building a second manager, so both registrations share
  // one box_ and store_.
  locator.registerLazySingletonIfAbsent<FleetCacheManagerInterface>([l] { return l->get<FleetCacheManager>(); });
}

}  // namespace ulvi
