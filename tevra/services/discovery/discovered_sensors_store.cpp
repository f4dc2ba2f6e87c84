/*
 * Keeps one immutable entry per sensor id in an observable map and derives the filtered lists from
 * it. Sources write through addOrUpdateSensor, which swaps in a newly merged entry; the computed
 * lists then follow by running select over the map. After initialize, a timer compares the current
 * organization's id with the last one seen and either keeps the entries, strips them of
 * organization data or clears them. Writes run inside named actions, and reads made only to decide
 * a write are untracked.
 */
#include "tevra/services/discovery/discovered_sensors_store.h"

#include <malloc.h>

#include <cctype>
#include <exception>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::services::discovery {

namespace {

constexpr base::async::Millis kOrganizationWatchPeriod{5000};

// Names the filled fields for the merge log, such as "room,mdns", or "-" when the entry has none.
std::string presentFields(const NearbySensor& s) {
  std::string out;
  auto add = [&](bool present, const char* name) {
    if (!present) return;
    if (!out.empty()) out += ",";
    out += name;
  };
  add(s.room != nullptr, "room");
  add(s.mdnsResult.has_value(), "mdns");
  add(s.bluetoothResult.has_value(), "bluetooth");
  add(s.apiResult.has_value(), "api");
  return out.empty() ? "-" : out;
}

}  // namespace

DiscoveredSensorsStore::DiscoveredSensorsStore() : DiscoveredSensorsStore(Services{}) {}

// The scheduler is settled here, while a missing locator is looked up only in initialize. The
// computed lists capture this and read sensorsMap_, which is declared before them and so is built
// first and destroyed last.
DiscoveredSensorsStore::DiscoveredSensorsStore(Services services)
    : scheduler_(services.scheduler ? services.scheduler : &base::async::Scheduler::current()),
      locator_(services.locator),
      allSensors_([this] { return select(nullptr); }, "_DiscoveredSensorsStore.allSensors"),
      bluetoothSensors_([this] { return select(&NearbySensor::bluetoothResult); },
                        "_DiscoveredSensorsStore.bluetoothSensors"),
      mdnsSensors_([this] { return select(&NearbySensor::mdnsResult); }, "_DiscoveredSensorsStore.mdnsSensors"),
      apiSensors_([this] { return select(&NearbySensor::apiResult); }, "_DiscoveredSensorsStore.apiSensors") {}

// A null `slot` means no filter; otherwise an entry is listed when that member holds a sighting.
// The list shares the map's entries rather than copying them. Reading sensorsMap_ here, inside a
// computed value, is what ties the list to later changes of the map.
NearbySensorList DiscoveredSensorsStore::select(const std::optional<DiscoveredSensor> NearbySensor::*slot) const {
  NearbySensorList out;
  out.reserve(sensorsMap_.size());
  for (const auto& [id, sensor] : sensorsMap_)
    if (!slot || ((*sensor).*slot).has_value()) out.push_back(sensor);
  return out;
}

void DiscoveredSensorsStore::addOrUpdateSensor(const std::string& id, const NearbySensor& sensor) {
  base::rx::action("_DiscoveredSensorsStore.addOrUpdateSensor", [&] {
    // Untracked, so a reaction that calls this does not come to depend on the entry it writes. The
    // pointer refers to the map's own value and is used only before the set below.
    const NearbySensorPtr* existing = base::rx::untracked([&] { return sensorsMap_.get(id); });
    NearbySensorPtr merged;
    if (!existing) {
      merged = std::make_shared<const NearbySensor>(sensor);
    } else {
      // Builds a new entry instead of editing the old one, so a reader still holding the earlier
      // pointer keeps an unchanged snapshot. An entry with mdns that meets an incoming room and
      // bluetooth becomes room,mdns,bluetooth.
      merged = std::make_shared<const NearbySensor>(
          (**existing).copyWith({sensor.room, sensor.mdnsResult, sensor.bluetoothResult, sensor.apiResult}));
    }
    // Must come before the set, which moves `merged` away.
    ulvi::smartPrint("[DiscoveredSensorsStore] merge " + id + " incoming=" + presentFields(sensor) +
                     " merged=" + presentFields(*merged));
    sensorsMap_.set(id, std::move(merged));
  });
}

void DiscoveredSensorsStore::removeSensor(const std::string& id) {
  base::rx::action("_DiscoveredSensorsStore.removeSensor", [&] { sensorsMap_.erase(id); });
}

void DiscoveredSensorsStore::recordRssi(const std::string& address, std::int64_t rssi) {
  if (address.empty()) return;
  std::string key = address;
  // Makes "aa:bb:0c" and "AA:BB:0C" share one sample. The cast to unsigned char is needed because
  // toupper is undefined for negative char values other than EOF.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  base::rx::action("_DiscoveredSensorsStore.recordRssi", [&] {
    rssiByAddress_.set(key, RssiSample{rssi, base::sys::Clock::current().now()});
  });
}

NearbySensorPtr DiscoveredSensorsStore::getSensorById(const std::string& id) const {
  const NearbySensorPtr* found = sensorsMap_.get(id);
  return found ? *found : nullptr;
}

