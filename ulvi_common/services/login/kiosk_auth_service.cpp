/*
 * Drives the kiosk session as a chain of fallbacks: runCheck() tries the stored credentials, then
 * the discovery, and either success goes through afterLogin() and startSyncers().
 * checkAuthentication() wraps that chain and publishes its end in running_, which
 * checkOrAwaitAuthentication() waits on. status_ and loading_ change together in updateStatus(),
 * and the reaction on the token store reads them to tell a lost JWT from one that a check or a
 * logout removed itself. reauthenticating_ carries the fact of a renewal down to startSyncers().
 */
#include "ulvi_common/services/login/kiosk_auth_service.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/storage/errors.h"
#include "ulvi_common/api/error_body_log.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_account_operations.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/login_kiosk_case.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/decoder_discover.h"
#include "ulvi_common/utils/auth_performance_profiler.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

// The discovery request as its log line shows it: the machine's addresses, serial and names end in their last
// four characters, as the other identity lines of the log do.
base::json::Json maskedIdentity(base::json::Json request) {
  static constexpr std::string_view kIdentity[] = {"duid",  "ip",       "hostname",      "macAddress",
                                                   "ipWan", "publicIp", "macAddressWan", "serialNumber"};
  // The request is taken by value, so the masking changes a copy and not what is sent.
  if (!request.is_object()) return request;
  for (auto it = request.begin(); it != request.end(); ++it) {
    const bool identity = std::find(std::begin(kIdentity), std::end(kIdentity), it.key()) != std::end(kIdentity);
    if (!identity || !it->is_string()) continue;
    // A value of four characters or fewer would be shown whole by its own ending, so it becomes
    // just the dots: "ABC12345" gives "...2345", while "AB12" gives "...".
    const std::string value = it->get<std::string>();
    *it = "..." + (value.size() <= 4 ? std::string() : value.substr(value.size() - 4));
  }
  return request;
}

using base::async::Task;
using base::json::Json;

