#pragma once

#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"

namespace ulvi::di {

// The syncer registry's constructors, one per syncer kind, as the application runs them.
syncer::SyncerFactories productionSyncerFactories();

}  // namespace ulvi::di
