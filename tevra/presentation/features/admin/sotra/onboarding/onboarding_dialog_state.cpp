/*
 * Holds the state behind two dialogs, one that creates an onboarding project and one that edits
 * it, and fills in the services they call. Setters change plain fields and then bump one revision
 * counter through changed(); getters read that counter first, so a reactive reader follows the
 * whole state through it. Task codes live in two maps, one keyed by user id and one by invited
 * address, which are merged for the matrix and split again after an edit. The coroutines call
 * invite, save or load through the services, and check a shared alive flag after each wait before
 * touching the state again.
 */
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_dialog_state.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project_store.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/domain/usecase/user/invitation_use_cases.h"
#include "ulvi_common/domain/usecase/user/models/invitation_models.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::admin::sotra {
namespace {

using ulvi::usecase::SendInvitationResult;
using ulvi::usecase::SendInvitationUsecaseParams;

// Removes every element equal to the value; a value that is not in the list changes nothing.
void eraseValue(std::vector<std::string>& list, const std::string& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

bool holds(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The address goes out as passed in, so the callers' lower-casing affects only their own
// bookkeeping. The language is fixed to "EN", and the URL prefix is whatever webUrl() yields,
// which by default is none without a current app.
SendInvitationUsecaseParams invitationFor(const std::string& email, const std::string& label, std::int64_t role,
                                          const OnboardingDialogServices& services) {
  SendInvitationUsecaseParams params;
  params.email = email;
  params.targetOrganizationLabel = label;
  params.targetRole = role;
  params.targetLanguage = "EN";
  params.baseUrlPrefix = services.webUrl();
  return params;
}

}  // namespace

// Fills only the services the caller left empty, so a caller can replace some and keep the rest.
// The defaults look up the service locator when they are called, not here, so a store registered
// later is still found.
OnboardingDialogServices OnboardingDialogServices::withDefaults(OnboardingDialogServices s) {
  if (!s.people) {
    s.people = [] {
      std::vector<OnboardingPerson> out;
      auto users = ulvi::di::ServiceLocator::current().tryGet<ulvi::ULVIUserStore>();
      // Without a user store the list is empty, which the dialogs see as nobody to choose from.
      if (!users) return out;
      for (const auto& user : users->users())
        if (user) out.push_back(personOf(*user));
      return out;
    };
  }
  if (!s.invite) {
    s.invite = [](SendInvitationUsecaseParams params) -> base::async::Task<SendInvitationResult> {
      // The use case is a local of the coroutine, so it lives in the frame until the awaited
      // sending has finished.
      ulvi::usecase::SendInvitationUsecase usecase;
      auto sending = usecase.execute(std::move(params));
      auto result = co_await sending;
      co_return result;
    };
  }
  if (!s.save) {
    s.save = [](OnboardingProject project) -> base::async::Task<bool> {
      auto store = ulvi::di::ServiceLocator::current().tryGet<OnboardingProjectStore>();
      // A missing store counts as a failed save, so the dialogs show their save error instead of
      // throwing.
      if (!store) co_return false;
      auto saving = store->save(std::move(project));
      const bool saved = co_await saving;
      co_return saved;
    };
  }
  if (!s.webUrl) {
    s.webUrl = []() -> std::optional<std::string> {
      const auto* edition = ulvi::KarvoApp::currentApp();
      if (!edition) return std::nullopt;
      return edition->WebUrl();
    };
  }
  if (!s.loadOrganization) {
    // Reports each failure it detects in `error` and leaves `data` empty. A caller still has to
    // catch what the request itself may throw, as EditProjectState::loadOrganization does.
    s.loadOrganization = [](std::string label) -> base::async::Task<OrgData> {
      OrgData out;
      auto apis = ulvi::di::ServiceLocator::current().tryGet<ulvi::api::KarvoApiService>();
      auto client = apis ? apis->ulvicoreClient(apis->activeBrokerUrl()) : nullptr;
      if (!client) {
        out.error = ulvi::tr("common.broker_unavailable");
        co_return out;
      }
      auto call = client->adminEntitiesEnrichedOrganizationsOrganizationIdGet(label);
      auto answer = co_await call;
      // An answer needs success, a body and data in the body. A 404 without an error text becomes
      // "HTTP 404: " plus the common.empty_answer text; a successful status with an empty body is
      // reported the same way.
      if (!answer.isSuccessful() || !answer.body || !answer.body->data) {
        out.error = "HTTP " + std::to_string(answer.statusCode()) + ": " +
                    answer.error.value_or(ulvi::tr("common.empty_answer"));
        co_return out;
      }
      out.data = answer.body->data->toJson();
      co_return out;
    };
  }
  return s;
}

// ---- the start dialog ----

InitProjectState::InitProjectState(std::string organizationLabel, OnboardingDialogServices services)
    : label_(std::move(organizationLabel)), services_(OnboardingDialogServices::withDefaults(std::move(services))) {}

// A create() still waiting holds its own copy of alive_, so after resuming it reads false and
// returns without touching the destroyed members.
InitProjectState::~InitProjectState() { *alive_ = false; }

// Has to follow each field change that readers should see: the fields are plain values, and only
// the new revision number announces them.
void InitProjectState::changed() {
  base::rx::action("InitProjectState.changed", [&] { revision_.set(revision_.peek() + 1); });
}

// Asks the people service on each call and keeps no copy, so the result follows the current user
// list. Only those who administer label_ remain.
std::vector<OnboardingPerson> InitProjectState::eligibleUsers() const {
  std::vector<OnboardingPerson> out;
  for (auto& person : services_.people())
    if (administers(person, label_)) out.push_back(std::move(person));
  return out;
}

// The comma operator reads revision() for its effect on a reactive reader and then yields phase_.
// The other getters written this way work alike.
OnboardingPhase InitProjectState::phase() const { return (void)revision(), phase_; }
void InitProjectState::setPhase(OnboardingPhase phase) {
  phase_ = phase;
  changed();
}
const std::vector<std::string>& InitProjectState::selectedIds() const { return (void)revision(), selected_; }
bool InitProjectState::isSelected(const std::string& id) const { return holds(selectedIds(), id); }

void InitProjectState::setSelected(const std::string& id, bool selected) {
  // Leaves early when nothing would change. Without this, selecting a user again would reset the
  // codes already edited and add the id twice.
  if (id.empty() || selected == holds(selected_, id)) return;
  if (selected) {
    // The right side is evaluated first and selected_ grows only afterwards, so columnCount() is
    // taken before the new column is added.
    users_[id] = defaultTaskCodesForNewColumn(columnCount());
    selected_.push_back(id);
  } else {
    eraseValue(selected_, id);
    // The codes go with the selection: a user who is deselected and selected again starts from the
    // defaults.
    users_.erase(id);
  }
  changed();
}

std::int64_t InitProjectState::inviteRole() const { return (void)revision(), inviteRole_; }
void InitProjectState::setInviteRole(std::int64_t role) {
  inviteRole_ = role;
  changed();
}
const std::string& InitProjectState::inviteEmail() const { return (void)revision(), inviteEmail_; }

// Keeps pending_ in step with the text: after each call it holds at most one key, the typed
// address trimmed and in lower case, and none while the text is not a valid address. Changing only
// the letter case keeps the key and its edited codes; any other change drops them.
void InitProjectState::setInviteEmail(std::string text) {
  inviteEmail_ = std::move(text);
  const std::string typed = trimmed(inviteEmail_);
  std::optional<std::string> wanted;
  if (!typed.empty() && isValidEmail(typed)) wanted = lowerCased(typed);
  bool redraw = false;
  // erase() returns the next iterator, so the loop advances by itself only when the entry stays.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (!wanted || it->first != *wanted) {
      it = pending_.erase(it);
      redraw = true;
    } else {
      ++it;
    }
  }
  if (wanted && !pending_.contains(*wanted)) pending_[*wanted] = defaultTaskCodesForNewColumn(columnCount());
  // Text that is not yet an address and removes no column leaves the revision alone, so such
  // keystrokes do not trigger readers.
  if (redraw || wanted) changed();
}

