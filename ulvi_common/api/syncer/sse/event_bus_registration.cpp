#include "ulvi_common/api/syncer/sse/event_bus_registration.h"

#include <memory>

#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"
#include "ulvi_common/api/syncer/sse/stream_reconnect_event_bus.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::sse {

void registerEventBuses(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<RelaySessionEventBus>([] { return std::make_shared<RelaySessionEventBus>(); });
  locator.registerLazySingletonIfAbsent<OnboardingProjectEventBus>(
      [] { return std::make_shared<OnboardingProjectEventBus>(); });
  locator.registerLazySingletonIfAbsent<StreamReconnectEventBus>(
      [] { return std::make_shared<StreamReconnectEventBus>(); });
}

}  // namespace ulvi::sse
