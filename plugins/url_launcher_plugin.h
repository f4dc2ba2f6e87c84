#pragma once

#include "engine/plugin_registrar.h"

// The url launcher plug-in: opens links in the system's browser.
namespace plugins {
inline constexpr const char* kUrlLauncherPlugin = "UrlLauncherPlugin";
inline constexpr const char* kUrlLauncherPluginMethodChannel = "url_launcher/methods";
}  // namespace plugins

extern "C" void url_launcher_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
