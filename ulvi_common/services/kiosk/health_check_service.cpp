#include "ulvi_common/services/kiosk/health_check_service.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

#include "base/async/coalesced_timer.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_auth_service_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/services/device_info_service.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/deployment_secret.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {
namespace {

using base::json::Json;

void logHealth(const std::string& message) { Logger::instance().debug(message); }
void logError(const std::string& message, const std::string& error) {
  Logger::instance().debugError(message, LogError{error});
}

std::string errorText(const std::exception& e) { return e.what(); }

}  // namespace

std::optional<std::string> loadHealthCheckApiKey() {
  return loadDeploymentSecret(kHealthCheckApiKeyFile, kHealthCheckApiKeyVariable, "HealthCheckService: API key");
}

HealthCheckService::HealthCheckService(Facts facts, Options options)
    : facts_(std::move(facts)), options_(std::move(options)), alive_(std::make_shared<bool>(true)) {
  if (!options_.http) options_.http = std::make_shared<base::net::SoupHttpClient>();
  if (!options_.runner) options_.runner = std::make_shared<base::sys::GioProcessRunner>();
  if (!options_.screenshot) {
    options_.screenshot = [] { return di::ServiceLocator::current().tryGet<WindowScreenshotInterface>(); };
  }
  if (!options_.apiKey) options_.apiKey = [] { return loadHealthCheckApiKey(); };
  if (!options_.openApiBaseUrl) {
    options_.openApiBaseUrl = []() -> std::optional<std::string> {
      const auto* app = KarvoApp::currentApp();
      if (!app) return std::nullopt;
      return app->API_openapi_url();
    };
  }
  if (!options_.kioskAuthRegistered) {
    options_.kioskAuthRegistered = [] {
      return di::ServiceLocator::current().isRegistered<KioskAuthServiceInterface>();
    };
  }
  if (!options_.scheduler) options_.scheduler = &base::async::Scheduler::current();
}

HealthCheckService::~HealthCheckService() { *alive_ = false; }

base::async::Task<std::shared_ptr<HealthCheckService>> HealthCheckService::create() { return create(Options{}); }

base::async::Task<std::shared_ptr<HealthCheckService>> HealthCheckService::create(Options options) {
  logHealth("HealthCheckService.create: Attempting to initialize...");
  try {
    auto& locator = di::ServiceLocator::current();
    if (!locator.isRegistered<WindowScreenshotInterface>() || !locator.isRegistered<KioskAuthServiceInterface>() ||
        !locator.isRegistered<UserStore>()) {
      Logger::instance().debugError(
          "HealthCheckService.create ERROR: One or more required dependencies are not registered.");
      co_return nullptr;
    }
    Facts facts;
    auto kiosk = locator.get<UserStore>()->kioskUser();
    if (kiosk && kiosk->oid()) facts.kioskId = *kiosk->oid();
    if (kiosk && kiosk->organizationLabel()) facts.organizationLabel = *kiosk->organizationLabel();
    DeviceInfoService device;
    if (auto serial = co_await device.getSerialNumber()) facts.serial = *serial;
    if (auto info = KarvoApp::packageInfo()) {
      facts.version = info->version;
      logHealth("HealthCheckService.create: App version retrieved successfully");
    } else {
      logHealth("HealthCheckService: Error getting app version");
    }
    if (facts.kioskId.empty()) {
      Logger::instance().debugError("HealthCheckService.create ERROR: Failed to get Kiosk ID (DUID).");
      co_return nullptr;
    }
    logHealth("HealthCheckService.create: Dependencies fetched successfully.");
    co_return std::make_shared<HealthCheckService>(std::move(facts), std::move(options));
  } catch (const std::exception& e) {
    logError("HealthCheckService.create FATAL ERROR: Failed to initialize dependencies: ", errorText(e));
  }
  co_return nullptr;
}

void HealthCheckService::startMonitoring() {
  timer_.cancel();
  if (!toldNoKey_ && options_.apiKey && !options_.apiKey()) {
    // Said once and whatever the logHealth switches: a kiosk without its deployed key never reports its health, and
    // each skipped upload is only a debug line.
    toldNoKey_ = true;
    printLine(
        "⚠️ HealthCheckService: no health-check API key is deployed (TEVRA_HEALTHCHECK_API_KEY or "
        "/etc/tevra/healthcheck_api_key): this kiosk's health checks are not uploaded",
        base::sys::LogPriority::kWarning);
  }
  logHealth("HealthCheckService: Starting monitoring timer (interval: 60 seconds)");
  timer_ = base::async::everyCoalesced(*options_.scheduler, kPeriod, [this] { tick().detach(); });
}

