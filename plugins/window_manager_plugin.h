#pragma once

#include "engine/plugin_registrar.h"

// The window manager plug-in: shows, hides, focuses and closes the window; close prevention for the tray.
//
// "window_manager/methods" (on the view's top-level window; without one every call answers "no_window"):
//   "ensureInitialized", "waitUntilReadyToShow": answer once the window exists.
//   "show", "focus" (present it), "hide", "close" (a close request, as the title bar's button makes).
//   "setPreventClose" {"isPreventClose": bool}; "isPreventClose" answers the flag.
// "window_manager/events": {"eventName": "close"} for each close request while close prevention is on;
// the window stays open. With prevention off a close request closes the window (and the program ends
// when it was its last one).
namespace plugins {
inline constexpr const char* kWindowManagerPlugin = "WindowManagerPlugin";
inline constexpr const char* kWindowManagerPluginMethodChannel = "window_manager/methods";
inline constexpr const char* kWindowManagerPluginEventChannel = "window_manager/events";

void registerWindowManagerPlugin(engine::PluginRegistrar& registrar);
}  // namespace plugins

extern "C" void window_manager_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