// Reads the fields directly, so revision() is called explicitly to make a reactive reader follow
// them. The pending column takes its label from the role chosen for the invitation.
std::vector<TaskAssignmentColumn> InitProjectState::columns() const {
  (void)revision();
  std::vector<std::string> pendingKeys;
  for (const auto& [key, codes] : pending_) pendingKeys.push_back(key);
  return matrixColumns(selected_, eligibleUsers(), pendingKeys, roleLabel(inviteRole_));
}

TaskAssignments InitProjectState::assignments() const { return (void)revision(), mergeAssignments(users_, pending_); }

// Replaces both maps with the split of `merged`, using selected_ to sort the keys. The argument
// must therefore hold the whole matrix: codes left out are not carried over from the old maps.
void InitProjectState::applyMatrixChange(const TaskAssignments& merged) {
  std::tie(users_, pending_) = splitAssignments(merged, selected_);
  changed();
}

const TaskAssignments& InitProjectState::userAssignments() const { return (void)revision(), users_; }
const TaskAssignments& InitProjectState::pendingAssignments() const { return (void)revision(), pending_; }
bool InitProjectState::saving() const { return (void)revision(), saving_; }
const std::optional<std::string>& InitProjectState::error() const { return (void)revision(), error_; }

// Runs in two steps: invite the typed address, if there is one, then save the project. An invalid
// address or a failed invitation ends it before the save, with the reason in error(). An empty
// field skips the invitation. After a successful save saving() stays true and the caller gets
// true.
base::async::Task<bool> InitProjectState::create() {
  // Copied before the first wait, because after it `this` may be gone and alive_ with it.
  auto alive = alive_;
  saving_ = true;
  error_.reset();
  changed();
  const std::string typed = trimmed(inviteEmail_);
  std::optional<std::string> pendingEmail;
  if (!typed.empty()) {
    if (!isValidEmail(typed)) {
      saving_ = false;
      error_ = "sotra.setup.init.invite.invalid_email";
      changed();
      co_return false;
    }
    const std::string lower = lowerCased(typed);
    // A second press after a failed save does not invite the same person again.
    if (!holds(invited_, lower)) {
      std::optional<std::string> failure;
      try {
        // The invitation uses the address as typed, while invited_ and the project use the
        // lower-case form.
        auto sending = services_.invite(invitationFor(typed, label_, inviteRole_, services_));
        auto result = co_await sending;
        if (!*alive) co_return false;
        if (!result.success) failure = result.error.value_or("sotra.setup.init.error.invite_failed");
      } catch (const std::exception&) {
        // The state can be destroyed during a wait that ends in an exception too, so this path
        // needs the same check before going on to the members.
        if (!*alive) co_return false;
        failure = "sotra.setup.init.error.invite_failed";
      }
      if (failure) {
        saving_ = false;
        error_ = failure;
        changed();
        co_return false;
      }
      // Recorded only after success, so a failed invitation is sent again on the next press.
      invited_.push_back(lower);
    }
    pendingEmail = lower;
  }
  OnboardingProject project = OnboardingProject::defaultFor(label_);
  project.phase = phase_;
  project.techLeadUserIds = selected_;
  if (pendingEmail) project.pendingTechLeadEmails = {*pendingEmail};
  // Only codes of users still selected enter the project, whatever else users_ holds.
  for (const auto& [key, codes] : users_)
    if (holds(selected_, key)) project.taskAssignments[key] = codes;
  if (pendingEmail)
    if (auto it = pending_.find(*pendingEmail); it != pending_.end())
      project.pendingTaskAssignments[it->first] = it->second;
  auto saving = services_.save(std::move(project));
  const bool saved = co_await saving;
  if (!*alive) co_return false;
  if (!saved) {
    saving_ = false;
    error_ = "sotra.setup.init.error.save_failed";
    changed();
  }
  co_return saved;
}

