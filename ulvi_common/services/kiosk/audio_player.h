#pragma once

#include <memory>
#include <string>

#include "base/async/task.h"

namespace engine {
class BinaryMessenger;
}

namespace ulvi {

// The sound player the alert sound drives. Each operation completes once the player has done it, and
// fails (throws) when it could not.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  // Opens `url` ("asset:///assets/...", "file:///...") from its beginning, repeating it without end when
  // `loop`; ready to play, not playing.
  virtual base::async::Task<void> open(std::string url, bool loop) = 0;
  virtual base::async::Task<void> play() = 0;
  // Pauses; the media stays open.
  virtual base::async::Task<void> pause() = 0;
};

// The audio player plug-in behind its channel "audio_player/methods" (methods "open" {url, loop}, "play",
// "pause"). A failure of the plug-in is an engine::PlatformException.
std::unique_ptr<AudioPlayer> makeChannelAudioPlayer(engine::BinaryMessenger& messenger);

}  // namespace ulvi
