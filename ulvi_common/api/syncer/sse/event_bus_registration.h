#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::sse {

// Registers RelaySessionEventBus, OnboardingProjectEventBus and StreamReconnectEventBus as lazy singletons, each only
// when no bus of that type is registered yet. Run after the API service is initialized.
void registerEventBuses(di::ServiceLocator& locator);

}  // namespace ulvi::sse
