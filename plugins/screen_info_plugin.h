#pragma once

#include "engine/plugin_registrar.h"

// The screen info plug-in: the displays and their sizes, for the window manager.
namespace plugins {
inline constexpr const char* kScreenInfoPlugin = "ScreenInfoPlugin";
inline constexpr const char* kScreenInfoPluginMethodChannel = "screen_info/methods";
}  // namespace plugins

extern "C" void screen_info_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
