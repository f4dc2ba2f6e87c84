#pragma once

#include "engine/plugin_registrar.h"

// The audio player plug-in: plays the alert sound and the other sounds of the application.
namespace plugins {
inline constexpr const char* kAudioPlayerPlugin = "AudioPlayerPlugin";
inline constexpr const char* kAudioPlayerPluginMethodChannel = "audio_player/methods";
}  // namespace plugins

extern "C" void audio_player_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
