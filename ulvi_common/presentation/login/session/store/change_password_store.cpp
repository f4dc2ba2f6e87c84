/*
 * Holds the logic behind the change-password dialog: live checks of the entries go to the
 * validator, while the change and the reset mail go through UserStore. Both requests are
 * coroutines that hold a shared reference to this store, raise a progress flag in UserStore, await
 * the request and lower the flag again. Failures of the awaited requests come back as outcomes,
 * not as exceptions. UserStore is held by reference and must outlive a running request.
 */
#include "ulvi_common/presentation/login/session/store/change_password_store.h"

#include <exception>
#include <utility>

#include "base/crypto/secure_bytes.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/change_password_use_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {
// The typed passwords leave no copy behind in freed memory.
void wipe(std::string& s) { base::crypto::detail::cleanse(s.data(), s.capacity()); }
}  // namespace

// The store must be owned by a shared_ptr, because submit() and sendResetLink() call
// shared_from_this(). The private constructor enforces that, and it is also why make_shared cannot
// be used here.
std::shared_ptr<ChangePasswordStore> ChangePasswordStore::create(UserStore& userStore) {
  return std::shared_ptr<ChangePasswordStore>(new ChangePasswordStore(userStore));
}

std::optional<std::string> ChangePasswordStore::currentPasswordError() const {
  if (validator_.isPasswordValid()) return std::nullopt;
  return validator_.passwordError();
}

std::optional<std::string> ChangePasswordStore::newPasswordError() const {
  if (validator_.isNewPasswordValid()) return std::nullopt;
  return validator_.newPasswordError();
}

std::optional<std::string> ChangePasswordStore::confirmPasswordError() const {
  if (validator_.isConfirmPasswordValid()) return std::nullopt;
  const auto& error = validator_.confirmPasswordError();
  // The validator's mismatch value is exchanged for the dialog's own text key; other errors pass
  // through unchanged.
  if (error == FieldsValidatorStore::kPasswordsDoNotMatch) return std::string(kMismatchKey);
  return error;
}

bool ChangePasswordStore::isChanging() const { return userStore_.isPasswordChanging(); }

void ChangePasswordStore::onCurrentPasswordChanged(std::string_view text) { validator_.validatePassword(text); }

void ChangePasswordStore::onNewPasswordChanged(std::string_view text) { validator_.validateNewPassword(text); }

void ChangePasswordStore::onConfirmPasswordChanged(std::string_view newPassword, std::string_view confirmation) {
  validator_.validateConfirmPassword(newPassword, confirmation);
}

base::async::Task<ChangePasswordStore::ChangeResult> ChangePasswordStore::submit(std::string currentPassword,
                                                                                 std::string newPassword,
                                                                                 std::string confirmation) {
  auto self = shared_from_this();  // the change may end after the dialog went
  // Every field is checked, so each shows its own error at once.
  const bool currentValid = validator_.validatePassword(currentPassword);
  const bool newValid = validator_.validateNewPassword(newPassword);
  const bool confirmationValid = validator_.validateConfirmPassword(newPassword, confirmation);
  const bool valid = currentValid && newValid && confirmationValid;
  wipe(confirmation);
  ChangeResult result;
  // Invalid entries win over a running change: busy is reported only when all three are valid.
  // This path wipes the two passwords itself, while the path below moves them on to UserStore.
  if (!valid || userStore_.isPasswordChanging()) {
    result.outcome = valid ? Outcome::busy : Outcome::invalid;
    wipe(currentPassword);
    wipe(newPassword);
    co_return result;
  }
  // Raised before the first suspension, so a second submit() during the request finds it set and
  // returns busy. Both handlers below swallow the exception, so the lowering after them is reached
  // on failure too.
  userStore_.setPasswordChanging(true);
  try {
    co_await userStore_.changePassword(std::move(currentPassword), std::move(newPassword));
    result.failedServers = userStore_.passwordChangeFailedServers();
    // A change that ends without an exception can still have missed servers: an empty list means
    // changed, one entry is enough for changedPartially.
    result.outcome = result.failedServers.empty() ? Outcome::changed : Outcome::changedPartially;
  } catch (const CurrentPasswordRefused&) {
    result.outcome = Outcome::currentRefused;
  } catch (...) {
    // UserStore has logged it and shown the server's own message where there is one.
    result.outcome = Outcome::failed;
  }
  userStore_.setPasswordChanging(false);
  co_return result;
}

base::async::Task<ChangePasswordStore::ResetResult> ChangePasswordStore::sendResetLink() {
  auto self = shared_from_this();
  userStore_.setSendingResetPasswordEmail(true);
  ResetResult result;
  const auto user = userStore_.user();
  auto email = user ? user->email() : std::nullopt;
  // A session record may carry the address only as its user name, which is an e-mail address at sign-in.
  if ((!email || email->empty()) && user) {
    // A user name without an "@" is not taken as an address; the result is then noEmail and no
    // request is sent.
    const auto name = user->username();
    if (name && name->find('@') != std::string::npos) email = name;
  }
  if (!email || email->empty()) {
    result.outcome = ResetOutcome::noEmail;
  } else {
    // Filled in before the request, so the address is in the result for a failed request as well
    // as a sent one.
    result.email = *email;
    try {
      co_await userStore_.resetPasswordRequest(*email);
      result.outcome = ResetOutcome::sent;
    } catch (...) {
      Logger::instance().userError("ChangePasswordDialog: reset link request failed", std::current_exception());
      result.outcome = ResetOutcome::failed;
    }
  }
  userStore_.setSendingResetPasswordEmail(false);
  co_return result;
}

}  // namespace ulvi
