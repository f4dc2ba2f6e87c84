#pragma once

// The kiosk set-up login's state: a person logs in with an e-mail address and a password, for any
// organization; the home screen then takes over. It also follows the connectivity monitor, so that the
// network button can show a lost connection.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable.h"

namespace ulvi {
class ConnectivityMonitorService;
}

namespace tevra::home {

class HomeSessionInterface;

class KioskSetupLoginStore : public std::enable_shared_from_this<KioskSetupLoginStore> {
 public:
  struct Options {
    std::shared_ptr<HomeSessionInterface> session;
    // Default: ConnectivityMonitorService::instance().
    ulvi::ConnectivityMonitorService* connectivity = nullptr;
  };

  // The error key of a field's text, or none when it is valid. The e-mail is not trimmed for the test.
  static std::optional<std::string> validateEmail(const std::string& text);
  static std::optional<std::string> validatePassword(const std::string& text);

  static std::shared_ptr<KioskSetupLoginStore> create(Options options);
  ~KioskSetupLoginStore();
  KioskSetupLoginStore(const KioskSetupLoginStore&) = delete;
  KioskSetupLoginStore& operator=(const KioskSetupLoginStore&) = delete;

  // ---- tracked reads ----
  bool isLoading() const { return loading_.get(); }
  // The error box: a translation key, and a text shown after it with ": " (empty: none). No key: no box.
  const std::optional<std::string>& errorKey() const { return errorKey_.get(); }
  const std::string& errorDetail() const { return errorDetail_.get(); }
  const std::optional<std::string>& emailError() const { return emailError_.get(); }
  const std::optional<std::string>& passwordError() const { return passwordError_.get(); }
  bool showPassword() const { return showPassword_.get(); }
  bool networkConnected() const { return networkConnected_.get(); }
  // The network button blinks: from a reported loss to the next reported recovery.
  bool blinking() const { return blinking_.get(); }

  // Copies the monitor's state and installs its callbacks (replacing any earlier ones); they do nothing once
  // the store is gone.
  void start();
  void toggleShowPassword();
  // Validates both fields, then logs in with the e-mail trimmed and the password as typed. False when a field
  // is invalid or a login already runs (nothing sent).
  base::async::Task<bool> login(std::string email, std::string password);

 private:
  explicit KioskSetupLoginStore(Options options);
  void setError(std::optional<std::string> key, std::string detail = {});

  Options options_;
  base::rx::Observable<bool> loading_{false, "KioskSetupLoginStore.loading"};
  base::rx::Observable<std::optional<std::string>> errorKey_{std::nullopt, "KioskSetupLoginStore.errorKey"};
  base::rx::Observable<std::string> errorDetail_{std::string(), "KioskSetupLoginStore.errorDetail"};
  base::rx::Observable<std::optional<std::string>> emailError_{std::nullopt, "KioskSetupLoginStore.emailError"};
  base::rx::Observable<std::optional<std::string>> passwordError_{std::nullopt, "KioskSetupLoginStore.passwordError"};
  base::rx::Observable<bool> showPassword_{false, "KioskSetupLoginStore.showPassword"};
  base::rx::Observable<bool> networkConnected_{true, "KioskSetupLoginStore.networkConnected"};
  base::rx::Observable<bool> blinking_{false, "KioskSetupLoginStore.blinking"};
};

}  // namespace tevra::home
