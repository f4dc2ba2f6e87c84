/*
 * Lays playback controls over the picture and keeps them in step with a MediaPlayer. Clicks, taps
 * and seeks go out as calls on the player, while the icon, seek bar and times are written by
 * reactions to what the player reports, so the screen shows its real state and not the request.
 * Visibility runs apart from that: pointer, focus or tap shows the bar and stops the hide timer,
 * and the pointer's leaving starts it, except in full screen, where the timer is refused.
 */
#include "tevra/presentation/features/video_player/widgets/video_controls_overlay.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>
#include <gtkmm/scale.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/rx/batch.h"
#include "tevra/presentation/features/video_player/media/media_player.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_player.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::video_player {

using Millis = std::chrono::milliseconds;

namespace {
// A seek the engine refuses changes nothing on screen.
base::async::Task<void> seekQuietly(MediaPlayer* player, Millis target) {
  // The task is detached, so no caller is left to receive an exception.
  try {
    co_await player->seek(target);
  } catch (...) {
  }
}
}  // namespace

VideoControlsOverlay::VideoControlsOverlay(Args args, base::async::Scheduler& scheduler)
    : args_(std::move(args)), scheduler_(scheduler) {
  set_name("video_controls");
  // Without a visible window the event box draws nothing over the picture, and with the window
  // below its child, the buttons and the seek bar get their events first.
  set_visible_window(false);
  set_above_child(false);
  add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_RELEASE_MASK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The picture above the bar: a tap there toggles playback.
  auto* picture = ui::named<Gtk::EventBox>("video_picture");
  picture->set_visible_window(false);
  picture->set_vexpand(true);
  picture->add_events(Gdk::BUTTON_RELEASE_MASK);
  scope_.connect(picture->signal_button_release_event(), [this](GdkEventButton*) {
    tapPicture();
    return true;
  });
  column->pack_start(*picture, Gtk::PACK_EXPAND_WIDGET);

  bar_ = ui::named<Gtk::Revealer>("video_control_bar");
  bar_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_CROSSFADE);
  bar_->set_transition_duration(kFadeMs);
  auto* barBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  barBox->get_style_context()->add_class("video-control-bar");
  barBox->set_margin_start(12);
  barBox->set_margin_end(12);
  barBox->set_margin_bottom(8);

  seek_ = ui::named<Gtk::Scale>("video_seek", Gtk::ORIENTATION_HORIZONTAL);
  // The scale holds a fraction of the duration, so its range fits a video of any length. On a 60 s
  // video the steps of 0.01 and 0.1 are 0.6 s and 6 s.
  seek_->set_range(0, 1);
  seek_->set_increments(0.01, 0.1);
  seek_->set_draw_value(false);
  seek_->get_accessible()->set_name(ui::tr("video.position"));
  // The signal also fires when the position reaction writes the bar. Without the flag each
  // progress report would come back as a seek.
  scope_.connect(seek_->signal_value_changed(), [this] {
    if (!writingSeek_) seekTo(seek_->get_value());
  });
  barBox->pack_start(*seek_, Gtk::PACK_SHRINK);

  auto* times = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  position_ = ui::named<Gtk::Label>("video_position", "0:00");
  durationLabel_ = ui::named<Gtk::Label>("video_duration", "0:00");
  for (auto* label : {position_, durationLabel_}) label->get_style_context()->add_class("video-time");
  times->pack_start(*position_, Gtk::PACK_SHRINK);
  times->pack_end(*durationLabel_, Gtk::PACK_SHRINK);
  barBox->pack_start(*times, Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  play_ = ui::named<Gtk::Button>("video_play_pause");
  play_->set_relief(Gtk::RELIEF_NONE);
  scope_.connect(play_->signal_clicked(), [this] {
    if (!args_.player) return;
    if (args_.player->playing())
      args_.player->pause();
    else
      args_.player->play();
  });
  row->pack_start(*play_, Gtk::PACK_SHRINK);
  // The button exists only when a callback was given; otherwise fullscreen_ stays null, and the
  // focus loop below skips it.
  if (args_.onFullscreen) {
    fullscreen_ = ui::named<Gtk::Button>("video_fullscreen");
    fullscreen_->set_relief(Gtk::RELIEF_NONE);
    fullscreen_->set_image_from_icon_name("view-fullscreen-symbolic", Gtk::ICON_SIZE_BUTTON);
    // An icon alone: the tooltip names it, for a screen reader too.
    fullscreen_->set_tooltip_text(ui::tr("video.fullscreen"));
    fullscreen_->get_accessible()->set_name(ui::tr("video.fullscreen"));
    scope_.connect(fullscreen_->signal_clicked(), [this] {
      if (args_.onFullscreen) args_.onFullscreen();
    });
    row->pack_end(*fullscreen_, Gtk::PACK_SHRINK);
  }
  barBox->pack_start(*row, Gtk::PACK_SHRINK);
  bar_->add(*barBox);
  column->pack_end(*bar_, Gtk::PACK_SHRINK);
  add(*column);

  // The picture and the bar have input windows of their own, stacked over the overlay's: the pointer over
  // either is seen there, and a move from one to the other is a leave followed at once by an enter, which
  // stops the hide timer the leave started.
  for (Gtk::Widget* watched : std::initializer_list<Gtk::Widget*>{this, picture, bar_}) {
    watched->add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK);
    scope_.connect(watched->signal_enter_notify_event(), [this](GdkEventCrossing*) {
      pointerEntered();
      return false;
    });
    scope_.connect(watched->signal_leave_notify_event(), [this](GdkEventCrossing* event) {
      // Moving onto a child of the watched widget is no leaving.
      if (event && event->detail == GDK_NOTIFY_INFERIOR) return false;
      pointerLeft();
      return false;
    });
  }

  // A control reached with Tab shows the bar, as the pointer over it does.
  for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{seek_, play_, fullscreen_}) {
    if (!control) continue;
    scope_.connect(control->signal_focus_in_event(), [this](GdkEventFocus*) {
      pointerEntered();
      return false;
    });
  }

  if (args_.player) {
    MediaPlayer* player = args_.player;
    scope_.react([player] { return player->playing(); },
                 [this](bool playing) {
                   play_->set_image_from_icon_name(
                       playing ? "media-playback-pause-symbolic" : "media-playback-start-symbolic",
                       Gtk::ICON_SIZE_LARGE_TOOLBAR);
                   play_->set_tooltip_text(ui::tr(playing ? "video.pause" : "video.play"));
                   play_->get_accessible()->set_name(ui::tr(playing ? "video.pause" : "video.play"));
                 });
    scope_.react(
        [player] {
          // A zero duration falls back to the player's own.
          return std::pair<Millis, Millis>(player->position(), player->duration());
        },
        [this](const std::pair<Millis, Millis>& report) {
          const double duration = static_cast<double>(report.second.count());
          duration_ = duration;
          // 15,000 ms of 60,000 ms puts the bar at 0.25. A duration under 1 ms gives 0 instead of
          // a division by zero, and a position past the end is held at 1.
          const double value = duration < 1 ? 0.0 : std::clamp(report.first.count() / duration, 0.0, 1.0);
          writingSeek_ = true;
          seek_->set_value(value);
          writingSeek_ = false;
          // With no known duration a fraction has no target time, so the bar takes no input until
          // one is reported.
          seek_->set_sensitive(duration >= 1);
          position_->set_text(formatDuration(report.first));
          durationLabel_->set_text(formatDuration(report.second));
        });
  }

  // The starting state is not reported through onVisibilityChanged. Full screen overrides
  // showControls and starts no timer.
  setShown(args_.isFullscreen || args_.showControls);
  if (shown_ && !args_.isFullscreen) startHideTimer();
}

