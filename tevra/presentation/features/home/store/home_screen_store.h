#pragma once

// The home screen's state: which screen a machine shows (the kiosk view, or one of the kiosk set-up screens
// while the kiosk account still belongs to the maker's own organization), the one-time trip of a maker
// administrator to the organization selector, and the move of the kiosk account to another organization,
// automatic for a client's administrator, by hand for a maker administrator. One store per home screen.
//
// The move asks the servers through UpdateKioskDefaultOrganizationUseCase, which ends the process once a
// server accepted; what follows it here (the snack bar, the logout) only happens where the process goes on.
// Messages go to the snack listener the view installs; without one they are dropped (the screen is gone).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"

namespace tevra::home {

class HomeSessionInterface;

// The maker's own organization: a kiosk account still in it has not been set up.
inline constexpr const char* kMakerOrganizationLabel = "karvo";

enum class HomeScreenChoice {
  adminInvitation,      // the kiosk set-up login
  organizationChange,   // a maker administrator picks the kiosk's organization
  clientConfiguration,  // the kiosk moves itself to the signed-in person's organization
  kioskView,
};

// A snack bar: a translation key whose "{name}" marks take the values, then the detail lines, if any.
struct HomeSnack {
  bool success = false;
  std::string key;
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> details;
  friend bool operator==(const HomeSnack&, const HomeSnack&) = default;
};

class HomeScreenStore : public std::enable_shared_from_this<HomeScreenStore> {
 public:
  static constexpr const char* kOrganizationSelectorRoute = "/organization-selector";
  // The roles that may move an unconfigured kiosk into their own organization: administrator, medical
  // administrator.
  static constexpr std::int64_t kAdminRole = 4;
  static constexpr std::int64_t kMedAdminRole = 11;

  struct Options {
    std::shared_ptr<HomeSessionInterface> session;
    // Default KarvoApp::isLinuxKiosk.
    std::function<bool()> isLinuxKiosk{};
    // The router's `go`.
    std::function<void(std::string)> navigate{};
    // Where "after the frame" work is posted; default Scheduler::current() at creation.
    base::async::Scheduler* scheduler = nullptr;
  };

  static std::shared_ptr<HomeScreenStore> create(Options options);
  ~HomeScreenStore();
  HomeScreenStore(const HomeScreenStore&) = delete;
  HomeScreenStore& operator=(const HomeScreenStore&) = delete;

  // ---- tracked reads ----
  HomeScreenChoice choice() const { return choice_.get(); }
  bool hasKioskAccount() const;
  // A kiosk account is held and its organization label is "karvo".
  bool kioskNeedsConfiguration() const;
  // The kiosk account's / the signed-in person's organization label, or none.
  std::optional<std::string> kioskOrganizationLabel() const;
  std::optional<std::string> userOrganizationLabel() const;
  // A manual change runs: both buttons of the organization change screen are disabled.
  bool isChangingOrganization() const { return changing_.get(); }
  // The signed-in person may not set up this kiosk (not an administrator of their organization).
  bool clientRefused() const { return refused_.get(); }

  // Starts what the screen does by itself: the maker administrator's trip to the organization selector and
  // the automatic move on the client configuration screen, each after the frame. Once; the reactions end with
  // the store.
  void start();

  // The manual move to `target` (after the selector and the confirmation). Ignored while one runs.
  base::async::Task<void> changeKioskOrganization(std::string target);
  base::async::Task<void> logoutAdmin();

  void setSnackListener(std::function<void(const HomeSnack&)> listener) { snackListener_ = std::move(listener); }

  // For tests: whether the automatic move has started on this screen.
  bool clientConfigurationStarted() const { return clientConfigurationStarted_; }

 private:
  enum class Form { manual, automatic };
  explicit HomeScreenStore(Options options);
  // The table row (1 to 6) that decides the screen.
  int row() const;
  HomeScreenChoice computeChoice() const;
  void onClientConfigurationShown();
  base::async::Task<void> configureKioskToClientOrganization(std::string target);
  base::async::Task<void> refuseClient();
  base::async::Task<void> retarget(Form form, std::string target);
  void snack(HomeSnack message) const;

  Options options_;
  base::async::Scheduler* scheduler_;
  // Notifies only when the screen changes, so that the kiosk view is not rebuilt for nothing.
  base::rx::Computed<HomeScreenChoice> choice_;
  base::rx::Observable<bool> changing_{false, "HomeScreenStore.changing"};
  base::rx::Observable<bool> refused_{false, "HomeScreenStore.refused"};
  bool started_ = false;
  // The automatic move runs once per screen, whatever rebuilds it.
  bool clientConfigurationStarted_ = false;
  bool refusing_ = false;
  std::function<void(const HomeSnack&)> snackListener_;
  std::vector<base::async::TimerHandle> posted_;
  std::vector<base::rx::Disposer> reactions_;
};

}  // namespace tevra::home
