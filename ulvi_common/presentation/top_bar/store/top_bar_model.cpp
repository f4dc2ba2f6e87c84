/*
 * Answers the views' questions by reading the session and the fleet store afresh on each call, and
 * passes their choices back as calls on those two. ShellModel caches no answers; its only member
 * is the set of services, whose empty hooks the constructor fills with locator-based defaults.
 * Organizations and roomsets travel to the views as display texts, so a choice comes back as text
 * and is matched to an object again. LogoTapCounter is separate and keeps its own count and
 * timers.
 */
#include "ulvi_common/presentation/top_bar/store/top_bar_model.h"

#include <algorithm>
#include <cctype>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_configuration.h"
#include "ulvi_common/presentation/top_bar/store/shell_session.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

std::string lower(std::string s) {
  // The unsigned char parameter matters: passing tolower a negative char, as bytes above 127 can
  // be, is undefined.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool listable(const std::optional<std::string>& label) { return label && !label->empty() && (*label)[0] != '_'; }

std::string nameOf(const ObservableOrganization& o) {
  auto erp = o.erpCustomerName();
  return erp ? *erp : o.organizationLabel();
}

}  // namespace

// A store that is not registered leaves its pointer null. ShellModel's methods dereference session
// and fleet without a check, so both must be registered before the model is used. The three hooks
// stay empty here for the constructor to fill.
ShellServices currentShellServices() {
  auto& locator = di::ServiceLocator::current();
  ShellServices s;
  if (auto users = locator.tryGet<UserStore>()) s.session = std::make_shared<UserStoreShellSession>(users);
  s.fleet = locator.tryGet<FleetStore>();
  return s;
}

// The username is taken by value because it is used inside a coroutine, which may outlive the
// caller's string. The history is only referenced and must live until the task ends.
base::async::Task<bool> pinLoginAvailable(LoginHistoryStore& history, std::string username) {
  bool hasPin = false;
  for (const auto& record : history.loginHistory().peek())
    if (record.username == username && record.hasPin) hasPin = true;
  // Without a PIN record the stored credentials are not looked up at all.
  if (!hasPin) co_return false;
  auto credentials = co_await history.getStoredCredentialsByUsername(username);
  co_return credentials.has_value();
}

// Only hooks left empty get a default, so a caller can replace one and keep the others. The
// navigation and PIN defaults ask the locator on each call and therefore also find services
// registered after the model was built.
ShellModel::ShellModel(ShellServices services) : services_(std::move(services)) {
  if (!services_.navigate)
    services_.navigate = [](const std::string& location) {
      if (auto router = di::ServiceLocator::current().tryGet<SessionRouterInterface>()) router->go(location);
    };
  if (!services_.hasPinLogin)
    services_.hasPinLogin = [](std::string username) -> base::async::Task<bool> {
      // The shared pointer lives in this coroutine's frame and keeps the store alive while
      // pinLoginAvailable, which holds a mere reference, is awaited.
      auto history = di::ServiceLocator::current().tryGet<LoginHistoryStore>();
      if (!history) co_return false;
      co_return co_await pinLoginAvailable(*history, std::move(username));
    };
  if (!services_.isLinuxKiosk) services_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
}

// A standard exception from navigation is logged and goes no further, so a failed route does not
// break the view's click handler.
void ShellModel::go(const std::string& location) const {
  try {
    services_.navigate(location);
  } catch (const std::exception& e) {
    Logger::instance().uiError("Navigation to " + location + " failed", e);
  }
}

bool ShellModel::showOrganizationChoice() const {
  const auto& s = *services_.session;
  return s.isAdmin() || s.isKarvoAdmin() || services_.fleet->organizationList().size() >= 2;
}

bool ShellModel::organizationsReady() const {
  return !services_.fleet->sp_loading() && !services_.fleet->organizationList().empty();
}

std::shared_ptr<ObservableOrganization> ShellModel::currentOrganization() const {
  return services_.fleet->currentOrganization();
}

std::optional<std::string> ShellModel::currentOrganizationName() const {
  auto org = currentOrganization();
  if (!org) return std::nullopt;
  return nameOf(*org);
}

std::vector<std::shared_ptr<ObservableOrganization>> ShellModel::organizations() const {
  return services_.fleet->organizationList().toVector();
}

void ShellModel::setCurrentOrganization(const std::shared_ptr<ObservableOrganization>& organization) {
  if (organization) services_.fleet->setCurrentOrganization(organization);
}

void ShellModel::showOrganizationSelector() { go("/organization-selector"); }

// With duplicate labels the first roomset in the organization's order stands for all of them, both
// when showing the state and when toggling it.
std::shared_ptr<ObservableRoomset> ShellModel::firstRoomsetLabelled(const std::string& label) const {
  auto org = currentOrganization();
  auto roomsets = org ? org->roomSets() : nullptr;  // held: a fresh list may come with each read
  if (!roomsets) return nullptr;
  for (const auto& rs : roomsets->items())
    if (rs->label() == label) return rs;
  return nullptr;
}

