// The state the login screens consult before anybody logs in: biometric login, stored credentials, the
// start-up disclaimer and the required permissions.

#include "ulvi_common/domain/store/auth/user_store_credentials.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/biometric_service.h"
#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/permission_service_interface.h"
#include "ulvi_common/domain/store/auth/unavailable_local_authentication.h"
#include "ulvi_common/domain/store/auth/user_store_session.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::user_store_parts {

namespace {

// Takes the task by value, so the coroutine frame owns it until the await ends and the caller may
// detach the wrapper and return at once. Whatever the task throws ends here, exceptions not
// derived from std::exception included.
base::async::Task<void> ignoringFailure(base::async::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

}  // namespace

// The computed flag asks for the disclaimer until both conditions hold: an accepted disclaimer
// with a permission still missing gives !(true && false), so true. Its lambda captures this, which
// is one reason the object has to stay where it was built; the copy operations are deleted.
SessionCredentials::SessionCredentials(SessionState& state, Deps deps)
    : state_(state),
      deps_(std::move(deps)),
      shouldShowPermissionDisclaimer_(
          [this] { return !(ulvi_disclaimer_accepted_.get() && areAllPermissionsAccepted_.get()); },
          "_UserStore.shouldShowPermissionDisclaimer") {
  // The fallback has to be settled before the biometric service is built below, because that
  // service is handed the same store that the disclaimer flag is read from and written to.
  if (!deps_.secureStorage) deps_.secureStorage = std::shared_ptr<KeyValueSecretStore>(KarvoSecureStorage::shared());
  auto localAuthentication =
      deps_.localAuthentication ? deps_.localAuthentication : std::make_shared<UnavailableLocalAuthentication>();
  biometricService_ = std::make_unique<BiometricService>(std::move(localAuthentication), deps_.secureStorage);
}

// Defined here because deleting the unique_ptr's BiometricService needs the complete type, which
// this file includes.
SessionCredentials::~SessionCredentials() = default;

// Both tasks are detached, so the caller may go on while the reads are still pending. Until they
// finish the observables hold their initial false, and the permission disclaimer therefore counts
// as due.
void SessionCredentials::start() {
  initializeFromStorage().detach();
  autologin().detach();
}

// Raises the prompt only for the pair available and not enabled. A user who has already enabled
// biometrics, or a machine that cannot use them, leaves showBiometricPrompt_ untouched.
void SessionCredentials::offerBiometrics() {
  if (isBiometricsAvailable_.peek() && !isBiometricsEnabled_.peek())
    base::rx::action("_UserStore.login", [&] { showBiometricPrompt_.set(true); });
}

// The flag is a single mark, not a counter: two logouts before the next automatic attempt still
// skip just one. consumeAutomaticBiometricsAllowance takes the mark down again.
void SessionCredentials::suppressNextAutomaticBiometrics() {
  base::rx::action("_UserStore.logout", [&] { suppressAutomaticBiometrics_.set(true); });
}

// Runs in a fixed order: disclaimer flag, permissions, then biometrics. The first two are awaited
// because the disclaimer screen depends on both.
base::async::Task<void> SessionCredentials::initializeFromStorage() {
  try {
    std::string key(UserStore::kDisclaimerAcceptedKey);
    auto accepted = co_await deps_.secureStorage->read(key);
    // Only the exact text "true", which acceptDisclaimer writes, counts as accepted. An absent key
    // or a value such as "TRUE" gives false.
    base::rx::action("_UserStore.initializeFromStorage",
                     [&] { ulvi_disclaimer_accepted_.set(accepted && *accepted == "true"); });
    co_await checkPermissionsStatus();
    // Detached, because the biometric step can end in a complete login and this task would
    // otherwise last as long as that does.
    initializeBiometrics().detach();
  } catch (...) {
    // A failure falls back to the strict side: with both flags false the disclaimer is due, even
    // if the first flag had already been read as true.
    base::rx::action("_UserStore.initializeFromStorage", [&] {
      ulvi_disclaimer_accepted_.set(false);
      areAllPermissionsAccepted_.set(false);
    });
  }
}

// No permission service and a failed check both end as not accepted. The flag is written once,
// after the attempt, so observers see no intermediate value.
base::async::Task<void> SessionCredentials::checkPermissionsStatus() {
  bool accepted = false;
  try {
    if (auto service = deps_.permissions.get()) accepted = co_await service->areAllRequiredPermissionsAccepted();
  } catch (const std::exception& e) {
    Logger::instance().userError("Error checking permissions status", e);
    accepted = false;
  }
  base::rx::action("_UserStore._checkPermissionsStatus", [&] { areAllPermissionsAccepted_.set(accepted); });
}

// Despite its name this logs nobody in: it lowers two flags and writes log lines.
// isBiometricsEnabled_ is left as it is.
base::async::Task<void> SessionCredentials::autologin() {
  Logger::instance().user("Desktop/Linux platform detected - biometrics disabled");
  base::rx::action("_UserStore.autologin", [&] {
    canAuthenticateWithBiometrics_.set(false);
    isBiometricsAvailable_.set(false);
  });
  Logger::instance().user(std::string("Final biometric flags - canAuthenticateWithBiometrics: false") +
                          ", isBiometricsAvailable: " + (isBiometricsAvailable_.peek() ? "true" : "false"));
  // Nothing is awaited here, so this co_return is what makes the function a coroutine that start
  // can detach like its other task.
  co_return;
}

// Availability is published before the enabled state is requested, so a failure of the second
// query keeps the first answer.
base::async::Task<void> SessionCredentials::initializeBiometrics() {
  // Started without waiting: its failures end here rather than as unobserved task errors.
  try {
    const bool available = co_await biometricService_->isBiometricsAvailable();
    base::rx::action("_UserStore._initializeBiometrics", [&] { isBiometricsAvailable_.set(available); });
    const bool enabled = co_await biometricService_->isBiometricsEnabled();
    base::rx::action("_UserStore._initializeBiometrics", [&] { isBiometricsEnabled_.set(enabled); });
    // The order of the conditions matters. The allowance comes last because asking for it uses up
    // the skip left by a logout; asked earlier, it would be spent on a run where biometrics are
    // disabled or somebody is already logged in.
    if (enabled && !base::rx::untracked([&] { return state_.isLoggedIn(); }) && consumeAutomaticBiometricsAllowance()) {
      co_await attemptBiometricLogin();
    }
  } catch (const std::exception& e) {
    Logger::instance().userError("Error initializing biometrics", e);
  } catch (...) {
    Logger::instance().userError("Error initializing biometrics", std::current_exception());
  }
}

// After a logout the first call returns false and clears the mark, and the second returns true.
// With no mark set, nothing is written.
bool SessionCredentials::consumeAutomaticBiometricsAllowance() {
  return base::rx::action("_UserStore.consumeAutomaticBiometricsAllowance", [&] {
    if (!suppressAutomaticBiometrics_.peek()) return true;
    suppressAutomaticBiometrics_.set(false);
    return false;
  });
}

// The recent username is only a hint: without a history, with an empty one or after a failed
// lookup, the candidate stays empty and authentication still goes ahead.
base::async::Task<void> SessionCredentials::attemptBiometricLogin() {
  std::optional<std::string> candidate;
  try {
    if (auto history = deps_.loginHistory.get()) {
      auto recent = co_await history->getRecentLogins();
      if (!recent.empty()) candidate = recent.front().username;
    }
  } catch (const std::exception& e) {
    Logger::instance().userError("Error getting recent username for biometric auth", e);
  }
  const bool authenticated = co_await biometricService_->authenticateWithBiometrics(candidate);
  if (!authenticated) co_return;
  // Stored credentials are fetched only once authentication has succeeded. A refusal above or
  // missing credentials here end the attempt quietly, without an exception.
  auto credentials = co_await biometricService_->getStoredCredentials();
  if (!credentials) co_return;
  std::string username = (*credentials)["username"];
  std::string password = (*credentials)["password"];
  std::string organizationLabel = (*credentials)["organizationLabel"];
  // No try block surrounds this call, so a failed login reaches the caller; for the automatic
  // attempt that is initializeBiometrics, which logs it.
  co_await deps_.login(std::move(username), std::move(password), std::move(organizationLabel));
}

// A null result covers several cases: no use case, a failed check, or a null answer from the use
// case itself. Only the log tells a failure from the others.
base::async::Task<std::shared_ptr<User>> SessionCredentials::checkCredentials(std::string username,
                                                                              std::string password) {
  try {
    if (!deps_.checkCredentialsUseCase) co_return nullptr;
    CheckCredentialsParams params{std::move(username), std::move(password), "*"};
    // The await has to happen inside the try block; returning the task unawaited would let its
    // failure pass these handlers.
    co_return co_await deps_.checkCredentialsUseCase->execute(std::move(params));
  } catch (const std::exception& e) {
    Logger::instance().userError("Error checking credentials", e);
  } catch (...) {
    Logger::instance().userError("Error checking credentials", std::current_exception());
  }
  co_return nullptr;
}

// Looks at the first recent login only. Credentials stored for an older entry do not make the
// answer true.
base::async::Task<bool> SessionCredentials::checkStoredCredentials() {
  try {
    Logger::instance().user("Checking if previous user had biometrics enabled...");
    std::vector<UserLoginRecord> recent;
    auto history = deps_.loginHistory.get();
    if (history) recent = co_await history->getRecentLogins();
    Logger::instance().user("Recent logins found: " + std::to_string(recent.size()));
    // A missing history also leaves the list empty and returns here, so history is non-null in the
    // lookup below.
    if (recent.empty()) {
      Logger::instance().user("No recent logins found");
      co_return false;
    }
    auto stored = co_await history->getStoredCredentialsByUsername(recent.front().username);
    co_return stored.has_value();
  } catch (const std::exception& e) {
    Logger::instance().userError("Error checking previous user biometric status", e);
  }
  co_return false;
}

base::async::Task<void> SessionCredentials::refreshStoredCredentialsCache() {
  bool value = false;
  bool failed = false;
  try {
    value = co_await checkStoredCredentials();
  } catch (const std::exception& e) {
    Logger::instance().userError("Error refreshing stored credentials cache", e);
    failed = true;
  }
  // Value and time are written in the same action because the reader needs the pair: a new value
  // beside an old time could be judged expired.
  base::rx::action("_UserStore.refreshStoredCredentialsCache", [&] {
    cachedHasStoredCredentials_.set(failed ? false : value);
    lastCredentialsCheck_.set(base::sys::Clock::current().now());
  });
  if (!failed)
    Logger::instance().user(std::string("Stored credentials cache refreshed: ") + (value ? "true" : "false"));
}

// False also means unknown: never checked, or checked too long ago. With the 30 s lifetime, a
// positive check still answers true after 29 s but false at exactly 30 s, since the comparison is
// strict. Nothing is refreshed here; that takes a call of refreshStoredCredentialsCache.
bool SessionCredentials::hasStoredCredentialsCached() const {
  const auto& cached = cachedHasStoredCredentials_.get();
  const auto& checkedAt = lastCredentialsCheck_.get();
  if (!cached || !checkedAt) return false;
  return base::sys::Clock::current().now() - *checkedAt < UserStore::kStoredCredentialsCacheLifetime ? *cached : false;
}

// The flag changes before the write starts, so the screens need not wait for storage. If the write
// fails, the acceptance still holds in memory, while the next start goes by what storage contains.
void SessionCredentials::acceptDisclaimer() {
  base::rx::action("_UserStore.acceptDisclaimer", [&] { ulvi_disclaimer_accepted_.set(true); });
  auto write = deps_.secureStorage->write(std::string(UserStore::kDisclaimerAcceptedKey), "true");
  ignoringFailure(std::move(write)).detach();
}

}  // namespace ulvi::user_store_parts
