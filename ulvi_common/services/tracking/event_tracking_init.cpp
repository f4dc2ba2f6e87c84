#include "ulvi_common/services/tracking/event_tracking_init.h"

#include <exception>
#include <functional>

#include "ulvi_common/services/tracking/event_tracking_service.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

// Runs `call` and prints `failureText` with the error when it throws.
base::async::Task<void> guarded(std::function<base::async::Task<void>()> call, std::string failureText) {
  std::string error;
  try {
    auto task = call();  // named: no temporary lives across the suspension
    co_await task;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown error";
  }
  if (!error.empty()) smartPrint(failureText + error);
}

}  // namespace

base::async::Task<void> EventTrackingInit::initialize() {
  smartPrint("[EventTrackingInit] 🚀 Initialisation du service de traçage...");
  std::string error;
  try {
    auto task = EventTrackingService::instance().initialize();
    co_await task;
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty()) {
    smartPrint("[EventTrackingInit] ✅ Service de traçage initialisé avec succès");
  } else {
    smartPrint("[EventTrackingInit] ❌ Erreur lors de l'initialisation du service de traçage: " + error);
  }
}

base::async::Task<void> EventTrackingInit::trackAppStart() {
  return guarded([] { return EventTrackingService::instance().trackAppStart(); },
                 "[EventTrackingInit] ❌ Erreur lors du traçage du démarrage: ");
}

base::async::Task<void> EventTrackingInit::trackAppClose() {
  return guarded([] { return EventTrackingService::instance().trackAppClose(); },
                 "[EventTrackingInit] ❌ Erreur lors du traçage de la fermeture: ");
}

base::async::Task<void> EventTrackingInit::trackRouteChange(std::string route) {
  return guarded([route] { return EventTrackingService::instance().trackRouteChange(route); },
                 "[EventTrackingInit] ❌ Erreur lors du traçage du changement de route: ");
}

base::async::Task<void> EventTrackingInit::trackSystemError(std::string message) {
  return guarded(
      [message] { return EventTrackingService::instance().trackError("route_not_found", "system", message); },
      "[EventTrackingInit] ❌ Erreur lors du traçage de l'erreur système: ");
}

}  // namespace ulvi
