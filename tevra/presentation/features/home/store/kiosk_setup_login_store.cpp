/*
 * Runs the kiosk set-up login form: it checks the typed fields, signs the person in through the
 * session and publishes progress and errors as observables for the view. A login passes through
 * field validation, the guard against a second run, the session call and then a look at the
 * session's state, which decides between success and an error message. Independently of that,
 * callbacks on the connectivity monitor drive the network flags. Observables that belong together
 * are changed in one batch, so that reactions do not run on a half-updated state.
 */
#include "tevra/presentation/features/home/store/kiosk_setup_login_store.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/home/store/home_session.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::home {

namespace {

std::string trimmed(const std::string& text) {
  const auto* spaces = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(spaces);
  // Text made only of blanks must leave here, because substr throws when its start is npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

}  // namespace

// Only emptiness and the presence of an "@" are tested. A single space is therefore reported as
// invalid, not as missing.
std::optional<std::string> KioskSetupLoginStore::validateEmail(const std::string& text) {
  if (text.empty()) return "tevra.kiosk.email_required";
  if (text.find('@') == std::string::npos) return "tevra.kiosk.email_invalid";
  return std::nullopt;
}

std::optional<std::string> KioskSetupLoginStore::validatePassword(const std::string& text) {
  if (text.empty()) return "tevra.kiosk.password_required";
  return std::nullopt;
}

std::shared_ptr<KioskSetupLoginStore> KioskSetupLoginStore::create(Options options) {
  return std::shared_ptr<KioskSetupLoginStore>(new KioskSetupLoginStore(std::move(options)));
}

KioskSetupLoginStore::KioskSetupLoginStore(Options options) : options_(std::move(options)) {
  if (!options_.connectivity) options_.connectivity = &ulvi::ConnectivityMonitorService::instance();
}

KioskSetupLoginStore::~KioskSetupLoginStore() = default;

void KioskSetupLoginStore::start() {
  auto& monitor = *options_.connectivity;
  // Only the connected flag is copied: a kiosk that is already offline at this point does not
  // blink until a loss is reported.
  networkConnected_.set(monitor.isConnected());
  // The callbacks hold a weak pointer, so the monitor does not keep the store alive.
  std::weak_ptr<KioskSetupLoginStore> weak = weak_from_this();
  monitor.onConnectivityLost = [weak] {
    auto self = weak.lock();
    if (!self) return;
    base::rx::Batch batch;
    self->networkConnected_.set(false);
    self->blinking_.set(true);
  };
  monitor.onConnectivityRestored = [weak] {
    auto self = weak.lock();
    if (!self) return;
    base::rx::Batch batch;
    self->networkConnected_.set(true);
    self->blinking_.set(false);
  };
}

void KioskSetupLoginStore::toggleShowPassword() { showPassword_.set(!showPassword_.peek()); }

void KioskSetupLoginStore::setError(std::optional<std::string> key, std::string detail) {
  base::rx::Batch batch;
  errorKey_.set(std::move(key));
  errorDetail_.set(std::move(detail));
}

base::async::Task<bool> KioskSetupLoginStore::login(std::string email, std::string password) {
  // Keeps the store alive across the await, even if the view drops it meanwhile.
  auto self = shared_from_this();
  {
    base::rx::Batch batch;
    emailError_.set(validateEmail(email));
    passwordError_.set(validatePassword(password));
  }
  if (emailError_.peek() || passwordError_.peek()) co_return false;
  // Tested after validation, so the field errors are refreshed even while a login runs. Nothing
  // suspends between this test and the setting of the flag below.
  if (loading_.peek()) co_return false;
  {
    base::rx::Batch batch;
    loading_.set(true);
    setError(std::nullopt);
  }
  auto& session = *options_.session;
  try {
    // Named, not temporaries of the await (g++ 12 mishandles some of those).
    std::string username = trimmed(email);
    std::string anyOrganization = "*";
    co_await session.login(std::move(username), std::move(password), std::move(anyOrganization));
    // A login call that returns without throwing is not taken as success; the session must also
    // report a signed-in person. The reads are untracked so that they create no dependency for a
    // caller that tracks.
    if (base::rx::untracked([&] { return session.isLoggedIn(); })) {
      // The user only selects the log line; a null user still counts as a successful login.
      if (const auto user = base::rx::untracked([&] { return session.user(); })) {
        if (user->role() == 5 && user->organizationLabel() == std::string("karvo")) {
          ulvi::Logger::instance().user("KioskConfigScreen: Admin Karvo connected successfully");
        } else {
          ulvi::Logger::instance().user("KioskConfigScreen: Client connected successfully - will configure kiosk to " +
                                        user->organizationLabel().value_or("null"));
        }
      }
      // The loading state stays: the home screen replaces this screen.
      co_return true;
    }
    // Clearing the loading flag together with showing the error lets the person try again.
    base::rx::Batch batch;
    setError("tevra.kiosk.login_failed");
    loading_.set(false);
  } catch (const std::exception& e) {
    ulvi::Logger::instance().userError("KioskConfigScreen: Error during user login", e);
    base::rx::Batch batch;
    setError("tevra.kiosk.connection_error", e.what());
    loading_.set(false);
  }
  // True means that an attempt was made, including a failed one; the failure itself is in the
  // error key.
  co_return true;
}

}  // namespace tevra::home
