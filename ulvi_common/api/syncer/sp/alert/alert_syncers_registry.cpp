/*
 * Shows the registry's alert syncers to the alert store through small handles. Each call looks the
 * registry up anew, picks the undisposed alert syncers out of its list and wraps them, so the
 * returned handles are a snapshot that does not follow a later restart.
 */
#include "ulvi_common/api/syncer/sp/alert/alert_syncers_registry.h"

#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::syncer {
namespace {

class Handle final : public AlertSyncerHandle {
 public:
  explicit Handle(std::shared_ptr<REVozodi> syncer) : syncer_(std::move(syncer)) {}
  AlertSyncerKind kind() const override {
    switch (syncer_->api().type) {
      case ULVIAPIType::OpenAPI:
        return AlertSyncerKind::OpenAPI;
      case ULVIAPIType::UlviCore:
        return AlertSyncerKind::UlviCore;
      case ULVIAPIType::Broker:
        break;
    }
    // Broker leaves the switch and lands here; the return also covers a value outside the
    // enumerators.
    return AlertSyncerKind::Broker;
  }
  void forceRestartSync() override { syncer_->forceRestartSync(); }

 private:
  // Shared ownership keeps the syncer object alive for the handle even after the registry has
  // dropped it.
  std::shared_ptr<REVozodi> syncer_;
};

}  // namespace

RegistryAlertSyncers::RegistryAlertSyncers(std::function<std::shared_ptr<KarvoDataSyncerStore>()> registry)
    : registry_(std::move(registry)) {}

std::vector<std::shared_ptr<AlertSyncerHandle>> RegistryAlertSyncers::alertSyncers() {
  std::vector<std::shared_ptr<AlertSyncerHandle>> out;
  for (const auto& syncer : registry_()->syncers().peek())
    if (auto alert = std::dynamic_pointer_cast<REVozodi>(syncer); alert && !alert->disposed())
      out.push_back(std::make_shared<Handle>(std::move(alert)));
  return out;
}

base::async::Task<void> RegistryAlertSyncers::initializeSyncers() {
  // The local pointer keeps the registry alive while the creation is awaited.
  auto registry = registry_();
  co_await registry->initializeSyncers();
}

void registerAlertSyncers(di::ServiceLocator& locator) {
  di::ServiceLocator* l = &locator;
  locator.registerLazySingleton<AlertSyncersInterface>(
      [l] { return std::make_shared<RegistryAlertSyncers>([l] { return l->get<KarvoDataSyncerStore>(); }); });
}

}  // namespace ulvi::syncer
