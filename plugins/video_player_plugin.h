#pragma once

#include "engine/plugin_registrar.h"

// The video player plug-in: video output of the media player.
namespace plugins {
inline constexpr const char* kVideoPlayerPlugin = "VideoPlayerPlugin";
inline constexpr const char* kVideoPlayerPluginMethodChannel = "video_player/methods";
}  // namespace plugins

extern "C" void video_player_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
