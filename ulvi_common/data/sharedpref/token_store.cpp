#include "ulvi_common/data/sharedpref/token_store.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

constexpr std::string_view kTag = "[TOKEN STORE] ";

std::string line(std::string_view text) { return std::string(kTag) + std::string(text); }

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

ConnectionMetadata connectedNow() { return {base::sys::Clock::current().now(), true, 200}; }

// Runs one storage write or delete that nobody awaits; its failure is logged (key only) and the in-memory
// change stands. The frame holds the storage, so it outlives a store destroyed meanwhile.
base::async::Task<void> writeUnawaited(std::shared_ptr<KarvoSecureStorage> storage, std::string key,
                                       std::optional<std::string> value) {
  try {
    if (value) {
      co_await storage->write(key, std::move(*value));
    } else {
      co_await storage->deleteKey(key);
    }
  } catch (...) {
    logger().userError(line(std::string(value ? "Could not store " : "Could not delete ") + key),
                       LogError(std::current_exception()));
  }
}

std::string describeCaller(const SourceLocation& loc) {
  return Logger::relativeSourcePath(loc.file_name()) + ":" + std::to_string(loc.line()) + " " + loc.function_name();
}

void markDisconnected(TokenStore::ConnectionMap& connections, const std::string& baseUrl) {
  if (const auto* entry = base::rx::untracked([&] { return connections.get(baseUrl); })) {
    // The copy keeps the time of the last set: the debug overlay shows when the connection was made.
    connections.set(baseUrl, entry->withConnected(false));
  }
}

}  // namespace

TokenStore::TokenStore() : TokenStore(KarvoSecureStorage::shared()) {}

TokenStore::TokenStore(std::shared_ptr<KarvoSecureStorage> storage, Options options)
    : storage_(std::move(storage)), options_(std::move(options)) {
  if (!storage_) storage_ = KarvoSecureStorage::shared();
  if (!options_.serverKeys) options_.serverKeys = [] { return SourceKeys::current(); };
  if (!options_.isLinuxKiosk) options_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
}

TokenStore::~TokenStore() = default;

HeldUserIdentity TokenStore::identify(const User& user) const {
  return options_.identify ? options_.identify(user) : HeldUserIdentity{};
}

std::string TokenStore::keySuffix(std::string_view baseUrl) {
  std::string out;
  out.reserve(baseUrl.size());
  for (char c : baseUrl) {
    // One underscore per character: the continuation bytes of a UTF-8 sequence add none.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    out += isAsciiAlnum(c) ? c : '_';
  }
  return out;
}

std::string TokenStore::userJwtKey(std::string_view baseUrl) {
  return std::string(kUserJwtPrefix) + keySuffix(baseUrl);
}

std::string TokenStore::kioskJwtKey(std::string_view baseUrl) {
  return std::string(kKioskJwtPrefix) + keySuffix(baseUrl);
}

// ---- lookups ----

std::optional<std::string> TokenStore::getUserJWT(const std::string& baseUrl) const {
  return userJwts_.lookup(baseUrl);
}

std::optional<std::string> TokenStore::getKioskJWT(const std::string& baseUrl) const {
  return kioskJwts_.lookup(baseUrl);
}

std::shared_ptr<User> TokenStore::getUser(const std::string& baseUrl) const { return users_.getOr(baseUrl, nullptr); }

std::shared_ptr<User> TokenStore::getKioskUser(const std::string& baseUrl) const {
  return kioskUsers_.getOr(baseUrl, nullptr);
}

std::optional<std::string> TokenStore::getPrimaryUserJWT() const {
  for (const auto& [url, jwt] : userJwts_) return jwt;
  return std::nullopt;
}

std::vector<std::string> TokenStore::getAvailableKioskAPIInstances() const { return kioskJwts_.keys(); }

// ---- synchronous changes ----

void TokenStore::persist(std::string key, std::string value) {
  writeUnawaited(storage_, std::move(key), std::move(value)).detach();
}

void TokenStore::forget(std::string key) { writeUnawaited(storage_, std::move(key), std::nullopt).detach(); }

