#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/constants/package_info.h"

namespace ulvi {

class KarvoApp;
class ObservableOrganization;
namespace api {
class KarvoApiService;
}

// Builds and sends one usage event per call (POST /kiosk/ev), at once, without a queue or retries, to the
// server that owns the current organization's data: the open API server, or the core server's broker instance
// for a migrated organization. Events of a session without a logged-in staff user are dropped. Nothing raises:
// a failure is printed once and the event is forgotten. Loop thread only.
class EventTrackingService {
 public:
  struct Services {
    // Default: the locator's UserStoreInterface (false without one).
    std::function<bool()> isLoggedIn{};
    // Default: the locator's CurrentOrganizationInterface.
    std::function<std::shared_ptr<ObservableOrganization>()> currentOrganization{};
    // Default: the locator's KarvoApiService.
    std::function<std::shared_ptr<api::KarvoApiService>()> apiService{};
    // Default: KarvoApp::currentApp.
    std::function<const KarvoApp*()> currentApp{};
    // The operating system's version text; default: the kernel's release and version (uname).
    std::function<std::string()> osVersion{};
    // Default: randomUuidV4.
    std::function<std::string()> newUuid{};
    // Default: KarvoApp::packageInfo.
    std::function<std::optional<PackageInfo>()> packageInfo{};
  };

  EventTrackingService();
  explicit EventTrackingService(Services services);
  EventTrackingService(const EventTrackingService&) = delete;
  EventTrackingService& operator=(const EventTrackingService&) = delete;

  // Created at first use, over the service locator; never destroyed.
  static EventTrackingService& instance();

  // Once: fingerprint, device, version and application name. A failure leaves it uninitialised, so the next
  // event tries again.
  base::async::Task<void> initialize();

  base::async::Task<void> trackAppStart();
  base::async::Task<void> trackAppClose();
  base::async::Task<void> trackScreenOpen(std::string screen);
  base::async::Task<void> trackScreenClose(std::string screen);
  base::async::Task<void> trackButtonClick(std::string button, std::string screen);
  base::async::Task<void> trackUserAction(std::string action, std::string screen,
                                          std::optional<std::string> details = std::nullopt);
  base::async::Task<void> trackError(std::string errorType, std::string screen, std::string message);
  base::async::Task<void> trackRouteChange(std::string route);

  // The same on the process-wide instance.
  static base::async::Task<void> trackScreenOpenStatic(std::string screen);
  static base::async::Task<void> trackUserActionStatic(std::string action, std::string screen,
                                                       std::optional<std::string> details = std::nullopt);

  // "App: <name> | Platform: <platform> | <device> | <version> | <data>".
  std::string enrichedDescription(const std::string& data) const;

  bool isInitialized() const { return initialized_; }
  const std::optional<std::string>& fingerprint() const { return fingerprint_; }
  const std::optional<std::string>& deviceInfo() const { return deviceInfo_; }
  const std::optional<std::string>& appVersion() const { return appVersion_; }
  const std::optional<std::string>& appName() const { return appName_; }

 private:
  base::async::Task<void> trackEvent(std::string action, std::string data, std::string path);
  base::async::Task<void> send(std::string action, std::string data, std::string path, std::string description);
  std::string makeFingerprint() const;

  Services services_;
  std::optional<std::string> fingerprint_;
  std::optional<std::string> deviceInfo_;
  std::optional<std::string> appVersion_;
  std::optional<std::string> appName_;
  std::optional<std::string> platform_;
  bool initialized_ = false;
};

}  // namespace ulvi
