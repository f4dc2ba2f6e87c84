#pragma once

// The kiosk page's state, without widgets: which body it shows (spinner, grid, empty state), the 30 s grace
// before it admits an empty state, which empty state and its button, and what the page starts and stops with
// it (the alert monitor and its sound, the organization messages every 900 s, the floating follow-ups).
// Everything it reads comes through `KioskViewFacts` inside reactions; loop thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"

namespace tevra::kiosk {

enum class KioskBody { spinner, grid, empty };

enum class KioskEmptyKind { noSelection, loadFailed, kioskNoRooms, noRooms };

struct KioskEmptyState {
  KioskEmptyKind kind = KioskEmptyKind::noRooms;
  std::string icon;  // an icon name of the theme
  std::string titleKey;
  std::string messageKey;
  std::string buttonKey;          // empty: no button
  std::string organizationLabel;  // empty: no organization line
};

// What the page reads; each is read inside a reaction, so a change re-renders at once.
struct KioskViewFacts {
  std::function<bool()> polling{};      // a short poll of the fleet runs
  std::function<bool()> initialized{};  // the fleet was loaded once
  std::function<std::size_t()> groupCount{};
  std::function<std::string()> organizationLabel{};  // empty: no current organization
  // The distinct care-unit labels of the organization's rooms whose care unit is not hidden ("_").
  std::function<std::vector<std::string>()> visibleCareUnits{};
  // Some fleet short poll is enabled and none was ever initialized.
  std::function<bool()> fleetNeverLoaded{};
  // The last answer of some fleet short poll held records that could not be read: the server was reached.
  std::function<bool()> fleetDataFault{};
  // The care units of the last fleet answers that could not be read, in answer order (hidden ones aside).
  std::function<std::vector<std::string>()> unreadCareUnits{};
  bool linuxKiosk = false;
};

// What the page does; empty members do nothing.
struct KioskViewActions {
  std::function<void()> startAlertMonitor{};
  std::function<void()> stopAlertMonitor{};
  std::function<base::async::Task<void>()> fetchMessages{};
  std::function<void(const std::string& careUnit)> selectCareUnit{};
  std::function<base::async::Task<void>()> restartSyncers{};
  // After the first frame: the floating follow-ups open when the page was last left.
  std::function<base::async::Task<void>()> restoreFloatingWindows{};
  // On leaving: the floating windows close, the watched rooms are kept for the next start.
  std::function<void()> closeFloatingWindows{};
  // Logs (PERF category).
  std::function<void(const std::string&)> logPerf{};
  std::function<void(const std::string&)> logSyncerError{};
};

class KioskViewModel {
 public:
  static constexpr base::async::Millis kEmptyStateGrace{30'000};
  static constexpr base::async::Millis kMessagesRefresh{900'000};

  KioskViewModel(KioskViewFacts facts, KioskViewActions actions,
                 base::async::Scheduler& scheduler = base::async::Scheduler::current());
  ~KioskViewModel();
  KioskViewModel(const KioskViewModel&) = delete;
  KioskViewModel& operator=(const KioskViewModel&) = delete;

  // The page came on screen / left it. Start once; stop also runs from the destructor.
  void start();
  void stop();
  // The frame after the first: the floating windows come back.
  void afterFirstFrame();

  // Tracked reads.
  KioskBody body() const { return body_.get(); }
  // "spinner-loading", "grid", "empty-state" or "spinner-grace".
  std::string renderPhase() const { return phase_.get(); }
  bool graceElapsed() const { return graceElapsed_.get(); }
  // Meaningful while body() is empty.
  KioskEmptyState emptyState() const;
  // The care units left out of the last answers whose rooms are not on the grid (a unit whose held rooms stay
  // is not one of them): the page says so for as long as it lasts.
  std::vector<std::string> unreadCareUnits() const;

  // The empty state's button: "select all" or "try again".
  void pressEmptyStateButton();
  // Cancels the running grace and starts another 30 s.
  void armGrace();

 private:
  bool loading() const;

  KioskViewFacts facts_;
  KioskViewActions actions_;
  base::async::Scheduler& scheduler_;
  base::rx::Observable<bool> graceElapsed_{false, "KioskView.graceElapsed"};
  base::rx::Computed<KioskBody> body_;
  base::rx::Computed<std::string> phase_;
  std::optional<std::string> lastPhase_;
  base::async::TimerHandle grace_;
  base::async::TimerHandle messages_;
  base::rx::Disposer initializedReaction_;
  base::rx::Disposer phaseLog_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace tevra::kiosk