void TokenStore::setUserJWT(const std::string& baseUrl, std::string jwt) {
  logger().user(line("Setting user JWT for " + baseUrl + " (" + std::to_string(jwt.size()) + " chars)"));
  base::rx::action("_TokenStore.setUserJWT", [&] {
    userJwts_.set(baseUrl, jwt);
    persist(userJwtKey(baseUrl), std::move(jwt));
    userConnections_.set(baseUrl, connectedNow());
  });
}

void TokenStore::setKioskJWT(const std::string& baseUrl, std::string jwt) {
  logger().user(line("Setting kiosk JWT for " + baseUrl + " (" + std::to_string(jwt.size()) + " chars)"));
  base::rx::action("_TokenStore.setKioskJWT", [&] {
    kioskJwts_.set(baseUrl, jwt);
    persist(kioskJwtKey(baseUrl), std::move(jwt));
    kioskConnections_.set(baseUrl, connectedNow());
  });
}

void TokenStore::setUser(const std::string& baseUrl, std::shared_ptr<User> user) {
  if (!user) throw std::invalid_argument("TokenStore::setUser needs a user");
  const auto who = identify(*user);
  logger().user(line("Setting user for " + baseUrl + " (" + who.username.value_or("null") + ")"));
  base::rx::action("_TokenStore.setUser", [&] {
    users_.set(baseUrl, std::move(user));
    userConnections_.set(baseUrl, connectedNow());
  });
}

void TokenStore::setKioskUser(const std::string& baseUrl, std::shared_ptr<User> user, SourceLocation caller) {
  if (!user) throw std::invalid_argument("TokenStore::setKioskUser needs a user");
  const auto who = identify(*user);
  logger().user(line("Setting kiosk user for " + baseUrl + " (" + who.username.value_or("null") + " with oid " +
                     who.oid.value_or("null") + ")"));
  // Who replaces the kiosk account matters when a kiosk loses its session; the caller's place is what C++
  // knows without unwinding the stack.
  logger().user(line("Called from: " + describeCaller(caller)));
  base::rx::action("_TokenStore.setKioskUser", [&] {
    kioskUsers_.set(baseUrl, std::move(user));
    kioskConnections_.set(baseUrl, connectedNow());
  });
}

void TokenStore::clearUserJWT(const std::string& baseUrl) {
  logger().user(line("Clearing user JWT for " + baseUrl));
  base::rx::action("_TokenStore.clearUserJWT", [&] {
    userJwts_.erase(baseUrl);
    forget(userJwtKey(baseUrl));
    markDisconnected(userConnections_, baseUrl);
  });
}

void TokenStore::clearKioskJWT(const std::string& baseUrl) {
  logger().user(line("Clearing kiosk JWT for " + baseUrl));
  base::rx::action("_TokenStore.clearKioskJWT", [&] {
    kioskJwts_.erase(baseUrl);
    forget(kioskJwtKey(baseUrl));
    markDisconnected(kioskConnections_, baseUrl);
  });
}

void TokenStore::clearUser(const std::string& baseUrl) {
  logger().user(line("Clearing user for " + baseUrl));
  base::rx::action("_TokenStore.clearUser", [&] { users_.erase(baseUrl); });
}

void TokenStore::clearKioskUser(const std::string& baseUrl) {
  logger().user(line("Clearing kiosk user for " + baseUrl));
  base::rx::action("_TokenStore.clearKioskUser", [&] { kioskUsers_.erase(baseUrl); });
}

namespace {

// The base URLs of `records`, then those of `jwts` not among them, then `more` not among either, in insertion
// order (untracked).
template <class Records>
std::vector<std::string> heldUrls(const Records& records, const TokenStore::JwtMap& jwts,
                                  const std::vector<std::optional<std::string>>& more = {}) {
  return base::rx::untracked([&] {
    std::vector<std::string> urls = records.keys();
    auto add = [&](const std::string& url) {
      if (std::find(urls.begin(), urls.end(), url) == urls.end()) urls.push_back(url);
    };
    for (const auto& url : jwts.keys()) add(url);
    for (const auto& url : more)
      if (url) add(*url);
    return urls;
  });
}

}  // namespace

