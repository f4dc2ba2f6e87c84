/*
 * Turns the JSON file of roomsets and session time-outs into cached optional members, and writes
 * the roomset part back. A load, from startWatching or a later poll, parses into locals, replaces
 * the members and then announces; a save writes the file first and updates the members only once
 * the write has succeeded. The cached getters answer from the members without touching the disk.
 * modifiedAt_ links both directions: it holds the file time last loaded or saved, so poll reloads
 * only after a change. An empty roomsets_ optional means no usable file is held, unlike a held
 * file with an empty list.
 */
#include "ulvi_common/domain/store/fleet/kiosk_roomset_config_service.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/async/coalesced_timer.h"
#include "base/json/json.h"
#include "base/storage/atomic_file.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {

namespace fs = std::filesystem;
using base::json::Json;

namespace {

// Absent and null both give none, while a number, a list or another type throws; what and key only
// serve the message.
std::optional<std::string> optionalText(const Json& object, const char* key, const char* what) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::runtime_error(std::string(what) + " \"" + key + "\" is not a text");
  return it->get<std::string>();
}

// Unicode lower case, as user names are compared.
std::string lowerCase(const std::string& s) {
  // GLib returns a newly allocated string that the caller must free, so it is copied into out
  // first.
  gchar* lowered = g_utf8_strdown(s.c_str(), static_cast<gssize>(s.size()));
  std::string out(lowered ? lowered : "");
  g_free(lowered);
  return out;
}

// A failing lookup counts as no file instead of throwing.
bool fileExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec) && !ec;
}

// Keeps the file's order and skips entries without an identifier: a visible entry "a", a hidden
// entry "b" and a visible one with neither identifier give just "a". No held list gives an empty
// result too, so a caller that must tell the two apart tests roomsets_ first.
std::vector<std::string> visibleOids(const std::optional<std::vector<KioskRoomsetConfig>>& roomsets) {
  std::vector<std::string> out;
  if (!roomsets) return out;
  for (const auto& r : *roomsets)
    if (r.visible)
      if (auto id = r.oid()) out.push_back(*id);
  return out;
}

}  // namespace

// ---- the entry ----

KioskRoomsetConfig KioskRoomsetConfig::fromJson(const Json& json) {
  // One malformed entry fails the whole load: _loadConfiguration catches outside its entry loop,
  // so no partial list is kept.
  if (!json.is_object()) throw std::runtime_error("a roomset entry is not an object");
  KioskRoomsetConfig out;
  out.openapiId = optionalText(json, "openapi_id", "roomset entry");
  out.ulvicoreId = optionalText(json, "ulvicore_id", "roomset entry");
  if (auto label = optionalText(json, "label", "roomset entry")) out.label = *label;
  auto it = json.find("visible");
  if (it != json.end() && !it->is_null()) {
    if (!it->is_boolean()) throw std::runtime_error("roomset entry \"visible\" is not a boolean");
    out.visible = it->get<bool>();
  }
  return out;
}

// Absent identifiers are written as null, which fromJson reads as absent, so an entry comes back
// equal after a save and a reload.
Json KioskRoomsetConfig::toJson() const {
  Json out = Json::object();
  out["openapi_id"] = openapiId ? Json(*openapiId) : Json(nullptr);
  out["ulvicore_id"] = ulvicoreId ? Json(*ulvicoreId) : Json(nullptr);
  out["label"] = label;
  out["visible"] = visible;
  return out;
}

// ---- the service ----

KioskRoomsetConfigService::KioskRoomsetConfigService(base::async::Scheduler& scheduler)
    : scheduler_(scheduler), configChanges_(scheduler), sessionTimeoutChanges_(scheduler) {}

// Reads HOME and the machine paths anew on each call; openHandle is what pins the result.
fs::path KioskRoomsetConfigService::configFilePath() {
  const auto& paths = base::sys::MachinePaths::current();
  if (auto home = base::sys::Environment::current().get("HOME"); home && !home->empty())
    return paths.resolve(*home + "/" + std::string(kFileName));
  return paths.resolve("/root/" + std::string(kFileName));
}

