/*
 * Holds the typed form fields and turns them into submit permissions. A setter writes a field's
 * cell, the reaction on that cell runs the matching validator, and the validator writes an error
 * key or nullopt into the FormErrorStore. The computed flags then combine those errors with checks
 * that the needed fields are not empty. The validators are public too and judge the value passed
 * in, not the cell.
 */
#include "ulvi_common/core/stores/form_store.h"

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/email_address.h"

namespace ulvi {
namespace {

// Characters, not bytes: "é" is one.
std::size_t codePointCount(std::string_view text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so each character counts once:
  // "é" is C3 A9, where C3 & C0 is C0 (counted) and A9 & C0 is 80 (not counted).
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

bool FormStore::isValidEmail(std::string_view text) { return isValidEmailAddress(text); }

// A null argument is replaced by a new store, so errors_ can be dereferenced without a check
// everywhere else.
FormStore::FormStore(std::shared_ptr<FormErrorStore> errors)
    : errors_(errors ? std::move(errors) : std::make_shared<FormErrorStore>()),
      userEmail_(std::string(), "FormStore.userEmail"),
      password_(std::string(), "FormStore.password"),
      confirmPassword_(std::string(), "FormStore.confirmPassword"),
      success_(false, "FormStore.success"),
      canLogin_(
          [this] { return !errors_->hasErrorsInLogin() && !userEmail_.get().empty() && !password_.get().empty(); },
          "FormStore.canLogin"),
      canRegister_(
          [this] {
            // The empty checks are needed besides the error flag, because a new FormErrorStore
            // holds no errors even though nothing has been typed.
            return !errors_->hasErrorsInRegister() && !userEmail_.get().empty() && !password_.get().empty() &&
                   !confirmPassword_.get().empty();
          },
          "FormStore.canRegister"),
      canForgetPassword_([this] { return !errors_->hasErrorInForgotPassword() && !userEmail_.get().empty(); },
                         "FormStore.canForgetPassword") {
  using base::rx::ReactionOptions;
  validateEmail_ =
      base::rx::reaction([this] { return userEmail_.get(); }, [this](const std::string& v) { validateUserEmail(v); },
                         ReactionOptions<std::string>{.name = "FormStore.validateUserEmail"});
  validatePassword_ =
      base::rx::reaction([this] { return password_.get(); }, [this](const std::string& v) { validatePassword(v); },
                         ReactionOptions<std::string>{.name = "FormStore.validatePassword"});
  validateConfirm_ = base::rx::reaction([this] { return confirmPassword_.get(); },
                                        [this](const std::string& v) { validateConfirmPassword(v); },
                                        ReactionOptions<std::string>{.name = "FormStore.validateConfirmPassword"});
}

void FormStore::setUserId(std::string email) {
  base::rx::action("FormStore.setUserId", [&] { userEmail_.set(std::move(email)); });
}

void FormStore::setPassword(std::string password) {
  base::rx::action("FormStore.setPassword", [&] { password_.set(std::move(password)); });
}

void FormStore::validateUserEmail(std::string_view value) {
  base::rx::action("FormStore.validateUserEmail", [&] {
    // Tested before the syntax, so a blank field reports kEmailEmpty rather than kEmailInvalid.
    if (value.empty()) {
      errors_->setUserEmail(std::string(FormErrorStore::kEmailEmpty));
    } else if (isValidEmail(value)) {
      errors_->setUserEmail(std::nullopt);
    } else {
      errors_->setUserEmail(std::string(FormErrorStore::kEmailInvalid));
    }
  });
}

// With a minimum of 6, "abcde" gives kPasswordShort and "abcdef" clears the error; five "é" are 10
// bytes but still too short.
void FormStore::validatePassword(std::string_view value) {
  base::rx::action("FormStore.validatePassword", [&] {
    if (value.empty()) {
      errors_->setPassword(std::string(FormErrorStore::kPasswordEmpty));
    } else if (codePointCount(value) >= kMinPasswordLength) {
      errors_->setPassword(std::nullopt);
    } else {
      errors_->setPassword(std::string(FormErrorStore::kPasswordShort));
    }
  });
}

void FormStore::validateConfirmPassword(std::string_view value) {
  base::rx::action("FormStore.validateConfirmPassword", [&] {
    // Comes before the comparison: an empty confirmation is an error even when the password is
    // empty as well and the two would match.
    if (value.empty()) {
      errors_->setConfirmPassword(std::string(FormErrorStore::kConfirmPasswordEmpty));
    } else if (value == password_.peek()) {
      errors_->setConfirmPassword(std::nullopt);
    } else {
      errors_->setConfirmPassword(std::string(FormErrorStore::kPasswordMismatch));
    }
  });
}

std::string FormStore::toString() const {
  return base::rx::untracked([&] {
    // The two passwords are never written out.
    return DebugDump::lines()
        .add("userEmail", userEmail_.peek())
        .line("password", "***")
        .line("confirmPassword", "***")
        .add("success", success_.peek())
        .add("canLogin", canLogin_.get())
        .add("canRegister", canRegister_.get())
        .add("canForgetPassword", canForgetPassword_.get())
        .text();
  });
}

}  // namespace ulvi
