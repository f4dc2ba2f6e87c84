#pragma once

#include "engine/plugin_registrar.h"

// The window manager plug-in: shows, hides, focuses and closes the window; close prevention for the tray.
namespace plugins {
inline constexpr const char* kWindowManagerPlugin = "WindowManagerPlugin";
inline constexpr const char* kWindowManagerPluginMethodChannel = "window_manager/methods";
}  // namespace plugins

extern "C" void window_manager_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
