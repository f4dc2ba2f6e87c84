#pragma once

// The smart login dialog's state and its login flows: the users of this machine who can log in by pattern or
// badge, the credential check of a user not yet listed with the kiosk access rule, the direct login of the
// maker's administrators, the pattern login, and the logins with the password checked in this opening.
//
// The password checked by loginWithCredentials is kept in memory for this opening only (reset wipes it): it is
// what "ignore" and "continue with pattern" sign in with, since this platform stores no plain password. Failed
// pattern attempts are counted per user for the life of the process and cleared only by a successful login.
// Error texts are shown as they are. Loop thread only; no operation throws.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/domain/store/login/user_login_record.h"

namespace ulvi {

class CheckCredentialsUseCase;
class LoginHistoryStore;
class SmartLoginSession;
class User;

// The maker's administrators: role 5 in the organization "karvo".
bool isUserAdminKarvo(const User& user);
// The kiosk access rule: a maker administrator may use any kiosk; anyone else only when their organization
// label, or that of one of their extra organizations, equals the kiosk account's (exact text).
bool hasKioskAccess(const User& user, const User* kioskUser);

class SmartPatternLoginStore {
 public:
  static constexpr const char* kAccessRefused =
      "You do not have access rights to this kiosk device. Contact your administrator to obtain the necessary "
      "rights.";

  // All three must outlive the store.
  SmartPatternLoginStore(LoginHistoryStore& history, SmartLoginSession& session, CheckCredentialsUseCase& check);
  ~SmartPatternLoginStore();
  SmartPatternLoginStore(const SmartPatternLoginStore&) = delete;
  SmartPatternLoginStore& operator=(const SmartPatternLoginStore&) = delete;

  // Tracked reads.
  const base::rx::ObservableList<UserLoginRecord>& availableUsers() const { return availableUsers_; }
  const std::optional<UserLoginRecord>& selectedUser() const { return selectedUser_.get(); }
  bool isLoading() const { return isLoading_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
  bool showNewUserForm() const { return showNewUserForm_.get(); }
  const std::string& newUsername() const { return newUsername_.get(); }
  const std::string& newOrganization() const { return newOrganization_.get(); }
  const std::string& patternStatusMessage() const { return patternStatusMessage_.get(); }
  bool isAdminKarvo() const { return isAdminKarvo_.get(); }
  bool adminKarvoConnected() const { return adminKarvoConnected_.get(); }
  bool canProceedWithPattern() const;
  // A password was checked in this opening: the ignore and continue buttons can sign in.
  bool hasVerifiedPassword() const { return hasVerifiedPassword_.get(); }
  // Failed pattern attempts of `username` since its last successful login.
  int patternFailures(const std::string& username) const;
  void setPatternFailures(const std::string& username, int count);

  base::async::Task<void> loadAvailableUsers();
  // Checks newUsername/newPassword and the kiosk access rule; true for an ordinary user allowed here (nothing
  // signed in yet). A maker administrator is signed in at once and the answer is false.
  base::async::Task<bool> loginWithCredentials();
  base::async::Task<bool> performRealLogin();
  base::async::Task<bool> skipPatternAndLogin();
  // True when the stored password decrypted with the pattern, the servers accepted it and the session holds the
  // user. A record that does not decrypt or decode is a wrong pattern.
  base::async::Task<bool> loginWithPatternForUser(std::vector<int> pattern, std::string username,
                                                  std::string organizationLabel);

  void setShowNewUserForm(bool show);
  void setSelectedUser(std::optional<UserLoginRecord> user);
  void setNewUsername(std::string value);
  void setNewPassword(std::string value);
  void setLoading(bool value);
  void setError(std::optional<std::string> value);
  void reset();
  void resetPatternState();

  // The kiosk access rule against the session's kiosk account.
  bool checkKioskAccessRights(const User& user) const;

 private:
  base::async::Task<bool> performRealLoginAs(bool admin);
  base::async::Task<void> recordSignedIn(LoginHistoryStore& history, bool withPattern, bool withBadge);
  void setSecret(base::rx::Observable<std::string>& cell, std::string value);
  void forgetVerifiedPassword();

  LoginHistoryStore& history_;
  SmartLoginSession& session_;
  CheckCredentialsUseCase& check_;
  base::rx::ObservableList<UserLoginRecord> availableUsers_{"_SmartPatternLoginStore.availableUsers"};
  base::rx::Observable<std::optional<UserLoginRecord>> selectedUser_{std::nullopt,
                                                                     "_SmartPatternLoginStore.selectedUser"};
  base::rx::Observable<bool> isLoading_{false, "_SmartPatternLoginStore.isLoading"};
  base::rx::Observable<std::optional<std::string>> errorMessage_{std::nullopt, "_SmartPatternLoginStore.errorMessage"};
  base::rx::Observable<bool> showNewUserForm_{false, "_SmartPatternLoginStore.showNewUserForm"};
  base::rx::Observable<std::string> newUsername_{std::string(), "_SmartPatternLoginStore.newUsername"};
  base::rx::Observable<std::string> newPassword_{std::string(), "_SmartPatternLoginStore.newPassword"};
  base::rx::Observable<std::string> newOrganization_{std::string("*"), "_SmartPatternLoginStore.newOrganization"};
  base::rx::Observable<bool> isPatternSetupMode_{false, "_SmartPatternLoginStore.isPatternSetupMode"};
  base::rx::Observable<std::optional<std::vector<int>>> firstPattern_{std::nullopt,
                                                                      "_SmartPatternLoginStore.firstPattern"};
  base::rx::Observable<std::optional<std::vector<int>>> confirmPattern_{std::nullopt,
                                                                        "_SmartPatternLoginStore.confirmPattern"};
  base::rx::Observable<std::string> patternStatusMessage_{std::string(),
                                                          "_SmartPatternLoginStore.patternStatusMessage"};
  base::rx::Observable<bool> showPatternMismatch_{false, "_SmartPatternLoginStore.showPatternMismatch"};
  base::rx::Observable<bool> patternSaved_{false, "_SmartPatternLoginStore.patternSaved"};
  base::rx::Observable<bool> showSuccessAnimation_{false, "_SmartPatternLoginStore.showSuccessAnimation"};
  base::rx::Observable<bool> isAdminKarvo_{false, "_SmartPatternLoginStore._isAdminKarvo"};
  base::rx::Observable<bool> adminKarvoConnected_{false, "_SmartPatternLoginStore._adminKarvoConnected"};
  base::rx::Observable<bool> hasVerifiedPassword_{false, "_SmartPatternLoginStore.hasVerifiedPassword"};
  // For newUsername only; never shown, wiped by reset.
  std::string verifiedPassword_;
  std::string verifiedFor_;
  std::map<std::string, int> patternFailures_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi
