/*
 * Feeds mDNS and Bluetooth sightings into one sensor store and passes the on/off switches on to
 * their sources. Until initialize has connected the listeners, no sighting reaches the store.
 * After that each event picks an entry id from the store's present content and writes or removes
 * that entry. The fleet source bypasses this path and writes to the same shared store itself.
 * Standard exceptions in setup, in the sighting handlers and in the syncer wait end in a log line,
 * not at the caller.
 */
#include "tevra/services/discovery/sensor_discovery_service.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::services::discovery {

namespace {

void dropped(const char* where, const std::exception& e) {
  ulvi::smartPrint(std::string("[SensorDiscoveryService] ") + where + " failed: " + e.what());
}

}  // namespace

SensorDiscoveryService::SensorDiscoveryService() : SensorDiscoveryService(Services{}) {}

// services_ is declared before store_ and apiSource_, so it is filled first and their initializers
// can read it after the parameter has been moved from. Moving its declaration below them would
// make both read an unconstructed member.
SensorDiscoveryService::SensorDiscoveryService(Services services)
    : services_(std::move(services)),
      store_(std::make_shared<DiscoveredSensorsStore>(
          DiscoveredSensorsStore::Services{.scheduler = services_.scheduler, .locator = services_.locator})),
      apiSource_(std::make_unique<FastApiDiscoveryService>(
          FastApiDiscoveryService::Services{.scheduler = services_.scheduler, .locator = services_.locator})) {}

// Members go in reverse order of declaration: the reaction and the subscriptions, whose callbacks
// use this, go before the fleet source and the store they reach. Keep that order when adding
// members.
SensorDiscoveryService::~SensorDiscoveryService() = default;

base::async::Task<void> SensorDiscoveryService::initialize() {
  // peek reads the flag without tracking it. An overlapping call returns without waiting for the
  // first one, so its return does not mean that setup is complete.
  if (isInitializing_.peek()) co_return;
  base::rx::action("_SensorDiscoveryService.initialize", [&] { isInitializing_.set(true); });
  try {
    if (!setUp_) {
      co_await store_->initialize();
      co_await apiSource_->initialize(store_);
      if (services_.networkSource) co_await services_.networkSource->initialize();
      if (services_.bluetoothSource) co_await services_.bluetoothSource->initialize();
      // Listeners are connected after the store and the sources are ready, so a handler never
      // looks up ids in a store that is not yet initialized.
      installListeners();
      // Set last: when an earlier step throws, the flag stays false and the next call goes through
      // the whole block again.
      setUp_ = true;
    }
    // Detached, so initialize does not wait for the syncers and isInitializing_ can be false again
    // while this still runs.
    _waitForOrganizationsAndRefresh().detach();
  } catch (const std::exception& e) {
    dropped("initialize", e);
  }
  base::rx::action("_SensorDiscoveryService.initialize", [&] { isInitializing_.set(false); });
}

void SensorDiscoveryService::installListeners() {
  if (auto& network = services_.networkSource) {
    // The "mDNS" label only goes into the log line; the slot to fill is chosen from the sighting's
    // own "source" detail.
    networkFound_ =
        network->onSensorDiscovered().listen([this](const DiscoveredSensor& s) { _handleSensorDiscovered(s, "mDNS"); });
    networkLost_ = network->onSensorLost().listen([this](const DiscoveredSensor& s) { _handleSensorLost(s); });
  }
  if (auto& bluetooth = services_.bluetoothSource) {
    bluetoothFound_ = bluetooth->onSensorDiscovered().listen(
        [this](const DiscoveredSensor& s) { _handleSensorDiscovered(s, "Bluetooth"); });
    bluetoothLost_ = bluetooth->onSensorLost().listen([this](const DiscoveredSensor& s) { _handleSensorLost(s); });
  }
  // The new id itself is not used, only the fact that it changed. If the fleet source is already
  // running, its startDiscovery returns at once and its next timed pass reads the new
  // organization.
  organizationReaction_ = base::rx::reaction([this] { return store_->currentOrganizationId(); },
                                             [this](const std::string&) { _triggerApiDiscovery(); },
                                             {.name = "SensorDiscoveryService.currentOrganizationId"});
}

