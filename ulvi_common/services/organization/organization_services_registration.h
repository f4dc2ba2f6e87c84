#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

// The organization analytics (its process-wide instance), the stock hydrator over the locator's fleet store, user
// store and syncer registry, and the two empty statistics singletons.
void registerOrganizationServices(di::ServiceLocator& locator);

}  // namespace ulvi
