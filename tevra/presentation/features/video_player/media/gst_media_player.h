#pragma once

// The media player over GStreamer: a playbin whose picture goes to a gtksink widget (not the GL sink, so a
// virtual display works). Bus messages arrive on the default main context; the position is polled every
// 200 ms while the picture is on screen.

#include <memory>
#include <optional>
#include <string>

#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "tevra/presentation/features/video_player/media/media_player.h"

namespace tevra::video_player {

struct GstPendingStops;

class GstMediaPlayer final : public MediaPlayer {
 public:
  static constexpr Millis kPositionPoll{200};

  explicit GstMediaPlayer(MediaPlayerOptions options = {});
  ~GstMediaPlayer() override;
  GstMediaPlayer(const GstMediaPlayer&) = delete;
  GstMediaPlayer& operator=(const GstMediaPlayer&) = delete;

  base::async::Task<void> open(std::string uri, bool play) override;
  void play() override;
  void pause() override;
  base::async::Task<void> seek(Millis position) override;
  void dispose() override;
  Gtk::Widget& view() override;

  // The last error the engine reported (empty: none), for logs and tests.
  const std::string& lastError() const { return lastError_; }

 private:
  struct Engine;
  void onAsyncDone();
  void onError(std::string message);
  void queryDuration();
  void pollPosition();

  std::unique_ptr<Engine> engine_;
  // The stops of this pipeline still running off the loop; shared with them, as they may end after the player.
  std::shared_ptr<GstPendingStops> stops_;
  std::optional<base::async::Completer<void>> opening_;
  std::optional<base::async::Completer<void>> seeking_;
  std::string lastError_;
  base::async::TimerHandle poll_;
  bool disposed_ = false;
  // At the end of the stream: a play starts again from the start, as a person means by it.
  bool ended_ = false;
};

}  // namespace tevra::video_player