// ---- the edit dialog ----

EditProjectState::EditProjectState(OnboardingProject project, OnboardingDialogServices services)
    : project_(std::move(project)),
      services_(OnboardingDialogServices::withDefaults(std::move(services))),
      phase_(project_.phase),
      connectivity_(project_.connectivityStrategy),
      pendingEmails_(project_.pendingTechLeadEmails),
      users_(project_.taskAssignments),
      pending_(project_.pendingTaskAssignments) {
  // Copies the ids one by one to drop repeats and keep the first position: a, b, a becomes a, b.
  // setTechLead relies on an id being listed once.
  for (const auto& id : project_.techLeadUserIds)
    if (!holds(leads_, id)) leads_.push_back(id);
}

// Tells a waiting sendInvite(), save() or loadOrganization() through its copy of the flag that the
// members are gone.
EditProjectState::~EditProjectState() { *alive_ = false; }

void EditProjectState::changed() {
  base::rx::action("EditProjectState.changed", [&] { revision_.set(revision_.peek() + 1); });
}

// Wider than the start dialog's choice: belonging to the project's organization is enough here,
// and administering it is not asked for.
std::vector<OnboardingPerson> EditProjectState::people() const {
  std::vector<OnboardingPerson> out;
  for (auto& person : services_.people())
    if (belongsTo(person, project_.organizationLabel)) out.push_back(std::move(person));
  return out;
}

