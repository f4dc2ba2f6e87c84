// The fleet store's registration in the service locator.

#include "base/async/scheduler.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/kiosk_roomset_config_interface.h"
#include "ulvi_common/domain/store/fleet/user_store_fleet_session.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/security/karvo_secure_storage.h"

namespace ulvi {

// Puts one lazily built FleetStore into the locator and hands out that same object under four
// interfaces, so a change made through one is seen through the others. The factory collects the
// store's services when the store is first asked for. The locator is captured by pointer and must
// outlive these registrations.
void registerFleetStore(di::ServiceLocator& locator) {
  di::ServiceLocator* l = &locator;
  locator.registerLazySingleton<FleetStore>([l] {
    FleetStoreServices s;
    s.session = std::make_shared<UserStoreFleetSession>(l->get<UserStore>());
    s.secureStorage = KarvoSecureStorage::shared();
    // Checked once, while the store is built; without it the kiosk restore goes on as if no config
    // file existed.
    if (l->isRegistered<KioskRoomsetConfigInterface>()) s.kioskConfig = l->get<KioskRoomsetConfigInterface>();
    // Looked up at each call, so a LoginHistoryStore registered after the store was built is still
    // found. Until then the caller gets null, which _saveUserOrganizationAsync reports as an
    // error.
    s.loginHistory = [l]() -> std::shared_ptr<UserOrganizationHistoryInterface> {
      if (!l->isRegistered<LoginHistoryStore>()) return nullptr;
      return std::make_shared<LoginHistoryUserOrganizations>(l->get<LoginHistoryStore>());
    };
    s.locator = l;
    return std::make_shared<FleetStore>(std::move(s));
  });
  locator.registerLazySingleton<FleetStoreInterface>([l] { return l->get<FleetStore>(); });
  locator.registerLazySingleton<RoomContextInterface>([l] { return l->get<FleetStore>(); });
  locator.registerLazySingleton<CurrentOrganizationInterface>([l] { return l->get<FleetStore>(); });
  locator.registerLazySingleton<FleetStoreSessionInterface>([l] { return l->get<FleetStore>(); });
}

}  // namespace ulvi