base::async::Task<void> DiscoveredSensorsStore::initialize() {
  try {
    // The fleet store is kept once found. If the lookup throws, no watch is started, and a later
    // call tries both again.
    if (!fleetStore_) {
      auto& locator = locator_ ? *locator_ : ulvi::di::ServiceLocator::current();
      fleetStore_ = locator.get<ulvi::CurrentOrganizationInterface>();
    }
    // The wizard initializes the service each time it opens: one watch is enough.
    if (!watch_.active()) watch_ = scheduler_->every(kOrganizationWatchPeriod, [this] { onWatchTick(); });
  } catch (const std::exception& e) {
    ulvi::smartPrint(std::string("[DiscoveredSensorsStore] initialize failed: ") + e.what());
  }
  co_return;
}

void DiscoveredSensorsStore::onWatchTick() {
  try {
    auto organization = base::rx::untracked([&] { return fleetStore_ ? fleetStore_->currentOrganization() : nullptr; });
    // No organization reads as an empty id, which is also the initial value, so ticks before the
    // first login change nothing.
    std::string oid = organization ? base::rx::untracked([&] { return organization->oid(); }) : std::string();
    const std::string previous = currentOrganizationId_.peek();
    if (oid == previous) return;
    // Stored before acting, so the next tick sees equal ids and a change is handled once. From ""
    // to "A" keeps the entries, "A" to "B" clears them, and "B" to "" forgets the organization. A
    // logout and a new login between two ticks looks like "A" to "B".
    base::rx::action("_DiscoveredSensorsStore.setCurrentOrganizationId", [&] { currentOrganizationId_.set(oid); });
    // No organization any more (a logout): what the session's organization gave goes with it.
    if (oid.empty()) {
      _forgetOrganization();
      return;
    }
    // The first organization of the session replaces none: what the sources found before it stays (the Bluetooth
    // source reports a device once, so a sighting cleared here would not come back while it stays in range).
    if (previous.empty()) return;
    _refreshSensorsFromFleet().detach();
  } catch (const std::exception& e) {
    ulvi::smartPrint(std::string("[DiscoveredSensorsStore] organization check failed: ") + e.what());
  }
}

void DiscoveredSensorsStore::_forgetOrganization() {
  bool dropped = false;
  base::rx::action("_DiscoveredSensorsStore._forgetOrganization", [&] {
    // Walks the ids rather than the map, since the body erases and replaces entries.
    for (const auto& id : base::rx::untracked([&] { return sensorsMap_.keys(); })) {
      // Holds its own reference, so the entry stays valid after the map lets go of it below.
      const NearbySensorPtr entry = *base::rx::untracked([&] { return sensorsMap_.get(id); });
      if (!entry->room && !entry->apiResult) continue;
      dropped = true;
      // With neither local sighting left, nothing would remain of the entry: one with only a room
      // is erased, while one with a room and mDNS keeps just the mDNS sighting.
      if (!entry->mdnsResult && !entry->bluetoothResult) {
        sensorsMap_.erase(id);
        continue;
      }
      sensorsMap_.set(id, std::make_shared<const NearbySensor>(NearbySensor{
                              .mdnsResult = entry->mdnsResult, .bluetoothResult = entry->bluetoothResult}));
    }
  });
  // The entries held the session's last rooms (the logout handed its memory back before this tick): glibc keeps
  // what they freed for the process unless told.
  if (dropped) malloc_trim(0);
}

// Reads the organization again and leaves the maps alone if there is none. The clearing is one
// action, so observers see both maps emptied together. Signal samples in rssiByAddress_ are not
// touched.
base::async::Task<void> DiscoveredSensorsStore::_refreshSensorsFromFleet() {
  try {
    auto organization = base::rx::untracked([&] { return fleetStore_ ? fleetStore_->currentOrganization() : nullptr; });
    if (!organization) co_return;
    // Everything gathered belonged to the previous organization. The rooms of technical roomsets would be
    // added back here; there are none to add (see the header).
    base::rx::action("_DiscoveredSensorsStore._refreshSensorsFromFleet", [&] {
      sensorsMap_.clear();
      ssidMap_.clear();
    });
  } catch (const std::exception& e) {
    ulvi::smartPrint(std::string("[DiscoveredSensorsStore] fleet refresh failed: ") + e.what());
  }
}

// Goes through the tracked getters, so a reaction that prints the store also depends on what they
// read. Lists appear as their sizes, not their contents.
std::string DiscoveredSensorsStore::toString() const {
  return "DiscoveredSensorsStore(currentOrganizationId: " + currentOrganizationId() +
         ", allSensors: " + std::to_string(allSensors().size()) +
         ", bluetoothSensors: " + std::to_string(bluetoothSensors().size()) +
         ", mdnsSensors: " + std::to_string(mdnsSensors().size()) +
         ", apiSensors: " + std::to_string(apiSensors().size()) +
         ", totalSensorsCount: " + std::to_string(totalSensorsCount()) +
         ", filteredSensors: " + std::to_string(filteredSensors().size()) +
         ", onlineSensors: " + std::to_string(onlineSensors().size()) +
         ", hasSensors: " + (hasSensors() ? "true" : "false") +
         ", filteredSensorsCount: " + std::to_string(filteredSensorsCount()) +
         ", configurableSensors: " + std::to_string(configurableSensors().size()) +
         ", configurableSensorsCount: " + std::to_string(configurableSensorsCount()) +
         ", allSsids: " + std::to_string(allSsids().size()) +
         ", totalSsidsCount: " + std::to_string(totalSsidsCount()) + ")";
}

}  // namespace tevra::services::discovery
