#pragma once

#include "engine/plugin_registrar.h"

// The media libraries plug-in: the native media libraries of the media player.
namespace plugins {
inline constexpr const char* kMediaLibrariesPlugin = "MediaLibrariesPlugin";
inline constexpr const char* kMediaLibrariesPluginMethodChannel = "media_libraries/methods";
}  // namespace plugins

extern "C" void media_libraries_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
