#pragma once

#include <chrono>
#include <filesystem>

#include "engine/plugin_registrar.h"

// The tray plug-in: the tray icon and its menu, as a StatusNotifierItem on the session bus
// (libayatana-appindicator3).
//
// "tray/methods":
//   "setIcon" {"iconPath": path under the bundle ("assets/icons/x.png") or absolute}: shows the icon and
//       answers {"shown": bool, "reason": text}: shown once a tray host (the StatusNotifierWatcher) took it;
//       not shown when there is no session bus, no tray host, or the host did not confirm within the bound.
//   "setContextMenu" {"items": [{"key": text, "label": text} or {"type": "separator"}]}.
//   "popUpContextMenu": pops the menu up at the pointer.
//   "destroy": removes the icon.
// "tray/events": {"eventName": "menuItemClick", "key": text} when a menu item is chosen;
//   {"eventName": "connectionChanged", "connected": bool} when the tray host goes away or comes back.
//   A StatusNotifierItem host shows the menu on a click itself, so no press events ("mouseDown",
//   "rightMouseDown") come from it; a middle click chooses the first item.
//
// The launcher removes DBUS_SESSION_BUS_ADDRESS, so the session bus is the socket "bus" in the user's
// runtime folder; without that socket nothing touches D-Bus (GLib would otherwise try to launch a bus).
namespace plugins {
inline constexpr const char* kTrayPlugin = "TrayPlugin";
inline constexpr const char* kTrayPluginMethodChannel = "tray/methods";
inline constexpr const char* kTrayPluginEventChannel = "tray/events";

struct TrayOptions {
  // The session bus socket looked for when DBUS_SESSION_BUS_ADDRESS is unset; empty: $XDG_RUNTIME_DIR/bus.
  std::filesystem::path busSocket;
  // The folder relative icon paths are read from; empty: the executable's folder (the bundle).
  std::filesystem::path bundleDir;
  // How long "setIcon" waits for the tray host's confirmation.
  std::chrono::milliseconds confirmBound{5000};
};

void registerTrayPlugin(engine::PluginRegistrar& registrar, TrayOptions options = {});
}  // namespace plugins

extern "C" void tray_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
