#pragma once

// UserEditDialogStore: the user edit dialog's form, one process-wide instance (the store module's lazy
// singleton) that the dialog fills again from the user at each opening. It keeps the values the form had when
// it was filled or last saved, so isFormDirty compares field by field. A save writes the profile to the server
// that holds the user, then the care-unit rights, but only where they change: an entry goes for a unit whose
// selection the administrator changed and whose live record does not already say so, built from that record
// just before sending (other administrators' grants stay, hidden "_" units are never sent). An untouched role
// goes back as the record carries it (or not at all), so renaming a maker administrator, a kiosk or a
// moderator never changes their role.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/usecase/user/models/user_models.h"

namespace ulvi {
class ObservableOrganization;
class ObservableUlviUser;
}  // namespace ulvi
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::user {

enum class SaveUserError {
  alreadySaving,
  invalidEmail,
  emailTooShort,
  emailTooLong,
  passwordRequired,
  passwordTooShort,
  passwordTooLong,
  userUpdateFailed,
  rightsUpdateFailed,
  unknown,
};
// "SaveUserError.<name>".
std::string toString(SaveUserError error);
// The message the dialog shows for it; none for alreadySaving.
std::optional<std::string> saveUserErrorKey(SaveUserError error);

struct SaveUserResult {
  bool success = true;
  std::optional<SaveUserError> error;
  // A request that failed: why (the dialog's one message says it).
  std::optional<ulvi::RequestFailure> why{};
  static SaveUserResult failure(SaveUserError e, std::optional<ulvi::RequestFailure> why = std::nullopt) {
    return {false, e, std::move(why)};
  }
  friend bool operator==(const SaveUserResult&, const SaveUserResult&) = default;
};

// A care unit as the store reads it, live, from the current organization.
struct UserEditCareUnit {
  std::string oid;
  std::optional<std::string> label;
  std::vector<std::string> authorizedUsers;  // empty when the record lists none
};

struct UserEditOrganization {
  std::shared_ptr<ulvi::ObservableOrganization> record;  // handed to the rights update
  bool migrated = false;
  std::vector<UserEditCareUnit> careUnits;  // in the organization's order
  std::vector<std::string> sortedLabels;    // every labelled unit, by label ignoring case
};

struct UserEditDialogStoreServices {
  // The current organization, read at each call; none without one.
  std::function<std::optional<UserEditOrganization>()> organization;
  // The session user may grant every care unit (an administrator or a maker administrator).
  std::function<bool()> mayGrantEveryCareUnit;
  std::function<std::optional<std::string>()> sessionOid;
  std::function<base::async::Task<ulvi::usecase::UpdateUserResult>(ulvi::usecase::UpdateUserParameters)> updateUser;
  std::function<base::async::Task<ulvi::usecase::UserRightsUpdateResult>(ulvi::usecase::UserRightsUpdateParameters)>
      updateRights;
};

class UserEditDialogStore {
 public:
  using UserPtr = std::shared_ptr<ulvi::ObservableUlviUser>;

  explicit UserEditDialogStore(UserEditDialogStoreServices services);
  ~UserEditDialogStore();
  UserEditDialogStore(const UserEditDialogStore&) = delete;
  UserEditDialogStore& operator=(const UserEditDialogStore&) = delete;

  bool isSaving() const { return isSaving_.get(); }
  const std::string& selectedRole() const { return selectedRole_.get(); }
  bool receiveWeeklyReport() const { return weekly_.get(); }
  bool receiveMonthlyReport() const { return monthly_.get(); }
  const std::string& preferredLanguage() const { return language_.get(); }
  bool emailValid() const { return emailValid_.get(); }
  const std::vector<std::string>& selectedCareUnits() const { return selectedUnits_.get(); }
  const std::vector<std::string>& availableCareUnits() const { return availableUnits_.get(); }
  const std::string& firstName() const { return firstName_.get(); }
  const std::string& lastName() const { return lastName_.get(); }
  const std::string& email() const { return email_.get(); }
  const std::string& password() const { return password_.get(); }
  bool passwordValid() const { return passwordValid_.get(); }
  const std::string& initialSelectedRole() const { return initialRole_.get(); }
  bool formInitialized() const { return formInitialized_.get(); }
  bool isFormDirty() const { return dirty_.get(); }

  void initializeForm(const ulvi::ObservableUlviUser& user);
  void storeInitialValues();
  void setFirstName(std::string v);
  void setLastName(std::string v);
  void setEmail(std::string v);
  void setPassword(std::string v);
  void setEmailValid(bool v);
  void setPasswordValid(bool v);
  void setSelectedRole(std::string roleKey);
  void setPreferredLanguage(std::string code);
  void setReceiveWeeklyReport(bool on);
  void setReceiveMonthlyReport(bool on);
  void setSelectedCareUnits(std::vector<std::string> labels);

  base::async::Task<SaveUserResult> saveUser(UserPtr user);

  // Every field but the passwords, one "name: value" per line.
  std::string toString() const;

 private:
  std::optional<SaveUserError> validate(const ulvi::ObservableUlviUser& user) const;
  base::json::Json profilePayload(const ulvi::ObservableUlviUser& user) const;
  std::vector<base::json::Json> changedRights(const UserEditOrganization& organization,
                                              const ulvi::ObservableUlviUser& user,
                                              const std::vector<std::string>& before,
                                              const std::vector<std::string>& after) const;

  UserEditDialogStoreServices services_;
  std::optional<std::string> pendingInitialRole_;
  base::rx::Observable<bool> isSaving_{false, "_UserEditDialogStore.isSaving"};
  base::rx::Observable<std::string> selectedRole_{"common.user.role.medical_admin",
                                                  "_UserEditDialogStore.selectedRole"};
  base::rx::Observable<bool> weekly_{false, "_UserEditDialogStore.receiveWeeklyReport"};
  base::rx::Observable<bool> monthly_{false, "_UserEditDialogStore.receiveMonthlyReport"};
  base::rx::Observable<std::string> language_{"en", "_UserEditDialogStore.preferredLanguage"};
  base::rx::Observable<bool> emailValid_{true, "_UserEditDialogStore.emailValid"};
  base::rx::Observable<std::vector<std::string>> selectedUnits_{{}, "_UserEditDialogStore.selectedCareUnits"};
  base::rx::Observable<std::vector<std::string>> availableUnits_{{}, "_UserEditDialogStore.availableCareUnits"};
  base::rx::Observable<std::string> firstName_{std::string(), "_UserEditDialogStore.firstName"};
  base::rx::Observable<std::string> lastName_{std::string(), "_UserEditDialogStore.lastName"};
  base::rx::Observable<std::string> email_{std::string(), "_UserEditDialogStore.email"};
  base::rx::Observable<std::string> password_{std::string(), "_UserEditDialogStore.password"};
  base::rx::Observable<bool> passwordValid_{true, "_UserEditDialogStore.passwordValid"};
  base::rx::Observable<std::string> initialFirstName_{std::string(), "_UserEditDialogStore.initialFirstName"};
  base::rx::Observable<std::string> initialLastName_{std::string(), "_UserEditDialogStore.initialLastName"};
  base::rx::Observable<std::string> initialRole_{std::string(), "_UserEditDialogStore.initialSelectedRole"};
  base::rx::Observable<bool> initialWeekly_{false, "_UserEditDialogStore.initialReceiveWeeklyReport"};
  base::rx::Observable<bool> initialMonthly_{false, "_UserEditDialogStore.initialReceiveMonthlyReport"};
  base::rx::Observable<std::string> initialLanguage_{std::string(), "_UserEditDialogStore.initialPreferredLanguage"};
  base::rx::Observable<std::vector<std::string>> initialUnits_{{}, "_UserEditDialogStore.initialSelectedCareUnits"};
  base::rx::Observable<std::string> initialPassword_{std::string(), "_UserEditDialogStore.initialPassword"};
  base::rx::Observable<bool> formInitialized_{false, "_UserEditDialogStore.formInitialized"};
  base::rx::Computed<bool> dirty_;
};

// The services over the locator's fleet store, session and user use cases.
UserEditDialogStoreServices userEditDialogServices(ulvi::di::ServiceLocator& locator);
void registerUserEditDialogStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::user