std::vector<std::string> ShellModel::roomsetEntries() const {
  auto items = roomsetItems();
  // Compares bytes, so "Zone" comes before "alpha", unlike the case-blind order of
  // organizationItems.
  std::sort(items.begin(), items.end());
  return items;
}

std::string ShellModel::roomsetDropdownKey() const {
  auto org = currentOrganization();
  const std::string label = org ? org->organizationLabel() : std::string();
  // An organization with an empty label shares the key ending in "none" with the case of no
  // organization.
  return "roomsets_dropdown_" + (label.empty() ? std::string("none") : label);
}

bool ShellModel::roomsetEntrySelected(const std::string& label) const {
  auto rs = firstRoomsetLabelled(label);
  // A label that matches no roomset takes the state of the organization's first roomset.
  if (!rs) {
    auto org = currentOrganization();
    auto roomsets = org ? org->roomSets() : nullptr;
    if (roomsets && !roomsets->empty()) rs = roomsets->front();
  }
  const auto& fleet = *services_.fleet;
  // This comes before the lookup result is used, so in the "all" state the answer is true even
  // when no roomset was found.
  if (!fleet.hasExplicitRoomsetSelection() && fleet.selectedRoomsets().empty()) return true;
  return rs && fleet.selectedRoomsets().contains(rs);
}

void ShellModel::chooseRoomsetEntry(const std::string& label) {
  auto rs = firstRoomsetLabelled(label);
  if (!rs) return;
  auto& fleet = *services_.fleet;
  // An empty set alone does not mean "all": after an explicit choice it means that nothing is
  // selected. With A, B and C in the "all" state, choosing B unselects B; with an explicitly empty
  // set, choosing B selects it.
  const bool all = !fleet.hasExplicitRoomsetSelection() && fleet.selectedRoomsets().empty();
  if (!all && !fleet.selectedRoomsets().contains(rs)) {
    fleet.selectRoomset(rs);
  } else {
    fleet.unselectRoomset(rs);
  }
}

std::optional<TopBarPill> ShellModel::sotraShortcut() const {
  auto org = currentOrganization();
  if (!org) return std::nullopt;
  const bool maker = services_.session->isKarvoAdmin();
  if (!sotraEnabled(*org, maker)) return std::nullopt;
  // The two pills exclude each other: the first needs a missing project, the second a project in
  // its setup phase. An ordinary administrator without a project gets neither, since only a maker
  // may start one.
  auto project = org->onboardingProject();
  if (!project && maker)
    return TopBarPill{"topbar_sotra_init_project_shortcut", "add", "sotra.setup.action.init_project", 0xFFE08E45};
  if (project && project->phase == ulvicore::OnboardingPhase::setup && (services_.session->isAdmin() || maker))
    return TopBarPill{"topbar_sotra_setup_shortcut", "settings", "sotra.setup.title", 0xFF4CB3B3};
  return std::nullopt;
}

std::optional<std::string> ShellModel::apiHealthUrl() const {
  if (!services_.session->isKarvoAdmin()) return std::nullopt;
  auto org = currentOrganization();
  if (!org) return std::nullopt;
  auto url = org->apiInstanceUrl();
  if (!url || url->empty()) return std::nullopt;
  return url;
}

// Hidden only while the kiosk account stands alone. A machine with neither a kiosk account nor a
// user still shows the button.
bool ShellModel::showProfileButton() const {
  return !(services_.session->isKioskable() && !services_.session->isLoggedIn());
}

// The last two conditions are exactly those that hide the profile button, so the two buttons never
// show together.
bool ShellModel::showKioskPatternButton() const {
  return isLinuxKiosk() && services_.session->isKioskable() && !services_.session->isLoggedIn();
}

std::string ShellModel::avatarLetter() const {
  const std::string name = userName();
  // Without an "@" find returns npos and the whole name is kept; a name that begins with "@"
  // leaves nothing and gives "U".
  const std::string local = name.substr(0, name.find('@'));
  if (local.empty()) return "U";
  const auto c = static_cast<unsigned char>(local[0]);
  if (c < 0x80) return std::string(1, static_cast<char>(std::toupper(c)));
  // A multi-byte first character is shown as it is.
  std::size_t len = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : 2;
  // The lead byte tells the length of a UTF-8 character: "é" starts with 0xC3, so two bytes are
  // taken. The minimum keeps a name cut off inside a character within bounds.
  return local.substr(0, std::min(len, local.size()));
}

std::string ShellModel::avatarColorName() const {
  const std::string name = userName();
  return name.empty() ? "U" : name;
}

std::string ShellModel::userName() const {
  auto user = services_.session->user();
  return user && user->username() ? *user->username() : std::string();
}

std::string_view ShellModel::roleKey(std::optional<std::int64_t> role) {
  // No case uses -1, so a missing role ends in the default branch together with unlisted codes
  // such as 1.
  switch (role.value_or(-1)) {
    case 0:
      return "common.user.role.kiosk";
    case 2:
      return "common.user.role.nurse";
    case 3:
      return "common.user.role.medical";
    case 4:
      return "common.user.role.admin";
    case 5:
      return "common.user.role.ulvi_admin";
    case 7:
      return "common.user.role.sensor";
    case 10:
      return "common.user.role.moderator";
    case 11:
      return "common.user.role.medical_admin";
    default:
      return "common.user.role.unknown";
  }
}