void TokenStore::clearUserSessions(const std::vector<std::string>& kept) {
  // The edition's servers too: a Linux kiosk drops the stored user JWTs from memory at start but keeps them
  // stored, and a person's token has no business there once the next session begins or ends.
  const SourceKeys keys = options_.serverKeys();
  base::rx::action("_TokenStore.clearUserSessions", [&] {
    for (const auto& url : heldUrls(users_, userJwts_, {keys.openapi, keys.broker, keys.logistic})) {
      if (std::find(kept.begin(), kept.end(), url) != kept.end()) continue;
      clearUser(url);
      clearUserJWT(url);
    }
  });
}

void TokenStore::clearKioskSessions() {
  base::rx::action("_TokenStore.clearKioskSessions", [&] {
    for (const auto& url : heldUrls(kioskUsers_, kioskJwts_)) {
      clearKioskUser(url);
      clearKioskJWT(url);
    }
  });
}

// ---- asynchronous ----

base::async::Task<void> TokenStore::loadStoredJWT() {
  logger().user(line("Loading stored JWT..."));
  try {
    const SourceKeys keys = options_.serverKeys();
    // A named list: the loop suspends, and g++ 12 keeps braced temporaries badly across suspensions.
    const std::vector<std::optional<std::string>> urls{keys.openapi, keys.broker, keys.logistic};
    for (const auto& url : urls) {
      if (!url) continue;
      const auto userJwt = co_await storage_->read(userJwtKey(*url));
      if (userJwt && !userJwt->empty()) {
        base::rx::action("_TokenStore.loadStoredJWT", [&] { userJwts_.set(*url, *userJwt); });
        logger().user(line("Loaded user JWT for " + *url));
      }
      const auto kioskJwt = co_await storage_->read(kioskJwtKey(*url));
      if (kioskJwt && !kioskJwt->empty()) {
        base::rx::action("_TokenStore.loadStoredJWT", [&] { kioskJwts_.set(*url, *kioskJwt); });
        logger().user(line("Loaded kiosk JWT for " + *url));
      }
    }
    const auto userCount = userJwts_.peek().size();
    logger().user(line("JWT loading completed - loaded " + std::to_string(userCount) + " user JWT and " +
                       std::to_string(kioskJwts_.peek().size()) + " kiosk JWT"));
    // A kiosk starts on its own account: whoever was logged in before the restart logs in again.
    if (userCount > 0 && options_.isLinuxKiosk()) {
      logger().user(line("Linux Kiosk boot: clearing " + std::to_string(userCount) +
                         " user JWTs from memory (storage preserved)"));
      base::rx::action("_TokenStore.loadStoredJWT", [&] { userJwts_.clear(); });
    }
  } catch (...) {
    logger().userError(line("Error loading stored JWT"), LogError(std::current_exception()));
  }
}

base::async::Task<void> TokenStore::setUserCredentials(std::string username, std::string password,
                                                       std::string organizationLabel) {
  username_ = username;
  password_ = password;
  organizationLabel_ = organizationLabel;
  // A named local: g++ 12 releases a braced temporary of a co_await expression twice.
  auto values = std::vector<std::pair<std::string, std::string>>{
      {std::string(kUserUsernameKey), std::move(username)},
      {std::string(kUserPasswordKey), std::move(password)},
      {std::string(kUserOrganizationLabelKey), std::move(organizationLabel)}};
  co_await storage_->writeMany(std::move(values));
  logger().user(line("User credentials saved"));
}

base::async::Task<TokenStore::Credentials> TokenStore::getUserCredentials() {
  if (username_ && password_ && organizationLabel_) {
    co_return Credentials{{"username", username_}, {"password", password_}, {"organizationLabel", organizationLabel_}};
  }
  Credentials stored;
  stored["username"] = co_await storage_->read(std::string(kUserUsernameKey));
  stored["password"] = co_await storage_->read(std::string(kUserPasswordKey));
  stored["organizationLabel"] = co_await storage_->read(std::string(kUserOrganizationLabelKey));
  co_return stored;
}