void SensorDiscoveryService::_triggerApiDiscovery() {
  if (apiDiscoveryEnabled_.peek()) apiSource_->startDiscovery().detach();
}

// Candidates are tried in order: host name as key, serial as key, host names inside the entries,
// then the sighting's own id. For example, with host name "s-7", serial "42" and a store that has
// only the key "42", the first lookup fails and the second returns "42". Untracked, so a caller
// inside a reaction does not come to depend on the whole store.
std::string SensorDiscoveryService::_findBestSensorId(const DiscoveredSensor& sensor) const {
  return base::rx::untracked([&] {
    // The "hostname" detail wins over the field; the field counts only when the detail is absent.
    const std::string hostname = sensor.detailString("hostname").value_or(sensor.hostname);
    if (store_->getSensorById(hostname)) return hostname;
    auto serial = sensor.detailString("serial");
    if (!serial) serial = sensor.detailString("serialNumber");
    if (serial && store_->getSensorById(*serial)) return *serial;
    for (const auto& entry : store_->allSensors()) {
      for (const auto* slot : {&entry->mdnsResult, &entry->bluetoothResult, &entry->apiResult}) {
        if (!*slot) continue;
        if (auto h = (*slot)->detailString("hostname")) {
          if (*h == hostname) return *h;
          // Only the first slot that carries a host name speaks for an entry, in the order mDNS,
          // Bluetooth, API. When it differs, the search goes on with the next entry.
          break;
        }
      }
    }
    return sensor.id;
  });
}

void SensorDiscoveryService::_handleSensorDiscovered(const DiscoveredSensor& sensor, const std::string& method) {
  try {
    base::rx::action("_SensorDiscoveryService._handleSensorDiscovered", [&] {
      const std::string source = sensor.detailString("source").value_or("Unknown");
      const std::string id = _findBestSensorId(sensor);
      ulvi::smartPrint("[SensorDiscoveryService] " + method + " sighting " + sensor.id + " (" + source + ") as " + id);
      // At most one slot is set, as the three tests compare the same string. A source equal to
      // none of them leaves all slots empty, and the entry is still written.
      NearbySensor::Changes slot;
      if (source == kSourceMdns) slot.mdnsResult = sensor;
      if (source == kSourceBluetooth) slot.bluetoothResult = sensor;
      if (source == kSourceApi) slot.apiResult = sensor;
      // Decides between updating and creating: an existing entry is copied with just the new slot
      // as the change, otherwise a fresh entry starts with that slot alone.
      auto existing = base::rx::untracked([&] { return store_->getSensorById(id); });
      NearbySensor next = existing ? existing->copyWith(std::move(slot))
                                   : NearbySensor{.mdnsResult = std::move(slot.mdnsResult),
                                                  .bluetoothResult = std::move(slot.bluetoothResult),
                                                  .apiResult = std::move(slot.apiResult)};
      store_->addOrUpdateSensor(id, next);
      ulvi::smartPrint("[SensorDiscoveryService] stored " + id + ": " + next.toString());
    });
  } catch (const std::exception& e) {
    dropped("sighting", e);
  }
}

// Removes the whole entry, not just the slot of the source that lost the sensor. The id is worked
// out anew from the current store, and an id without an entry is ignored.
void SensorDiscoveryService::_handleSensorLost(const DiscoveredSensor& sensor) {
  try {
    base::rx::action("_SensorDiscoveryService._handleSensorLost", [&] {
      const std::string id = _findBestSensorId(sensor);
      if (base::rx::untracked([&] { return store_->getSensorById(id); })) store_->removeSensor(id);
    });
  } catch (const std::exception& e) {
    dropped("lost sighting", e);
  }
}