// An absent key, a value that is not a string and a payload that is not an object all give none,
// so odd device information leaves a field unset instead of raising a JSON type error.
std::optional<std::string> textField(const Json& payload, std::string_view key) {
  if (!payload.is_object()) return std::nullopt;
  auto it = payload.find(std::string(key));
  if (it == payload.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

ulvicore::KioskDiscoverRequest discoverRequest(const Json& payload) {
  ulvicore::KioskDiscoverRequest r;
  r.duid = textField(payload, "duid");
  r.ip = textField(payload, "ip");
  r.hostname = textField(payload, "hostname");
  r.macAddress = textField(payload, "macAddress");
  r.firmwareVersion = textField(payload, "firmwareVersion");
  r.version = textField(payload, "version");
  r.hardware = textField(payload, "hardware");
  r.ipWan = textField(payload, "ipWan");
  r.publicIp = textField(payload, "publicIp");
  r.macAddressWan = textField(payload, "macAddressWan");
  r.serialNumber = textField(payload, "serialNumber");
  r.kernelVersion = textField(payload, "kernelVersion");
  return r;
}

bool present(const std::optional<std::string>& v) { return v.has_value(); }

}  // namespace

std::string_view toString(AuthStatus status) {
  switch (status) {
    case AuthStatus::unknown:
      return "AuthStatus.unknown";
    case AuthStatus::checking:
      return "AuthStatus.checking";
    case AuthStatus::authenticated:
      return "AuthStatus.authenticated";
    case AuthStatus::failed:
      return "AuthStatus.failed";
    case AuthStatus::failed_discover:
      return "AuthStatus.failed_discover";
  }
  // Reached only by a value outside the enumeration, for instance one made by a cast.
  return "AuthStatus.unknown";
}

// Fills in the defaults, so serverKeys and decrypt can be called without a test. The reaction is
// set up only with a token store, which is what lets kioskJwtLost() dereference it untested.
KioskAuthService::KioskAuthService(Deps deps) : deps_(std::move(deps)) {
  if (!deps_.serverKeys) deps_.serverKeys = [] { return SourceKeys::current(); };
  if (!deps_.decrypt) deps_.decrypt = [](std::string token) { return decryptTokenData(std::move(token)); };
  if (deps_.tokenStore) {
    expiryReaction_ = base::rx::reaction([this] { return kioskJwtLost(); },
                                         [this](bool lost) {
                                           if (lost) onKioskJwtLost();
                                         },
                                         {.name = "KioskAuthService.kioskJwtLost"});
  }
}

KioskAuthService::~KioskAuthService() { *alive_ = false; }

void KioskAuthService::updateStatus(AuthStatus status, bool loading) {
  status_ = status;
  loading_ = loading;
}

// Compares the two maps by server URL: with kiosk records for servers A and B but a JWT for A
// alone, the result is true. With no kiosk records it is false, so a machine that never logged in
// does not count as having lost anything.
bool KioskAuthService::kioskJwtLost() const {
  const TokenStore& tokens = *deps_.tokenStore;
  for (const auto& url : tokens.kioskUsers().keys()) {
    if (!tokens.kioskJwts().contains(url)) return true;
  }
  return false;
}

void KioskAuthService::onKioskJwtLost() {
  // Only a session this service holds is renewed: a check running or a logout decides by itself.
  if (status_ != AuthStatus::authenticated || loading_ || reauthenticating_) return;
  Logger::instance().user("AuthService: Kiosk JWT refused by the server, authenticating again...");
  // Set before the check is posted, so that further notifications are ignored until the renewal
  // has ended. It must stay set throughout the check, because startSyncers() reads it.
  reauthenticating_ = true;
  std::weak_ptr<bool> alive = alive_;
  // Out of the token store's notification: the check writes the token store itself.
  base::async::Scheduler::current()
      .post([this, alive] {
        if (alive.expired()) return;
        // The lambda captures nothing and receives its values as parameters, which are copied into
        // the coroutine's frame. Captures would live in the temporary closure, which is gone once
        // the call expression ends, while the coroutine still runs.
        [](KioskAuthService* self, std::weak_ptr<bool> alive) -> Task<void> {
          co_await self->checkAuthentication();
          if (!alive.expired()) self->reauthenticating_ = false;
        }(this, alive)
                                                                     .detach();
      })
      .detach();
}

// Shared by both login paths. It ends the loading state before the syncers start, so the status
// reads authenticated while the first load is still awaited. The password is stored on the user by
// a detached task that nobody waits for.
void KioskAuthService::afterLogin(const std::shared_ptr<User>& user, const std::string& password) {
  if (deps_.setKioskable) deps_.setKioskable(true);
  if (user) user->setPassword(password).detach();
  updateStatus(AuthStatus::authenticated);
}

Task<bool> KioskAuthService::checkAuthentication() {
  // loading_ is set only together with the checking status, so a call made in that phase gets
  // false at once. checkOrAwaitAuthentication() is the call that waits for the outcome instead.
  if (loading_) co_return status_ == AuthStatus::authenticated;
  base::async::Completer<bool> done;
  running_ = done;
  // A second check can begin while the first waits for its syncers, since loading_ is false by
  // then. Say the first has number 1 and the second 2: when the first ends, 1 differs from 2 and
  // running_ keeps the second's completer.
  const int check = ++runningCheck_;
  bool ok = false;
  try {
    ok = co_await runCheck();
  } catch (...) {
    // runCheck catches its own errors; whoever waits must still be answered.
    Logger::instance().userError("AuthService FATAL ERROR during checkAuthentication",
                                 LogError(std::current_exception()));
  }
  if (check == runningCheck_) running_.reset();
  // Completed after the reset above, so a waiter that asks again does not find the finished check
  // in running_.
  done.complete(ok);
  co_return ok;
}

Task<bool> KioskAuthService::checkOrAwaitAuthentication() {
  if (!running_) co_return co_await checkAuthentication();
  // A copy is held for the wait because the check resets running_ before it answers.
  const auto done = *running_;
  co_return co_await done.future();
}

Task<bool> KioskAuthService::runCheck() {
  authProfiler().startRoomsDisplayClock();
  updateStatus(AuthStatus::checking, true);
  auto& log = Logger::instance();

  // Each result other than loggedIn leads on to the discovery; an error escaping the stored login,
  // such as a failed storage read, is treated as unreachable.
  StoredLogin stored = StoredLogin::missing;
  try {
    stored = co_await loginWithStoredCredentials();
  } catch (...) {
    log.userError("AuthService ERROR: during authentication", LogError(std::current_exception()));
    stored = StoredLogin::unreachable;
  }
  if (stored == StoredLogin::loggedIn) {
    try {
      // The account is already logged in here, so a syncer failure marks the check as failed
      // without trying the discovery.
      co_await startSyncers(false);
      co_return true;
    } catch (...) {
      log.userError("AuthService FATAL ERROR during checkAuthentication", LogError(std::current_exception()));
      updateStatus(AuthStatus::failed);
      co_return false;
    }
  }

  try {
    const bool ok = co_await loginWithDiscovery();
    co_return ok;
  } catch (...) {
    log.userError("AuthService FATAL ERROR during checkAuthentication", LogError(std::current_exception()));
    updateStatus(AuthStatus::failed);
    co_return false;
  }
}

// Tries the credentials in the secure storage and sorts the outcome for runCheck(). Only
// incomplete data is deleted here; after a refusal or unreachable servers the stored values stay.
Task<KioskAuthService::StoredLogin> KioskAuthService::loginWithStoredCredentials() {
  auto& log = Logger::instance();
  auto& storage = *deps_.storage;
  const auto token = co_await storage.read(std::string(kAuthTokenKey));
  const auto username = co_await storage.read(std::string(kUsernameKey));
  const auto password = co_await storage.read(std::string(kPasswordKey));
  const auto organization = co_await storage.read(std::string(kOrganizationLabelKey));

  // The marker must be present and not empty, while the other three values need only be present.
  // The marker's text is not compared with anything.
  if (token && !token->empty() && present(username) && present(password) && present(organization)) {
    log.user("AuthService: JWT found in storage.");
    std::shared_ptr<User> user;
    try {
      if (!deps_.loginKioskCase) throw std::logic_error("no kiosk login use case");
      LoginParams params{*username, *password, *organization};
      user = co_await deps_.loginKioskCase->execute(std::move(params));
    } catch (const KioskServersUnreachableError& e) {
      log.userError("AuthService ERROR: during authentication", e);
      // Returns before clearKioskJwts(), unlike a refusal: servers that gave no answer have not
      // rejected the JWTs held.
      co_return StoredLogin::unreachable;
    } catch (const std::exception& e) {
      log.userError("AuthService ERROR: during authentication", e);
      // Any other standard exception counts as a refusal, the same as a login that returns no
      // user.
      user = nullptr;
    }
    if (user) {
      afterLogin(user, *password);
      co_return StoredLogin::loggedIn;
    }
    // A refusal may be a blip (a 401 storm, a proxy's 403, a 429) as well as a re-provisioned account: the
    // credentials stay until the discovery gives ones the servers accept, which then replace them. The kiosk
    // JWTs the servers just refused go; the next login with the credentials gives new ones.
    log.user("AuthService: Stored credentials refused; kept until the discovery gives working ones.");
    // The status is checking at this point, so the reaction on the token store ignores these
    // removals and no second check is started.
    clearKioskJwts();
    co_return StoredLogin::refused;
  }
  log.user("AuthService: Stored JWT is invalid/expired. Deleting.");
  co_await deleteStoredData();
  co_return StoredLogin::missing;
}

// Fetches new credentials and logs in with them. No usable credentials gives failed_discover; an
// exception from the decryption or the login leaves this method and becomes failed in runCheck().
Task<bool> KioskAuthService::loginWithDiscovery() {
  auto& log = Logger::instance();
  log.user("AuthService: Initiating Discover Fallback...");
  auto credentials = co_await discoverAndDecrypt();
  if (!credentials || !credentials->count("username") || !credentials->count("password")) {
    log.user("AuthService: Discover/Decrypt failed.");
    updateStatus(AuthStatus::failed_discover);
    co_return false;
  }
  const std::string username = credentials->at("username");
  const std::string password = credentials->at("password");
  // The user id is optional; without it the credential sync receives an empty string.
  const std::string userId = credentials->count("userId") ? credentials->at("userId") : std::string();

  log.user("AuthService: Discover/Decrypt successful. Syncing credentials to OpenAPI...");
  try {
    bool synced = false;
    // The outcome of this sync is only logged. Both a false result and an exception let the kiosk
    // login go ahead.
    if (deps_.syncCredentials) synced = co_await deps_.syncCredentials(username, password, userId, "*");
    if (synced) {
      log.user("AuthService: OpenAPI credentials synced successfully");
    } else {
      log.userError("AuthService: OpenAPI credentials sync failed (non-critical)");
    }
  } catch (...) {
    log.userError("AuthService: Exception during OpenAPI sync (non-critical)", LogError(std::current_exception()));
  }

  log.user("AuthService: Now authenticating with ulvicore-logistic...");
  if (!deps_.loginKioskCase) throw std::logic_error("no kiosk login use case");
  LoginParams params{username, password, "*"};
  auto user = co_await deps_.loginKioskCase->execute(std::move(params));
  // Kept in memory when the disk refuses them: the servers let the kiosk in, so its rooms are shown.
  try {
    // Comes after the login, so when execute() throws this line is not reached and the storage is
    // not written. Only a StorageError is tolerated; another exception fails the check.
    co_await saveCredentialsOnly(username, password);
  } catch (const base::storage::StorageError& e) {
    log.userError("AuthService: the discovered credentials could not be stored", e);
  }
  afterLogin(user, password);
  co_await startSyncers(true);
  updateStatus(AuthStatus::authenticated);
  co_return true;
}

// Returns once the first load is complete, which is why a true result of a check means there is
// data to show. The flag only alters the log text; without syncers there is nothing to wait for.
Task<void> KioskAuthService::startSyncers(bool fallback) {
  auto& log = Logger::instance();
  const std::string suffix = fallback ? " (fallback)" : "";
  log.user("AuthService: Initializing syncers" + suffix + "...");
  if (deps_.syncers) {
    // A renewal finds the syncers running: they are rebuilt, not started a second time.
    if (reauthenticating_) {
      co_await deps_.syncers->restartSyncers();
    } else {
      co_await deps_.syncers->initialize();
    }
  }
  log.user("AuthService: Syncers initialized" + suffix + ", waiting for initial load...");
  if (deps_.syncers) co_await deps_.syncers->waitInitialLoad();
  log.user("AuthService: Initial load completed" + suffix);
}

// Runs in two stages with different failures: anything that goes wrong up to the server's answer
// is logged and gives none, while the decryption stands outside the try block and its exceptions
// reach the caller.
Task<std::optional<KioskAuthService::Credentials>> KioskAuthService::discoverAndDecrypt() {
  auto& log = Logger::instance();
  const SourceKeys keys = deps_.serverKeys();
  log.user("CredentialService: Starting discover process for " + keys.logistic.value_or("null") + "...");
  std::optional<std::string> data;
  try {
    Json payload = Json::object();
    if (deps_.deviceInfo) payload = co_await deps_.deviceInfo();
    // Only the names of the device fields are logged here; the values appear further down, after
    // maskedIdentity().
    std::string names;
    if (payload.is_object()) {
      for (auto it = payload.begin(); it != payload.end(); ++it) {
        if (!names.empty()) names += ", ";
        names += it.key();
      }
    }
    log.user("CredentialService: Device info keys: [" + names + "]");
    auto request = discoverRequest(payload);
    log.user("DEBUG: KioskDiscoverRequest JSON payload:");
    log.user(maskedIdentity(request.toJson()).dump(2));
    // Asked for anew on each run and held in a local for the request, so a client replaced
    // meanwhile stays alive until the answer is in.
    auto client = deps_.logistic ? deps_.logistic() : nullptr;
    if (!client) throw std::runtime_error("no client for the logistic server");
    auto response = co_await client->kioskDiscoverPut(std::move(request));
    if (!response.isSuccessful()) {
      log.userError("CredentialService ERROR: Discover failed - " +
                    api::loggedErrorBody(response.statusCode(), response.bodyString));
      co_return std::nullopt;
    }
    log.user("CredentialService: Discover successful, received encrypted data.");
    if (response.body) data = response.body->data;
    if (!data) co_return std::nullopt;
  } catch (...) {
    log.userError("CredentialService ERROR: during discover process", LogError(std::current_exception()));
    co_return std::nullopt;
  }

  // A decryption failure is the caller's: it fails the check.
  const Json decrypted = co_await deps_.decrypt(*data);
  // Flattens the decrypted object to text: strings are taken as they are, nulls are left out and
  // other values are written as JSON. {"username": "k1", "userId": 42, "note": null} gives
  // username "k1" and userId "42", with no entry for note.
  Credentials credentials;
  if (decrypted.is_object()) {
    for (auto it = decrypted.begin(); it != decrypted.end(); ++it) {
      if (it->is_string())
        credentials[it.key()] = it->get<std::string>();
      else if (!it->is_null())
        credentials[it.key()] = it->dump();
    }
  }
  if (!credentials.count("username") || !credentials.count("password")) co_return std::nullopt;
  log.user("CredentialService: Credentials decrypted successfully (" + std::to_string(credentials.size()) + " fields)");
  co_return credentials;
}

// An empty or absent value has its key deleted, so that an older one cannot remain beside the new
// marker. The next check would then find the set incomplete and go to the discovery.
Task<void> KioskAuthService::saveCredentialsOnly(std::optional<std::string> username,
                                                 std::optional<std::string> password) {
  auto& storage = *deps_.storage;
  std::vector<std::pair<std::string, std::string>> values;
  if (username && !username->empty()) {
    values.emplace_back(kUsernameKey, *username);
  } else {
    co_await storage.deleteKey(std::string(kUsernameKey));
  }
  if (password && !password->empty()) {
    values.emplace_back(kPasswordKey, *password);
  } else {
    co_await storage.deleteKey(std::string(kPasswordKey));
  }
  values.emplace_back(kOrganizationLabelKey, "*");
  // Lets the next check log in with these instead of discovering again.
  values.emplace_back(kAuthTokenKey, kAuthMarker);
  // The marker is written in the same call as the values it stands for, after the deletions above.
  co_await storage.writeMany(std::move(values));
  Logger::instance().user(
      "AuthService: Saved credentials (username, password, org) - JWTs already managed by LoginKioskCase");
}

// Drops the JWTs of the servers configured now. The broker counts only when it is in use, and a
// server without a URL is skipped.
void KioskAuthService::clearKioskJwts() {
  if (!deps_.tokenStore) return;
  const SourceKeys keys = deps_.serverKeys();
  std::vector<std::string> urls;
  if (keys.openapi) urls.push_back(*keys.openapi);
  if (keys.broker && keys.usesBroker) urls.push_back(*keys.broker);
  if (keys.logistic) urls.push_back(*keys.logistic);
  for (const auto& url : urls) deps_.tokenStore->clearKioskJWT(url);
}

Task<void> KioskAuthService::deleteStoredData() {
  auto& log = Logger::instance();
  auto& storage = *deps_.storage;
  // The marker goes first: if a later deletion fails, the next check sees no marker and does not
  // log in with what is left.
  co_await storage.deleteKey(std::string(kAuthTokenKey));
  log.user("AuthService: Deleted JWT from storage.");
  clearKioskJwts();
  co_await storage.deleteKey(std::string(kUsernameKey));
  co_await storage.deleteKey(std::string(kPasswordKey));
  co_await storage.deleteKey(std::string(kOrganizationLabelKey));
}

// The status is already unknown when the deletions begin, so it stays so even if one of them
// throws.
Task<void> KioskAuthService::logout() {
  Logger::instance().user("AuthService: Logging out.");
  // First: the kiosk JWTs it deletes must not look refused.
  updateStatus(AuthStatus::unknown);
  co_await deleteStoredData();
}

}  // namespace ulvi
