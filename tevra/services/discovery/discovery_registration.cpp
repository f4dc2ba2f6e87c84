/*
 * Wires sensor discovery into the service locator. The discovery service is only described here
 * and gets built on first request, whereas the watcher is built and started at once. The watcher
 * asks the locator for the service when it acts on a decision, so the service's registration has
 * to come first.
 */
#include "tevra/services/discovery/discovery_registration.h"

#include <memory>

#include "tevra/services/discovery/discovery_watcher.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace tevra::services::discovery {

namespace {

// Forwards each question to the user store instead of keeping the answers, so the watcher's
// reaction sees role changes. The shared pointer keeps the store alive as long as the watcher
// holds this adapter.
class UserStoreDiscoveryRoles final : public DiscoveryRolesInterface {
 public:
  explicit UserStoreDiscoveryRoles(std::shared_ptr<ulvi::UserStore> users) : users_(std::move(users)) {}
  bool isKarvoAdmin() const override { return users_->isKarvoAdmin(); }
  bool isAdmin() const override { return users_->isAdmin(); }
  bool isMedAdmin() const override { return users_->isMedAdmin(); }

 private:
  std::shared_ptr<ulvi::UserStore> users_;
};

// Answers false without waiting when no syncer store is registered or the registered one is of
// another type; the cast yields null in both cases.
base::async::Task<bool> waitForAllSyncersReady(ulvi::di::ServiceLocator* locator) {
  auto registry = std::dynamic_pointer_cast<ulvi::syncer::KarvoDataSyncerStore>(
      locator->tryGet<ulvi::KarvoDataSyncerStoreInterface>());
  if (!registry) co_return false;
  co_return co_await registry->waitForAllSyncersReady();
}

}  // namespace

void registerDiscoveryServices(ulvi::di::ServiceLocator& locator) {
  ulvi::di::ServiceLocator* l = &locator;
  // Runs at the first lookup, so the locator behind `l` must still exist then. A source that is
  // not registered by that time is passed on as null.
  locator.registerLazySingleton<SensorDiscoveryService>([l] {
    SensorDiscoveryService::Services s;
    s.networkSource = l->tryGet<SensorDiscoverySource>(kMdnsSourceName);
    s.bluetoothSource = l->tryGet<BluetoothSensorDiscoverySource>();
    s.waitForAllSyncersReady = [l] { return waitForAllSyncersReady(l); };
    s.locator = l;
    return std::make_shared<SensorDiscoveryService>(std::move(s));
  });
  auto watcher =
      std::make_shared<DiscoveryWatcher>(std::make_shared<UserStoreDiscoveryRoles>(locator.get<ulvi::UserStore>()),
                                         locator.get<ulvi::CurrentOrganizationInterface>(), l);
  // Takes the first decision immediately. While that decision is "off", the watcher does not ask
  // for the service, so it stays unbuilt.
  watcher->start();
  locator.registerSingleton<DiscoveryWatcher>(watcher);
}

}  // namespace tevra::services::discovery
