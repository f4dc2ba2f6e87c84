#pragma once

#include "engine/plugin_registrar.h"

// The secure storage plug-in: the machine's secret store behind the application's secure storage.
namespace plugins {
inline constexpr const char* kSecureStoragePlugin = "SecureStoragePlugin";
inline constexpr const char* kSecureStoragePluginMethodChannel = "secure_storage/methods";
}  // namespace plugins

extern "C" void secure_storage_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
