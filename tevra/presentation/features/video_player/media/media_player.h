#pragma once

// What the event video views need of a media player: open a stream (playing or paused at its start), play,
// pause, seek, the playing flag, position and duration as tracked cells, the picture widget and disposal.
// GstMediaPlayer is the real one; the tests drive a stand-in. Loop thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable.h"

namespace Gtk {
class Widget;
}

namespace tevra::video_player {

struct MediaPlayerOptions {
  // The thumbnails' players show no text track.
  bool subtitles = true;
};

class MediaPlayer {
 public:
  using Millis = std::chrono::milliseconds;
  virtual ~MediaPlayer();

  // Opens `uri` (http or https only; anything else fails) and starts playback when `play`, else prerolls
  // paused at the start. Completes once the media is ready; fails when it cannot be opened.
  virtual base::async::Task<void> open(std::string uri, bool play) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Completes once the new position is shown.
  virtual base::async::Task<void> seek(Millis position) = 0;
  // Stops and frees the media; the player does nothing afterwards.
  virtual void dispose() = 0;
  // The picture (black where there is none): one widget for the player's life, moved for the full screen.
  virtual Gtk::Widget& view() = 0;

  // Tracked.
  bool playing() const { return playing_.get(); }
  Millis position() const { return position_.get(); }
  Millis duration() const { return duration_.get(); }

 protected:
  base::rx::Observable<bool> playing_{false, "MediaPlayer.playing"};
  base::rx::Observable<Millis> position_{Millis(0), "MediaPlayer.position"};
  base::rx::Observable<Millis> duration_{Millis(0), "MediaPlayer.duration"};
};

using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>(MediaPlayerOptions)>;

// Starts the media engine; true when it runs. Idempotent.
bool ensureMediaEngine();
// GstMediaPlayer, after ensureMediaEngine.
MediaPlayerFactory defaultMediaPlayerFactory();

}  // namespace tevra::video_player
