#include "ulvi_common/services/tracking/event_tracking_service.h"

#include <sys/utsname.h>

#include <chrono>
#include <exception>
#include <stdexcept>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/post_kiosk_event_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/uuid_v4.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

constexpr const char* kPlatform = "linux";

std::string errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::string kernelVersion() {
  utsname u{};
  if (::uname(&u) != 0) throw std::runtime_error("uname failed");
  return std::string(u.release) + " " + u.version;
}

template <class T>
std::shared_ptr<T> fromLocator() {
  try {
    return di::ServiceLocator::current().tryGet<T>();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

EventTrackingService::EventTrackingService() : EventTrackingService(Services{}) {}

EventTrackingService::EventTrackingService(Services services) : services_(std::move(services)) {
  if (!services_.isLoggedIn) {
    services_.isLoggedIn = [] {
      auto users = fromLocator<UserStoreInterface>();
      return users && users->isLoggedIn();
    };
  }
  if (!services_.currentOrganization) {
    services_.currentOrganization = []() -> std::shared_ptr<ObservableOrganization> {
      auto fleet = fromLocator<CurrentOrganizationInterface>();
      return fleet ? fleet->currentOrganization() : nullptr;
    };
  }
  if (!services_.apiService) services_.apiService = [] { return fromLocator<api::KarvoApiService>(); };
  if (!services_.currentApp) services_.currentApp = [] { return KarvoApp::currentApp(); };
  if (!services_.osVersion) services_.osVersion = kernelVersion;
  if (!services_.newUuid) services_.newUuid = [] { return randomUuidV4(); };
  if (!services_.packageInfo) services_.packageInfo = [] { return KarvoApp::packageInfo(); };
}

EventTrackingService& EventTrackingService::instance() {
  static auto* service = new EventTrackingService();
  return *service;
}

std::string EventTrackingService::makeFingerprint() const {
  std::string raw;
  try {
    raw = "ulvi_Linux_" + services_.osVersion() + "_" + services_.newUuid().substr(0, 8);
  } catch (const std::exception& e) {
    smartPrint(std::string("[EventTracking] ⚠️ Erreur lors de la génération du fingerprint: ") + e.what());
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(base::sys::Clock::current().now().time_since_epoch())
            .count();
    return "ulvi_unknown_" + std::to_string(ms);
  }
  for (char& c : raw) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!keep) c = '_';
  }
  return raw;
}

base::async::Task<void> EventTrackingService::initialize() {
  if (initialized_) co_return;
  try {
    fingerprint_ = makeFingerprint();
    try {
      deviceInfo_ = "Linux " + services_.osVersion();
    } catch (...) {
      deviceInfo_ = "Unknown Platform";
    }
    const auto package = services_.packageInfo();
    appVersion_ = package ? package->version + "+" + package->buildNumber : "Unknown Version";
    if (package && !package->appName.empty()) {
      appName_ = package->appName;
    } else if (const KarvoApp* app = services_.currentApp()) {
      appName_ = app->appName();
    } else {
      appName_ = "Unknown App";
    }
    platform_ = kPlatform;
    initialized_ = true;
    smartPrint("[EventTracking] ✅ Service initialisé - App: " + *appName_ + ", Platform: " + *platform_ +
               ", Fingerprint: " + *fingerprint_);
  } catch (const std::exception& e) {
    smartLogError("[EventTracking] ❌ Erreur lors de l'initialisation: " + std::string(e.what()), LogError{e.what()});
  }
}

std::string EventTrackingService::enrichedDescription(const std::string& data) const {
  return "App: " + appName_.value_or("") + " | Platform: " + platform_.value_or("") + " | " + deviceInfo_.value_or("") +
         " | " + appVersion_.value_or("") + " | " + data;
}

