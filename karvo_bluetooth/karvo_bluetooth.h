#pragma once

#include <optional>
#include <string>

#include "base/async/task.h"
#include "karvo_bluetooth/discovery_stream.h"
#include "karvo_bluetooth/records.h"

namespace karvo_bluetooth {

// Holds nothing: every call forwards to the platform instance. Create one wherever needed.
class KarvoBluetooth {
 public:
  base::async::Task<std::optional<bool>> isAvailable();
  base::async::Task<std::optional<bool>> isEnabled();
  // The shared secret; it goes to the native side only and is never printed.
  base::async::Task<void> setAuthSecret(std::string secret);
  DiscoveryStream startDiscovery();
  base::async::Task<void> cancelDiscovery();
  base::async::Task<bool> bondDeviceAtAddress(std::string address);
  base::async::Task<BluetoothBondState> getBondStateForAddress(std::string address);
};

}  // namespace karvo_bluetooth
