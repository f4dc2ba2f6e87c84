#pragma once

// ULVIUserStore: the current organization's users and invitations, as the administration screens read them.
// The user and channel syncer fills it (full and recent synchronisations) and drives its loading state; the
// event streams and the user use cases edit `users` in place; `refreshInvitations` asks every server for the
// organization's invitations and `refresh` makes the syncer run a full synchronisation.
//
// The two lists are owned by the store and never replaced as objects. Cells, computed values and actions
// are named "_ULVIUserStore.<member>". Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/api/syncer/interfaces/stream_update_targets.h"
#include "ulvi_common/api/syncer/interfaces/syncer_admin_interfaces.h"
#include "ulvi_common/core/models/observables/observable_invitation.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/domain/store/auth/interfaces/user_list_store_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"

namespace ulvi {
class CurrentOrganizationInterface;
class ForceUserSyncUseCaseInterface;
class UserStoreInterface;
}  // namespace ulvi
namespace ulvi::api {
class KarvoApiService;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

using UserPtr = std::shared_ptr<ObservableUlviUser>;
using InvitationPtr = std::shared_ptr<ObservableInvitation>;

// Collaborators, each resolved at its first use. Empty members: the current service locator's.
struct ULVIUserStoreServices {
  std::function<std::shared_ptr<UserStoreInterface>()> session;
  std::function<std::shared_ptr<CurrentOrganizationInterface>()> fleet;
  std::function<std::shared_ptr<api::KarvoApiService>()> apiService;
  std::function<std::shared_ptr<ForceUserSyncUseCaseInterface>()> forceUserSync;
};

class ULVIUserStore final : public UserListSwitchInterface,
                            public UserListStoreSessionInterface,
                            public syncer::UserListRefreshInterface,
                            public syncer::StreamUserListInterface {
 public:
  explicit ULVIUserStore(ULVIUserStoreServices services = {});
  ULVIUserStore(const ULVIUserStore&) = delete;
  ULVIUserStore& operator=(const ULVIUserStore&) = delete;

  // ---- state ----
  base::rx::ObservableList<UserPtr>& users() override { return users_; }
  const base::rx::ObservableList<UserPtr>& users() const { return users_; }
  base::rx::ObservableList<InvitationPtr>& invitations() { return invitations_; }
  const base::rx::ObservableList<InvitationPtr>& invitations() const { return invitations_; }
  bool isLoading() const { return isLoading_.get(); }
  void setIsLoading(bool value);
  double loadingProgress() const { return loadingProgress_.get(); }
  void setLoadingProgress(double value);
  const std::optional<std::string>& error() const { return error_.get(); }
  void setError(std::optional<std::string> value);

  // ---- computed values, each in the order of `invitations` ----
  // Neither used nor expired, and no user has the same e-mail in any letter case.
  std::vector<InvitationPtr> activeInvitations() const { return activeInvitations_.get(); }
  std::vector<InvitationPtr> expiredInvitations() const { return expiredInvitations_.get(); }
  std::vector<InvitationPtr> usedInvitations() const { return usedInvitations_.get(); }

  // ---- actions ----
  // Empties both lists; not loading, progress 0, no error.
  void SwitchContext() override;
  // The logout's: the same.
  void clearUsers() override { SwitchContext(); }
  // The invitation list becomes `incoming`, in its order.
  void updateInvitationsFromSP(std::vector<InvitationPtr> incoming);
  // Each incoming invitation replaces the first held one with its id, else is appended.
  void updateRecentInvitationsFromSP(std::vector<InvitationPtr> incoming);
  // Each incoming user replaces the first held one with its computed id or its user name, else is appended.
  void updateRecentUsersFromSP(std::vector<UserPtr> incoming);
  // Lets `users` go a slice a turn on the current scheduler: a merge replacing 5,000 users does not destroy them
  // in its own turn.
  static void letGoLater(std::vector<UserPtr> users);

  // ---- asynchronous actions ----
  // A full user synchronisation through the force-sync use case; loading meanwhile. Its error passes on.
  base::async::Task<void> refresh() override;
  // The organization's invitations from every server client, merged by id. Never fails.
  base::async::Task<void> refreshInvitations();

 private:
  base::async::Task<void> refreshBody();
  base::async::Task<void> refreshInvitationsBody();
  std::shared_ptr<UserStoreInterface> session();
  std::shared_ptr<CurrentOrganizationInterface> fleet();
  std::shared_ptr<api::KarvoApiService> apiService();

  ULVIUserStoreServices services_;
  base::rx::ObservableList<UserPtr> users_{"_ULVIUserStore.users"};
  base::rx::ObservableList<InvitationPtr> invitations_{"_ULVIUserStore.invitations"};
  base::rx::Observable<bool> isLoading_{false, "_ULVIUserStore.isLoading"};
  base::rx::Observable<double> loadingProgress_{0.0, "_ULVIUserStore.loadingProgress"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_ULVIUserStore.error"};
  base::rx::Computed<std::vector<InvitationPtr>> activeInvitations_;
  base::rx::Computed<std::vector<InvitationPtr>> expiredInvitations_;
  base::rx::Computed<std::vector<InvitationPtr>> usedInvitations_;
};

// Registers one lazy ULVIUserStore under its own type, UserListSwitchInterface and UserListRefreshInterface.
void registerULVIUserStore(di::ServiceLocator& locator);

}  // namespace ulvi