VideoControlsOverlay::~VideoControlsOverlay() { scope_.release(); }

void VideoControlsOverlay::update(bool showControls, bool isFullscreen) {
  // Both values are stored even when nothing changes on screen, because startHideTimer reads
  // isFullscreen later. A bar already in the wanted state keeps its timer as it is, and
  // onVisibilityChanged is not called.
  args_.showControls = showControls;
  args_.isFullscreen = isFullscreen;
  const bool value = isFullscreen || showControls;
  if (value == shown_) return;
  setShown(value);
  if (!value || isFullscreen)
    hideTimer_.cancel();
  else
    startHideTimer();
}

void VideoControlsOverlay::startHideTimer() {
  if (args_.isFullscreen) return;
  // A pending hide is dropped, so the delay counts from the latest call.
  hideTimer_.cancel();
  auto token = scope_.token();
  hideTimer_ = scheduler_.after(kHideDelay, [this, token] {
    if (!token) return;
    setShown(false);
    if (args_.onVisibilityChanged) args_.onVisibilityChanged(false);
  });
}

// Changes the bar without telling the owner; the pointer and timer paths call onVisibilityChanged
// themselves.
void VideoControlsOverlay::setShown(bool shown) {
  shown_ = shown;
  bar_->set_reveal_child(shown);
  // Hidden controls take no taps.
  bar_->set_sensitive(shown);
}

// Also serves keyboard focus and taps. The owner is told even when the bar was already shown, and
// the bar then stays until a hide timer is started again.
void VideoControlsOverlay::pointerEntered() {
  hideTimer_.cancel();
  setShown(true);
  if (args_.onVisibilityChanged) args_.onVisibilityChanged(true);
}

void VideoControlsOverlay::pointerLeft() { startHideTimer(); }

// Without a player the tap still brings the bar up.
void VideoControlsOverlay::tapPicture() {
  if (args_.player) {
    if (args_.player->playing())
      args_.player->pause();
    else
      args_.player->play();
  }
  pointerEntered();
}

void VideoControlsOverlay::seekTo(double value) {
  if (!args_.player || duration_ < 1) return;
  // The fraction is turned back into time with the last reported duration: 0.25 of 60,000 ms is
  // 15,000 ms, rounded to the nearest millisecond. Dragging can send several such seeks, none of
  // them awaited.
  const auto target = Millis(static_cast<long long>(std::llround(value * duration_)));
  seekQuietly(args_.player, target).detach();
}

}  // namespace tevra::video_player
