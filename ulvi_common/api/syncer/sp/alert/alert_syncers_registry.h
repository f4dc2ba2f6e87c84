#pragma once

// The alert store's view of the syncer registry (AlertSyncersInterface): the registry's alert syncers, each
// with its server kind and its forced restart, and the registry's syncer creation. Lives here, above both the
// registry and the store, so neither has to know the other.

#include <functional>
#include <memory>
#include <vector>

#include "ulvi_common/domain/store/alert/interfaces/alert_syncers_interface.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::syncer {

class KarvoDataSyncerStore;

class RegistryAlertSyncers final : public AlertSyncersInterface {
 public:
  explicit RegistryAlertSyncers(std::function<std::shared_ptr<KarvoDataSyncerStore>()> registry);

  std::vector<std::shared_ptr<AlertSyncerHandle>> alertSyncers() override;
  base::async::Task<void> initializeSyncers() override;

 private:
  std::function<std::shared_ptr<KarvoDataSyncerStore>()> registry_;
};

// Registers one lazy RegistryAlertSyncers under AlertSyncersInterface over the locator's KarvoDataSyncerStore
// (looked up at each use).
void registerAlertSyncers(di::ServiceLocator& locator);

}  // namespace ulvi::syncer
