#pragma once

// The JWTs of the logged-in user and of the kiosk machine's own account, one per server base URL, with the
// user records those servers returned; the JWTs persist in the secure storage. Also the last saved user
// credentials and kiosk account, and the full local wipe of the maker's maintenance tools.
//
// Keys are server base URLs exactly as the edition gives them (scheme, "://", host, ":port" where given, no
// trailing slash) and compare as exact text. Maps keep insertion order; replacing a value keeps its position.
// Every read of a map is tracked. Loop thread only.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable_map.h"
#include "ulvi_common/data/sharedpref/connection_metadata.h"
#include "ulvi_common/data/sharedpref/local_cache_boxes.h"
#include "ulvi_common/utils/source_keys.h"
#include "ulvi_common/utils/source_location.h"

namespace ulvi {

class KarvoSecureStorage;
class User;

// What the log lines name of a held record.
struct HeldUserIdentity {
  std::optional<std::string> username;
  std::optional<std::string> oid;
};

class TokenStore {
 public:
  using JwtMap = base::rx::ObservableMap<std::string, std::string>;
  using UserMap = base::rx::ObservableMap<std::string, std::shared_ptr<User>>;
  using ConnectionMap = base::rx::ObservableMap<std::string, ConnectionMetadata>;
  // "username", "password", "organizationLabel"; an unknown value is absent.
  using Credentials = std::map<std::string, std::optional<std::string>>;

  static constexpr std::string_view kUserJwtPrefix = "user_jwt_";
  static constexpr std::string_view kKioskJwtPrefix = "kiosk_jwt_";
  static constexpr std::string_view kUserUsernameKey = "user_username";
  static constexpr std::string_view kUserPasswordKey = "user_password";
  static constexpr std::string_view kUserOrganizationLabelKey = "user_organizationLabel";
  static constexpr std::string_view kKioskUsernameKey = "kiosk_username";
  static constexpr std::string_view kKioskPasswordKey = "kiosk_password";
  static constexpr std::string_view kKioskOrganizationLabelKey = "kiosk_organizationLabel";
  // The kiosk account's organization label as saved: any organization.
  static constexpr std::string_view kAnyOrganization = "*";
  // Emptied by the full wipe when open, in this order.
  static constexpr std::string_view kCacheBoxes[] = {"alert_cache_box", "fleet_cache_box", "login_history_box",
                                                     "user_preferences_box", "cache_box"};
  // The kiosk authentication service's keys, deleted last by the full wipe, in this order.
  static constexpr std::string_view kKioskAuthKeys[] = {
      "kiosk_jwt",           "kiosk_auth_token", "kiosk_username", "kiosk_password", "kiosk_organizationLabel",
      "kiosk_device_serial", "kiosk_device_info"};

  struct Options {
    // The edition's server base URLs; default SourceKeys::current.
    std::function<SourceKeys()> serverKeys;
    // Default KarvoApp::isLinuxKiosk.
    std::function<bool()> isLinuxKiosk;
    // The local cache boxes; none: no box counts as open.
    std::shared_ptr<LocalCacheBoxes> cacheBoxes;
    // Names a held record in the log lines. The record type is the domain's, which gives this
    // (sessionTokenStoreOptions); the store holds records without reading them. Empty: "null".
    std::function<HeldUserIdentity(const User&)> identify;
  };

  // Over the process's secure storage.
  TokenStore();
  explicit TokenStore(std::shared_ptr<KarvoSecureStorage> storage, Options options = {});
  TokenStore(const TokenStore&) = delete;
  TokenStore& operator=(const TokenStore&) = delete;
  ~TokenStore();

  // The base URL with every character that is not an ASCII letter or digit replaced by "_".
  static std::string keySuffix(std::string_view baseUrl);
  static std::string userJwtKey(std::string_view baseUrl);
  static std::string kioskJwtKey(std::string_view baseUrl);

  // ---- the maps (tracked) ----
  const JwtMap& userJwts() const { return userJwts_; }
  const JwtMap& kioskJwts() const { return kioskJwts_; }
  const UserMap& users() const { return users_; }
  const UserMap& kioskUsers() const { return kioskUsers_; }
  const ConnectionMap& userConnections() const { return userConnections_; }
  const ConnectionMap& kioskConnections() const { return kioskConnections_; }
  // The cached fields of the last saved credentials (memory only).
  const std::optional<std::string>& username() const { return username_; }
  const std::optional<std::string>& password() const { return password_; }
  const std::optional<std::string>& organizationLabel() const { return organizationLabel_; }
  const std::optional<std::string>& kioskUsername() const { return kioskUsername_; }

