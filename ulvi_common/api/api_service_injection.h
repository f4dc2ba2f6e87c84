#pragma once

// The API service's registrations in the service locator, for the registration of the global stores: the
// client factory as a lazy singleton over the registered TokenStore, and KarvoApiService as a lazy singleton
// over that factory. Filling the service (initialize) is left to the caller.

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::api {

// Registers what is not registered yet.
void registerApiService(di::ServiceLocator& locator);

}  // namespace ulvi::api
