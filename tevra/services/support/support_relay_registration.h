#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::services::support {

// Registers RelayInstanceIdService, SupportRelayApi, RelayHeartbeatService and SupportBridgeController as lazy
// singletons, then builds the SupportRelayWatcher over the session's UserStore, starts it and registers it. The
// sensor discovery service, the UserStore, the preferences, the token store and the relay session bus must be
// registered already (lazily is enough).
void registerSupportRelay(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::services::support
