#pragma once

// The kiosk machine's own session: logs the kiosk account in from the credentials kept in the secure storage
// or, without usable ones, announces the machine to the core server (PUT "/kiosk/discover"), decrypts the
// kiosk account's credentials sent back for this machine, logs in with them and keeps them; then starts the
// syncers and waits for the first load of the fleet.
//
// After a successful login a marker is kept under "kiosk_auth_token" (its content is not a JWT) so that the next
// check re-uses the stored credentials. A check never deletes them: unreachable or refusing servers (a kiosk
// restarted during a 401 storm) leave them for the next check, and only credentials from the discovery that
// the servers accept replace them. Incomplete stored data (no marker, a key missing) is deleted before the
// discovery, as nothing can log in with it.
//
// While authenticated it watches the token store: a kiosk JWT dropped for a server whose kiosk record is still
// held (the authentication interceptor drops one the server refused with 401: it expired) leads to one new
// check, so a long-running kiosk never sits on a dead token.
//
// Loop thread only. Credentials and JWTs are never logged.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/async/completer.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/disposer.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_auth_service_interface.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {
class KarvoDataSyncerStoreInterface;
class KarvoSecureStorage;
class LoginKioskCase;
class TokenStore;
class User;
namespace ulvi_api {
class UlvicoreAccountOperations;
}

enum class AuthStatus { unknown, checking, authenticated, failed, failed_discover };

// "AuthStatus." and the value's name ("AuthStatus.failed_discover").
std::string_view toString(AuthStatus status);

struct KioskAuthServiceDeps {
  std::shared_ptr<KarvoSecureStorage> storage;
  std::shared_ptr<TokenStore> tokenStore;
  std::shared_ptr<LoginKioskCase> loginKioskCase;
  std::shared_ptr<KarvoDataSyncerStoreInterface> syncers;
  // The core server's logistic instance, asked at each discovery (the clients are rebuilt by the syncers).
  std::function<std::shared_ptr<ulvi_api::UlvicoreAccountOperations>()> logistic{};
  // The machine identity (DeviceInfoService::gatherDeviceInfoPayload).
  std::function<base::async::Task<base::json::Json>()> deviceInfo{};
  // The open API credential sync (username, password, userId, organization label); its result never decides.
  std::function<base::async::Task<bool>(std::string, std::string, std::string, std::string)> syncCredentials{};
  // Default decryptTokenData.
  std::function<base::async::Task<base::json::Json>(std::string)> decrypt{};
  // UserStore::setIsKioskable.
  std::function<void(bool)> setKioskable{};
  // Default SourceKeys::current.
  std::function<SourceKeys()> serverKeys{};
};

class KioskAuthService final : public KioskAuthServiceInterface {
 public:
  using Deps = KioskAuthServiceDeps;
  using Credentials = std::map<std::string, std::string>;

  static constexpr std::string_view kAuthTokenKey = "kiosk_auth_token";
  static constexpr std::string_view kUsernameKey = "kiosk_username";
  static constexpr std::string_view kPasswordKey = "kiosk_password";
  static constexpr std::string_view kOrganizationLabelKey = "kiosk_organizationLabel";
  // What the marker under kAuthTokenKey holds.
  static constexpr std::string_view kAuthMarker = "stored-credentials";

  explicit KioskAuthService(Deps deps);
  ~KioskAuthService() override;
  KioskAuthService(const KioskAuthService&) = delete;
  KioskAuthService& operator=(const KioskAuthService&) = delete;

  // True once the kiosk account is logged in and the first load has completed. Never fails.
  base::async::Task<bool> checkAuthentication() override;
  // While a check runs (from its start to its syncers' first load) waits for it and gives its result; else a
  // check of its own.
  base::async::Task<bool> checkOrAwaitAuthentication() override;
  // The decrypted credentials ("username" and "password" present), or none. A decryption failure is raised.
  base::async::Task<std::optional<Credentials>> discoverAndDecrypt();
  // Deletes the stored kiosk data and returns to `unknown`.
  base::async::Task<void> logout();

  AuthStatus status() const { return status_; }
  bool isLoading() const { return loading_; }

 private:
  // Why the stored-credentials login did not give a session.
  enum class StoredLogin { loggedIn, missing, refused, unreachable };

  // The check itself, without the bookkeeping of who waits for it.
  base::async::Task<bool> runCheck();
  base::async::Task<StoredLogin> loginWithStoredCredentials();
  base::async::Task<bool> loginWithDiscovery();
  base::async::Task<void> deleteStoredData();
  // The kiosk JWTs of the token store for the three servers (memory and their stored copies).
  void clearKioskJwts();
  base::async::Task<void> saveCredentialsOnly(std::optional<std::string> username, std::optional<std::string> password);
  base::async::Task<void> startSyncers(bool fallback);
  void afterLogin(const std::shared_ptr<User>& user, const std::string& password);
  void updateStatus(AuthStatus status, bool loading = false);
  // A kiosk record is held for a server that has no kiosk JWT any more.
  bool kioskJwtLost() const;
  void onKioskJwtLost();

  Deps deps_;
  AuthStatus status_ = AuthStatus::unknown;
  bool loading_ = false;
  bool reauthenticating_ = false;
  // The end of the check that runs, for checkOrAwaitAuthentication; `runningCheck_` numbers the checks so that
  // one that ends after a newer one began leaves the newer's.
  std::optional<base::async::Completer<bool>> running_;
  int runningCheck_ = 0;
  base::rx::Disposer expiryReaction_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi
