#include "ulvi_common/services/version/version_check_service.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/async/coalesced_timer.h"
#include "base/json/json.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/version/version_dialog_interface.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/karvo_editions.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

using base::json::Json;
using Client = api::KarvoApiService::Client;

std::string errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The open API puts the six keys under "data" of its own answer.
base::async::Task<std::optional<VersionInfo>> askOpenApi(std::shared_ptr<ulvi_api::Swagger> client,
                                                         std::string platform) {
  auto response = co_await client->versionGet(openapi::VersionGetEnvironment::staging);
  if (!response.isSuccessful() || response.bodyString.empty()) {
    smartPrint("[VersionCheck] OpenAPI: no usable answer (" + std::to_string(response.statusCode()) + ")");
    co_return std::nullopt;
  }
  const Json json = base::json::parseJsonLenient(response.bodyString);
  if (!json.is_object() || !json.contains("data") || !json["data"].is_object()) {
    smartPrint("[VersionCheck] OpenAPI: answer without data");
    co_return std::nullopt;
  }
  co_return VersionInfo::fromJson(json["data"], platform);
}

base::async::Task<std::optional<VersionInfo>> askCore(std::shared_ptr<ulvi_api::SwaggerUlvicore> client,
                                                      std::string platform) {
  std::optional<std::string> platformQuery = platform;
  auto response = co_await client->versionGet(std::move(platformQuery));
  if (!response.isSuccessful() || !response.body) {
    smartPrint("[VersionCheck] ULVICore: no usable answer (" + std::to_string(response.statusCode()) + ")");
    co_return std::nullopt;
  }
  const auto& data = response.body->data;
  if (!data) {
    smartPrint("[VersionCheck] ULVICore: answer without data");
    co_return std::nullopt;
  }
  co_return VersionInfo{.version = data->version.value_or(""),
                        .buildNumber = data->buildNumber.value_or(""),
                        .branch = data->branch.value_or(""),
                        .tag = data->tag.value_or(""),
                        .publishedAt = data->publishedAt.value_or(""),
                        .platform = data->platform.value_or(platform)};
}

// Asks one server; a failure is logged and counts as no answer.
base::async::Task<std::optional<VersionInfo>> ask(Client client, std::string platform, std::string label) {
  std::exception_ptr failure;
  std::optional<VersionInfo> info;
  try {
    if (auto* open = std::get_if<std::shared_ptr<ulvi_api::Swagger>>(&client); open && *open) {
      info = co_await askOpenApi(*open, platform);
    } else if (auto* core = std::get_if<std::shared_ptr<ulvi_api::SwaggerUlvicore>>(&client); core && *core) {
      info = co_await askCore(*core, platform);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) smartPrint("[VersionCheck] " + label + ": " + errorText(failure));
  co_return info;
}

}  // namespace

VersionCheckService::VersionCheckService(Services services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()) {
  if (!services_.apiService) services_.apiService = di::ServiceLocator::current().tryGet<api::KarvoApiService>();
  if (!services_.dialogs) {
    services_.dialogs = [] { return di::ServiceLocator::current().tryGet<VersionDialogInterface>(); };
  }
  if (!services_.isLinuxKiosk) services_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  if (!services_.currentApp) services_.currentApp = [] { return KarvoApp::currentApp(); };
  if (!services_.packageInfo) services_.packageInfo = [] { return KarvoApp::packageInfo(); };
}

std::string VersionCheckService::currentPlatform() const {
  std::string prefix;
  const KarvoApp* app = services_.currentApp();
  if (dynamic_cast<const Halden*>(app)) prefix = "halden-";
  if (dynamic_cast<const Quillet*>(app)) prefix = "moderation-";
  return prefix + (services_.isLinuxKiosk() ? "linux-kiosk" : "linux-desktop");
}

std::string VersionCheckService::branchOf(const std::string& versionName) {
  return versionName.find("-develop") != std::string::npos ? "develop" : "master";
}

base::async::Task<void> VersionCheckService::initialize() {
  if (initialized_) co_return;
  smartPrint("[VersionCheck] Platform: " + currentPlatform() + ", environment: " + kEnvironment);
  timer_ = base::async::everyCoalesced(scheduler_, kPeriod, [this] { checkForUpdates().detach(); });
  co_await checkForUpdates();
  initialized_ = true;
}

