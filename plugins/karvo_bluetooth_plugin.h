#pragma once

#include <functional>
#include <memory>

#include "base/async/task.h"
#include "engine/plugin_registrar.h"

typedef struct _GDBusConnection GDBusConnection;

namespace engine {
class BinaryMessenger;
}

// The Bluetooth plug-in (channels "karvo_bluetooth/..."): Bluetooth classic access to sensors: discovery, bonding,
// RFCOMM links.
namespace plugins {
inline constexpr const char* kKarvoBluetoothPlugin = "KarvoBluetoothPlugin";
inline constexpr const char* kKarvoBluetoothPluginMethodChannel = "karvo_bluetooth/methods";
inline constexpr const char* kKarvoBluetoothPluginDiscoveryChannel = "karvo_bluetooth/discovery";
inline constexpr const char* kKarvoBluetoothPluginDebugChannel = "karvo_bluetooth/debug";

class RfcommConnector;

struct KarvoBluetoothOptions {
  // The bus BlueZ is on (a new reference); default: the system bus, which GIO caches for the process.
  std::function<base::async::Task<GDBusConnection*>()> bus;
  // Default: RFCOMM through the kernel (makeBluezRfcommConnector).
  std::shared_ptr<RfcommConnector> connector;
  // Whether links can be made at all; default: the kernel offers RFCOMM sockets.
  std::function<bool()> hasRfcomm;
};

// The native side on the platform end `messenger`, on the GLib default loop (nothing blocks it): BlueZ over
// D-Bus for availability, discovery and bonding (with an agent of its own, NoInputNoOutput), links through the
// connector, one "karvo_bluetooth/read/<id>" channel per link. The secret stays in memory; the debug channel
// carries neither it nor payload bytes. Keep the result as long as the channels should answer.
std::shared_ptr<void> startKarvoBluetoothNative(engine::BinaryMessenger& messenger, KarvoBluetoothOptions options = {});
}  // namespace plugins

extern "C" void karvo_bluetooth_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
