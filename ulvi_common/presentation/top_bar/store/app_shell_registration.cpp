/*
 * Hands the locator a factory for each shell store, so neither is built until it is first asked
 * for, and calling this again changes nothing.
 */
#include "ulvi_common/presentation/top_bar/store/app_shell_registration.h"

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_store.h"
#include "ulvi_common/presentation/top_bar/store/profile_menu_store.h"

namespace ulvi {

void registerAppShellStores(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<NavDrawerStore>([] { return std::make_shared<NavDrawerStore>(); });
  locator.registerLazySingletonIfAbsent<ProfileMenuStore>([] { return std::make_shared<ProfileMenuStore>(); });
}

}  // namespace ulvi
