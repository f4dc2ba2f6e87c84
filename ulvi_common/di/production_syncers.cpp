/*
 * Pairs each syncer kind listed here with the function that makes it. The functions are only
 * named, not called, so building the table creates no syncer.
 */
#include "ulvi_common/di/production_syncers.h"

#include "ulvi_common/api/syncer/sp/alert/sp_alert.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_oldapi_fleet.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/api/syncer/sp/user/sp_user.h"
#include "ulvi_common/api/syncer/sse/sse_kiosk.h"
#include "ulvi_common/api/syncer/sse/sse_oldapi.h"
#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"

namespace ulvi::di {

syncer::SyncerFactories productionSyncerFactories() {
  using syncer::SyncerKind;
  // Kind and function names do not always match: REVozodi is served by makeAlertSyncer. A kind
  // added to the enum needs its own row here.
  return {
      {SyncerKind::OldApiSPFleet, syncer::makeOldApiSPFleet},
      {SyncerKind::UlvicoreSPFleet, syncer::makeUlvicoreSPFleet},
      {SyncerKind::REVozodi, syncer::makeAlertSyncer},
      {SyncerKind::SPUserAndNotificationChannel, syncer::makeUserAndNotificationSyncer},
      {SyncerKind::OldApiSSE, sse::makeOldApiSSE},
      {SyncerKind::UlviCoreSSE, sse::makeUlviCoreSSE},
      {SyncerKind::UlviCoreKioskSSE, sse::makeUlviCoreKioskSSE},
  };
}

}  // namespace ulvi::di