  // ---- synchronous: memory changes at once; a storage write or delete is started, not awaited ----
  std::optional<std::string> getUserJWT(const std::string& baseUrl) const;
  std::optional<std::string> getKioskJWT(const std::string& baseUrl) const;
  std::shared_ptr<User> getUser(const std::string& baseUrl) const;
  std::shared_ptr<User> getKioskUser(const std::string& baseUrl) const;
  // The first user JWT in insertion order.
  std::optional<std::string> getPrimaryUserJWT() const;
  // The base URLs holding a kiosk JWT, in insertion order.
  std::vector<std::string> getAvailableKioskAPIInstances() const;

  void setUserJWT(const std::string& baseUrl, std::string jwt);
  void setKioskJWT(const std::string& baseUrl, std::string jwt);
  void setUser(const std::string& baseUrl, std::shared_ptr<User> user);
  void setKioskUser(const std::string& baseUrl, std::shared_ptr<User> user,
                    SourceLocation caller = SourceLocation::current());
  // A connection entry of the base URL stays, marked not connected.
  void clearUserJWT(const std::string& baseUrl);
  void clearKioskJWT(const std::string& baseUrl);
  // The connection entry stays as it is.
  void clearUser(const std::string& baseUrl);
  void clearKioskUser(const std::string& baseUrl);
  // clearUser, then clearUserJWT, for every base URL that holds a user record or a user JWT, and for the
  // edition's servers (their stored JWTs): a JWT can be held without a record (loaded at start, or a kiosk
  // account's from the login form), and a person's JWT left behind would go with the next person's requests.
  // Base URLs in `kept` are left alone.
  void clearUserSessions(const std::vector<std::string>& kept = {});
  // The same for the kiosk half: clearKioskUser, then clearKioskJWT.
  void clearKioskSessions();

  // ---- asynchronous: each completes when its storage work is done ----
  // Fills the JWT maps from storage for the edition's open API, broker and logistic URLs, in that order; on a
  // Linux kiosk the user JWTs are dropped from memory again (they stay stored). Never fails.
  base::async::Task<void> loadStoredJWT();
  // Sets the cached fields, then writes the three keys in one write; a failed write stores none of them and fails
  // the operation.
  base::async::Task<void> setUserCredentials(std::string username, std::string password, std::string organizationLabel);
  // The cached fields when all three are set, else the stored values (the cache is not filled from them).
  base::async::Task<Credentials> getUserCredentials();
  // Saves the kiosk account, its password and the organization label "*", in one write.
  base::async::Task<void> setKioskCredentials(std::string kioskUsername, std::string password);
  base::async::Task<void> clearUserCredentials();
  base::async::Task<void> clearKioskCredentials();
  // The full local wipe: every map but the connection maps, both credential sets, every key of the secure
  // storage, the open cache boxes' entries, then the kiosk authentication keys. A failure before the cache
  // boxes fails the wipe and stops it; the last two steps only log their failures.
  base::async::Task<void> logout();

  // What the support bridge, relay and chat clients send to the broker instance: the broker's user JWT when
  // present and not empty, else the primary user JWT, else "". Never a kiosk JWT.
  static std::function<std::string()> brokerTokenProvider(std::shared_ptr<const TokenStore> store,
                                                          std::string brokerBaseUrl);
  // The same, for the broker URL of the configuration (API_ulvicoreBrokerEu_url), read now.
  static std::function<std::string()> brokerTokenProvider(std::shared_ptr<const TokenStore> store);

 private:
  HeldUserIdentity identify(const User& user) const;
  void persist(std::string key, std::string value);
  void forget(std::string key);
  base::async::Task<void> clearCacheBoxes();
  base::async::Task<void> clearKioskAuthData();

  std::shared_ptr<KarvoSecureStorage> storage_;
  Options options_;
  JwtMap userJwts_{"_TokenStore.userJwts"};
  JwtMap kioskJwts_{"_TokenStore.kioskJwts"};
  UserMap users_{"_TokenStore.users"};
  UserMap kioskUsers_{"_TokenStore.kioskUsers"};
  ConnectionMap userConnections_{"_TokenStore.userConnections"};
  ConnectionMap kioskConnections_{"_TokenStore.kioskConnections"};
  std::optional<std::string> username_;
  std::optional<std::string> password_;
  std::optional<std::string> organizationLabel_;
  std::optional<std::string> kioskUsername_;
};

}  // namespace ulvi
