#pragma once

#include "engine/plugin_registrar.h"

// The Bluetooth plug-in (channels "karvo_bluetooth/..."): Bluetooth classic access to sensors: discovery, bonding,
// RFCOMM links.
namespace plugins {
inline constexpr const char* kKarvoBluetoothPlugin = "KarvoBluetoothPlugin";
inline constexpr const char* kKarvoBluetoothPluginMethodChannel = "karvo_bluetooth/methods";
inline constexpr const char* kKarvoBluetoothPluginDiscoveryChannel = "karvo_bluetooth/discovery";
inline constexpr const char* kKarvoBluetoothPluginDebugChannel = "karvo_bluetooth/debug";
}  // namespace plugins

extern "C" void karvo_bluetooth_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
