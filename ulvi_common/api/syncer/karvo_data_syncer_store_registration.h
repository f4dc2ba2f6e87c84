#pragma once

// The syncer registry's registration in the service locator.

#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::syncer {

// Registers one lazy KarvoDataSyncerStore under its own type and under the session's
// KarvoDataSyncerStoreInterface and the fleet switch's SyncerScopeSwitchInterface, all the same instance, over
// the registered KarvoApiService, TokenStore, UserStore and FleetStore, building syncers with `factories`.
void registerKarvoDataSyncerStore(di::ServiceLocator& locator, SyncerFactories factories);

}  // namespace ulvi::syncer