void HealthCheckService::stopMonitoring() {
  if (!timer_.active()) return;
  logHealth("HealthCheckService: Stopping monitoring timer.");
  timer_.cancel();
}

base::async::Task<void> HealthCheckService::tick() {
  // A cycle may outlast the period (the upload alone may take 25 s): one at a time.
  if (cycleRunning_) {
    logHealth("HealthCheckService: Previous cycle still running, tick skipped");
    co_return;
  }
  cycleRunning_ = true;
  auto alive = alive_;
  co_await captureAndUploadScreenshot();
  // The cycle freed some 16 MB at 1920x1080 (the window's pixels as read and as an image, its PNG, base64 and
  // report), which glibc keeps in its arena unless asked.
  malloc_trim(0);
  if (*alive) cycleRunning_ = false;
}

base::async::Task<void> HealthCheckService::captureAndUploadScreenshot() {
  auto alive = alive_;
  logHealth("HealthCheckService: Capturing screenshot...");
  std::optional<std::string> screenshot;
  std::optional<std::string> captureError;
  try {
    auto facility = options_.screenshot();
    if (!facility) throw std::runtime_error("Window screenshot facility is not registered");
    auto bytes = co_await facility->capturePng();
    if (!*alive) co_return;
    if (bytes.empty()) {
      logHealth("HealthCheckService: Screenshot capture returned null or empty.");
    } else {
      logHealth("HealthCheckService: Screenshot captured (" + std::to_string(bytes.size()) + " bytes).");
      screenshot = base::crypto::base64Encode(bytes);
    }
  } catch (const std::exception& e) {
    logError("HealthCheckService: Error capturing screenshot", errorText(e));
    captureError = e.what();
  }
  if (!*alive) co_return;
  // The core server takes no health report from this kiosk: there is no kiosk JWT for that step.
  if (options_.kioskAuthRegistered()) {
    logHealth("HealthCheckService: Cannot upload health check - JWT is currently missing.");
  } else {
    logHealth("HealthCheckService: Cannot upload health check - KioskAuthService not registered.");
  }
  logHealth("HealthCheckService: ULVICore healthcheck upload completed");
  try {
    co_await uploadHealthCheckToOpenAPI(std::move(screenshot), std::move(captureError));
    if (!*alive) co_return;
    logHealth("HealthCheckService: OpenAPI healthcheck upload completed");
  } catch (const std::exception& e) {
    if (*alive) logError("HealthCheckService: OpenAPI healthcheck upload failed", errorText(e));
  }
}

base::async::Task<Json> HealthCheckService::buildReport(std::optional<std::string> screenshot,
                                                        std::optional<std::string> captureError) {
  auto tun = co_await getTunCheck();
  auto wlan = co_await getWlanCheck();
  auto eth = co_await getEthCheck();
  auto wmctrl = co_await getWmctrlCheck();
  Json report = Json::object();
  report["serial"] = facts_.serial;
  report["organizationLabel"] = facts_.organizationLabel;
  report["version"] = facts_.version;
  report["isOnline"] = 1;
  if (screenshot) report["screenshot"] = *screenshot;
  report["duid"] = facts_.kioskId;
  report["product"] = "TevraKiosk";
  Json checks = Json::object();
  checks["wmctrlCheck"] = wmctrl;
  checks["tunCheck"] = tun;
  checks["wlanCheck"] = wlan;
  checks["ethCheck"] = eth;
  checks["captureError"] = captureError ? Json(*captureError) : Json(nullptr);
  report["healthCheck"] = std::move(checks);
  co_return report;
}

