#pragma once

// The player's own controls over the picture: a bottom bar (seek bar, position and duration, play or pause,
// full screen) that hides 3 s after the pointer left, never in full screen. A tap on the picture toggles
// playback and shows the bar.

#include <gtkmm/eventbox.h>

#include <chrono>
#include <functional>

#include "base/async/scheduler.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace Gtk {
class Button;
class Label;
class Revealer;
class Scale;
}  // namespace Gtk

namespace tevra::video_player {

class MediaPlayer;

class VideoControlsOverlay final : public Gtk::EventBox {
 public:
  static constexpr std::chrono::milliseconds kHideDelay{3000};
  static constexpr int kFadeMs = 300;

  struct Args {
    MediaPlayer* player = nullptr;
    bool showControls = true;
    std::function<void(bool)> onVisibilityChanged{};
    std::function<void()> onFullscreen{};
    bool isFullscreen = false;
  };

  VideoControlsOverlay(Args args, base::async::Scheduler& scheduler);
  ~VideoControlsOverlay() override;

  // The host's new arguments.
  void update(bool showControls, bool isFullscreen);

  bool shown() const { return shown_; }
  Gtk::Scale& seekBar() const { return *seek_; }
  Gtk::Button& playButton() const { return *play_; }
  Gtk::Button* fullscreenButton() const { return fullscreen_; }

  void pointerEntered();
  void pointerLeft();
  void tapPicture();

 private:
  void startHideTimer();
  void setShown(bool shown);
  void seekTo(double value);

  Args args_;
  base::async::Scheduler& scheduler_;
  bool shown_ = false;
  double duration_ = 0;
  bool writingSeek_ = false;
  Gtk::Revealer* bar_ = nullptr;
  Gtk::Scale* seek_ = nullptr;
  Gtk::Label* position_ = nullptr;
  Gtk::Label* durationLabel_ = nullptr;
  Gtk::Button* play_ = nullptr;
  Gtk::Button* fullscreen_ = nullptr;
  base::async::TimerHandle hideTimer_;
  ui::Scope scope_;
};

}  // namespace tevra::video_player