// Runs detached, so no caller could receive an exception; it has to be caught and logged here.
base::async::Task<void> SensorDiscoveryService::_waitForOrganizationsAndRefresh() {
  try {
    if (!services_.waitForAllSyncersReady) co_return;
    const bool ready = co_await services_.waitForAllSyncersReady();
    if (ready) co_await _refreshSensorsFromFleet();
  } catch (const std::exception& e) {
    dropped("wait for the syncers", e);
  }
}

base::async::Task<void> SensorDiscoveryService::_refreshSensorsFromFleet() {
  // It would merge the rooms of the technical roomsets into their entries; the organization's roomset list
  // leaves those roomsets out, so there is nothing to merge.
  co_return;
}

void SensorDiscoveryService::setApiDiscoveryEnabled(bool enabled) {
  // The flag is set before the source is switched, and _triggerApiDiscovery reads it: once it is
  // false, an organization change no longer starts the fleet source.
  base::rx::action("_SensorDiscoveryService.setApiDiscoveryEnabled", [&] { apiDiscoveryEnabled_.set(enabled); });
  if (enabled)
    apiSource_->startDiscovery().detach();
  else
    apiSource_->stopDiscovery();
}

void SensorDiscoveryService::setNetworkDiscoveryEnabled(bool enabled) {
  base::rx::action("_SensorDiscoveryService.setNetworkDiscoveryEnabled",
                   [&] { networkDiscoveryEnabled_.set(enabled); });
  // The flag is already stored here, so without a source the getter still reports the chosen
  // setting.
  if (!services_.networkSource) return;
  if (enabled)
    services_.networkSource->startDiscovery().detach();
  else
    services_.networkSource->stopDiscovery();
}

void SensorDiscoveryService::setBluetoothDiscoveryEnabled(bool enabled) {
  base::rx::action("_SensorDiscoveryService.setBluetoothDiscoveryEnabled",
                   [&] { bluetoothDiscoveryEnabled_.set(enabled); });
  if (!services_.bluetoothSource) return;
  if (enabled)
    services_.bluetoothSource->startDiscovery().detach();
  else
    services_.bluetoothSource->stopDiscovery();
}

std::optional<LocalTime> SensorDiscoveryService::btLastCycleStartedAt() const {
  return services_.bluetoothSource ? services_.bluetoothSource->lastCycleStartedAt() : std::nullopt;
}
std::optional<LocalTime> SensorDiscoveryService::btLastCycleFinishedAt() const {
  return services_.bluetoothSource ? services_.bluetoothSource->lastCycleFinishedAt() : std::nullopt;
}
bool SensorDiscoveryService::btCycleInFlight() const {
  return services_.bluetoothSource && services_.bluetoothSource->cycleInFlight();
}

base::async::Task<void> SensorDiscoveryService::forceBluetoothScan() {
  // Without a Bluetooth source this completes at once and does nothing.
  if (services_.bluetoothSource) co_await services_.bluetoothSource->forceCycle();
}

// Goes through the tracking getters, so calling it inside a reaction makes that reaction depend on
// all the values listed.
std::string SensorDiscoveryService::toString() const {
  auto b = [](bool v) { return v ? std::string("true") : std::string("false"); };
  return "SensorDiscoveryService(allSensors: " + std::to_string(allSensors().size()) +
         ", bluetoothSensors: " + std::to_string(bluetoothSensors().size()) +
         ", mdnsSensors: " + std::to_string(mdnsSensors().size()) +
         ", apiSensors: " + std::to_string(apiSensors().size()) +
         ", totalSensorsCount: " + std::to_string(totalSensorsCount()) +
         ", filteredSensors: " + std::to_string(filteredSensors().size()) +
         ", onlineSensors: " + std::to_string(onlineSensors().size()) +
         ", configurableSensors: " + std::to_string(configurableSensors().size()) + ", hasSensors: " + b(hasSensors()) +
         ", filteredSensorsCount: " + std::to_string(filteredSensorsCount()) +
         ", configurableSensorsCount: " + std::to_string(configurableSensorsCount()) +
         ", isInitializing: " + b(isInitializing()) + ")";
}

}  // namespace tevra::services::discovery