OnboardingPhase EditProjectState::phase() const { return (void)revision(), phase_; }
void EditProjectState::setPhase(OnboardingPhase phase) {
  phase_ = phase;
  changed();
}
std::optional<ConnectivityStrategy> EditProjectState::connectivity() const { return (void)revision(), connectivity_; }
void EditProjectState::setConnectivity(std::optional<ConnectivityStrategy> strategy) {
  connectivity_ = strategy;
  changed();
}
const std::vector<std::string>& EditProjectState::techLeadUserIds() const { return (void)revision(), leads_; }
bool EditProjectState::isTechLead(const std::string& id) const { return holds(techLeadUserIds(), id); }

void EditProjectState::setTechLead(const std::string& id, bool selected) {
  if (id.empty() || selected == holds(leads_, id)) return;
  if (selected) {
    // Codes the loaded project already has for this id are kept; defaults are used only where
    // there are none. Deselecting erases them, so selecting the id again brings the defaults.
    if (!users_.contains(id)) users_[id] = defaultTaskCodesForNewColumn(columnCount());
    leads_.push_back(id);
  } else {
    eraseValue(leads_, id);
    users_.erase(id);
  }
  changed();
}

const std::vector<std::string>& EditProjectState::pendingTechLeadEmails() const {
  return (void)revision(), pendingEmails_;
}

std::vector<TaskAssignmentColumn> EditProjectState::columns() const {
  (void)revision();
  // Addresses come first in their stored order, then keys that have codes but are not in the
  // address list, so those codes still get a column.
  std::vector<std::string> pendingKeys = pendingEmails_;
  for (const auto& [key, codes] : pending_)
    if (!holds(pendingKeys, key)) pendingKeys.push_back(key);
  return matrixColumns(leads_, people(), pendingKeys, "pending");
}

TaskAssignments EditProjectState::assignments() const { return (void)revision(), mergeAssignments(users_, pending_); }

// As in the start dialog, `merged` must be the complete matrix, here sorted by leads_.
void EditProjectState::applyMatrixChange(const TaskAssignments& merged) {
  std::tie(users_, pending_) = splitAssignments(merged, leads_);
  changed();
}

const std::string& EditProjectState::inviteEmail() const { return (void)revision(), inviteEmail_; }
void EditProjectState::setInviteEmail(std::string text) {
  inviteEmail_ = std::move(text);
  changed();
}
std::int64_t EditProjectState::inviteRole() const { return (void)revision(), inviteRole_; }
void EditProjectState::setInviteRole(std::int64_t role) {
  inviteRole_ = role;
  changed();
}
bool EditProjectState::sending() const { return (void)revision(), sending_; }
const std::optional<std::string>& EditProjectState::inviteError() const { return (void)revision(), inviteError_; }

// Reports a sent invitation once: the call clears the flag, so the next one returns false until
// another invitation succeeds. It neither reads nor bumps the revision.
bool EditProjectState::takeInviteSent() { return std::exchange(inviteSent_, false); }

