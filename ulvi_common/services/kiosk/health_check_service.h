#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"

namespace base::net {
class HttpClient;
}
namespace base::sys {
class ProcessRunner;
}

namespace ulvi {

// The application window as PNG bytes; throws when it cannot be taken. The presentation layer registers
// one in the service locator.
class WindowScreenshotInterface {
 public:
  virtual ~WindowScreenshotInterface() = default;
  virtual base::async::Task<std::vector<std::uint8_t>> capturePng() = 0;
};

// The health-check API key is a deployment setting, never built in: the file below (root-owned, no group or
// other access), else the environment variable. Absent (or the file not private), none.
inline constexpr std::string_view kHealthCheckApiKeyFile = "/etc/tevra/healthcheck_api_key";
inline constexpr std::string_view kHealthCheckApiKeyVariable = "TEVRA_HEALTHCHECK_API_KEY";
std::optional<std::string> loadHealthCheckApiKey();

// Reports the kiosk's health to the open API server every 60 s while the kiosk session is open and nobody
// is logged in: identity, version, a screenshot of the window, the window manager's window list and the
// tunnel, Wi-Fi and Ethernet interfaces. A cycle never raises; a tick that comes while the previous cycle
// still runs is skipped.
class HealthCheckService {
 public:
  static constexpr base::async::Millis kPeriod{60'000};
  static constexpr std::chrono::milliseconds kUploadTimeout{25'000};

  // What the report says of the machine, fixed at creation.
  struct Facts {
    std::string kioskId;  // the kiosk account's oid ("duid" in the report)
    std::string organizationLabel = "kiosk_org_unknown";
    std::string version = "Unknown";
    std::string serial = "UnknownSerial";
  };

  struct Options {
    // Default: a SoupHttpClient.
    std::shared_ptr<base::net::HttpClient> http;
    // Default: a GioProcessRunner.
    std::shared_ptr<base::sys::ProcessRunner> runner;
    // Default: the service locator's WindowScreenshotInterface at each cycle (none: the capture fails).
    std::function<std::shared_ptr<WindowScreenshotInterface>()> screenshot;
    // Default: loadHealthCheckApiKey, read at each upload.
    std::function<std::optional<std::string>()> apiKey;
    // The open API base URL; none while the edition is not known. Default: KarvoApp::currentApp().
    std::function<std::optional<std::string>()> openApiBaseUrl;
    // Whether the kiosk authentication service is registered (the core-server step's log line only).
    std::function<bool()> kioskAuthRegistered;
    // Default: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
  };

  HealthCheckService(Facts facts, Options options);
  ~HealthCheckService();

  // A ready service from the kiosk account of the locator's UserStore, the device's serial and the package
  // version; none when the locator lacks the screenshot facility, the kiosk authentication or UserStore, or
  // when the kiosk account has no oid.
  static base::async::Task<std::shared_ptr<HealthCheckService>> create(Options options);
  static base::async::Task<std::shared_ptr<HealthCheckService>> create();

  // Starts (or restarts) the 60 s cycle; the first report goes 60 s after.
  void startMonitoring();
  void stopMonitoring();
  bool isMonitoring() const { return timer_.active(); }
  bool isCycleRunning() const { return cycleRunning_; }

  // One cycle: screenshot, then the upload.
  base::async::Task<void> captureAndUploadScreenshot();
  base::async::Task<void> uploadHealthCheckToOpenAPI(std::optional<std::string> screenshot,
                                                     std::optional<std::string> captureError);
  // The report as it is sent (checks run in the order tun, wlan, eth, wmctrl).
  base::async::Task<base::json::Json> buildReport(std::optional<std::string> screenshot,
                                                  std::optional<std::string> captureError);

  base::async::Task<std::string> getWmctrlCheck();
  base::async::Task<std::string> getTunCheck();
  base::async::Task<std::string> getWlanCheck();
  base::async::Task<std::string> getEthCheck();

  // The chosen interface record of `ip addr show` output among names starting with `prefix`: the first
  // with both an IPv4 and a MAC address, else the first; none without a candidate.
  static std::optional<base::json::Json> findInterface(std::string_view ipAddrOutput, std::string_view prefix);

  const Facts& facts() const { return facts_; }

 private:
  base::async::Task<std::string> interfaceCheck(std::vector<std::string> prefixes);
  base::async::Task<void> tick();

  Facts facts_;
  Options options_;
  base::async::TimerHandle timer_;
  bool cycleRunning_ = false;
  bool toldNoKey_ = false;
  std::shared_ptr<bool> alive_;
};

}  // namespace ulvi
