/*
 * Holds the value types that pass Bluetooth data around once it has left the engine's maps. The
 * two code types can be made from a number only through their factories, which fold unknown codes
 * to 0, and the records use them as members that start as unknown. Devices compare and hash by
 * address, so they can serve as keys in unordered containers.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/value.h"

namespace karvo_bluetooth {

using LocalTime = std::chrono::system_clock::time_point;

class BluetoothDeviceType {
 public:
  static BluetoothDeviceType fromCode(std::int64_t code);
  static BluetoothDeviceType unknown() { return BluetoothDeviceType(0); }
  int code() const { return code_; }
  std::string name() const;
  std::string toString() const { return "BluetoothDeviceType." + name(); }
  bool operator==(const BluetoothDeviceType& other) const { return code_ == other.code_; }

 private:
  explicit BluetoothDeviceType(int code) : code_(code) {}
  // Stays within 0 to 3, since the constructor is private and fromCode folds everything else to 0.
  int code_;
};

class BluetoothBondState {
 public:
  static BluetoothBondState fromCode(std::int64_t code);
  static BluetoothBondState unknown() { return BluetoothBondState(0); }
  int code() const { return code_; }
  std::string name() const;
  bool isBonded() const { return code_ == 12; }
  std::string toString() const { return "BluetoothBondState." + name(); }
  bool operator==(const BluetoothBondState& other) const { return code_ == other.code_; }

 private:
  explicit BluetoothBondState(int code) : code_(code) {}
  // Either 0 or 10 to 12, so isBonded can test for the single value 12.
  int code_;
};

// Equal when the addresses are; name, type and bond state play no part.
struct BluetoothDevice {
  std::optional<std::string> name;
  std::string address;
  BluetoothDeviceType type = BluetoothDeviceType::unknown();
  BluetoothBondState bondState = BluetoothBondState::unknown();

  // Throws std::invalid_argument when the map has no text "address".
  static BluetoothDevice fromMap(const engine::Value& map);
  // The comparison is on the exact text: "AA:01" and "aa:01" count as two devices.
  bool operator==(const BluetoothDevice& other) const { return address == other.address; }
};

struct BluetoothDiscoveryResult {
  BluetoothDevice device;
  std::int64_t rssi = 0;
  // Taken from the clock when the record is built, not read from the map. The system clock can be
  // set back, so a later result may carry an earlier time.
  LocalTime discoverDate = std::chrono::system_clock::now();

  // Throws std::invalid_argument when "device" is no map or "rssi" is present but no integer.
  static BluetoothDiscoveryResult fromMap(const engine::Value& map);
};

struct RssiUpdate {
  std::string address;
  std::int64_t rssi = 0;
  LocalTime sampledAt = std::chrono::system_clock::now();

  // Does not reject incomplete maps: without a text address the field stays empty, and without a
  // number rssi stays 0.
  static RssiUpdate fromMap(const engine::Value& map);
};

}  // namespace karvo_bluetooth

template <>
struct std::hash<karvo_bluetooth::BluetoothDevice> {
  // Must use no field that equality ignores: with the name mixed in, two equal devices could hash
  // differently and a set could hold both.
  std::size_t operator()(const karvo_bluetooth::BluetoothDevice& d) const noexcept {
    return std::hash<std::string>{}(d.address);
  }
};
