/*
 * Turns loosely typed engine maps into device, discovery and signal records, and raw integer codes
 * into small value types. A discovery result gets its device from the device parser, so that
 * parser's exceptions reach the caller of either. Bad required parts throw std::invalid_argument;
 * a name, type or bond state of the wrong kind just leaves the default standing.
 */
#include "karvo_bluetooth/records.h"

#include <stdexcept>

namespace karvo_bluetooth {

BluetoothDeviceType BluetoothDeviceType::fromCode(std::int64_t code) {
  // The range is tested on the 64-bit value, before narrowing: 4294967297 gives 0 here, where a
  // bare cast to int would typically wrap to 1 and pass for "classic".
  return BluetoothDeviceType(code >= 0 && code <= 3 ? static_cast<int>(code) : 0);
}

std::string BluetoothDeviceType::name() const {
  switch (code_) {
    case 1:
      return "classic";
    case 2:
      return "le";
    case 3:
      return "dual";
    default:
      return "unknown";
  }
}

BluetoothBondState BluetoothBondState::fromCode(std::int64_t code) {
  // The known codes start at 10, so 0 is free to mean unknown; 9 and 13 both end there.
  return BluetoothBondState(code >= 10 && code <= 12 ? static_cast<int>(code) : 0);
}

std::string BluetoothBondState::name() const {
  switch (code_) {
    case 10:
      return "none";
    case 11:
      return "bonding";
    case 12:
      return "bonded";
    default:
      return "unknown";
  }
}

BluetoothDevice BluetoothDevice::fromMap(const engine::Value& map) {
  if (!map.is<engine::Value::Map>()) throw std::invalid_argument("device is not a map");
  BluetoothDevice d;
  if (auto* n = map["name"].getIf<std::string>()) d.name = *n;
  auto* address = map["address"].getIf<std::string>();
  if (!address) throw std::invalid_argument("device has no address");
  d.address = *address;
  if (auto* t = map["type"].getIf<std::int64_t>()) d.type = BluetoothDeviceType::fromCode(*t);
  if (auto* b = map["bondState"].getIf<std::int64_t>()) d.bondState = BluetoothBondState::fromCode(*b);
  return d;
}

BluetoothDiscoveryResult BluetoothDiscoveryResult::fromMap(const engine::Value& map) {
  const auto& device = map["device"];
  if (!device.is<engine::Value::Map>()) throw std::invalid_argument("discovery result has no device map");
  BluetoothDiscoveryResult r{BluetoothDevice::fromMap(device)};
  const auto& rssi = map["rssi"];
  // A null rssi keeps the default 0, but a floating-point one such as -60.0 is refused, unlike in
  // RssiUpdate.
  if (!rssi.isNull()) {
    auto* i = rssi.getIf<std::int64_t>();
    if (!i) throw std::invalid_argument("rssi is not an integer");
    r.rssi = *i;
  }
  return r;
}

RssiUpdate RssiUpdate::fromMap(const engine::Value& map) {
  RssiUpdate u;
  if (auto* a = map["address"].getIf<std::string>()) u.address = *a;
  if (auto* i = map["rssi"].getIf<std::int64_t>()) {
    u.rssi = *i;
  } else if (auto* d = map["rssi"].getIf<double>()) {
    // The cast cuts toward zero: -67.8 becomes -67.
    u.rssi = static_cast<std::int64_t>(*d);
  }
  return u;
}

}  // namespace karvo_bluetooth
