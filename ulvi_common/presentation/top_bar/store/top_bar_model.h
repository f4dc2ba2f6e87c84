#pragma once

// What the top bar and the profile menu decide from the session and the fleet store: who sees the
// organization choice, the roomset entries and their shown state, the Sotra shortcut, the avatar and the
// kiosk pattern-login button, the organization and roomset pages of the menu, and the logo's seven-tap
// gesture. Views read these inside reactions (reads are tracked) and call the actions. Showing a page never
// changes the roomset selection.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace ulvi {

class FleetStore;
class LoginHistoryStore;
class ObservableOrganization;
class ObservableRoomset;
class ShellSessionInterface;

struct ShellServices {
  std::shared_ptr<ShellSessionInterface> session;
  std::shared_ptr<FleetStore> fleet;
  // Goes to a route location. Default: the locator's SessionRouterInterface at each use (nothing without one).
  std::function<void(const std::string&)> navigate{};
  // Whether the change-PIN entry may show for a user name. Default: the locator's LoginHistoryStore holds a
  // history record with a PIN for that user and a stored credential record (pinLoginAvailable).
  std::function<base::async::Task<bool>(std::string username)> hasPinLogin{};
  // Default: KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk{};
};

// The services of the running process, from the service locator (UserStore, FleetStore).
ShellServices currentShellServices();

// The history record of `username` has a PIN and a stored credential record exists for it.
base::async::Task<bool> pinLoginAvailable(LoginHistoryStore& history, std::string username);

// A shortcut pill of the bar.
struct TopBarPill {
  std::string key;
  std::string icon;      // asset name under assets/icons/v2
  std::string labelKey;  // translation key
  std::uint32_t color{};
  bool operator==(const TopBarPill&) const = default;
};

class ShellModel {
 public:
  // The icon of the entry that leads to the organization selector (an asset name under assets/icons/v2).
  static constexpr std::string_view kOrganizationSelectorIcon = "statistics_icon";

  explicit ShellModel(ShellServices services);

  const ShellServices& services() const { return services_; }
  bool isLinuxKiosk() const { return services_.isLinuxKiosk(); }

  // ---- the organization choice (bar dropdown and menu entry) ----
  // Administrators and maker administrators, others only with two organizations or more.
  bool showOrganizationChoice() const;
  // Not loading and some organization held.
  bool organizationsReady() const;
  // The current organization's customer name, else its label; none without one.
  std::optional<std::string> currentOrganizationName() const;
  // Organizations of the list, the current one and the choice itself.
  std::vector<std::shared_ptr<ObservableOrganization>> organizations() const;
  std::shared_ptr<ObservableOrganization> currentOrganization() const;
  void setCurrentOrganization(const std::shared_ptr<ObservableOrganization>& organization);
  void showOrganizationSelector();  // "/organization-selector"

  // ---- the bar's roomset dropdown ----
  // Labels present, not empty and not beginning with "_", in plain text order; empty while unavailable.
  std::vector<std::string> roomsetEntries() const;
  // "roomsets_dropdown_" + the current organization's label ("none" without one).
  std::string roomsetDropdownKey() const;
  // With no explicit selection and an empty set every entry shows as selected ("all").
  bool roomsetEntrySelected(const std::string& label) const;
  // Selects or deselects the first roomset with the label; from "all" every other roomset stays selected.
  void chooseRoomsetEntry(const std::string& label);

  // ---- the bar ----
  std::optional<TopBarPill> sotraShortcut() const;
  // Maker administrators: the current organization's server, when it has one.
  std::optional<std::string> apiHealthUrl() const;
  bool showProfileButton() const;
  bool showKioskPatternButton() const;  // kiosk machines only
  // The first letter of the user name up to "@", upper-cased ("U" without one), and the text its colour
  // comes from (the whole user name, "U" without one).
  std::string avatarLetter() const;
  std::string avatarColorName() const;

  // ---- the profile menu ----
  std::string userName() const;
  static std::string_view roleKey(std::optional<std::int64_t> role);
  std::string roleChipKey() const;
  // The organizations' names sorted by lower-cased text. The selector entry is not among them: it is a row of
  // its own (`offersOrganizationSelector`), so that no organization's name can be taken for it.
  std::vector<std::string> organizationItems() const;
  // Maker administrators get the selector entry first on the organizations page.
  bool offersOrganizationSelector() const;
  // Does nothing for the current organization.
  void chooseOrganizationItem(const std::string& item);
  // The selector entry: marks a new login and goes to "/home", which sends a maker administrator on.
  void chooseOrganizationSelector();
  // The labels of the listable roomsets in the organization's order.
  std::vector<std::string> roomsetItems() const;
  // Each selected roomset's label, else its identifier, else `errorText`.
  std::vector<std::string> selectedRoomsetItems(const std::string& errorText) const;
  // Toggles the first roomset with the label as the menu's page shows it (nothing selected means none).
  void chooseRoomsetItem(const std::string& label);
  base::async::Task<bool> changePinAvailable() const;
  // On a kiosk machine hands back to the kiosk account first; the plain logout when that answers false.
  base::async::Task<void> logout();

 private:
  std::shared_ptr<ObservableRoomset> firstRoomsetLabelled(const std::string& label) const;
  void go(const std::string& location) const;

  ShellServices services_;
};

// The seven-tap gesture of the bar's logo or title: each tap counts and schedules its own reset 3 s later,
// so seven taps within 3 s of the first open the debug overlay and start the count again.
class LogoTapCounter {
 public:
  static constexpr std::chrono::seconds kResetAfter{3};
  static constexpr int kTaps = 7;

  LogoTapCounter(base::async::Scheduler& scheduler, std::function<void()> onGesture);
  void tap();
  int count() const { return count_; }

 private:
  base::async::Scheduler& scheduler_;
  std::function<void()> onGesture_;
  int count_ = 0;
  std::vector<base::async::TimerHandle> resets_;
};

}  // namespace ulvi
