#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/stores/form_error_store.h"

namespace ulvi {

// The typed e-mail and password of the login form. Each change of a field is validated into its
// FormErrorStore (owned by this store) by a reaction; an unchanged value is not validated again.
class FormStore {
 public:
  static constexpr std::size_t kMinPasswordLength = 6;

  explicit FormStore(std::shared_ptr<FormErrorStore> errors = std::make_shared<FormErrorStore>());
  FormStore(const FormStore&) = delete;
  FormStore& operator=(const FormStore&) = delete;

  // Tracked reads.
  const std::string& userEmail() const { return userEmail_.get(); }
  const std::string& password() const { return password_.get(); }
  const std::string& confirmPassword() const { return confirmPassword_.get(); }
  bool success() const { return success_.get(); }
  FormErrorStore& errorStore() const { return *errors_; }

  // Actions.
  void setUserId(std::string email);
  void setPassword(std::string password);
  void validateUserEmail(std::string_view value);
  void validatePassword(std::string_view value);
  void validateConfirmPassword(std::string_view value);

  // No login error, and e-mail and password typed.
  bool canLogin() const { return canLogin_.get(); }
  // No error in any field, and all three typed.
  bool canRegister() const { return canRegister_.get(); }
  // No e-mail error, and an e-mail typed.
  bool canForgetPassword() const { return canForgetPassword_.get(); }

  // The usual address syntax: local part @ domain of at least two labels (ASCII only).
  static bool isValidEmail(std::string_view text);

  // The password fields' values are never shown.
  std::string toString() const;

 private:
  std::shared_ptr<FormErrorStore> errors_;
  base::rx::Observable<std::string> userEmail_;
  base::rx::Observable<std::string> password_;
  base::rx::Observable<std::string> confirmPassword_;
  base::rx::Observable<bool> success_;
  base::rx::Computed<bool> canLogin_;
  base::rx::Computed<bool> canRegister_;
  base::rx::Computed<bool> canForgetPassword_;
  // Last: disposed before the cells they watch.
  base::rx::Disposer validateEmail_;
  base::rx::Disposer validatePassword_;
  base::rx::Disposer validateConfirm_;
};

}  // namespace ulvi
