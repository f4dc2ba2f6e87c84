#pragma once

#include "engine/plugin_registrar.h"

// The tray plug-in: the tray icon and its menu.
namespace plugins {
inline constexpr const char* kTrayPlugin = "TrayPlugin";
inline constexpr const char* kTrayPluginMethodChannel = "tray/methods";
}  // namespace plugins

extern "C" void tray_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