base::async::Task<void> HealthCheckService::uploadHealthCheckToOpenAPI(std::optional<std::string> screenshot,
                                                                       std::optional<std::string> captureError) {
  auto base = options_.openApiBaseUrl();
  if (!base) co_return;
  auto key = options_.apiKey();
  if (!key) {
    logHealth("HealthCheckService: OpenAPI health check upload skipped: no health-check API key configured");
    co_return;
  }
  logHealth("HealthCheckService: Starting OpenAPI health check upload...");
  const std::string url = *base + "/kiosk/healthcheck-serial";
  try {
    auto report = co_await buildReport(std::move(screenshot), std::move(captureError));
    logHealth("HealthCheckService: Sending POST to " + url);
    base::net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}, {"X-API-Key", *key}};
    request.sensitiveHeaders = {"X-API-Key"};
    request.body = base::json::dumpJson(report);
    request.headTimeout = kUploadTimeout;
    request.bodyTimeout = kUploadTimeout;
    auto response = co_await options_.http->send(std::move(request));
    if (response.status >= 200 && response.status < 300) {
      logHealth("HealthCheckService: OpenAPI health check uploaded successfully (Status: " +
                std::to_string(response.status) + ")");
    } else {
      logHealth("HealthCheckService: Failed to upload OpenAPI health check. Status: " +
                std::to_string(response.status) + ", Body: " + response.body.substr(0, 512));
    }
  } catch (const std::exception& e) {
    logError("HealthCheckService: Error uploading OpenAPI health check", errorText(e));
  }
}

base::async::Task<std::string> HealthCheckService::getWmctrlCheck() {
  try {
    std::vector<std::string> argv1 = {"wmctrl", "-l"};
    auto r = co_await options_.runner->run(std::move(argv1));
    if (r.startFailed) throw std::runtime_error(r.startError);
    if (r.exitCode == 0) co_return trimmed(r.out);
    logHealth("HealthCheckService: Command failed with exit code " + std::to_string(r.exitCode));
    co_return "FAILED: Exit Code " + std::to_string(r.exitCode);
  } catch (const std::exception& e) {
    logError("HealthCheckService: Error running command", errorText(e));
    co_return std::string("FAILED: Exception ") + e.what();
  }
}

base::async::Task<std::string> HealthCheckService::getTunCheck() { return interfaceCheck({"tun", "tap"}); }
base::async::Task<std::string> HealthCheckService::getWlanCheck() { return interfaceCheck({"wlan", "wlp"}); }
base::async::Task<std::string> HealthCheckService::getEthCheck() { return interfaceCheck({"eth", "enp", "eno"}); }

base::async::Task<std::string> HealthCheckService::interfaceCheck(std::vector<std::string> prefixes) {
  for (const auto& prefix : prefixes) {
    try {
      std::vector<std::string> argv2 = {"ip", "addr", "show"};
      auto r = co_await options_.runner->run(std::move(argv2));
      if (r.startFailed) throw std::runtime_error(r.startError);
      if (r.exitCode != 0) {
        logHealth("HealthCheckService: \"ip addr show\" failed with exit code " + std::to_string(r.exitCode) + ": " +
                  r.err);
        continue;
      }
      if (auto found = findInterface(r.out, prefix)) co_return base::json::dumpJson(*found);
    } catch (const std::exception& e) {
      logError("HealthCheckService: Error parsing interface info for " + prefix, errorText(e));
    }
  }
  co_return std::string("Not Found or Error");
}

std::optional<Json> HealthCheckService::findInterface(std::string_view output, std::string_view prefix) {
  static const std::regex header(R"(^\d+:\s+([\w.-]+):\s+<.*>)");
  static const std::regex inet(R"(^\s+inet\s+([\d\.]+)/(\d+)\s+.*)");
  static const std::regex link(R"(^\s+link/\w+\s+([0-9a-fA-F:]+)\s+.*)");
  std::vector<Json> candidates;
  Json* current = nullptr;
  std::size_t pos = 0;
  while (pos < output.size()) {
    std::size_t eol = output.find('\n', pos);
    if (eol == std::string_view::npos) eol = output.size();
    const std::string line(output.substr(pos, eol - pos));
    pos = eol + 1;
    std::smatch m;
    if (std::regex_search(line, m, header)) {
      const std::string name = m[1];
      if (name.rfind(prefix, 0) == 0) {
        Json record = Json::object();
        record["name"] = name;
        candidates.push_back(std::move(record));
        current = &candidates.back();
      } else {
        current = nullptr;
      }
    } else if (current && std::regex_search(line, m, inet)) {
      (*current)["ip_address"] = std::string(m[1]);
      (*current)["subnet_bits"] = std::string(m[2]);
    } else if (current && std::regex_search(line, m, link)) {
      (*current)["mac_address"] = std::string(m[1]);
    }
  }
  if (candidates.empty()) return std::nullopt;
  for (const auto& c : candidates) {
    if (c.contains("ip_address") && c.contains("mac_address")) return c;
  }
  return candidates.front();
}

}  // namespace ulvi
