#pragma once

// The event video player of one alert: finds the video through the shared VideoPlayerStore, plays it, draws
// its own controls (play and pause, a seek bar with position and duration, full screen), and offers a retry
// when the stream has not started 15 s after opening. The host hands it another alert with setAlert.

#include <gtkmm/overlay.h>

#include <chrono>
#include <memory>
#include <string>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/video_player/media/media_player.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace Gtk {
class Box;
class Button;
class Scale;
}  // namespace Gtk

namespace ulvi {
class ObservableAlert;
}

namespace ui {
class LayerHandle;
}

namespace tevra::video_player {

class VideoPlayerStore;
class VideoControlsOverlay;

// 0:00, 1:05, 1:02:05.
std::string formatDuration(std::chrono::milliseconds duration);
// Paints `widget`'s background with a CSS colour ("black", "rgba(0,0,0,0.87)").
void paintBackground(Gtk::Widget& widget, const std::string& color);

class TevraVideoPlayer final : public Gtk::Overlay {
 public:
  static constexpr std::chrono::milliseconds kStreamStartTimeout{15'000};

  enum class StateLayer { none, loading, notAvailable, error, timedOut };

  struct Deps {
    // None: the locator's shared store.
    std::shared_ptr<VideoPlayerStore> store{};
    // None: GStreamer.
    MediaPlayerFactory players{};
    // None: Scheduler::current().
    base::async::Scheduler* scheduler = nullptr;
  };

  explicit TevraVideoPlayer(std::shared_ptr<ulvi::ObservableAlert> alert);
  TevraVideoPlayer(std::shared_ptr<ulvi::ObservableAlert> alert, Deps deps);
  ~TevraVideoPlayer() override;
  TevraVideoPlayer(const TevraVideoPlayer&) = delete;
  TevraVideoPlayer& operator=(const TevraVideoPlayer&) = delete;

  // Another alert: a different video is looked up afresh; the same video changes nothing.
  void setAlert(std::shared_ptr<ulvi::ObservableAlert> alert);

  // For the host and the tests.
  StateLayer stateLayer() const { return layer_; }
  bool streamStarted() const { return streamStarted_; }
  bool controlsShown() const;
  bool isFullscreen() const;
  MediaPlayer* player() const { return player_.get(); }
  Gtk::Scale* seekBar() const;
  Gtk::Button* playButton() const;
  Gtk::Button* fullscreenButton() const;
  Gtk::Button* retryButton() const { return retry_; }
  // The controls in use: the full-screen page's while it is open.
  VideoControlsOverlay* controls() const;
  void openFullscreen();
  void closeFullscreen();

 private:
  void onVideoLoaded();
  void startStreamTimeout();
  void retry();
  void rebuildStateLayer();
  MediaPlayer& ensurePlayer();

  std::shared_ptr<ulvi::ObservableAlert> alert_;
  std::shared_ptr<VideoPlayerStore> store_;
  MediaPlayerFactory players_;
  base::async::Scheduler& scheduler_;
  std::unique_ptr<MediaPlayer> player_;
  Gtk::Box* videoSlot_ = nullptr;
  Gtk::Box* stateBox_ = nullptr;
  Gtk::Button* retry_ = nullptr;
  VideoControlsOverlay* overlay_ = nullptr;
  StateLayer layer_ = StateLayer::none;
  bool showControls_ = true;
  bool streamStarted_ = false;
  bool streamTimedOut_ = false;
  base::async::TimerHandle streamTimeout_;
  base::rx::Disposer durationSubscription_;
  struct Fullscreen;
  std::unique_ptr<Fullscreen> fullscreen_;
  ui::Scope scope_;
};

}  // namespace tevra::video_player
