/*
 * Turns sightings and merged entries into text and settles which source speaks for an entry. The
 * id and name of an entry come from its room when the room has them, and otherwise from the
 * sighting that firstSighting ranks highest; toString builds on both answers. Nothing here changes
 * an object in place: copyWith works on a copy, which lets the store share entries through
 * pointers to const.
 */
#include "tevra/services/discovery/discovered_sensor.h"

#include <ctime>

#include "ulvi_common/core/models/observables/observable_room.h"

namespace tevra::services::discovery {

namespace {

std::string orNull(const std::optional<std::string>& v) { return v ? *v : "null"; }
std::string orNull(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "null"; }

// localtime_r fills the caller's own tm instead of a static one shared between threads. With a
// four-digit year the text has 19 characters, well within the 32-byte buffer.
std::string localText(LocalTime t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  ::localtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

std::optional<std::string> DiscoveredSensor::detailString(const std::string& key) const {
  if (!details.is_object()) return std::nullopt;
  auto it = details.find(key);
  if (it == details.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string DiscoveredSensor::toString() const {
  return "DiscoveredSensor(id: " + id + ", hostname: " + hostname + ", ipAddress: " + orNull(ipAddress) +
         ", serviceType: " + serviceType + ", port: " + orNull(port) + ", version: " + orNull(version) +
         ", serial: " + orNull(serial) + ", macAddress: " + orNull(macAddress) + ", lastSeen: " + localText(lastSeen) +
         ")";
}

std::vector<std::string> NearbySensor::activeDiscoveryMethods() const {
  std::vector<std::string> out;
  if (apiResult) out.emplace_back("API");
  if (mdnsResult) out.emplace_back("mDNS");
  if (bluetoothResult) out.emplace_back("Bluetooth");
  return out;
}

// The pointer leads into this entry's own slot, so it must not outlive the entry or a change of
// that slot.
const DiscoveredSensor* NearbySensor::firstSighting() const {
  if (mdnsResult) return &*mdnsResult;
  if (bluetoothResult) return &*bluetoothResult;
  if (apiResult) return &*apiResult;
  return nullptr;
}

std::string NearbySensor::primaryId() const {
  // A room without a serial does not end the search: the sightings are asked next.
  if (room) {
    if (auto serial = room->serial()) return *serial;
  }
  if (const auto* s = firstSighting()) return s->id;
  return "Unknown";
}

std::string NearbySensor::primaryName() const {
  if (room) {
    if (auto name = room->hostname()) return *name;
  }
  if (const auto* s = firstSighting()) return s->hostname;
  return "Unknown";
}

// An entry with only an mDNS sighting, given changes with only a Bluetooth one, comes back with
// both.
NearbySensor NearbySensor::copyWith(Changes changes) const {
  NearbySensor out = *this;
  if (changes.room) out.room = std::move(changes.room);
  if (changes.mdnsResult) out.mdnsResult = std::move(changes.mdnsResult);
  if (changes.bluetoothResult) out.bluetoothResult = std::move(changes.bluetoothResult);
  if (changes.apiResult) out.apiResult = std::move(changes.apiResult);
  return out;
}

std::string NearbySensor::toString() const {
  std::string methods = "[";
  // The opening bracket already counts as one character, so the first method gets no comma:
  // "[API", then "[API, mDNS".
  for (const auto& m : activeDiscoveryMethods()) methods += (methods.size() > 1 ? ", " : "") + m;
  methods += "]";
  std::string roomOid = room && room->oid() ? *room->oid() : "null";
  return "NearbySensor(id: " + primaryId() + ", name: " + primaryName() + ", room: " + roomOid +
         ", methods: " + methods + ")";
}

}  // namespace tevra::services::discovery
