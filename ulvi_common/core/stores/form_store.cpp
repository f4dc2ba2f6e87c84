#include "ulvi_common/core/stores/form_store.h"

#include <cstring>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {
namespace {

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The characters RFC 5322 allows unquoted in a local part, dots aside.
bool isAtext(char c) { return isAlnum(c) || (c != '\0' && std::strchr("!#$%&'*+/=?^_`{|}~-", c) != nullptr); }

bool isValidLocalPart(std::string_view local) {
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.') return false;
  char previous = 0;
  for (char c : local) {
    if (c == '.' ? previous == '.' : !isAtext(c)) return false;
    previous = c;
  }
  return true;
}

bool isValidLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (char c : label)
    if (!isAlnum(c) && c != '-') return false;
  return true;
}

bool isValidDomain(std::string_view domain) {
  if (domain.empty() || domain.size() > 253) return false;
  std::size_t labels = 0;
  std::string_view last;
  for (std::size_t start = 0;;) {
    const auto dot = domain.find('.', start);
    const auto label = domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!isValidLabel(label)) return false;
    ++labels;
    last = label;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // A top-level domain is never all digits (that would be an IP address written wrongly).
  bool allDigits = true;
  for (char c : last) allDigits = allDigits && c >= '0' && c <= '9';
  return labels >= 2 && last.size() >= 2 && !allDigits;
}

// Characters, not bytes: "é" is one.
std::size_t codePointCount(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

bool FormStore::isValidEmail(std::string_view text) {
  const auto at = text.rfind('@');
  if (at == std::string_view::npos) return false;
  return isValidLocalPart(text.substr(0, at)) && isValidDomain(text.substr(at + 1));
}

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
    if (value.empty()) {
      errors_->setUserEmail(std::string(FormErrorStore::kEmailEmpty));
    } else if (isValidEmail(value)) {
      errors_->setUserEmail(std::nullopt);
    } else {
      errors_->setUserEmail(std::string(FormErrorStore::kEmailInvalid));
    }
  });
}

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
