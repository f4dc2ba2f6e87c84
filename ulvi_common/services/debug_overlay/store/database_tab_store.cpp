/*
 * Gathers the statistics behind the database tab and turns them into card rows, sync lines and a
 * plain text report. refresh fills three JSON values, two with a fixed status and one from the
 * fleet source, and the row builders later read whatever is stored without loading anything.
 * Failures become data or a notice and are not thrown to the caller. Since the loads run detached,
 * the store may be gone when one resumes, so each coroutine checks a weak token after its wait
 * before it touches a member.
 */
#include "ulvi_common/services/debug_overlay/store/database_tab_store.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/services/debug_overlay/store/debug_text.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::debug_overlay {

namespace {

using base::json::Json;

// The cast to unsigned char matters: toupper is undefined for negative values, which a plain char
// can hold for non-ASCII bytes.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// A statistic as text: strings as they are, everything else in its JSON form.
std::string valueText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// A missing key and a null value both give the fallback; an empty string counts as a value and is
// kept. With box_length 12 the result is "12", without it the caller's "0".
std::string textOr(const Json& stats, const char* key, const std::string& fallback) {
  const auto it = stats.find(key);
  if (it == stats.end() || it->is_null()) return fallback;
  return valueText(*it);
}

// Writes one "key: value" line per entry, and nothing at all if the value is not an object.
void appendEntries(std::string& out, const Json& stats) {
  if (!stats.is_object()) return;
  for (auto it = stats.begin(); it != stats.end(); ++it) out += it.key() + ": " + valueText(it.value()) + "\n";
}

}  // namespace

DatabaseTabStore::DatabaseTabStore(DebugOverlaySources sources, Notify notify)
    : sources_(std::move(sources)), notify_(std::move(notify)) {}

DatabaseTabStore::~DatabaseTabStore() = default;

void DatabaseTabStore::start() { refresh().detach(); }

// A call made while a load is running returns at once and is not queued.
base::async::Task<void> DatabaseTabStore::refresh() {
  if (isRefreshing_.peek()) co_return;
  // Kept in the coroutine's frame, so it can be tested after a wait without reading the store,
  // which may no longer exist.
  const std::weak_ptr<const int> alive = alive_;
  isRefreshing_.set(true);
  try {
    {
      // Its block ends before the co_await, so the batch is not held open while the load is
      // suspended.
      base::rx::Batch batch;
      boxStats_.set(Json{{"status", kDisabledStatus}});
      cacheStats_.set(Json{{"status", kDisabledStatus}});
    }
    Json fleet;
    try {
      // A missing source takes the same path as a failing one, and the card then shows "Failed to
      // load fleet cache stats: no fleet cache manager".
      if (!sources_.fleetCacheStats) throw std::runtime_error("no fleet cache manager");
      // The local copy keeps the callable and its captures alive during the wait, even if the
      // store and its sources are destroyed.
      auto load = sources_.fleetCacheStats;
      fleet = co_await load();
    } catch (const std::exception& e) {
      fleet = Json{{"error", std::string("Failed to load fleet cache stats: ") + e.what()}};
    }
    if (alive.expired()) co_return;
    base::rx::Batch batch;
    // Anything but an object is replaced by one with an "error" entry, so the card builders can
    // look up keys.
    fleetCacheStats_.set(fleet.is_object() ? std::move(fleet) : Json{{"error", "Failed to load fleet cache stats: "}});
    resultsText_.set(generateResultsText());
  } catch (const std::exception& e) {
    if (alive.expired()) co_return;
    Logger::instance().debugError("Error loading database stats: ", e);
  }
  // Runs after the batch above has closed, so the new values are out before the flag falls.
  isRefreshing_.set(false);
}

