#pragma once

// The debug overlay's General tab: the application and user information, the kiosk actions (environment
// switch and forced upgrade through tevractl), the servers' token lifetimes and the login history summary.
// The kiosk actions run only for MaintenanceAccess; a command that ends after the tab went touches nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/info_row.h"

namespace ulvi::debug_overlay {

struct JwtGroup {
  std::string heading;
  InfoRows rows;
  bool operator==(const JwtGroup&) const = default;
};

// "N/A" without a value, "Expired" below 0, "45s" under a minute, else "61m 40s" (no hour unit).
std::string formatDuration(std::optional<double> seconds);

class GeneralTabStore {
 public:
  explicit GeneralTabStore(DebugOverlaySources sources);
  ~GeneralTabStore();
  GeneralTabStore(const GeneralTabStore&) = delete;
  GeneralTabStore& operator=(const GeneralTabStore&) = delete;

  // The first load: the package information, then on a kiosk machine the environment ("/root/.staging").
  void start();

  const std::string& appVersion() const { return appVersion_.get(); }
  const std::string& packageName() const { return packageName_.get(); }
  const std::string& installTime() const { return installTime_.get(); }
  bool isUpgrading() const { return isUpgrading_.get(); }
  bool isSwitchingEnvironment() const { return isSwitchingEnvironment_.get(); }
  bool isStaging() const { return isStaging_.get(); }
  const std::optional<std::string>& commandOutput() const { return commandOutput_.get(); }

  // The kiosk actions section is shown (a kiosk machine).
  bool showsKioskActions() const;
  // The viewer may run the kiosk actions (MaintenanceAccess).
  bool canMaintain() const;

  // Tracked reads: the sections' rows as they stand.
  InfoRows generalInfoRows() const;
  InfoRows userInfoRows() const;
  std::vector<JwtGroup> jwtGroups() const;
  InfoRows loginHistoryRows() const;

  // Each does nothing while its own command runs, or without MaintenanceAccess.
  base::async::Task<void> toggleEnvironment();
  base::async::Task<void> executeUpgrade();

 private:
  struct Outcome;
  // Runs tevractl with `argument`; the file must be trusted. Fails with the reason.
  static base::async::Task<Outcome> runTevractl(DebugOverlaySources sources, std::string argument);

  DebugOverlaySources sources_;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
  base::rx::Observable<std::string> appVersion_{"Unknown", "_GeneralTabState.appVersion"};
  base::rx::Observable<std::string> packageName_{"Unknown", "_GeneralTabState.packageName"};
  base::rx::Observable<std::string> installTime_{"Unknown", "_GeneralTabState.installTime"};
  base::rx::Observable<bool> isUpgrading_{false, "_GeneralTabState.isUpgrading"};
  base::rx::Observable<bool> isSwitchingEnvironment_{false, "_GeneralTabState.isSwitchingEnvironment"};
  base::rx::Observable<bool> isStaging_{false, "_GeneralTabState.isStaging"};
  base::rx::Observable<std::optional<std::string>> commandOutput_{std::nullopt, "_GeneralTabState.commandOutput"};
};

}  // namespace ulvi::debug_overlay
