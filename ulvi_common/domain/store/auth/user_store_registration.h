#pragma once

#include "ulvi_common/data/sharedpref/token_store.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

// Registers, as lazy singletons: IsLoggedInUseCase over the TokenStore, SaveLoginStatusUseCase over the
// SharedPreferenceHelper, and the UserStore (also under UserStoreInterface, the same instance). The store is
// built at its first lookup with the use cases registered by then (one not registered is absent); its other
// collaborators are looked up when a flow needs them. A registered KarvoSecureStorage replaces the process's.
void registerUserStore(di::ServiceLocator& locator);

// The options the session's TokenStore is built with: held records are named by their user name and oid.
TokenStore::Options sessionTokenStoreOptions();

}  // namespace ulvi
