#pragma once

// Validity and error of the password fields of the login form and of the change-password dialog, and the
// validity of the login form's e-mail field. Screens call the actions when a field changes or a form is
// submitted, and read the cells to show errors and enable buttons. Every field starts valid, so an untouched
// form shows no error.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/rx/observable.h"
#include "ulvi_common/core/localization/localization_extension.h"

namespace ulvi {

class FieldsValidatorStore {
 public:
  using Error = std::optional<std::string>;

  // The errors are translation keys (the view shows tr(key)); their English texts are the messages of the
  // rules: "Password cannot be empty", "Password must be at least 6 characters long", ...
  static constexpr std::string_view kPasswordEmpty = trKey("auth.validation.password_empty");
  static constexpr std::string_view kPasswordTooShort = trKey("auth.validation.password_too_short");
  static constexpr std::string_view kNewPasswordEmpty = trKey("auth.validation.new_password_empty");
  static constexpr std::string_view kConfirmPasswordEmpty = trKey("auth.validation.confirm_password_empty");
  static constexpr std::string_view kPasswordsDoNotMatch = trKey("auth.validation.passwords_do_not_match");
  static constexpr std::size_t kMinPasswordLength = 6;
  // The login form's field messages; kFieldPasswordMinLength holds "{count}".
  static constexpr std::string_view kFieldRequired = trKey("auth.login.error.field_required");
  static constexpr std::string_view kFieldValidEmail = trKey("auth.login.error.field_valid_email");
  static constexpr std::string_view kFieldPasswordMinLength = trKey("auth.login.error.password_min_length");

  FieldsValidatorStore();
  FieldsValidatorStore(const FieldsValidatorStore&) = delete;
  FieldsValidatorStore& operator=(const FieldsValidatorStore&) = delete;

  // Tracked reads.
  bool isEmailValid() const { return isEmailValid_.get(); }
  bool isPasswordValid() const { return isPasswordValid_.get(); }
  bool isNewPasswordValid() const { return isNewPasswordValid_.get(); }
  bool isConfirmPasswordValid() const { return isConfirmPasswordValid_.get(); }
  const Error& passwordError() const { return passwordError_.get(); }
  const Error& confirmPasswordError() const { return confirmPasswordError_.get(); }
  const Error& newPasswordError() const { return newPasswordError_.get(); }

  // Each validation writes its error, then its validity, and returns the validity. Lengths count UTF-16 code
  // units of the text as typed; nothing is trimmed.
  bool validatePassword(std::string_view password);
  bool validateNewPassword(std::string_view newPassword);
  // Compares exactly (case and blanks count).
  bool validateConfirmPassword(std::string_view newPassword, std::string_view confirmPassword);

  // The login forms' e-mail field: its message (none when it passes), and `isEmailValid` set as the rules report
  // it. Required first: an empty value fails; a value of white space only gets the required message but counts
  // as filled (so no error mark). Then the e-mail syntax of the lower-cased value as typed: surrounding spaces
  // make it fail.
  Error validateEmailField(std::string_view value);
  // The login form's password field, the same way: required (white space only gets the message but counts as
  // filled), then at least 6 characters as typed, spaces included.
  Error validateLoginPasswordField(std::string_view value);

  void setEmailValid(bool valid);
  void setPasswordValid(bool valid);
  void setNewPasswordValid(bool valid);
  void setConfirmPasswordValid(bool valid);

  // The seven fields, one "name: value" line each, joined by "," and a line break.
  std::string toString() const;

  // UTF-16 code units of a UTF-8 text; a byte that starts no valid sequence counts as one unit.
  static std::size_t utf16Length(std::string_view utf8);

 private:
  base::rx::Observable<bool> isEmailValid_;
  base::rx::Observable<bool> isPasswordValid_;
  base::rx::Observable<bool> isNewPasswordValid_;
  base::rx::Observable<bool> isConfirmPasswordValid_;
  base::rx::Observable<Error> passwordError_;
  base::rx::Observable<Error> confirmPasswordError_;
  base::rx::Observable<Error> newPasswordError_;
};

}  // namespace ulvi