// Checks the address, sends the invitation and on success adds a pending column. Nothing is stored
// here: the new address and its codes reach the project only through save(). After a failure the
// typed text stays, so it can be sent again.
base::async::Task<void> EditProjectState::sendInvite() {
  auto alive = alive_;
  const std::string typed = trimmed(inviteEmail_);
  if (typed.empty() || !isValidEmail(typed)) {
    inviteError_ = "sotra.setup.edit.invite.invalid_email";
    changed();
    co_return;
  }
  const std::string lower = lowerCased(typed);
  // Both sides are lowered because addresses from the loaded project may be in mixed case. The
  // check runs before sending_ is set, so a duplicate sends nothing.
  for (const auto& e : pendingEmails_)
    if (lowerCased(e) == lower) {
      inviteError_ = "sotra.setup.edit.invite.duplicate";
      changed();
      co_return;
    }
  sending_ = true;
  inviteError_.reset();
  changed();
  std::optional<std::string> failure;
  try {
    auto sending = services_.invite(invitationFor(typed, project_.organizationLabel, inviteRole_, services_));
    auto result = co_await sending;
    if (!*alive) co_return;
    if (!result.success) failure = result.error.value_or("sotra.setup.edit.invite.failed");
  } catch (const std::exception&) {
    if (!*alive) co_return;
    failure = "sotra.setup.edit.invite.failed";
  }
  // Cleared for success and failure alike; the single changed() at the end then announces the flag
  // together with the error or the new column.
  sending_ = false;
  if (failure) {
    inviteError_ = failure;
  } else {
    // The codes are computed before the address joins either container, so columnCount() does not
    // include the new column.
    pending_[lower] = defaultTaskCodesForNewColumn(columnCount());
    pendingEmails_.push_back(lower);
    inviteEmail_.clear();
    inviteSent_ = true;
  }
  changed();
}

// Changes only this state and calls no service, so the stored project keeps the address until
// save() succeeds.
void EditProjectState::removePending(const std::string& key) {
  const std::string lower = lowerCased(key);
  pendingEmails_.erase(std::remove_if(pendingEmails_.begin(), pendingEmails_.end(),
                                      [&](const std::string& e) { return lowerCased(e) == lower; }),
                       pendingEmails_.end());
  pending_.erase(key);
  changed();
}

// Builds the edited project as a copy of the loaded one with these changes applied; project_
// itself stays as loaded.
OnboardingProject EditProjectState::projectToSave() const {
  OnboardingProject::Changes c;
  c.phase = phase_;
  c.connectivityStrategy = connectivity_;
  // Set exactly when no strategy is chosen, so that choice reaches copyWith as an explicit
  // clearing and not just as an empty value.
  c.clearConnectivity = !connectivity_;
  c.techLeadUserIds = leads_;
  c.pendingTechLeadEmails = pendingEmails_;
  TaskAssignments kept;
  // Drops codes of people who are not tech leads, including those that came with the loaded
  // project.
  for (const auto& [key, codes] : users_)
    if (holds(leads_, key)) kept[key] = codes;
  c.taskAssignments = std::move(kept);
  c.pendingTaskAssignments = pending_;
  return project_.copyWith(c);
}

bool EditProjectState::saving() const { return (void)revision(), saving_; }
const std::optional<std::string>& EditProjectState::saveError() const { return (void)revision(), saveError_; }

base::async::Task<bool> EditProjectState::save() {
  auto alive = alive_;
  saving_ = true;
  saveError_.reset();
  changed();
  // The project is built before the wait, so edits made while the save runs are not part of it.
  auto saving = services_.save(projectToSave());
  const bool saved = co_await saving;
  // The result is a local, so it can still be returned when the dialog state is gone; only the
  // members are off limits.
  if (!*alive) co_return saved;
  if (!saved) {
    saving_ = false;
    saveError_ = "sotra.setup.init.error.save_failed";
    changed();
  }
  co_return saved;
}

const std::optional<base::json::Json>& EditProjectState::organizationData() const { return (void)revision(), orgData_; }
const std::optional<std::string>& EditProjectState::organizationError() const { return (void)revision(), orgError_; }

// Does nothing for an empty label. Otherwise data and error are replaced together, so a later
// success removes an earlier error and a later failure removes the earlier data unless the answer
// carries some.
base::async::Task<void> EditProjectState::loadOrganization() {
  auto alive = alive_;
  if (project_.organizationLabel.empty()) co_return;
  OnboardingDialogServices::OrgData answer;
  try {
    auto loading = services_.loadOrganization(project_.organizationLabel);
    answer = co_await loading;
  } catch (const std::exception& e) {
    // An exception becomes an error text like a reported failure, so both reach
    // organizationError() the same way.
    answer.error = e.what();
  }
  if (!*alive) co_return;
  orgData_ = std::move(answer.data);
  orgError_ = std::move(answer.error);
  changed();
}

}  // namespace tevra::admin::sotra
