#pragma once

// The change-password dialog's state: a fresh validator for its three fields, the change itself through
// UserStore (which changes it on every server that holds the user), and the reset link for a forgotten
// password. The texts stay in the dialog's entries; the store only sees them for a check or a request.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/domain/store/login/fields_validator_store.h"

namespace ulvi {

class UserStore;

class ChangePasswordStore : public std::enable_shared_from_this<ChangePasswordStore> {
 public:
  enum class Outcome {
    invalid,           // an entry is not valid: nothing was sent
    busy,              // a change is already running: nothing was sent
    changed,           // every server that holds the user took it
    changedPartially,  // some took it; `failedServers` still have the old password
    failed,            // none took it
    currentRefused,    // the current password was refused: nothing changed
  };
  struct ChangeResult {
    Outcome outcome = Outcome::invalid;
    std::vector<std::string> failedServers;
  };
  enum class ResetOutcome { noEmail, sent, failed };
  struct ResetResult {
    ResetOutcome outcome = ResetOutcome::failed;
    std::string email;
  };

  static constexpr std::string_view kMismatchKey = "common.dialog.error_password_mismatch";

  static std::shared_ptr<ChangePasswordStore> create(UserStore& userStore);

  FieldsValidatorStore& validator() { return validator_; }
  // The error keys under each entry (tracked reads), none while the entry is valid.
  std::optional<std::string> currentPasswordError() const;
  std::optional<std::string> newPasswordError() const;
  std::optional<std::string> confirmPasswordError() const;
  // UserStore::isPasswordChanging (tracked).
  bool isChanging() const;

  // On every edit of an entry.
  void onCurrentPasswordChanged(std::string_view text);
  void onNewPasswordChanged(std::string_view text);
  void onConfirmPasswordChanged(std::string_view newPassword, std::string_view confirmation);

  // Validates the three entries and, when they are valid and no change runs, changes the password.
  base::async::Task<ChangeResult> submit(std::string currentPassword, std::string newPassword,
                                         std::string confirmation);
  // Sends a reset link to the logged-in user's e-mail address.
  base::async::Task<ResetResult> sendResetLink();

 private:
  explicit ChangePasswordStore(UserStore& userStore) : userStore_(userStore) {}
  UserStore& userStore_;
  FieldsValidatorStore validator_;
};

}  // namespace ulvi
