#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/services/version/version_check_result.h"

namespace ulvi {

class KarvoApp;
class VersionDialogInterface;
namespace api {
class KarvoApiService;
}

// Every 30 minutes, asks the servers which builds they publish and, when one of the running release branch has
// a higher build number, offers it: the kiosk upgrade dialog on a kiosk machine, the desktop notice elsewhere.
// One dialog at a time: while an offer is unanswered, later checks open no other. Never raises.
class VersionCheckService {
 public:
  static constexpr base::async::Millis kPeriod{1'800'000};
  static constexpr const char* kEnvironment = "staging";

  struct Services {
    // Default: the locator's KarvoApiService.
    std::shared_ptr<api::KarvoApiService> apiService;
    // Default: the locator's VersionDialogInterface at each offer (none: the offer is logged only).
    std::function<std::shared_ptr<VersionDialogInterface>()> dialogs{};
    // Default: KarvoApp::isLinuxKiosk.
    std::function<bool()> isLinuxKiosk{};
    // Default: KarvoApp::currentApp.
    std::function<const KarvoApp*()> currentApp{};
    // Default: KarvoApp::packageInfo.
    std::function<std::optional<PackageInfo>()> packageInfo{};
    // Default: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
  };

  explicit VersionCheckService(Services services);
  VersionCheckService(const VersionCheckService&) = delete;
  VersionCheckService& operator=(const VersionCheckService&) = delete;

  // Once: starts the 30-minute timer and runs one check.
  base::async::Task<void> initialize();
  base::async::Task<VersionCheckResult> checkForUpdates();
  // The newest published build of every server asked, or none. Throws only on an unexpected failure.
  base::async::Task<std::optional<VersionInfo>> getLatestVersion();

  // "linux-kiosk" or "linux-desktop", prefixed "halden-" or "moderation-" for those editions.
  std::string currentPlatform() const;
  // "develop" when the version name contains "-develop", else "master".
  static std::string branchOf(const std::string& versionName);

  bool isInitialized() const { return initialized_; }
  bool isTimerRunning() const { return timer_.active(); }
  const std::optional<VersionCheckResult>& lastResult() const { return lastResult_; }
  bool isOfferOpen() const { return *offerOpen_; }

 private:
  base::async::Task<VersionCheckResult> check();
  void offer(const std::string& current, const std::string& latest);

  Services services_;
  base::async::Scheduler& scheduler_;
  base::async::TimerHandle timer_;
  std::optional<VersionCheckResult> lastResult_;
  bool initialized_ = false;
  // Shared with the offer's own task, which may end after this service.
  std::shared_ptr<bool> offerOpen_ = std::make_shared<bool>(false);
};

}  // namespace ulvi
