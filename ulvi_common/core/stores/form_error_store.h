#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/localization/localization_extension.h"

namespace ulvi {

// The current error of each field of the login and registration forms, as a translation key
// (none: the field is valid).
class FormErrorStore {
 public:
  using Error = std::optional<std::string>;

  static constexpr std::string_view kEmailEmpty = trKey("error_email_empty");
  static constexpr std::string_view kEmailInvalid = trKey("error_email_invalid");
  static constexpr std::string_view kPasswordEmpty = trKey("error_password_empty");
  static constexpr std::string_view kPasswordShort = trKey("error_password_short");
  static constexpr std::string_view kConfirmPasswordEmpty = trKey("error_confirm_password_empty");
  static constexpr std::string_view kPasswordMismatch = trKey("error_password_missmatch");

  FormErrorStore();
  FormErrorStore(const FormErrorStore&) = delete;
  FormErrorStore& operator=(const FormErrorStore&) = delete;

  // Tracked reads.
  const Error& userEmail() const { return userEmail_.get(); }
  const Error& password() const { return password_.get(); }
  const Error& confirmPassword() const { return confirmPassword_.get(); }

  void setUserEmail(Error error) { userEmail_.set(std::move(error)); }
  void setPassword(Error error) { password_.set(std::move(error)); }
  void setConfirmPassword(Error error) { confirmPassword_.set(std::move(error)); }

  // The e-mail or the password has an error.
  bool hasErrorsInLogin() const { return hasErrorsInLogin_.get(); }
  // Any field has an error.
  bool hasErrorsInRegister() const { return hasErrorsInRegister_.get(); }
  // The e-mail has an error.
  bool hasErrorInForgotPassword() const { return hasErrorInForgotPassword_.get(); }

  std::string toString() const;

 private:
  base::rx::Observable<Error> userEmail_;
  base::rx::Observable<Error> password_;
  base::rx::Observable<Error> confirmPassword_;
  base::rx::Computed<bool> hasErrorsInLogin_;
  base::rx::Computed<bool> hasErrorsInRegister_;
  base::rx::Computed<bool> hasErrorInForgotPassword_;
};

}  // namespace ulvi
