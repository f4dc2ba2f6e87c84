/*
 * Holds the choices of a sensor installation and carries it out in two awaited calls: the room is
 * moved under its new label, then the Wi-Fi configuration is requested for it. Stores and use
 * cases are reached through the function objects in Services, which fromLocator binds. create
 * builds the store and starts the background loads, and the lists are computed from the current
 * organization at each read. submit copies the choices at its start, so later edits do not touch a
 * run in progress, and notes a finished move in moved_ so that a retry can skip it.
 */
#include "tevra/presentation/features/admin/sotra/sensors/store/install_sensor_store.h"

#include <exception>
#include <utility>

#include "tevra/presentation/features/admin/sotra/sensors/stock_roomsets_store.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/services/organization/stock_fleet_hydrator.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra::sensors {
namespace {

std::string hostOf(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  return std::string(url.substr(0, url.find('/')));
}

// Inner spaces stay: in " A 1 " first is 1 and last is 3, which gives "A 1". Once first is found,
// last exists too.
std::string trimmedLabel(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<FirewallHost> firewallHosts() {
  // The first two hosts are derived from the same constants as the URLs, so they follow a change
  // there.
  return {{hostOf(ulvi::defaults::ulvicoreBrokerEuUrl), "443 (HTTPS)"},
          {hostOf(ulvi::defaults::pellamUrl), "443 (HTTPS)"},
          {std::string(ulvi::defaults::sensorMqttHost), "8883 (MQTTS)"},
          {std::string(ulvi::defaults::sensorNtpHost), "123 (NTP)"}};
}

// The label is not trimmed: "_Depot" is stock, " _Depot" is not.
bool isStockCareUnitLabel(const std::optional<std::string>& label) {
  return label && !label->empty() && (*label)[0] == '_';
}

// The fleet and Wi-Fi stores are used without a test, so they must be registered; the stock store
// and the hydrator may be absent. The lambdas share ownership of the stores they capture.
InstallSensorStore::Services InstallSensorStore::Services::fromLocator(ulvi::di::ServiceLocator& locator) {
  Services s;
  auto fleet = locator.get<ulvi::FleetStore>();
  auto wifi = locator.get<ulvi::WifiConfigurationStore>();
  s.currentOrganization = [fleet] { return fleet->currentOrganization(); };
  s.move = [](ulvi::usecase::MoveAndRenameRoomToRoomsetParameters params) {
    // A coroutine's parameters are moved into its frame, but a lambda's captures would die with
    // this temporary lambda, so p comes in as a parameter. useCase lives in the frame as well and
    // lasts until execute is done.
    return [](ulvi::usecase::MoveAndRenameRoomToRoomsetParameters p)
               -> base::async::Task<ulvi::usecase::MoveAndRenameRoomToRoomsetResult> {
      ulvi::usecase::MoveAndRenameRoomToRoomsetUseCase useCase;
      co_return co_await useCase.execute(std::move(p));
    }(std::move(params));
  };
  // Only the address is kept, so the locator must outlive these services. The use case is looked
  // up at each installation.
  auto* loc = &locator;
  s.install = [loc](ulvi::usecase::InstallCustomizationParams params) {
    return loc->get<ulvi::usecase::InstallCustomizationUseCase>()->execute(std::move(params));
  };
  s.configurations = [wifi] { return wifi->wifiConfigurationsByCurrentOrg(); };
  s.configurationsLoading = [wifi] { return wifi->isLoading(); };
  auto stock = locator.tryGet<StockRoomsetsStore>();
  auto hydrator = locator.tryGet<ulvi::StockFleetHydrator>();
  s.loadStock = [stock, hydrator](const std::string& label) {
    if (stock) stock->fetchForOrg(label).detach();
    if (hydrator) hydrator->hydrateInBackground(label);
  };
  s.loadConfigurations = [wifi] {
    [](std::shared_ptr<ulvi::WifiConfigurationStore> store) -> base::async::Task<void> {
      // The task is detached and nobody awaits it, so a failure has to be caught and logged here.
      try {
        co_await store->loadWifiConfigurations();
      } catch (...) {
        ulvi::Logger::instance().userError("InstallSensorPanel: loadWifiConfigurations failed",
                                           std::current_exception());
      }
    }(wifi)
                                                                   .detach();
  };
  return s;
}

// submit calls shared_from_this, so the store has to be owned by a shared_ptr, as it is here.
// Without a current organization no load is started.
std::shared_ptr<InstallSensorStore> InstallSensorStore::create(Services services) {
  auto store = std::make_shared<InstallSensorStore>(std::move(services));
  const auto organization = store->organization();
  if (!organization) return store;
  if (store->services_.loadStock) store->services_.loadStock(organization->organizationLabel());
  // Skipped when configurations are held or a load is already running, which avoids a second
  // request.
  if (store->services_.loadConfigurations && store->configurations().empty() && !store->configurationsLoading())
    store->services_.loadConfigurations();
  return store;
}

InstallSensorStore::InstallSensorStore(Services services) : services_(std::move(services)) {}

// The step stays within 0 to 3: at 3 this does nothing. Whether the wizard is busy is not checked
// here; canGoNext tells the caller.
void InstallSensorStore::next() {
  if (step_.peek() < kInstallSteps - 1) step_.set(step_.peek() + 1);
}

void InstallSensorStore::back() {
  if (step_.peek() > 0) step_.set(step_.peek() - 1);
}

std::shared_ptr<ulvi::ObservableOrganization> InstallSensorStore::organization() const {
  return services_.currentOrganization ? services_.currentOrganization() : nullptr;
}

std::vector<std::shared_ptr<ulvi::ObservableRoomset>> InstallSensorStore::stockRoomsets() const {
  std::vector<std::shared_ptr<ulvi::ObservableRoomset>> out;
  const auto org = organization();
  if (!org) return out;
  if (const auto list = org->adminRoomsets())
    for (const auto& rs : list->items())
      if (rs && isStockCareUnitLabel(rs->label())) out.push_back(rs);
  return out;
}

std::vector<std::shared_ptr<ulvi::ObservableRoom>> InstallSensorStore::stockSensors() const {
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> out;
  // Null care units were already dropped by stockRoomsets, so only the room list and its entries
  // need a test.
  for (const auto& rs : stockRoomsets())
    if (const auto rooms = rs->rooms())
      for (const auto& room : rooms->items())
        if (room) out.push_back(room);
  return out;
}

std::vector<std::shared_ptr<ulvi::ObservableRoomset>> InstallSensorStore::targetRoomsets() const {
  std::vector<std::shared_ptr<ulvi::ObservableRoomset>> out;
  const auto org = organization();
  if (!org) return out;
  if (const auto list = org->roomSets())
    for (const auto& rs : list->items())
      if (rs) out.push_back(rs);
  return out;
}

std::vector<ulvi::WifiConfiguration> InstallSensorStore::configurations() const {
  return services_.configurations ? services_.configurations() : std::vector<ulvi::WifiConfiguration>{};
}

bool InstallSensorStore::configurationsLoading() const {
  return services_.configurationsLoading && services_.configurationsLoading();
}

void InstallSensorStore::chooseSensor(std::shared_ptr<ulvi::ObservableRoom> room) {
  // The label is filled only while empty: after choosing "A" and then "B" it remains "A". A null
  // room merely resets the choice.
  if (room && label_.peek().empty()) {
    if (auto l = room->label(); l && !l->empty())
      label_.set(*l);
    else if (auto serial = room->serial(); serial && !serial->empty())
      label_.set(*serial);
  }
  // Moved last, since the lines above still read the room.
  sensor_.set(std::move(room));
}

void InstallSensorStore::chooseTarget(std::shared_ptr<ulvi::ObservableRoomset> roomset) {
  target_.set(std::move(roomset));
}

void InstallSensorStore::chooseConfiguration(ulvi::WifiConfiguration configuration) {
  configuration_.set(std::move(configuration));
}

// The organization and the room's identifier are not looked at here; submit checks them itself and
// refuses with an error.
bool InstallSensorStore::canFinish() const {
  return !busy() && sensor() && target() && configuration() && !trimmedLabel(label()).empty();
}

// Ends a run: with busy_ lowered, Finish can be used again beside the error.
void InstallSensorStore::fail(InstallError error) {
  busy_.set(false);
  error_.set(std::move(error));
}

bool InstallSensorStore::alreadyMoved(const std::shared_ptr<ulvi::ObservableRoom>& room,
                                      const std::shared_ptr<ulvi::ObservableRoomset>& target,
                                      const std::string& label) const {
  // Compares object identity, not identifiers. submit passes non-null pointers, so an expired weak
  // pointer, which locks to null, cannot match.
  return moved_ && moved_->room.lock() == room && moved_->target.lock() == target && moved_->label == label;
}

base::async::Task<bool> InstallSensorStore::submit() {
  // Keeps the store alive across the awaits, even if the dialog lets go of it.
  auto self = shared_from_this();
  // A second call during a run leaves without touching the first one's state.
  if (busy_.peek()) co_return false;
  const auto room = sensor_.peek();
  const auto target = target_.peek();
  const auto configuration = configuration_.peek();
  const auto org = organization();
  const auto label = trimmedLabel(label_.peek());
  const auto roomId = room ? room->oid().value_or(std::string()) : std::string();
  // An empty room identifier is refused here: it would be sent as [""].
  if (!room || !target || !configuration || !org || label.empty() || roomId.empty()) {
    error_.set(InstallError{kInstallFailedKey, {}});
    co_return false;
  }
  // Raised before the first suspension, so that the test at the top holds off a repeated Finish.
  busy_.set(true);
  error_.set(std::nullopt);
  try {
    if (!alreadyMoved(room, target, label)) {
      auto moving = services_.move({room, target, org, label});
      const auto moved = co_await std::move(moving);
      if (!moved.success) {
        if (!closed_) fail(InstallError{{}, moved.message});
        co_return false;
      }
      // Noted before the installation starts. If that fails for label "Bed 4", Finish again sends
      // only the installation; with the label changed to "Bed 5" the move is made again.
      moved_ = DoneMove{room, target, label};
    }
    ulvi::usecase::InstallCustomizationParams params;
    params.customizationId = configuration->oid;
    // This is the configuration's name, not the sensor's label, which went with the move.
    params.label = configuration->name;
    params.currentOrgLabel = org->organizationLabel();
    params.roomIds = std::vector<std::string>{roomId};
    auto installing = services_.install(std::move(params));
    const auto installed = co_await std::move(installing);
    // After close the result is only returned; the observables stay as they were.
    if (closed_) co_return installed.success;
    if (installed.success) {
      busy_.set(false);
      co_return true;
    }
    if (installed.error && !installed.error->empty())
      fail(InstallError{{}, *installed.error});
    else
      fail(InstallError{kInstallFailedKey, {}});
  } catch (const std::exception& e) {
    // An exception from the move leaves moved_ as it was, so the move is tried again; one from the
    // installation comes after moved_ was set.
    ulvi::Logger::instance().userError("InstallSensorPanel: submit failed", e);
    if (!closed_) fail(InstallError{{}, e.what()});
  }
  co_return false;
}

}  // namespace tevra::admin::sotra::sensors