// For example 30 gives 30, 2.5 gives 3, 0.4 rounds to 0 and gives none, the text " 15 " gives 15,
// and "15min" or true gives none.
std::optional<std::int64_t> KioskRoomsetConfigService::_positiveMinutes(const Json& value) {
  std::optional<std::int64_t> minutes;
  if (value.is_null()) return std::nullopt;
  if (value.is_number_integer()) {
    // An unsigned value above INT64_MAX would turn negative in the signed read and be dropped as
    // not positive, so it is capped instead.
    minutes = value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
                  ? INT64_MAX
                  : value.get<std::int64_t>();
  } else if (value.is_number_float()) {
    const double d = value.get<double>();
    // llround has no defined result outside the range of long long; 9.0e18 stays below its limit
    // of about 9.22e18, and isfinite keeps out NaN and the infinities.
    if (std::isfinite(d) && std::fabs(d) < 9.0e18) minutes = static_cast<std::int64_t>(std::llround(d));
  } else {
    const std::string text = trimmed(value.is_string() ? value.get<std::string>() : value.dump());
    if (!text.empty()) {
      std::size_t used = 0;
      try {
        const long long parsed = std::stoll(text, &used, 10);
        // stoll stops at the first character it cannot use, so the whole text must be consumed:
        // "12.5" stops after 2 of 4 characters and is refused. Text that is no number or is out of
        // range throws and leaves minutes empty.
        if (used == text.size() && text.front() != '+') minutes = parsed;
      } catch (const std::exception&) {
      }
    }
  }
  if (minutes && *minutes > 0) return minutes;
  return std::nullopt;
}

// Pins the path at first use, so a later change of HOME does not move the file between polls. It
// must run before file_ is dereferenced; deleteConfigFile empties file_, and the next call here
// resolves the path again.
void KioskRoomsetConfigService::openHandle() {
  if (!file_) file_ = configFilePath();
}

std::optional<fs::file_time_type> KioskRoomsetConfigService::modificationTime() const {
  if (!file_) return std::nullopt;
  std::error_code ec;
  const auto t = fs::last_write_time(*file_, ec);
  if (ec) return std::nullopt;
  return t;
}

// Puts the held time-outs into one comparable text: 30 for the machine with anna at 15 and bob at
// 20 gives "30|anna=15,bob=20", and no time-outs at all give "-|".
std::string KioskRoomsetConfigService::timeoutKey() const {
  std::string key = machineTimeout_ ? std::to_string(*machineTimeout_) : std::string("-");
  key += "|";
  std::vector<std::string> entries;
  if (userTimeouts_)
    for (const auto& [user, minutes] : *userTimeouts_) entries.push_back(user + "=" + std::to_string(minutes));
  std::sort(entries.begin(), entries.end());
  for (std::size_t i = 0; i < entries.size(); ++i) key += (i ? "," : "") + entries[i];
  return key;
}

// Leaves initialCreatedAt_ alone, so a save after poll saw the file vanish still writes the first
// creation date. Callers that want the date gone reset it themselves.
void KioskRoomsetConfigService::forgetFile() {
  roomsets_.reset();
  organizationLabel_.reset();
  machineTimeout_.reset();
  userTimeouts_.reset();
  modifiedAt_.reset();
}

