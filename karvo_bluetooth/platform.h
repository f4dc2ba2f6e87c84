#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/task.h"
#include "engine/event_channel.h"
#include "engine/value.h"
#include "karvo_bluetooth/discovery_stream.h"
#include "karvo_bluetooth/records.h"

namespace engine {
class BinaryMessenger;
}

namespace karvo_bluetooth {

// Everything the application asks of the plug-in's native side. One process-wide instance; tests
// install their own through setInstance.
class KarvoBluetoothPlatform {
 public:
  virtual ~KarvoBluetoothPlatform() = default;

  virtual base::async::Task<std::optional<bool>> isAvailable() = 0;
  virtual base::async::Task<std::optional<bool>> isEnabled() = 0;
  virtual base::async::Task<void> setAuthSecret(std::string secret) = 0;
  virtual DiscoveryStream startDiscovery() = 0;
  // Never fails.
  virtual base::async::Task<void> cancelDiscovery() = 0;
  virtual base::async::Task<bool> bondDeviceAtAddress(std::string address) = 0;
  virtual base::async::Task<BluetoothBondState> getBondStateForAddress(std::string address) = 0;
  virtual base::async::Broadcast<RssiUpdate>& rssiUpdates() = 0;

  // The connection primitives BluetoothConnection is built on.
  virtual base::async::Task<std::int64_t> connect(std::string address) = 0;
  virtual base::async::Task<void> write(std::int64_t id, engine::Bytes bytes) = 0;
  virtual base::async::Task<void> disconnect(std::int64_t id) = 0;
  virtual engine::EventSubscription listenRead(std::int64_t id, engine::EventChannel::OnEvent onEvent,
                                               engine::EventChannel::OnError onError,
                                               engine::EventChannel::OnDone onDone) = 0;

  // The installed instance; else a MethodChannelKarvoBluetooth on the messenger given to useMessenger,
  // created on first use. Throws base::async::StateError when neither exists.
  static std::shared_ptr<KarvoBluetoothPlatform> instance();
  // Installs `platform` (nullptr forgets it) and returns the previous one.
  static std::shared_ptr<KarvoBluetoothPlatform> setInstance(std::shared_ptr<KarvoBluetoothPlatform> platform);
  // The application's end of the channels (Host::messenger()); it must outlive the instance.
  static void useMessenger(engine::BinaryMessenger* messenger);
};

}  // namespace karvo_bluetooth
