#pragma once

#include <filesystem>
#include <string>

#include "engine/plugin_registrar.h"

// The audio player plug-in: plays the alert sound and the other sounds of the application.
namespace plugins {
inline constexpr const char* kAudioPlayerPlugin = "AudioPlayerPlugin";
inline constexpr const char* kAudioPlayerPluginMethodChannel = "audio_player/methods";

struct AudioPlayerOptions {
  // The GStreamer element that plays the sound ("fakesink" in tests); empty: $TEVRA_AUDIO_SINK when set,
  // else playbin's own choice of the system's audio output.
  std::string audioSink;
  // The folder "asset:///" URLs are read from; empty: the executable's folder (the bundle).
  std::filesystem::path bundleDir;
};

// One GStreamer playbin behind "audio_player/methods":
//   "open" {"url": "asset:///..." or "file:///...", "loop": bool}: loads the sound from its beginning, ready
//       to play; answers once it is ready, or with the error "open_failed".
//   "play": answers once it plays, or with "play_failed".
//   "pause": the sound stays open.
// A call that comes while another waits answers the waiting one with "interrupted". A looping sound starts
// again at its end. Without GStreamer every call answers "unavailable".
void registerAudioPlayerPlugin(engine::PluginRegistrar& registrar, AudioPlayerOptions options = {});
}  // namespace plugins

extern "C" void audio_player_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