base::async::Task<void> EventTrackingService::trackEvent(std::string action, std::string data, std::string path) {
  std::exception_ptr failure;
  try {
    if (!initialized_) co_await initialize();
    if (!services_.isLoggedIn()) {
      smartPrint("[EventTracking] ⚠️ Utilisateur non connecté, événement ignoré");
      co_return;
    }
    auto description = enrichedDescription(data);
    fingerprint_ = description;
    co_await send(std::move(action), std::move(data), std::move(path), std::move(description));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) smartPrint("[EventTracking] ❌ Erreur lors de l'envoi de l'événement: " + errorText(failure));
}

base::async::Task<void> EventTrackingService::send(std::string action, std::string data, std::string path,
                                                   std::string description) {
  const auto organization = services_.currentOrganization();
  const bool toCore = organization && organization->orgIsMigrated();
  const KarvoApp* app = services_.currentApp();
  if (!app) co_return;
  const auto apis = services_.apiService();
  std::optional<int> status;
  if (!toCore) {
    if (auto client = apis ? apis->openapi() : nullptr) {
      openapi::PostKioskEventRequest body{
          .fingerprint = description, .action = action, .path = path, .data = std::move(data)};
      auto response = co_await client->kioskEvPost(std::move(body));
      status = response.statusCode();
    }
  } else {
    if (!app->enable_API_ulvicoreBrokerEu()) co_return;
    if (auto client = apis ? apis->ulvicoreClient(apis->activeBrokerUrl()) : nullptr) {
      ulvicore::PostKioskEventRequest body{
          .fingerprint = description, .action = action, .path = path, .data = description};
      auto response = co_await client->kioskEvPost(std::move(body));
      status = response.statusCode();
    }
  }
  const std::string server = toCore ? "(ULVICore)" : "(OpenAPI)";
  if (status && *status >= 200 && *status <= 299) {
    smartPrint("[EventTracking] ✅ Événement envoyé " + server + ": " + action + " -> " + path);
  } else {
    smartPrint("[EventTracking] ⚠️ Réponse non optimale " + server + ": " +
               (status ? std::to_string(*status) : std::string("null")));
  }
}

base::async::Task<void> EventTrackingService::trackAppStart() {
  return trackEvent("app_start", "Application started", "/application");
}

base::async::Task<void> EventTrackingService::trackAppClose() {
  return trackEvent("app_close", "Application closed", "/application");
}

base::async::Task<void> EventTrackingService::trackScreenOpen(std::string screen) {
  return trackEvent("screen_open", "Screen opened: " + screen, "/" + screen);
}

base::async::Task<void> EventTrackingService::trackScreenClose(std::string screen) {
  return trackEvent("screen_close", "Screen closed: " + screen, "/" + screen);
}

base::async::Task<void> EventTrackingService::trackButtonClick(std::string button, std::string screen) {
  return trackEvent("button_click", "Button: " + button + " on " + screen, "/" + screen);
}

base::async::Task<void> EventTrackingService::trackUserAction(std::string action, std::string screen,
                                                              std::optional<std::string> details) {
  std::string data = details ? *details : "User action: " + action + " in " + screen;
  return trackEvent(std::move(action), std::move(data), "/" + screen);
}

base::async::Task<void> EventTrackingService::trackError(std::string errorType, std::string screen,
                                                         std::string message) {
  return trackEvent("error", "Error: " + errorType + " - " + message, "/" + screen);
}

base::async::Task<void> EventTrackingService::trackRouteChange(std::string route) {
  // The route keeps its own leading "/" after the added one: "/home" gives the path "//home".
  return trackEvent("route_change", "Route changed from / to " + route, "/" + route);
}

base::async::Task<void> EventTrackingService::trackScreenOpenStatic(std::string screen) {
  return instance().trackScreenOpen(std::move(screen));
}

base::async::Task<void> EventTrackingService::trackUserActionStatic(std::string action, std::string screen,
                                                                    std::optional<std::string> details) {
  return instance().trackUserAction(std::move(action), std::move(screen), std::move(details));
}

}  // namespace ulvi
