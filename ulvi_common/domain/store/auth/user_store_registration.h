#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

// Registers, as lazy singletons: IsLoggedInUseCase over the TokenStore, SaveLoginStatusUseCase over the
// SharedPreferenceHelper, and the UserStore (also under UserStoreInterface, the same instance). The store is
// built at its first lookup with the use cases registered by then (one not registered is absent); its other
// collaborators are looked up when a flow needs them. A registered KarvoSecureStorage replaces the process's.
void registerUserStore(di::ServiceLocator& locator);

}  // namespace ulvi
