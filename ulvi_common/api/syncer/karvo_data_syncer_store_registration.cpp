/*
 * Wires the syncer registry into the service locator lazily, so nothing is built until one of its
 * three types is first asked for. The first lookup takes the four services it needs from the same
 * locator and wraps the user and fleet stores in adapters. The interface registrations forward to
 * the concrete one, which is what makes all three yield one object.
 */
#include "ulvi_common/api/syncer/karvo_data_syncer_store_registration.h"

#include <memory>

#include "ulvi_common/api/syncer/fleet_store_syncer_fleet.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/user_store_fleet_session.h"

namespace ulvi::syncer {

void registerKarvoDataSyncerStore(di::ServiceLocator& locator, SyncerFactories factories) {
  di::ServiceLocator* l = &locator;
  locator.registerLazySingleton<KarvoDataSyncerStore>([l, factories = std::move(factories)] {
    KarvoDataSyncerStoreServices s;
    s.apiService = l->get<api::KarvoApiService>();
    s.tokenStore = l->get<TokenStore>();
    // Copied, not moved: the lambda is not mutable, so its captured table is const.
    s.factories = factories;
    s.session = std::make_shared<UserStoreFleetSession>(l->get<UserStore>());
    s.fleet = std::make_shared<FleetStoreSyncerFleet>(l->get<FleetStore>());
    return std::make_shared<KarvoDataSyncerStore>(std::move(s));
  });
  locator.registerLazySingleton<KarvoDataSyncerStoreInterface>([l] { return l->get<KarvoDataSyncerStore>(); });
  locator.registerLazySingleton<SyncerScopeSwitchInterface>([l] { return l->get<KarvoDataSyncerStore>(); });
}

}  // namespace ulvi::syncer
