#include "tevra/presentation/features/admin/sotra/sensors/delivery/change_configuration_store.h"

#include <utility>

#include "base/rx/batch.h"
#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_service.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"

namespace tevra::admin::sotra::delivery {

using base::async::Task;

ChangeConfigurationStore::Services ChangeConfigurationStore::Services::fromLocator(
    ulvi::di::ServiceLocator& locator, std::shared_ptr<ulvi::ObservableRoom> room) {
  Services s;
  auto* loc = &locator;
  s.room = [room] { return room ? RoomFacts::of(*room) : RoomFacts{}; };
  auto wifi = locator.get<ulvi::WifiConfigurationStore>();
  auto customizations = locator.get<ulvi::CustomizationStore>();
  s.configurations = [wifi] { return wifi->wifiConfigurationsByCurrentOrg(); };
  s.configurationsLoading = [wifi] { return wifi->isLoading(); };
  s.statuses = [customizations] { return customizations->customizationStatuses().items(); };
  if (locator.isRegistered<services::discovery::SensorDiscoveryService>())
    s.bluetoothSensors = [loc] { return loc->get<services::discovery::SensorDiscoveryService>()->bluetoothSensors(); };
  s.organization = [loc] { return loc->get<ulvi::CurrentOrganizationInterface>()->currentOrganization(); };
  s.loadConfigurations = [wifi]() -> Task<void> { co_await wifi->loadWifiConfigurations(); };
  s.loadStatuses = [customizations](bool silent) -> Task<void> {
    co_await customizations->loadCustomizationStatuses(silent);
  };
  s.install = [loc](ulvi::usecase::InstallCustomizationParams p) -> Task<ulvi::usecase::InstallCustomizationResult> {
    auto useCase = loc->get<ulvi::usecase::InstallCustomizationUseCase>();
    co_return co_await useCase->execute(std::move(p));
  };
  if (locator.isRegistered<services::bluetooth::BtAutoApplyService>())
    s.applyImmediately = [loc](std::string address, ulvi::CustomizationInstallationRequestImplementation impl,
                               ulvi::CustomizationStatus status) -> Task<bool> {
      auto service = loc->get<services::bluetooth::BtAutoApplyService>();
      co_return co_await service->applyImmediately(std::move(address), std::move(impl), std::move(status));
    };
  return s;
}

std::shared_ptr<ChangeConfigurationStore> ChangeConfigurationStore::create(Services services) {
  return std::shared_ptr<ChangeConfigurationStore>(new ChangeConfigurationStore(std::move(services)));
}

ChangeConfigurationStore::ChangeConfigurationStore(Services services) : services_(std::move(services)) {}
ChangeConfigurationStore::~ChangeConfigurationStore() = default;

void ChangeConfigurationStore::setUp() {
  const auto [noConfigs, loading, noStatuses] = base::rx::untracked([&] {
    return std::tuple{services_.configurations().empty(), services_.configurationsLoading(),
                      services_.statuses().empty()};
  });
  if (noConfigs && !loading && services_.loadConfigurations) services_.loadConfigurations().detach();
  if (noStatuses && services_.loadStatuses) services_.loadStatuses(true).detach();
}

DeliveryDecision ChangeConfigurationStore::delivery() const {
  const auto sensors =
      services_.bluetoothSensors ? services_.bluetoothSensors() : services::discovery::NearbySensorList{};
  return decideDelivery(services_.room(), sensors);
}

void ChangeConfigurationStore::select(std::optional<ulvi::WifiConfiguration> configuration) {
  if (disposed_) return;
  chosenByHand_ = true;
  selected_.set(std::move(configuration));
}

std::optional<ulvi::WifiConfiguration> ChangeConfigurationStore::maybePreselect(
    const std::vector<ulvi::WifiConfiguration>& configurations) {
  if (preselectionDone_ || selected_.peek()) return std::nullopt;
  auto current = base::rx::untracked(
      [&] { return currentAppliedConfig(services_.room().roomId(), services_.statuses(), configurations); });
  if (!current) return std::nullopt;
  preselectionDone_ = true;
  return current;
}

void ChangeConfigurationStore::applyPreselection(ulvi::WifiConfiguration configuration) {
  // A choice made by hand meanwhile stays.
  if (disposed_ || chosenByHand_ || selected_.peek()) return;
  selected_.set(std::move(configuration));
}

Task<ChangeConfigurationStore::Outcome> ChangeConfigurationStore::submit() {
  auto self = shared_from_this();
  const auto config = selected_.peek();
  auto org = services_.organization ? services_.organization() : nullptr;
  if (!config || !org || busy_.peek() || disposed_) co_return Outcome::none;
  const auto room = base::rx::untracked([&] { return services_.room(); });
  // No request at all for a room without identifier.
  const auto roomId = room.roomId();
  if (!roomId) {
    error_.set(std::string("sotra.sensors.change_config.publish_failed"));
    co_return Outcome::none;
  }
  const auto decision = base::rx::untracked([&] { return delivery(); });
  if (decision.route == DeliveryRoute::guidance) co_return Outcome::guidance;

  base::rx::runInAction("ChangeConfigurationPanel.submit", [&] {
    busy_.set(true);
    error_.set(std::nullopt);
  });
  const std::string orgLabel = base::rx::untracked([&] { return org->organizationLabel(); });
  ulvi::usecase::InstallCustomizationParams params{.customizationId = config->oid,
                                                   .label = config->name,
                                                   .currentOrgLabel = orgLabel,
                                                   .roomIds = std::vector<std::string>{*roomId}};
  auto result = co_await services_.install(std::move(params));
  if (disposed_) co_return Outcome::none;
  auto fail = [&](std::string message) {
    base::rx::runInAction("ChangeConfigurationPanel.fail", [&] {
      busy_.set(false);
      error_.set(std::move(message));
    });
  };
  if (!result.success) {
    fail(result.error && !result.error->empty() ? *result.error : "sotra.sensors.change_config.publish_failed");
    co_return Outcome::none;
  }
  if (decision.route == DeliveryRoute::server) co_return Outcome::queued;

  co_await services_.loadStatuses(false);
  if (disposed_) co_return Outcome::none;
  const auto statuses = base::rx::untracked([&] { return services_.statuses(); });
  const ulvi::CustomizationStatus* status = nullptr;
  for (const auto& s : statuses)
    if (s.oid == config->oid) {
      status = &s;
      break;
    }
  const auto pending =
      status ? status->pendingForRoom(*roomId) : std::vector<ulvi::CustomizationInstallationRequestImplementation>{};
  if (pending.empty()) {
    fail("sotra.sensors.change_config.bt_no_impl");
    co_return Outcome::none;
  }
  bool pushed = false;
  if (services_.applyImmediately) {
    auto pushing = services_.applyImmediately(*decision.address, pending.front(), *status);
    pushed = co_await pushing;
  }
  if (disposed_) co_return Outcome::none;
  if (!pushed) {
    fail("sotra.sensors.change_config.bt_push_failed");
    co_return Outcome::none;
  }
  co_return Outcome::pushed;
}

void ChangeConfigurationStore::dispose() { disposed_ = true; }

}  // namespace tevra::admin::sotra::delivery