// The error text is carried out of the catch, so that one check of the token covers success and
// failure before notify_ is used. The reload follows a successful clear only.
base::async::Task<void> DatabaseTabStore::clearAllCaches() {
  const std::weak_ptr<const int> alive = alive_;
  std::optional<std::string> error;
  try {
    if (!sources_.clearAlertCaches) throw std::runtime_error("no alert cache manager");
    auto clear = sources_.clearAlertCaches;
    co_await clear();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (alive.expired()) co_return;
  if (error) {
    if (notify_) notify_("Erreur lors de l'effacement: " + *error, Tone::error);
    co_return;
  }
  if (notify_) notify_("Tous les caches ont été effacés", Tone::success);
  refresh().detach();
}

// Clears nothing: it just sends the notice, in the warning tone.
void DatabaseTabStore::forceMemoryCleanup() {
  if (notify_) notify_(fmt::format("No in-process alert cache to flush ({} cache removed)", kStoreName), Tone::warning);
}

// Reports the box and cache statistics; the fleet values appear in the card rows instead.
std::string DatabaseTabStore::generateResultsText() const {
  const std::string name = upper(kStoreName);
  std::string out;
  out += "=== DATABASE/" + name + " STATISTICS ===\n";
  out += "Generated: " + isoLocalText(base::sys::Clock::current().now()) + "\n";
  out += "\n";
  out += "--- " + name + " STATISTICS ---\n";
  appendEntries(out, boxStats_.peek());
  out += "\n";
  out += "--- CACHE STATISTICS ---\n";
  appendEntries(out, cacheStats_.peek());
  return out;
}

// Availability needs a boolean true; a missing key or the string "true" counts as no. With the
// fixed status that refresh stores, the rows read "❌ Non" and "N/A".
InfoRows DatabaseTabStore::memoryCardRows() const {
  const auto& stats = cacheStats();
  const auto available = stats.find("box_store_available");
  const bool isAvailable = available != stats.end() && available->is_boolean() && available->get<bool>();
  return {
      {"Status", "🚫 Désactivé - Redondant avec alert_store", Tone::muted},
      {std::string(kStoreName) + " Available", isAvailable ? "✅ Oui" : "❌ Non"},
      {std::string(kStoreName) + " Box Name", textOr(stats, "box_name", "N/A")},
  };
}

InfoRows DatabaseTabStore::fleetCardRows() const {
  const auto& stats = fleetCacheStats();
  const auto available = stats.find("box_store_available");
  // Without a boolean true the card stops here, with the status and, if there is one, the error:
  // two rows at most.
  if (available == stats.end() || !available->is_boolean() || !available->get<bool>()) {
    InfoRows rows{{"Status", "❌ Non initialisé", Tone::error}};
    if (const auto err = stats.find("error"); err != stats.end() && !err->is_null())
      rows.push_back({"Error", valueText(*err), Tone::error});
    return rows;
  }
  InfoRows rows{
      {"Status", "✅ Initialisé et fonctionnel", Tone::success},
      {"Box Name", textOr(stats, "box_name", "N/A")},
      {"Box Length", textOr(stats, "box_length", "0") + " entrées"},
      {"Utilisateur", textOr(stats, "username", "N/A")},
      {"Cache Utilisateur", textOr(stats, "user_cache_count", "0") + " entrées"},
      {"Expiration Cache", textOr(stats, "cache_expiration_days", "7") + " jours"},
  };
  const auto last = stats.find("last_payload");
  // No payload, or one that is not an object, ends the card with a single muted row.
  if (last == stats.end() || !last->is_object()) {
    rows.push_back({"Last Payload", "📭 Aucun payload en cache", Tone::muted});
    return rows;
  }
  std::string keys = "N/A";
  // The keys "a" and "b" give "a, b". An empty array gives an empty text, while a missing one
  // leaves "N/A".
  if (const auto k = last->find("payload_keys"); k != last->end() && k->is_array()) {
    std::vector<std::string> names;
    for (const auto& key : *k) names.push_back(valueText(key));
    keys = fmt::format("{}", fmt::join(names, ", "));
  }
  rows.push_back({"Last Payload", "✅ Disponible", Tone::success});
  rows.push_back({"Organization", textOr(*last, "organizationLabel", "N/A")});
  rows.push_back({"Source Type", textOr(*last, "sourceType", "N/A")});
  rows.push_back({"Source URL", textOr(*last, "sourceUrl", "N/A")});
  rows.push_back({"Age", textOr(*last, "age_minutes", "0") + " minutes"});
  rows.push_back({"Payload Keys", keys});
  return rows;
}

// Uses the same availability test as fleetCardRows, so no sync lines appear beside a card that
// says "Non initialisé". An empty list also stands for missing dates.
std::vector<std::string> DatabaseTabStore::fleetSyncLines() const {
  const auto& stats = fleetCacheStats();
  const auto available = stats.find("box_store_available");
  if (available == stats.end() || !available->is_boolean() || !available->get<bool>()) return {};
  const auto dates = stats.find("last_sync_dates");
  if (dates == stats.end() || !dates->is_object()) return {};
  std::vector<std::string> out;
  for (auto it = dates->begin(); it != dates->end(); ++it)
    out.push_back("• " + it.key() + ": " + valueText(it.value()));
  return out;
}

}  // namespace ulvi::debug_overlay