std::string ShellModel::roleChipKey() const {
  auto user = services_.session->user();
  return std::string(roleKey(user ? user->role() : std::nullopt));
}

std::vector<std::string> ShellModel::organizationItems() const {
  std::vector<std::string> items;
  for (const auto& o : services_.fleet->organizationList().items()) items.push_back(nameOf(*o));
  // The stable sort leaves names that differ only in case in the fleet's order, and "alpha" comes
  // before "Beta".
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return lower(a) < lower(b); });
  return items;
}

bool ShellModel::offersOrganizationSelector() const { return services_.session->isKarvoAdmin(); }

void ShellModel::chooseOrganizationSelector() {
  if (!services_.session->isKarvoAdmin()) return;
  // The mark is set before navigating, so it is already in place when "/home" is reached.
  services_.fleet->markAsNewLogin();
  go("/home");
}

void ShellModel::chooseOrganizationItem(const std::string& item) {
  auto current = currentOrganization();
  // The current organization is tested first, by both names. If another organization shares the
  // chosen name, the current one is kept.
  if (current && (current->erpCustomerName() == item || current->organizationLabel() == item)) return;
  for (const auto& o : services_.fleet->organizationList().toVector()) {
    if (o->erpCustomerName() == item || o->organizationLabel() == item) {
      services_.fleet->setCurrentOrganization(o);
      return;
    }
  }
}

std::vector<std::string> ShellModel::roomsetItems() const {
  // While the fleet is loading the list is empty, even if a current organization is already known.
  if (!organizationsReady()) return {};
  auto org = currentOrganization();
  auto roomsets = org ? org->roomSets() : nullptr;
  if (!roomsets) return {};
  std::vector<std::string> items;
  for (const auto& rs : roomsets->items())
    if (auto label = rs->label(); listable(label)) items.push_back(*label);
  return items;
}

std::vector<std::string> ShellModel::selectedRoomsetItems(const std::string& errorText) const {
  std::vector<std::string> items;
  // Gives one text per selected roomset without the filter of roomsetItems, so labels that are
  // empty or begin with "_" appear here too.
  for (const auto& rs : services_.fleet->selectedRoomsets()) {
    if (auto label = rs->label()) {
      items.push_back(*label);
    } else if (auto oid = rs->roomsetOid()) {
      items.push_back(*oid);
    } else {
      items.push_back(errorText);
    }
  }
  return items;
}

// Unlike chooseRoomsetEntry, this has no "all" state: with nothing selected, choosing B always
// selects B.
void ShellModel::chooseRoomsetItem(const std::string& label) {
  auto rs = firstRoomsetLabelled(label);
  if (!rs) return;
  if (services_.fleet->selectedRoomsets().contains(rs)) {
    services_.fleet->unselectRoomset(rs);
  } else {
    services_.fleet->selectRoomset(rs);
  }
}

base::async::Task<bool> ShellModel::changePinAvailable() const {
  // Kiosk machines and empty names are turned away before hasPinLogin is called, so no credential
  // lookup starts for them.
  if (isLinuxKiosk()) co_return false;
  const std::string name = userName();
  if (name.empty()) co_return false;
  co_return co_await services_.hasPinLogin(name);
}

base::async::Task<void> ShellModel::logout() {
  // The local copy keeps the session alive across the awaits, and no member of the model is read
  // after the first one.
  auto session = services_.session;
  if (isLinuxKiosk()) {
    const bool handedBack = co_await session->switchToKiosk();
    if (handedBack) co_return;
  }
  co_await session->logout();
}

// The scheduler is kept by reference and must outlive the counter.
LogoTapCounter::LogoTapCounter(base::async::Scheduler& scheduler, std::function<void()> onGesture)
    : scheduler_(scheduler), onGesture_(std::move(onGesture)) {}

void LogoTapCounter::tap() {
  ++count_;
  Logger::instance().ui("Logo clicked! Count: " + std::to_string(count_));
  // Drops the handles of timers that are no longer active, so the vector does not grow with every
  // tap.
  std::erase_if(resets_, [](const base::async::TimerHandle& h) { return !h.active(); });
  // A new tap does not cancel earlier timers. Taps at 0, 1 and 2 s count to 3, the first timer
  // clears them at 3 s, and a tap at 3.5 s counts 1 until the timer of the 1 s tap clears it at 4
  // s.
  resets_.push_back(scheduler_.after(kResetAfter, [this] {
    // Timers left over after a completed gesture find the count at 0 and log nothing.
    if (count_ > 0) {
      Logger::instance().ui("Resetting logo click count after timeout");
      count_ = 0;
    }
  }));
  if (count_ >= kTaps) {
    Logger::instance().ui("7 clicks on logo reached! Showing debug overlay");
    // The count is cleared before the callback runs, so a callback that reads the count or taps
    // again meets a fresh start.
    count_ = 0;
    if (onGesture_) onGesture_();
  }
}

}  // namespace ulvi
