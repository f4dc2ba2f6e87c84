#pragma once

// The editable state of the project start dialog (InitProjectState) and of the project edit dialog
// (EditProjectState), without GTK: the choices, the matrix columns and map, the invitation and the save. Each
// change bumps `revision()`, which views read inside their reactions. A state may be destroyed while one of its
// requests runs: the request's answer then changes nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project.h"
#include "tevra/presentation/features/admin/sotra/onboarding/task_assignment.h"

namespace ulvi::usecase {
struct SendInvitationUsecaseParams;
struct SendInvitationResult;
}  // namespace ulvi::usecase

namespace tevra::admin::sotra {

// What the dialogs call outside.
struct OnboardingDialogServices {
  // Default: the locator's ULVIUserStore users (tracked).
  std::function<std::vector<OnboardingPerson>()> people{};
  // Default: SendInvitationUsecase on the locator's services.
  std::function<base::async::Task<ulvi::usecase::SendInvitationResult>(ulvi::usecase::SendInvitationUsecaseParams)>
      invite{};
  // Default: the locator's OnboardingProjectStore::save.
  std::function<base::async::Task<bool>(OnboardingProject)> save{};
  // Default: KarvoApp::currentApp()->WebUrl(), none without an edition.
  std::function<std::optional<std::string>()> webUrl{};
  struct OrgData {
    std::optional<base::json::Json> data;
    std::optional<std::string> error;
  };
  // The enriched administration record of an organization, as a JSON map. Default: the broker client of
  // KarvoApiService ("broker indisponible" without one).
  std::function<base::async::Task<OrgData>(std::string organizationLabel)> loadOrganization{};

  // Fills what is not given from the service locator.
  static OnboardingDialogServices withDefaults(OnboardingDialogServices given);
};

class InitProjectState {
 public:
  InitProjectState(std::string organizationLabel, OnboardingDialogServices services = {});
  ~InitProjectState();
  InitProjectState(const InitProjectState&) = delete;
  InitProjectState& operator=(const InitProjectState&) = delete;

  unsigned revision() const { return revision_.get(); }
  const std::string& organizationLabel() const { return label_; }

  // The users who administer the organization (own label or an extra organization, role 4 or 11).
  std::vector<OnboardingPerson> eligibleUsers() const;

  OnboardingPhase phase() const;
  void setPhase(OnboardingPhase phase);
  const std::vector<std::string>& selectedIds() const;
  bool isSelected(const std::string& id) const;
  void setSelected(const std::string& id, bool selected);
  std::int64_t inviteRole() const;
  void setInviteRole(std::int64_t role);
  const std::string& inviteEmail() const;
  // Keeps exactly one pending column for a valid address (lower-cased), none otherwise.
  void setInviteEmail(std::string text);

  std::vector<TaskAssignmentColumn> columns() const;
  TaskAssignments assignments() const;  // merged, for the matrix
  void applyMatrixChange(const TaskAssignments& merged);
  const TaskAssignments& userAssignments() const;
  const TaskAssignments& pendingAssignments() const;

  bool saving() const;
  // A translation key, or the invitation's own error text.
  const std::optional<std::string>& error() const;

  // Invites the typed address (once per address in this dialog), then saves the project; true when it was
  // saved (the dialog closes).
  base::async::Task<bool> create();

 private:
  void changed();
  std::size_t columnCount() const { return users_.size() + pending_.size(); }

  std::string label_;
  OnboardingDialogServices services_;
  OnboardingPhase phase_ = OnboardingPhase::setup;
  std::vector<std::string> selected_;
  std::string inviteEmail_;
  std::int64_t inviteRole_ = 4;
  bool saving_ = false;
  std::optional<std::string> error_;
  TaskAssignments users_, pending_;
  std::vector<std::string> invited_;  // lower-cased addresses invited by this dialog
  base::rx::Observable<unsigned> revision_{0, "InitProjectState.revision"};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class EditProjectState {
 public:
  EditProjectState(OnboardingProject project, OnboardingDialogServices services = {});
  ~EditProjectState();
  EditProjectState(const EditProjectState&) = delete;
  EditProjectState& operator=(const EditProjectState&) = delete;

  unsigned revision() const { return revision_.get(); }
  const OnboardingProject& project() const { return project_; }

  // The users of the project's organization (own label or an extra organization), in any role.
  std::vector<OnboardingPerson> people() const;

  OnboardingPhase phase() const;
  void setPhase(OnboardingPhase phase);
  std::optional<ConnectivityStrategy> connectivity() const;
  void setConnectivity(std::optional<ConnectivityStrategy> strategy);
  const std::vector<std::string>& techLeadUserIds() const;
  bool isTechLead(const std::string& id) const;
  void setTechLead(const std::string& id, bool selected);
  const std::vector<std::string>& pendingTechLeadEmails() const;

  std::vector<TaskAssignmentColumn> columns() const;
  TaskAssignments assignments() const;
  void applyMatrixChange(const TaskAssignments& merged);

  const std::string& inviteEmail() const;
  void setInviteEmail(std::string text);
  std::int64_t inviteRole() const;
  void setInviteRole(std::int64_t role);
  bool sending() const;
  const std::optional<std::string>& inviteError() const;
  // True once after an invitation went out ("sotra.setup.edit.invite.sent"); the view shows it and clears it.
  bool takeInviteSent();
  base::async::Task<void> sendInvite();
  // Drops a pending person (the invitation already sent is not withdrawn).
  void removePending(const std::string& key);

  // The changed project: the leads in order, only the leads' assignments, every pending one.
  OnboardingProject projectToSave() const;
  bool saving() const;
  const std::optional<std::string>& saveError() const;
  // True when the store saved the project (the dialog closes); false keeps the dialog with
  // "sotra.setup.init.error.save_failed".
  base::async::Task<bool> save();

  // The organization's enriched record: none until loaded; the error text when the load failed.
  const std::optional<base::json::Json>& organizationData() const;
  const std::optional<std::string>& organizationError() const;
  // A project with an empty label loads nothing.
  base::async::Task<void> loadOrganization();

 private:
  void changed();
  std::size_t columnCount() const { return users_.size() + pending_.size(); }

  OnboardingProject project_;
  OnboardingDialogServices services_;
  OnboardingPhase phase_;
  std::optional<ConnectivityStrategy> connectivity_;
  std::vector<std::string> leads_;
  std::vector<std::string> pendingEmails_;
  TaskAssignments users_, pending_;
  std::string inviteEmail_;
  std::int64_t inviteRole_ = 4;
  bool sending_ = false;
  bool inviteSent_ = false;
  std::optional<std::string> inviteError_;
  bool saving_ = false;
  std::optional<std::string> saveError_;
  std::optional<base::json::Json> orgData_;
  std::optional<std::string> orgError_;
  base::rx::Observable<unsigned> revision_{0, "EditProjectState.revision"};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tevra::admin::sotra
