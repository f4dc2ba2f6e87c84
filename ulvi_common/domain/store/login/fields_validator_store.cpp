#include "ulvi_common/domain/store/login/fields_validator_store.h"

#include "base/rx/batch.h"
#include "ulvi_common/utils/email_address.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {
namespace {

std::string show(const FieldsValidatorStore::Error& e) { return e ? *e : "null"; }
std::string show(bool b) { return b ? "true" : "false"; }

// Length of the UTF-8 sequence that starts with `lead` and the smallest code point it may encode, or 0.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

FieldsValidatorStore::FieldsValidatorStore()
    : isEmailValid_(true, "_FieldsValidatorStore.isEmailValid"),
      isPasswordValid_(true, "_FieldsValidatorStore.isPasswordValid"),
      isNewPasswordValid_(true, "_FieldsValidatorStore.isNewPasswordValid"),
      isConfirmPasswordValid_(true, "_FieldsValidatorStore.isConfirmPasswordValid"),
      passwordError_(std::nullopt, "_FieldsValidatorStore.passwordError"),
      confirmPasswordError_(std::nullopt, "_FieldsValidatorStore.confirmPasswordError"),
      newPasswordError_(std::nullopt, "_FieldsValidatorStore.newPasswordError") {}

std::size_t FieldsValidatorStore::utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const int len = sequenceLength(static_cast<unsigned char>(utf8[i]));
    bool valid = len > 0 && i + static_cast<std::size_t>(len) <= utf8.size();
    for (int k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    if (!valid) {
      ++units;
      ++i;
      continue;
    }
    units += len == 4 ? 2 : 1;  // a code point beyond the basic plane is a surrogate pair
    i += static_cast<std::size_t>(len);
  }
  return units;
}

bool FieldsValidatorStore::validatePassword(std::string_view password) {
  return base::rx::action("_FieldsValidatorStore.validatePassword", [&] {
    Error error;
    if (password.empty()) {
      error = std::string(kPasswordEmpty);
    } else if (utf16Length(password) < kMinPasswordLength) {
      error = std::string(kPasswordTooShort);
    }
    const bool valid = !error;
    passwordError_.set(std::move(error));
    isPasswordValid_.set(valid);
    return valid;
  });
}

bool FieldsValidatorStore::validateNewPassword(std::string_view newPassword) {
  return base::rx::action("_FieldsValidatorStore.validateNewPassword", [&] {
    Error error;
    if (newPassword.empty()) error = std::string(kNewPasswordEmpty);
    const bool valid = !error;
    newPasswordError_.set(std::move(error));
    isNewPasswordValid_.set(valid);
    return valid;
  });
}

bool FieldsValidatorStore::validateConfirmPassword(std::string_view newPassword, std::string_view confirmPassword) {
  return base::rx::action("_FieldsValidatorStore.validateConfirmPassword", [&] {
    Error error;
    if (confirmPassword.empty()) {
      error = std::string(kConfirmPasswordEmpty);
    } else if (confirmPassword != newPassword) {
      error = std::string(kPasswordsDoNotMatch);
    }
    const bool valid = !error;
    confirmPasswordError_.set(std::move(error));
    isConfirmPasswordValid_.set(valid);
    return valid;
  });
}

FieldsValidatorStore::Error FieldsValidatorStore::validateEmailField(std::string_view value) {
  Error message;
  bool valid = !value.empty();
  if (trimmed(value).empty()) {
    message = std::string(kFieldRequired);
  } else {
    std::string lower(value);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    valid = isValidEmailAddress(lower);
    if (!valid) message = std::string(kFieldValidEmail);
  }
  setEmailValid(valid);
  return message;
}

FieldsValidatorStore::Error FieldsValidatorStore::validateLoginPasswordField(std::string_view value) {
  Error message;
  bool valid = !value.empty();
  if (trimmed(value).empty()) {
    message = std::string(kFieldRequired);
  } else {
    valid = utf16Length(value) >= kMinPasswordLength;
    if (!valid) message = std::string(kFieldPasswordMinLength);
  }
  setPasswordValid(valid);
  return message;
}

void FieldsValidatorStore::setEmailValid(bool valid) {
  base::rx::action("_FieldsValidatorStore.setEmailValid", [&] { isEmailValid_.set(valid); });
}
void FieldsValidatorStore::setPasswordValid(bool valid) {
  base::rx::action("_FieldsValidatorStore.setPasswordValid", [&] { isPasswordValid_.set(valid); });
}
void FieldsValidatorStore::setNewPasswordValid(bool valid) {
  base::rx::action("_FieldsValidatorStore.setNewPasswordValid", [&] { isNewPasswordValid_.set(valid); });
}
void FieldsValidatorStore::setConfirmPasswordValid(bool valid) {
  base::rx::action("_FieldsValidatorStore.setConfirmPasswordValid", [&] { isConfirmPasswordValid_.set(valid); });
}

std::string FieldsValidatorStore::toString() const {
  return "isEmailValid: " + show(isEmailValid_.peek()) + ",\nisPasswordValid: " + show(isPasswordValid_.peek()) +
         ",\nisNewPasswordValid: " + show(isNewPasswordValid_.peek()) +
         ",\nisConfirmPasswordValid: " + show(isConfirmPasswordValid_.peek()) +
         ",\npasswordError: " + show(passwordError_.peek()) +
         ",\nconfirmPasswordError: " + show(confirmPasswordError_.peek()) +
         ",\nnewPasswordError: " + show(newPasswordError_.peek());
}

}  // namespace ulvi
