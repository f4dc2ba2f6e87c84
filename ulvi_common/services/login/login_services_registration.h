#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

// The login layer's process-wide services: the activity manager (under UserActivityManagerInterface), the
// smart-card monitor and the badge login, each registered only where nothing is registered yet.
void registerLoginServices(di::ServiceLocator& locator);

// Kiosk machines only: KioskAuthService (also under KioskAuthServiceInterface), created on first use over the
// secure storage, the token store, the kiosk login use case, the syncer registry, the API service's logistic
// client, the machine identity and the open API credential sync.
void registerKioskAuthService(di::ServiceLocator& locator);

}  // namespace ulvi
