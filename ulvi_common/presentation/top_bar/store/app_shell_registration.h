#pragma once

// The process-wide stores of the application shell: NavDrawerStore and ProfileMenuStore, lazy singletons of
// the service locator. Part of the presentation-layer registration; a key already taken stays as it is.

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

void registerAppShellStores(di::ServiceLocator& locator);

}  // namespace ulvi