base::async::Task<std::optional<VersionInfo>> VersionCheckService::getLatestVersion() {
  std::vector<VersionInfo> found;
  const auto platform = currentPlatform();
  const auto& apis = services_.apiService;
  if (!apis) co_return std::nullopt;
  const auto add = [&](std::optional<VersionInfo> info) {
    if (info) found.push_back(std::move(*info));
  };
  std::vector<std::pair<std::string, Client>> servers;
  if (auto c = apis->openapi()) servers.emplace_back("OpenAPI", Client(c));
  if (auto c = apis->logistic()) servers.emplace_back("ULVICore Logistic", Client(c));
  if (auto c = apis->broker()) servers.emplace_back("ULVICore Broker", Client(c));

  std::vector<std::string> skip{AppConfig::read("API_ulvicoreBrokerEu_url", apis->activeBrokerUrl())};
  if (const KarvoApp* app = services_.currentApp()) {
    skip.push_back(app->API_openapi_url());
    skip.push_back(app->API_ulvicoreLogistic_url());
  }
  // The map may change while we wait for answers: the list is taken first.
  for (const auto& url : apis->clients().keys()) {
    if (std::find(skip.begin(), skip.end(), url) != skip.end()) continue;
    if (const Client* client = apis->clients().get(url)) servers.emplace_back(url, *client);
  }
  for (const auto& [label, client] : servers) {
    auto asked = ask(client, platform, label);
    add(co_await asked);
  }

  if (found.empty()) co_return std::nullopt;
  std::stable_sort(found.begin(), found.end(), [](const VersionInfo& a, const VersionInfo& b) {
    return buildNumberValue(a.buildNumber) > buildNumberValue(b.buildNumber);
  });
  co_return found.front();
}

base::async::Task<VersionCheckResult> VersionCheckService::checkForUpdates() {
  std::exception_ptr failure;
  std::optional<VersionCheckResult> checked;
  try {
    checked = co_await check();
  } catch (...) {
    failure = std::current_exception();
  }
  if (checked) co_return std::move(*checked);
  VersionCheckResult result{.hasUpdate = false,
                            .currentVersion = "unknown",
                            .latestVersion = std::nullopt,
                            .error = "Error checking for updates: " + errorText(failure)};
  smartPrint("[VersionCheck] " + *result.error);
  lastResult_ = result;
  co_return result;
}

base::async::Task<VersionCheckResult> VersionCheckService::check() {
  const auto package = services_.packageInfo();
  if (!package) throw std::runtime_error("package information not loaded");
  const std::string current = package->version + "." + package->buildNumber;
  const std::string branch = branchOf(package->version);

  std::optional<VersionInfo> latest;
  std::string fetchError;
  try {
    latest = co_await getLatestVersion();
  } catch (const std::exception& e) {
    fetchError = e.what();
  }
  if (!fetchError.empty()) throw std::runtime_error("Error fetching latest version: " + fetchError);
  if (!latest) {
    smartPrint("[VersionCheck] No version information available");
    co_return VersionCheckResult{
        .hasUpdate = false, .currentVersion = current, .error = "No version information available"};
  }
  if (latest->branch != branch) {
    smartPrint("[VersionCheck] Branch mismatch: " + branch + " / " + latest->branch);
    co_return VersionCheckResult{.hasUpdate = false,
                                 .currentVersion = current,
                                 .latestVersion = latest,
                                 .error = "Branch mismatch: cannot compare versions from different branches"};
  }
  const bool hasUpdate = buildNumberValue(package->buildNumber) < buildNumberValue(latest->buildNumber);
  VersionCheckResult result{.hasUpdate = hasUpdate, .currentVersion = current, .latestVersion = latest};
  lastResult_ = result;
  smartPrint("[VersionCheck] " + result.toString());
  if (hasUpdate) offer(current, latest->version + "." + latest->buildNumber);
  co_return result;
}

namespace {

base::async::Task<void> upgradeAndNotify(std::shared_ptr<VersionDialogInterface> dialogs) {
  auto upgrade = dialogs->executeLinuxKioskUpgrade();
  const bool ok = co_await upgrade;
  if (ok) {
    dialogs->showSuccessNotification();
  } else {
    dialogs->showErrorNotification();
  }
}

base::async::Task<void> present(std::shared_ptr<VersionDialogInterface> dialogs, bool kiosk, std::string current,
                                std::string latest, std::shared_ptr<bool> open) {
  *open = true;
  std::exception_ptr failure;
  try {
    // Each dialog task is made before it is awaited: no temporary lives across the suspension.
    if (kiosk) {
      std::function<base::async::Task<void>()> upgrade = [dialogs] { return upgradeAndNotify(dialogs); };
      auto shown = dialogs->showLinuxKioskUpdateDialog(current, latest, std::move(upgrade));
      co_await shown;
    } else {
      std::function<void()> acknowledge = [] {
        smartPrint("[VersionCheck] Update acknowledged: the user runs the update commands by hand");
      };
      auto shown = dialogs->showLinuxDesktopUpdateDialog(current, latest, std::move(acknowledge));
      co_await shown;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  *open = false;
  if (failure) smartPrint("[VersionCheck] Update dialog failed: " + errorText(failure));
}

}  // namespace

void VersionCheckService::offer(const std::string& current, const std::string& latest) {
  if (*offerOpen_) {
    smartPrint("[VersionCheck] An update offer is still open; no other dialog");
    return;
  }
  auto dialogs = services_.dialogs();
  if (!dialogs) {
    smartPrint("[VersionCheck] Update " + latest + " available (running " + current + "); no dialog service");
    return;
  }
  present(std::move(dialogs), services_.isLinuxKiosk(), current, latest, offerOpen_).detach();
}

}  // namespace ulvi
