#pragma once

// The records of sensor discovery: one sighting by one source (DiscoveredSensor), one entry of the nearby
// sensors store merging a sensor's room and sightings (NearbySensor), and a Bluetooth signal sample.
// All three are values: changes build new ones.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace ulvi {
class ObservableRoom;
}

namespace tevra::services::discovery {

using LocalTime = std::chrono::system_clock::time_point;

// Values of the "source" detail that decide the slot of a sighting.
inline constexpr const char* kSourceMdns = "mDNS/Bonjour";
inline constexpr const char* kSourceBluetooth = "Bluetooth";
inline constexpr const char* kSourceApi = "API";

struct DiscoveredSensor {
  std::string id{};
  std::string hostname{};
  std::optional<std::string> ipAddress{};
  std::string serviceType{};
  std::optional<std::int64_t> port{};
  std::optional<std::string> version{};
  std::optional<std::string> serial{};
  std::optional<std::string> macAddress{};
  // A JSON object of the source's own values ("source", "hostname", "serial", "serialNumber", "rssi", ...).
  base::json::Json details = base::json::Json::object();
  LocalTime lastSeen{};

  // The detail `key` when it is a string, else none.
  std::optional<std::string> detailString(const std::string& key) const;
  std::string toString() const;
  bool operator==(const DiscoveredSensor&) const = default;
};

struct NearbySensor {
  std::shared_ptr<ulvi::ObservableRoom> room{};
  std::optional<DiscoveredSensor> mdnsResult{};
  std::optional<DiscoveredSensor> bluetoothResult{};
  std::optional<DiscoveredSensor> apiResult{};

  // "API", "mDNS", "Bluetooth", for the slots that are filled, in this order.
  std::vector<std::string> activeDiscoveryMethods() const;
  // The room's serial, else the id of the first sighting (mDNS, Bluetooth, API), else "Unknown".
  std::string primaryId() const;
  // The room's host name, else the host name of the first sighting, else "Unknown".
  std::string primaryName() const;

  // Each given value replaces its field; none keeps the current one (nothing can be cleared this way).
  struct Changes {
    std::shared_ptr<ulvi::ObservableRoom> room;
    std::optional<DiscoveredSensor> mdnsResult;
    std::optional<DiscoveredSensor> bluetoothResult;
    std::optional<DiscoveredSensor> apiResult;
  };
  NearbySensor copyWith(Changes changes) const;

  // The first present sighting in the order mDNS, Bluetooth, API, or null.
  const DiscoveredSensor* firstSighting() const;
  std::string toString() const;
  bool operator==(const NearbySensor&) const = default;
};

struct RssiSample {
  std::int64_t rssi = 0;
  LocalTime recordedAt{};
  bool operator==(const RssiSample&) const = default;
};

}  // namespace tevra::services::discovery