base::async::Task<void> TokenStore::setKioskCredentials(std::string kioskUsername, std::string password) {
  kioskUsername_ = kioskUsername;
  auto values = std::vector<std::pair<std::string, std::string>>{
      {std::string(kKioskUsernameKey), std::move(kioskUsername)},
      {std::string(kKioskPasswordKey), std::move(password)},
      {std::string(kKioskOrganizationLabelKey), std::string(kAnyOrganization)}};
  co_await storage_->writeMany(std::move(values));
  logger().user(line("Kiosk credentials saved"));
}

base::async::Task<void> TokenStore::clearUserCredentials() {
  username_.reset();
  password_.reset();
  organizationLabel_.reset();
  co_await storage_->deleteKey(std::string(kUserUsernameKey));
  co_await storage_->deleteKey(std::string(kUserPasswordKey));
  co_await storage_->deleteKey(std::string(kUserOrganizationLabelKey));
  logger().user(line("User credentials cleared"));
}

base::async::Task<void> TokenStore::clearKioskCredentials() {
  kioskUsername_.reset();
  co_await storage_->deleteKey(std::string(kKioskUsernameKey));
  co_await storage_->deleteKey(std::string(kKioskPasswordKey));
  co_await storage_->deleteKey(std::string(kKioskOrganizationLabelKey));
  logger().user(line("Kiosk credentials cleared"));
}

base::async::Task<void> TokenStore::logout() {
  logger().user(line("Full logout - clearing all data"));
  base::rx::action("_TokenStore.logout", [&] {
    userJwts_.clear();
    kioskJwts_.clear();
    users_.clear();
    kioskUsers_.clear();
  });
  co_await clearUserCredentials();
  co_await clearKioskCredentials();
  co_await storage_->deleteAll();
  co_await clearCacheBoxes();
  co_await clearKioskAuthData();
}

base::async::Task<void> TokenStore::clearCacheBoxes() {
  try {
    logger().user(line("Clearing local cache boxes..."));
    for (std::string_view name : kCacheBoxes) {
      try {
        if (options_.cacheBoxes && options_.cacheBoxes->isBoxOpen(name)) {
          options_.cacheBoxes->clearBox(name);
          logger().user(line("Cleared box: " + std::string(name)));
        }
      } catch (...) {
        logger().userError(line("Error clearing box " + std::string(name)), LogError(std::current_exception()));
      }
    }
    logger().user(line("All local cache boxes cleared"));
  } catch (...) {
    logger().userError(line("Error clearing local cache boxes"), LogError(std::current_exception()));
  }
  co_return;
}

base::async::Task<void> TokenStore::clearKioskAuthData() {
  try {
    logger().user(line("Clearing KioskAuthService data..."));
    for (std::string_view key : kKioskAuthKeys) {
      try {
        co_await storage_->deleteKey(std::string(key));
        logger().user(line("Cleared KioskAuthService key: " + std::string(key)));
      } catch (...) {
        logger().userError(line("Error clearing KioskAuthService key " + std::string(key)),
                           LogError(std::current_exception()));
      }
    }
    logger().user(line("KioskAuthService data cleared"));
  } catch (...) {
    logger().userError(line("Error clearing KioskAuthService data"), LogError(std::current_exception()));
  }
}

// ---- broker token provider ----

std::function<std::string()> TokenStore::brokerTokenProvider(std::shared_ptr<const TokenStore> store,
                                                             std::string brokerBaseUrl) {
  return [store = std::move(store), brokerBaseUrl = std::move(brokerBaseUrl)]() -> std::string {
    if (auto jwt = store->getUserJWT(brokerBaseUrl); jwt && !jwt->empty()) return *jwt;
    return store->getPrimaryUserJWT().value_or(std::string());
  };
}

std::function<std::string()> TokenStore::brokerTokenProvider(std::shared_ptr<const TokenStore> store) {
  return brokerTokenProvider(std::move(store),
                             AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl));
}

}  // namespace ulvi