void KioskRoomsetConfigService::_loadConfiguration() {
  if (!file_ || !fileExists(*file_)) {
    logger().syncer("ℹ️ KioskRoomsetConfigService: Config file does not exist at " +
                    (file_ ? file_->string() : configFilePath().string()));
    forgetFile();
    initialCreatedAt_.reset();
    return;
  }
  // Taken before the read: a file that fails to load is not read again until it changes.
  const auto modified = modificationTime();
  // Parsing fills locals only, so a throw halfway never leaves old and new values mixed in the
  // members.
  try {
    const auto text = base::storage::readFileIfExists(*file_);
    if (!text) throw std::runtime_error("the file disappeared while being read");
    const Json json = base::json::parseJsonLenient(*text);
    if (!json.is_object()) throw std::runtime_error("the top level is not an object");

    const auto label = optionalText(json, "organizationLabel", "member");
    // A date that does not parse only costs the date: the load goes on, and the next save stamps a
    // new one.
    std::optional<wire::DateTime> createdAt;
    if (auto created = optionalText(json, "initialCreatedAt", "member")) {
      createdAt = wire::parseDateTime(*created);
      if (!createdAt)
        logger().syncer("⚠️ KioskRoomsetConfigService: Failed to parse initialCreatedAt: invalid date-time \"" +
                        *created + "\"");
    }

    std::vector<KioskRoomsetConfig> roomsets;
    auto rs = json.find("roomsets");
    if (rs != json.end() && !rs->is_null() && !rs->is_array())
      throw std::runtime_error("member \"roomsets\" is not a list");
    // An absent, null or empty list is no error: roomsets stays an empty list, which is then held
    // and announced like any other.
    if (rs != json.end() && rs->is_array() && !rs->empty()) {
      for (const auto& entry : *rs) roomsets.push_back(KioskRoomsetConfig::fromJson(entry));
      logger().syncer("✅ KioskRoomsetConfigService: Loaded " + std::to_string(roomsets.size()) +
                      " roomsets from config for org: " + label.value_or("null"));
    } else {
      logger().syncer("⚠️ KioskRoomsetConfigService: Config file has empty or invalid roomsets");
    }

    // Must be taken before the members are replaced, because timeoutKey reads the members.
    const std::string keyBefore = timeoutKey();
    std::optional<std::int64_t> machine;
    if (auto it = json.find("sessionTimeoutMinutes"); it != json.end()) machine = _positiveMinutes(*it);
    std::optional<std::map<std::string, std::int64_t>> perUser;
    if (auto it = json.find("userSessionTimeouts"); it != json.end()) {
      // A present member gives a map even when it is not an object; timeoutKey is the same for an
      // empty map and for none, so that difference announces nothing.
      perUser.emplace();
      if (it->is_object())
        for (auto u = it->begin(); u != it->end(); ++u) {
          // Names are normalised exactly as resolveSessionTimeout does it, or its lookup would
          // miss. Keys that become equal, such as "Anna" and " anna", share one entry and the one
          // visited last wins. A refused value leaves the user out, so the machine's time-out
          // applies.
          const std::string name = lowerCase(trimmed(u.key()));
          const auto minutes = _positiveMinutes(u.value());
          if (!name.empty() && minutes) (*perUser)[name] = *minutes;
        }
    }

    organizationLabel_ = label;
    initialCreatedAt_ = createdAt;
    roomsets_ = std::move(roomsets);
    machineTimeout_ = machine;
    userTimeouts_ = std::move(perUser);
    const std::size_t users = userTimeouts_ ? userTimeouts_->size() : 0;
    if (machineTimeout_ || users > 0)
      logger().syncer("✅ KioskRoomsetConfigService: session timeout machine=" +
                      (machineTimeout_ ? std::to_string(*machineTimeout_) : std::string("défaut")) + "min, " +
                      std::to_string(users) + " réglage(s) par utilisateur");
    modifiedAt_ = modified;
    // The members are already replaced here, so a listener that calls the getters reads the new
    // values. Time-outs are announced only when they differ, the roomsets after every successful
    // load.
    if (timeoutKey() != keyBefore) sessionTimeoutChanges_.add(std::monostate{});
    configChanges_.add(visibleOids(roomsets_));
  } catch (const std::exception& e) {
    logger().syncerError("❌ KioskRoomsetConfigService: Error loading configuration", LogError(e));
    // The creation date is kept through a failed load, so a later save can still write it.
    roomsets_.reset();
    organizationLabel_.reset();
    machineTimeout_.reset();
    userTimeouts_.reset();
    modifiedAt_ = modified;
  }
}

