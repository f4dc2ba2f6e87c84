/*
 * Holds the state of the user edit dialog and saves it in two steps: the profile first, then the
 * care unit rights. initializeForm fills the fields from a user and copies them as initial values;
 * the setters change the fields, and the dirty flag compares the two sets. saveUser validates,
 * sends the profile, takes the fields as the new initial values and then writes the units whose
 * selection changed. The outside world is reached through a struct of functions, which
 * userEditDialogServices fills from the service locator. Saving and logging read with peek,
 * outside any tracking.
 */
#include "tevra/presentation/features/admin/user/store/user_edit_dialog_store.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <sstream>
#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/user/store/user_role_keys.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/user/user_use_cases.h"
#include "ulvi_common/utils/character_count.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/trim.h"

namespace tevra::admin::user {

namespace {

using base::json::Json;
using ulvi::usecase::UpdateUserParameters;
using ulvi::usecase::UpdateUserResult;
using ulvi::usecase::UserRightsUpdateParameters;
using ulvi::usecase::UserRightsUpdateResult;

constexpr const char* kNurseKey = "common.user.role.nurse";

// The emptiness test has to precede front(), which is undefined on an empty string. A leading
// underscore hides a unit from the form and from the rights update alike.
bool shownUnitLabel(const std::optional<std::string>& label) {
  return label && !label->empty() && label->front() != '_';
}

bool listHas(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The edit dialog's own table: the nurse keeps 2, a key outside the four becomes 3.
std::int64_t editRoleCode(const std::string& key) {
  if (key == kRoleMedicalAdminKey) return 11;
  if (key == kRoleAdminKey) return 4;
  if (key == kRoleMedicalKey) return 3;
  if (key == kNurseKey) return 2;
  return 3;
}

// Without a session id only `every` opens a unit; otherwise the session user must be on the unit's
// own list.
bool mayGrant(const UserEditCareUnit& unit, bool every, const std::optional<std::string>& session) {
  return every || (session && listHas(unit.authorizedUsers, *session));
}

// Parameters are taken by value, so the coroutine frame owns them while it is suspended;
// references would dangle once the calling lambda has returned its task. A missing use case
// becomes a failed result, which saveUser handles like a refusal by the server.
base::async::Task<UpdateUserResult> updateThrough(std::shared_ptr<ulvi::usecase::UpdateUserUseCase> useCase,
                                                  UpdateUserParameters params) {
  if (!useCase) co_return UpdateUserResult::failure("No user update service", std::nullopt);
  co_return co_await useCase->execute(std::move(params));
}

// Also by value, for the same reason. A missing use case ends as rightsUpdateFailed, while an
// unset services_.updateRights makes saveUser throw and ends as unknown.
base::async::Task<UserRightsUpdateResult> rightsThrough(std::shared_ptr<ulvi::usecase::UpdateUserRightsUseCase> useCase,
                                                        UserRightsUpdateParameters params) {
  if (!useCase) co_return UserRightsUpdateResult{false, "No rights update service", std::nullopt};
  co_return co_await useCase->execute(std::move(params));
}

}  // namespace

// The switch has no default, so a compiler can warn about an enumerator without a case; the return
// after it serves values outside the enumeration.
std::string toString(SaveUserError error) {
  switch (error) {
    case SaveUserError::alreadySaving:
      return "SaveUserError.alreadySaving";
    case SaveUserError::invalidEmail:
      return "SaveUserError.invalidEmail";
    case SaveUserError::emailTooShort:
      return "SaveUserError.emailTooShort";
    case SaveUserError::emailTooLong:
      return "SaveUserError.emailTooLong";
    case SaveUserError::passwordRequired:
      return "SaveUserError.passwordRequired";
    case SaveUserError::passwordTooShort:
      return "SaveUserError.passwordTooShort";
    case SaveUserError::passwordTooLong:
      return "SaveUserError.passwordTooLong";
    case SaveUserError::userUpdateFailed:
      return "SaveUserError.userUpdateFailed";
    case SaveUserError::rightsUpdateFailed:
      return "SaveUserError.rightsUpdateFailed";
    case SaveUserError::unknown:
      return "SaveUserError.unknown";
  }
  return "SaveUserError.unknown";
}

// alreadySaving has no text, since the save already under way will bring its own result.
// userUpdateFailed is the one case for which saveUser also passes on a cause.
std::optional<std::string> saveUserErrorKey(SaveUserError error) {
  switch (error) {
    case SaveUserError::alreadySaving:
      return std::nullopt;
    case SaveUserError::invalidEmail:
      return "tevra.invalid_email_error";
    case SaveUserError::emailTooShort:
      return "tevra.email_too_short_error";
    case SaveUserError::emailTooLong:
      return "tevra.email_too_long_error";
    case SaveUserError::passwordRequired:
      return "tevra.password_required_error";
    case SaveUserError::passwordTooShort:
      return "tevra.password_too_short_error";
    case SaveUserError::passwordTooLong:
      return "tevra.password_too_long_error";
    case SaveUserError::userUpdateFailed:
      return "tevra.user_data_save_failed_with_code";
    case SaveUserError::rightsUpdateFailed:
      return "tevra.user_rights_update_failed";
    case SaveUserError::unknown:
      return "tevra.something_went_wrong_during_save";
  }
  return "tevra.something_went_wrong_during_save";
}

// dirty_ captures `this`, so the store has to stay at its address for as long as the flag is used.
// It reads with get(), unlike the save code, so that the computed value follows the fields.
UserEditDialogStore::UserEditDialogStore(UserEditDialogStoreServices services)
    : services_(std::move(services)),
      dirty_(
          [this] {
            // Until the first fill there are no initial values to compare with, so the form counts
            // as clean whatever the setters have stored.
            if (!formInitialized_.get()) return false;
            return firstName_.get() != initialFirstName_.get() || lastName_.get() != initialLastName_.get() ||
                   selectedRole_.get() != initialRole_.get() || language_.get() != initialLanguage_.get() ||
                   weekly_.get() != initialWeekly_.get() || monthly_.get() != initialMonthly_.get() ||
                   selectedUnits_.get() != initialUnits_.get() || password_.get() != initialPassword_.get();
          },
          "_UserEditDialogStore.isFormDirty") {}

UserEditDialogStore::~UserEditDialogStore() = default;

// The services are asked first, then one action sets all fields, so observers see the finished
// form instead of a half-filled one. It can run again for another user, as every field it fills is
// overwritten and the initial values are taken anew.
void UserEditDialogStore::initializeForm(const ulvi::ObservableUlviUser& user) {
  // Each service function may be unset. Without an organization both unit lists end up empty;
  // without the other two the session has no right to grant.
  auto organization = services_.organization ? services_.organization() : std::nullopt;
  const bool every = services_.mayGrantEveryCareUnit && services_.mayGrantEveryCareUnit();
  const auto session = services_.sessionOid ? services_.sessionOid() : std::nullopt;
  base::rx::action("_UserEditDialogStore.initializeForm", [&] {
    firstName_.set(user.firstName().value_or(""));
    lastName_.set(user.lastName().value_or(""));
    const auto email = user.email();
    // An account without an e-mail, or with an empty one, shows its user name in the e-mail field.
    email_.set(email && !email->empty() ? *email : user.username().value_or(""));
    password_.set(std::string());
    const std::string role = user.getRoleStr();
    // The form has no nurse option: a nurse is shown as medical staff, and the shown role is the initial one,
    // so only a role the administrator picks is sent and an untouched nurse keeps role 2 on every save.
    selectedRole_.set(role == kNurseKey ? std::string(kRoleMedicalKey) : role);
    // A pending role would win over the shown one in storeInitialValues, and the fresh form would
    // then start out dirty.
    pendingInitialRole_.reset();
    if (role == kNurseKey)
      ulvi::Logger::instance().ui("UserEditDialogStore: the nurse role of " + email_.peek() + " is shown as medical");
    language_.set(user.preferredLanguage().value_or("en"));
    weekly_.set(user.receiveWeeklyReport());
    monthly_.set(user.receiveMonthlyReport());
    std::vector<std::string> selected;
    std::vector<std::string> available;
    if (organization) {
      const auto id = user.computedId();
      // Selection follows the user's id on each unit's list and ignores what the session may
      // grant, so a unit can be selected without being available. A user without an id has none
      // selected.
      for (const auto& unit : organization->careUnits)
        if (shownUnitLabel(unit.label) && id && listHas(unit.authorizedUsers, *id)) selected.push_back(*unit.label);
      // Walks the labels instead of the units to keep the sorted order, then looks up the unit
      // behind each label, because the right to grant hangs on its list of users.
      for (const auto& label : organization->sortedLabels) {
        if (!shownUnitLabel(label)) continue;
        auto unit = std::find_if(organization->careUnits.begin(), organization->careUnits.end(),
                                 [&](const UserEditCareUnit& u) { return u.label == label; });
        if (unit != organization->careUnits.end() && mayGrant(*unit, every, session)) available.push_back(label);
      }
    }
    selectedUnits_.set(std::move(selected));
    availableUnits_.set(std::move(available));
    // Has to follow the last field and precede formInitialized_, so that the dirty comparison
    // starts with equal values.
    storeInitialValues();
    formInitialized_.set(true);
  });
}

// Makes the present fields the state that counts as saved. It runs at the end of the fill and
// after a successful profile update; both times the form is clean afterwards.
void UserEditDialogStore::storeInitialValues() {
  base::rx::action("_UserEditDialogStore.storeInitialValues", [&] {
    initialFirstName_.set(firstName_.peek());
    initialLastName_.set(lastName_.peek());
    initialRole_.set(pendingInitialRole_.value_or(selectedRole_.peek()));
    pendingInitialRole_.reset();
    initialLanguage_.set(language_.peek());
    initialWeekly_.set(weekly_.peek());
    initialMonthly_.set(monthly_.peek());
    initialUnits_.set(selectedUnits_.peek());
    // The password is copied too, so one that has just been sent no longer makes the form dirty.
    initialPassword_.set(password_.peek());
  });
}

// The setters store the text exactly as typed; trimming waits until validate and profilePayload,
// so the field is not rewritten under the user's cursor.
void UserEditDialogStore::setFirstName(std::string v) {
  base::rx::action("_UserEditDialogStore.setFirstName", [&] { firstName_.set(std::move(v)); });
}
void UserEditDialogStore::setLastName(std::string v) {
  base::rx::action("_UserEditDialogStore.setLastName", [&] { lastName_.set(std::move(v)); });
}
void UserEditDialogStore::setEmail(std::string v) {
  base::rx::action("_UserEditDialogStore.setEmail", [&] { email_.set(std::move(v)); });
}
void UserEditDialogStore::setPassword(std::string v) {
  base::rx::action("_UserEditDialogStore.setPassword", [&] { password_.set(std::move(v)); });
}
// Takes the verdict found by the input field. validate relies on it for a user without an id.
void UserEditDialogStore::setEmailValid(bool v) {
  base::rx::action("_UserEditDialogStore.setEmailValid", [&] { emailValid_.set(v); });
}
void UserEditDialogStore::setPasswordValid(bool v) {
  base::rx::action("_UserEditDialogStore.setPasswordValid", [&] { passwordValid_.set(v); });
}
// The role is held as its translation key and becomes a number only in profilePayload.
void UserEditDialogStore::setSelectedRole(std::string roleKey) {
  base::rx::action("_UserEditDialogStore.setSelectedRole", [&] { selectedRole_.set(std::move(roleKey)); });
}
void UserEditDialogStore::setPreferredLanguage(std::string code) {
  base::rx::action("_UserEditDialogStore.setPreferredLanguage", [&] { language_.set(std::move(code)); });
}
void UserEditDialogStore::setReceiveWeeklyReport(bool on) {
  base::rx::action("_UserEditDialogStore.setReceiveWeeklyReport", [&] { weekly_.set(on); });
}
void UserEditDialogStore::setReceiveMonthlyReport(bool on) {
  base::rx::action("_UserEditDialogStore.setReceiveMonthlyReport", [&] { monthly_.set(on); });
}
// Replaces the whole list. Nothing is checked against the available units here; changedRights
// tests the right to grant again for each changed unit.
void UserEditDialogStore::setSelectedCareUnits(std::vector<std::string> labels) {
  base::rx::action("_UserEditDialogStore.setSelectedCareUnits", [&] { selectedUnits_.set(std::move(labels)); });
}

// Gives the first error found, e-mail before password, and changes nothing. A user with an id is
// an existing account: its password is not asked for, and the field's e-mail verdict does not
// count.
std::optional<SaveUserError> UserEditDialogStore::validate(const ulvi::ObservableUlviUser& user) const {
  const bool identified = user.computedId().has_value();
  const std::string email = ulvi::trimmed(email_.peek());
  // An empty e-mail is refused for existing accounts too. It is tested after trimming, so blanks
  // alone count as empty.
  if (!(emailValid_.peek() || identified) || email.empty()) return SaveUserError::invalidEmail;
  // " a@ " is trimmed to two characters and gives emailTooShort; 3 and 50 characters are both
  // still accepted.
  if (ulvi::characterCount(email) < 3) return SaveUserError::emailTooShort;
  if (ulvi::characterCount(email) > 50) return SaveUserError::emailTooLong;
  if (!identified) {
    // The password is not trimmed: spaces count towards its length and are sent as typed.
    const std::string& password = password_.peek();
    if (password.empty()) return SaveUserError::passwordRequired;
    if (ulvi::characterCount(password) < 5) return SaveUserError::passwordTooShort;
    if (ulvi::characterCount(password) > 250) return SaveUserError::passwordTooLong;
  }
  return std::nullopt;
}

// Builds the body of the profile update from the current fields. Names and e-mail are trimmed as
// in validate, so what was checked is what is sent.
Json UserEditDialogStore::profilePayload(const ulvi::ObservableUlviUser& user) const {
  Json payload = Json::object();
  payload["firstName"] = ulvi::trimmed(firstName_.peek());
  payload["lastName"] = ulvi::trimmed(lastName_.peek());
  payload["email"] = ulvi::trimmed(email_.peek());
  // An untouched role goes back as the record has it; a record without one is sent without one.
  if (selectedRole_.peek() != initialRole_.peek())
    payload["role"] = editRoleCode(selectedRole_.peek());
  else if (auto reported = user.reportedRole())
    payload["role"] = *reported;
  payload["preferredLanguage"] = language_.peek();
  payload["receiveWeeklyReport"] = weekly_.peek();
  payload["receiveMonthlyReport"] = monthly_.peek();
  // The key is left out altogether for an existing account, so that its update carries no
  // password.
  if (!user.computedId() && !password_.peek().empty()) payload["password"] = password_.peek();
  return payload;
}

// Gives one entry per unit to write, each with the unit's complete new user list and not just the
// difference. With `before` {North, South} and `after` {North, East}, North is skipped, South is
// sent without the user's id and East with it, provided the session may grant both and the records
// do not say so already.
std::vector<Json> UserEditDialogStore::changedRights(const UserEditOrganization& organization,
                                                     const ulvi::ObservableUlviUser& user,
                                                     const std::vector<std::string>& before,
                                                     const std::vector<std::string>& after) const {
  std::vector<Json> rights;
  const auto id = user.computedId();
  // The lists hold user ids, so without one there is nothing to add or remove.
  if (!id) return rights;
  const bool every = services_.mayGrantEveryCareUnit && services_.mayGrantEveryCareUnit();
  const auto session = services_.sessionOid ? services_.sessionOid() : std::nullopt;
  for (const auto& unit : organization.careUnits) {
    if (!shownUnitLabel(unit.label)) continue;  // stock and unnamed units are never written from here
    const bool wanted = listHas(after, *unit.label);
    // Compares with the selection at the start and not with the record, so a right changed
    // elsewhere while the dialog was open is not undone.
    if (wanted == listHas(before, *unit.label)) continue;        // the administrator left it as it was
    if (wanted == listHas(unit.authorizedUsers, *id)) continue;  // the record already says so
    // A unit without the right to grant is skipped and logged; the others are still written.
    if (!mayGrant(unit, every, session)) {
      ulvi::Logger::instance().ui("UserEditDialogStore: no rights on " + *unit.label + "; left as it is");
      continue;
    }
    // A copy, so the organization's own list stays as it was. The test against the record above
    // also guarantees that the id is present when it is to be removed, which erase needs: erasing
    // end() is undefined.
    std::vector<std::string> users = unit.authorizedUsers;
    if (wanted)
      users.push_back(*id);
    else
      users.erase(std::find(users.begin(), users.end(), *id));
    rights.push_back(Json{{"oid", unit.oid}, {"authorized_users", users}});
  }
  return rights;
}

// The profile goes first and the rights follow only if it succeeded. The user is held by value, so
// the record stays alive across both waits; the store itself must outlive the task, which uses its
// members after each of them.
base::async::Task<SaveUserResult> UserEditDialogStore::saveUser(UserPtr user) {
  // The three refusals come before the flag is raised, so a second call does not lower the flag of
  // the save that is running.
  if (isSaving_.peek()) co_return SaveUserResult::failure(SaveUserError::alreadySaving);
  if (!user) co_return SaveUserResult::failure(SaveUserError::unknown);
  if (auto refused = validate(*user)) co_return SaveUserResult::failure(*refused);
  base::rx::action("_UserEditDialogStore.startSaving", [&] { isSaving_.set(true); });
  // The destructor lowers the flag on every way out: success, failure or exception. It stands
  // outside the try block, so the flag is still up while the catch handler runs.
  struct Lower {
    base::rx::Observable<bool>& saving;
    ~Lower() {
      base::rx::action("_UserEditDialogStore.endSaving", [&] { saving.set(false); });
    }
  } lower{isSaving_};
  try {
    const Json payload = profilePayload(*user);
    auto& log = ulvi::Logger::instance();
    // The log gets a copy without the password; the payload that is sent keeps it.
    Json shown = payload;
    shown.erase("password");
    log.ui("UserEditDialogStore: saving " + shown.dump() + " (role " + selectedRole_.peek() + ") for " +
           user->computedId().value_or("(no id)") + " on " + user->apiInstance());
    auto organization = services_.organization ? services_.organization() : std::nullopt;
    ulvi::ApiType kind = user->apiInstanceType();
    // The user's own server kind wins. If it is unknown, a migrated organization means ulvicore;
    // one that is not migrated, or no organization at all, means openAPI.
    const bool fromUser = kind != ulvi::ApiType::unknown;
    if (!fromUser) kind = organization && organization->migrated ? ulvi::ApiType::ulvicore : ulvi::ApiType::openAPI;
    log.ui(std::string("UserEditDialogStore: server kind ") +
           (kind == ulvi::ApiType::ulvicore ? "ulvicore" : "openAPI") +
           (fromUser ? " from the user" : " from the organization"));
    // Both selections are copied before the first wait: storeInitialValues overwrites the initial
    // one, and the form may be edited while the request runs.
    const std::vector<std::string> before = initialUnits_.peek();
    const std::vector<std::string> after = selectedUnits_.peek();
    // The exception is caught at the end of this method and comes back as SaveUserError::unknown.
    if (!services_.updateUser) throw std::runtime_error("no user update service");
    // Quiet: the dialog says once what failed and why.
    auto updating = services_.updateUser(UpdateUserParameters{user, payload, kind, true});
    const UpdateUserResult updated = co_await updating;
    // Leaves the initial values alone, so the form stays dirty and the changes can be sent again.
    if (!updated.success) co_return SaveUserResult::failure(SaveUserError::userUpdateFailed, updated.why);
    storeInitialValues();
    // The organization as it stands now: the rights are built from the live records.
    organization = services_.organization ? services_.organization() : std::nullopt;
    // Without an organization there are no units to write, and the stored profile counts as a full
    // success.
    if (!organization) co_return SaveUserResult{};
    std::vector<Json> rights = changedRights(*organization, *user, before, after);
    // Spares the server a call when no unit needs writing, as when only a name was changed.
    if (rights.empty()) co_return SaveUserResult{};
    if (!services_.updateRights) throw std::runtime_error("no rights update service");
    auto writing = services_.updateRights(UserRightsUpdateParameters{user, organization->record, std::move(rights)});
    const UserRightsUpdateResult written = co_await writing;
    // The message goes to the log alone; the caller gets just the error code.
    if (!written.success) {
      log.debug("User rights update failed: " + written.message);
      co_return SaveUserResult::failure(SaveUserError::rightsUpdateFailed);
    }
    co_return SaveUserResult{};
  } catch (const std::exception& e) {
    // Exceptions from the services or from building the payload end here, so the caller handles a
    // result and not a throw.
    ulvi::Logger::instance().debug(std::string("UserEditDialogStore: save failed: ") + e.what());
    co_return SaveUserResult::failure(SaveUserError::unknown);
  }
}

// A dump of the state for diagnosis. It reads with peek, and the computed flag inside untracked,
// so calling it from a reaction does not subscribe that reaction to the whole form. The password's
// text is left out; only its validity is shown.
std::string UserEditDialogStore::toString() const {
  std::ostringstream out;
  auto list = [](const std::vector<std::string>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + v[i];
    return s + "]";
  };
  auto flag = [](bool b) { return b ? "true" : "false"; };
  out << "isSaving: " << flag(isSaving_.peek()) << "\n"
      << "selectedRole: " << selectedRole_.peek() << "\n"
      << "receiveWeeklyReport: " << flag(weekly_.peek()) << "\n"
      << "receiveMonthlyReport: " << flag(monthly_.peek()) << "\n"
      << "preferredLanguage: " << language_.peek() << "\n"
      << "emailValid: " << flag(emailValid_.peek()) << "\n"
      << "selectedCareUnits: " << list(selectedUnits_.peek()) << "\n"
      << "availableCareUnits: " << list(availableUnits_.peek()) << "\n"
      << "firstName: " << firstName_.peek() << "\n"
      << "lastName: " << lastName_.peek() << "\n"
      << "email: " << email_.peek() << "\n"
      << "passwordValid: " << flag(passwordValid_.peek()) << "\n"
      << "initialFirstName: " << initialFirstName_.peek() << "\n"
      << "initialLastName: " << initialLastName_.peek() << "\n"
      << "initialSelectedRole: " << initialRole_.peek() << "\n"
      << "initialReceiveWeeklyReport: " << flag(initialWeekly_.peek()) << "\n"
      << "initialReceiveMonthlyReport: " << flag(initialMonthly_.peek()) << "\n"
      << "initialPreferredLanguage: " << initialLanguage_.peek() << "\n"
      << "initialSelectedCareUnits: " << list(initialUnits_.peek()) << "\n"
      << "formInitialized: " << flag(formInitialized_.peek()) << "\n"
      << "isFormDirty: " << flag(base::rx::untracked([this] { return dirty_.get(); }));
  return out.str();
}

// Each function looks its service up when it is called, so a service registered later is still
// found and a missing one gives an empty answer. The locator is captured by reference and must
// outlive the store.
UserEditDialogStoreServices userEditDialogServices(ulvi::di::ServiceLocator& locator) {
  UserEditDialogStoreServices s;
  s.organization = [&locator]() -> std::optional<UserEditOrganization> {
    auto fleet = locator.tryGet<ulvi::FleetStore>();
    auto organization = fleet ? fleet->currentOrganization() : nullptr;
    if (!organization) return std::nullopt;
    // The record travels along with the copied lists because saveUser hands it to the rights
    // update.
    UserEditOrganization out{organization, organization->orgIsMigrated(), {}, {}};
    if (auto sets = organization->roomSets()) {
      for (const auto& rs : sets->toVector()) {
        if (!rs) continue;
        // A room set without a list of authorized users is treated as having none.
        out.careUnits.push_back(
            {rs->oid(), rs->label(), rs->getAuthorizedUserIdList().value_or(std::vector<std::string>{})});
      }
    }
    // Kept apart from careUnits because the order differs: these labels follow the sorted room
    // sets and give the order of the available units.
    for (const auto& rs : organization->roomSetsSorted())
      if (rs && rs->label()) out.sortedLabels.push_back(*rs->label());
    return out;
  };
  s.mayGrantEveryCareUnit = [&locator] {
    auto session = locator.tryGet<ulvi::UserStore>();
    // Without a session the answer is no, and mayGrant then falls back on the unit's own list.
    return session && (session->isKarvoAdmin() || session->isAdmin());
  };
  s.sessionOid = [&locator]() -> std::optional<std::string> {
    auto session = locator.tryGet<ulvi::UserStore>();
    auto user = session ? session->user() : nullptr;
    return user ? user->oid() : std::nullopt;
  };
  // A plain lambda that returns the task of a free coroutine. Were it a coroutine itself, its
  // capture would live in the closure and not in the frame, and would have to outlast every wait.
  s.updateUser = [&locator](UpdateUserParameters params) {
    return updateThrough(locator.tryGet<ulvi::usecase::UpdateUserUseCase>(), std::move(params));
  };
  s.updateRights = [&locator](UserRightsUpdateParameters params) {
    return rightsThrough(locator.tryGet<ulvi::usecase::UpdateUserRightsUseCase>(), std::move(params));
  };
  return s;
}

// The store is built when first asked for and then shared, so its state outlives a single dialog
// and initializeForm has to run for each user shown. A registration that already exists is kept.
void registerUserEditDialogStore(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<UserEditDialogStore>(
      [&locator] { return std::make_shared<UserEditDialogStore>(userEditDialogServices(locator)); });
}

}  // namespace tevra::admin::user
