#pragma once

// UserInviteDialogStore: the invite dialog's record, one per opening of the dialog (the dialog builds it and it
// goes with the dialog). The care units offered are those the session user may grant, all chosen at first;
// from the opening they follow the organization (units that arrive are offered, chosen while every offered
// unit is; what the person picked stays);
// labels become care-unit identifiers only when the invitation is sent, and a chosen label that no longer names
// a unit is left out of the request (and logged) rather than replaced by another unit's identifier.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/usecase/user/models/invitation_models.h"

namespace ulvi {
class ObservableRoomset;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::user {

// A care unit as the dialog offers it.
struct InviteCareUnit {
  std::string label;
  std::string oid;
  std::vector<std::string> authorizedUsers;
};

// The current organization as the dialog reads it.
struct InviteOrganization {
  std::string organizationLabel;
  std::vector<InviteCareUnit> careUnits;  // sorted by label, ignoring case
};

struct UserInviteDialogStoreServices {
  // Tracked: the offered units follow what it reads.
  std::function<std::optional<InviteOrganization>()> organization;
  // The session user may grant every care unit (an administrator or a maker administrator).
  std::function<bool()> mayGrantEveryCareUnit;
  // The session user's oid; none when nobody is logged in.
  std::function<std::optional<std::string>()> sessionOid;
  std::function<std::string()> interfaceLanguage;
  std::function<std::optional<std::string>()> webUrl;
  std::function<base::async::Task<ulvi::usecase::SendInvitationResult>(ulvi::usecase::SendInvitationUsecaseParams)>
      sendInvitation;
};

class UserInviteDialogStore {
 public:
  explicit UserInviteDialogStore(UserInviteDialogStoreServices services);
  ~UserInviteDialogStore();
  UserInviteDialogStore(const UserInviteDialogStore&) = delete;
  UserInviteDialogStore& operator=(const UserInviteDialogStore&) = delete;

  bool isLoading() const { return loading_.get(); }
  const std::string& email() const { return email_.get(); }
  const std::string& selectedRole() const { return role_.get(); }
  const std::string& selectedLanguage() const { return language_.get(); }
  bool receiveWeeklyReport() const { return weekly_.get(); }
  bool receiveMonthlyReport() const { return monthly_.get(); }
  const std::vector<std::string>& selectedCareUnits() const { return selectedUnits_.get(); }
  const std::vector<std::string>& availableCareUnits() const { return availableUnits_.get(); }
  const std::optional<std::string>& lastError() const { return lastError_.get(); }
  bool isEmailValid() const { return emailValid_.get(); }
  bool isFormValid() const { return formValid_.get(); }

  // The opening: the offered care units (all chosen), Medical, and the interface language normalised; the
  // offered units then follow the organization until the store goes.
  void open();
  // The offered units from the organization. The choice keeps what is still offered; units offered anew
  // join it when it held every unit offered before (as at the opening).
  void initializeCareUnits();
  void setEmail(std::string email);
  void setEmailValid(bool valid);
  void setSelectedRole(std::string roleKey);
  void setSelectedLanguage(std::string code);
  void setSelectedCareUnits(std::vector<std::string> labels);
  void setReceiveWeeklyReport(bool on);
  void setReceiveMonthlyReport(bool on);
  void setLoading(bool loading);
  void clearError();
  // True once the server took the invitation; isLoading then stays true until the dialog lowers it.
  base::async::Task<bool> inviteUser();

 private:
  // The labels of the units the session user may grant, in the organization's order (tracked).
  std::vector<std::string> offeredCareUnits() const;

  UserInviteDialogStoreServices services_;
  base::rx::Observable<bool> loading_{false, "_UserInviteDialogStore.isLoading"};
  base::rx::Observable<std::string> email_{std::string(), "_UserInviteDialogStore.email"};
  base::rx::Observable<std::string> role_{std::string(), "_UserInviteDialogStore.selectedRole"};
  base::rx::Observable<std::string> language_{std::string(), "_UserInviteDialogStore.selectedLanguage"};
  base::rx::Observable<bool> weekly_{true, "_UserInviteDialogStore.receiveWeeklyReport"};
  base::rx::Observable<bool> monthly_{true, "_UserInviteDialogStore.receiveMonthlyReport"};
  base::rx::Observable<std::vector<std::string>> selectedUnits_{{}, "_UserInviteDialogStore.selectedCareUnits"};
  base::rx::Observable<std::vector<std::string>> availableUnits_{{}, "_UserInviteDialogStore.availableCareUnits"};
  base::rx::Observable<std::optional<std::string>> lastError_{std::nullopt, "_UserInviteDialogStore.lastError"};
  base::rx::Observable<bool> emailValid_{false, "_UserInviteDialogStore.isEmailValid"};
  base::rx::Computed<bool> formValid_;
  base::rx::Disposer followCareUnits_;  // last: it goes first
};

// The services over the locator's fleet store, session, language store and invitation use case.
UserInviteDialogStoreServices userInviteDialogServices(ulvi::di::ServiceLocator& locator);
// A fresh store, as each opening of the dialog builds one.
std::shared_ptr<UserInviteDialogStore> makeUserInviteDialogStore(ulvi::di::ServiceLocator& locator);
// The process's instance as the store module lists it (lazy); the dialog does not use it.
void registerUserInviteDialogStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::user