void KioskRoomsetConfigService::poll() {
  try {
    if (file_ && fileExists(*file_)) {
      const auto modified = modificationTime();
      // No held time, as after the file was missing, also loads, which is how a file that appears
      // later is picked up.
      if (!modifiedAt_ || (modified && *modified > *modifiedAt_)) {
        logger().syncer("🔄 KioskRoomsetConfigService: Config file modified, reloading...");
        _loadConfiguration();
      }
    } else if (roomsets_) {
      // roomsets_ doubles as the mark that a loaded file was known; forgetFile clears it, so the
      // disappearance is announced once and not at every later poll.
      logger().syncer("⚠️ KioskRoomsetConfigService: Config file deleted, resetting to default");
      forgetFile();
      configChanges_.add({});
      sessionTimeoutChanges_.add(std::monostate{});
    }
  } catch (const std::exception& e) {
    logger().syncerError("❌ KioskRoomsetConfigService: Error checking for changes", LogError(e));
  }
}

base::async::Task<void> KioskRoomsetConfigService::startWatching() {
  try {
    // Must come first: the log line dereferences file_, and _loadConfiguration treats an empty
    // file_ as a missing file.
    openHandle();
    logger().syncer("🔍 KioskRoomsetConfigService: Starting file watcher for " + file_->string());
    _loadConfiguration();
    // Reached even when the load found no file or could not parse it, since _loadConfiguration
    // handles both itself.
    polls_.push_back(base::async::everyCoalesced(scheduler_, kPollInterval, [this] { poll(); }));
    logger().syncer("✅ KioskRoomsetConfigService: File watcher started successfully");
  } catch (const std::exception& e) {
    logger().syncerError("❌ KioskRoomsetConfigService: Error starting watcher", LogError(e));
  }
  co_return;
}

base::async::Task<void> KioskRoomsetConfigService::saveConfiguration(std::string organizationLabel,
                                                                     std::vector<KioskRoomsetConfig> roomsets) {
  try {
    openHandle();
    const fs::path path = *file_;
    const fs::path dir = path.parent_path();
    if (!dir.empty() && !fileExists(dir)) {
      fs::create_directories(dir);
      logger().syncer("📁 KioskRoomsetConfigService: Created directory " + dir.string());
    }
    // The first save without a held date stamps the present time and later saves repeat it, while
    // lastUpdated is new each time.
    const wire::DateTime createdAt = initialCreatedAt_ ? *initialCreatedAt_ : localNow();
    Json out = Json::object();
    out["organizationLabel"] = organizationLabel;
    out["initialCreatedAt"] = wire::formatDateTime(createdAt);
    Json list = Json::array();
    for (const auto& r : roomsets) list.push_back(r.toJson());
    out["roomsets"] = std::move(list);
    out["lastUpdated"] = wire::formatDateTime(localNow());
    // The time-outs belong to the machine's administrators: kept as the file has them.
    try {
      // Read from the disk and not from the members, so even values that _positiveMinutes refuses
      // are carried over unchanged. Without a previous file there is nothing to carry, and an
      // unreadable one does not stop the save.
      if (auto previous = base::storage::readFileIfExists(path)) {
        const Json old = base::json::parseJsonLenient(*previous);
        if (old.is_object())
          for (const char* key : {"sessionTimeoutMinutes", "userSessionTimeouts"})
            if (auto it = old.find(key); it != old.end()) out[key] = *it;
      }
    } catch (const std::exception& e) {
      logger().syncer(std::string("⚠️ KioskRoomsetConfigService: Previous file unreadable, no time-outs kept: ") +
                      e.what());
    }
    // No cached value changes before this succeeds, so after a failure the getters still answer as
    // they did before the call.
    base::storage::atomicWrite(path, out.dump(2), 0644);
    const std::size_t visible = static_cast<std::size_t>(
        std::count_if(roomsets.begin(), roomsets.end(), [](const auto& r) { return r.visible; }));
    logger().syncer("💾 KioskRoomsetConfigService: Saved " + std::to_string(roomsets.size()) + " roomsets (" +
                    std::to_string(visible) + " visible) for org \"" + organizationLabel + "\" to " + path.string() +
                    " (initialCreatedAt: " + wire::formatDateTime(createdAt) + ")");
    organizationLabel_ = std::move(organizationLabel);
    initialCreatedAt_ = createdAt;
    roomsets_ = std::move(roomsets);
    // Read after the write, so the next poll finds no newer time and does not reload the service's
    // own output.
    modifiedAt_ = modificationTime();
    configChanges_.add(visibleOids(roomsets_));
  } catch (const std::exception& e) {
    logger().syncerError("❌ KioskRoomsetConfigService: Error saving configuration", LogError(e));
    throw;
  }
  co_return;
}

// None means no file is held; an empty list means a file is held but shows nothing.
std::optional<std::vector<std::string>> KioskRoomsetConfigService::getCachedRoomsetOids() const {
  if (!roomsets_) return std::nullopt;
  return visibleOids(roomsets_);
}

std::optional<std::map<std::string, bool>> KioskRoomsetConfigService::getCachedRoomsetVisibilityMap() const {
  if (!roomsets_) return std::nullopt;
  std::map<std::string, bool> out;
  for (const auto& r : *roomsets_) {
    // An entry with both identifiers gives two keys, and hidden entries appear as false. When
    // entries share an identifier, the later one in the file wins.
    if (r.openapiId) out[*r.openapiId] = r.visible;
    if (r.ulvicoreId) out[*r.ulvicoreId] = r.visible;
  }
  return out;
}

base::async::Task<bool> KioskRoomsetConfigService::configFileExists() {
  openHandle();
  co_return fileExists(*file_);
}

base::async::Task<void> KioskRoomsetConfigService::deleteConfigFile() {
  try {
    const fs::path path = file_ ? *file_ : configFilePath();
    if (fileExists(path)) {
      fs::remove(path);
      logger().syncer("✅ KioskRoomsetConfigService: Config file deleted from " + path.string());
      roomsets_.reset();
      organizationLabel_.reset();
      initialCreatedAt_.reset();
      modifiedAt_.reset();
      // With file_ empty, poll has nothing to check until a save, an existence check or a new
      // start runs openHandle again.
      file_.reset();
    }
  } catch (const std::exception& e) {
    logger().syncerError("❌ KioskRoomsetConfigService: Error deleting config file", LogError(e));
    throw;
  }
  co_return;
}

std::map<std::string, std::int64_t> KioskRoomsetConfigService::userSessionTimeoutMinutes() const {
  return userTimeouts_.value_or(std::map<std::string, std::int64_t>{});
}

// With 30 for the machine and anna at 15, " Anna" gives 15 minutes, while bob, a blank key or no
// key gives 30.
std::optional<std::chrono::minutes> KioskRoomsetConfigService::resolveSessionTimeout(
    const std::optional<std::string>& userKey) const {
  if (userKey && userTimeouts_) {
    const std::string key = lowerCase(trimmed(*userKey));
    if (!key.empty())
      if (auto it = userTimeouts_->find(key); it != userTimeouts_->end()) return std::chrono::minutes(it->second);
  }
  if (machineTimeout_) return std::chrono::minutes(*machineTimeout_);
  return std::nullopt;
}

void registerKioskRoomsetConfigService(di::ServiceLocator& locator) {
  // The factories below run at a later lookup, so they keep a pointer to the locator, which must
  // still be valid then.
  di::ServiceLocator* l = &locator;
  locator.registerLazySingletonIfAbsent<KioskRoomsetConfigService>(
      [] { return std::make_shared<KioskRoomsetConfigService>(); });
  locator.registerLazySingletonIfAbsent<KioskRoomsetConfigInterface>(
      [l] { return l->get<KioskRoomsetConfigService>(); });
  locator.registerLazySingletonIfAbsent<KioskRoomsetConfigReaderInterface>(
      [l] { return l->get<KioskRoomsetConfigService>(); });
}

}  // namespace ulvi
