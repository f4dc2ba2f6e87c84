/*
 * Plays one alert's video, driven by the store's lookup flags and by the player's own reports.
 * When the store says the video is loaded, onVideoLoaded opens its address in the one player,
 * starts the stream timer and waits for a positive duration as the sign that the stream runs.
 * rebuildStateLayer turns the store flags and streamTimedOut_ into either a dark message layer or
 * the controls; that flag wakes no reaction, so code that changes it calls the rebuild itself.
 * Full screen lends the same picture widget to a layer of the host and takes it back on closing.
 */
#include "tevra/presentation/features/video_player/widgets/tevra_video_player.h"

#include <atkmm/object.h>
#include <gdkmm/window.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>

#include "base/rx/reaction.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/features/video_player/widgets/video_controls_overlay.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::video_player {

// Part seconds are cut off, not rounded, and a negative duration counts as zero. 3,725,000 ms is
// 3725 s: 1 hour, 125 / 60 = 2 minutes and 5 seconds, so 1:02:05.
std::string formatDuration(std::chrono::milliseconds duration) {
  const long long total = std::max<long long>(0, duration.count() / 1000);
  const long long hours = total / 3600, minutes = (total % 3600) / 60, seconds = total % 60;
  char text[32];
  if (hours > 0)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, seconds);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", minutes, seconds);
  return text;
}

// The provider belongs to this widget's own style context, so the * rule does not reach its
// children. The colour goes into the rule as it is and has to be valid CSS; a second call adds a
// provider without removing the first.
void paintBackground(Gtk::Widget& widget, const std::string& color) {
  auto css = Gtk::CssProvider::create();
  css->load_from_data("* { background-color: " + color + "; }");
  widget.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The full-screen page: the same picture, moved into a full-window layer, with controls that never hide and a
// close button; the window goes full screen while it is open.
struct TevraVideoPlayer::Fullscreen {
  // Closes the page, which the host owns once it is added. The controls and slot pointers lead
  // into that page and hold only as long as it does.
  ui::LayerHandle layer;
  VideoControlsOverlay* controls = nullptr;
  Gtk::Box* slot = nullptr;
  Gtk::Window* window = nullptr;
  bool windowWasFullscreen = false;  // the kiosk's window is full screen already: closing leaves it so
  // Escape leaves the full screen first, before the window's own Escape closes the panel behind it.
  sigc::connection escape;
};

TevraVideoPlayer::TevraVideoPlayer(std::shared_ptr<ulvi::ObservableAlert> alert)
    : TevraVideoPlayer(std::move(alert), Deps{}) {}

TevraVideoPlayer::TevraVideoPlayer(std::shared_ptr<ulvi::ObservableAlert> alert, Deps deps)
    : alert_(std::move(alert)),
      store_(deps.store ? std::move(deps.store) : ulvi::di::ServiceLocator::current().get<VideoPlayerStore>()),
      players_(deps.players ? std::move(deps.players) : defaultMediaPlayerFactory()),
      scheduler_(deps.scheduler ? *deps.scheduler : base::async::Scheduler::current()) {
  set_name("tevra_video_player");
  get_style_context()->add_class("video-player");
  paintBackground(*this, "black");
  videoSlot_ = ui::named<Gtk::Box>("video_view_slot", Gtk::ORIENTATION_VERTICAL);
  paintBackground(*videoSlot_, "black");
  add(*videoSlot_);

  // The media engine starts with the first player.
  ensurePlayer();

  auto token = scope_.token();
  scope_.keep(base::rx::reaction([this] { return store_->isVideoLoaded(); },
                                 [this, token](bool loaded) {
                                   if (loaded && token) onVideoLoaded();
                                 }));
  scope_.react(
      [this] {
        return std::tuple<bool, bool, bool, bool>(store_->isLoading(), store_->isVideoNotAvailable(),
                                                  store_->hasError(), store_->isVideoLoaded());
      },
      [this](const auto&) { rebuildStateLayer(); });
  // If the lookup ends inside this call, the reaction above has already run onVideoLoaded; the
  // active stream timer shows that, and the test below then does not open the media again.
  store_->initializeVideo(alert_).detach();
  // The store already held this video: no lookup ran, so no change wakes the reaction.
  if (store_->isVideoLoaded() && !streamTimeout_.active()) onVideoLoaded();
  show_all();
}

TevraVideoPlayer::~TevraVideoPlayer() {
  // While the page is open the picture sits in the host's layer, so it is first brought back to
  // videoSlot_, and a window that was not full screen before is restored.
  if (fullscreen_) closeFullscreen();
  scope_.release();
  // The layers watch the player: they go before it. When the toolkit destroys this player with its window,
  // the layers have gone already.
  const auto children = get_children();
  // The pointers are compared with the current children and not followed, because the widgets
  // behind them may have been destroyed already.
  auto held = [&](Gtk::Widget* w) { return w && std::find(children.begin(), children.end(), w) != children.end(); };
  if (held(overlay_)) Gtk::Container::remove(*overlay_);
  if (held(stateBox_)) Gtk::Container::remove(*stateBox_);
  overlay_ = nullptr;
  stateBox_ = nullptr;
  streamTimeout_.cancel();
  // This reaction reads the player through a raw pointer, so it ends before the player is
  // disposed.
  durationSubscription_ = {};
  if (player_) {
    player_->dispose();
    Gtk::Widget& view = player_->view();
    if (view.get_parent()) view.get_parent()->remove(view);
  }
}

// Makes the player on the first call and keeps it through retries and new alerts. The raw pointers
// held by the controls and the duration reaction rely on its not being replaced.
MediaPlayer& TevraVideoPlayer::ensurePlayer() {
  if (!player_) {
    player_ = players_(MediaPlayerOptions{.subtitles = true});
    // The sink's picture takes the focus: a screen reader names it, as the seek bar below.
    player_->view().get_accessible()->set_name(ui::tr("video.picture"));
    videoSlot_->pack_start(player_->view(), Gtk::PACK_EXPAND_WIDGET);
  }
  return *player_;
}

void TevraVideoPlayer::setAlert(std::shared_ptr<ulvi::ObservableAlert> alert) {
  if (!alert) return;
  // Compared before alert_ is overwritten. An alert with the same video still takes the old one's
  // place, so a later retry uses the newer object.
  const bool sameVideo = alert_ && alert_->video() == alert->video();
  alert_ = std::move(alert);
  if (sameVideo) return;
  // The reset lets isVideoLoaded fall before it rises again. onVideoLoaded runs on that change,
  // and going straight from one loaded video to the next would be none.
  store_->reset();
  store_->initializeVideo(alert_).detach();
}

void TevraVideoPlayer::onVideoLoaded() {
  // The previous duration reaction ends before the flags are cleared, so that it cannot mark the
  // new stream as started.
  durationSubscription_ = {};
  streamTimedOut_ = false;
  streamStarted_ = false;
  rebuildStateLayer();
  const std::string url = store_->videoUrl();
  // Not awaited: playback starts as soon as the media allows; a failure shows as the time-out.
  [](MediaPlayer& player, std::string uri) -> base::async::Task<void> {
    // The address and the player come in as parameters, not captures: parameters live in the
    // coroutine's frame, while a capturing lambda would be gone at the end of this statement with
    // the open still pending.
    try {
      co_await player.open(std::move(uri), true);
    } catch (...) {
    }
  }(ensurePlayer(), url)
                                                  .detach();
  // The timer starts before the duration is watched, because the watch fires at once and a
  // duration already known cancels the timer. In the other order the timer would start after its
  // cancel and run its 15 s for nothing.
  startStreamTimeout();
  MediaPlayer* player = player_.get();
  durationSubscription_ = base::rx::reaction([player] { return player->duration(); },
                                             [this](std::chrono::milliseconds duration) {
                                               if (duration.count() > 0 && !streamStarted_) {
                                                 streamStarted_ = true;
                                                 streamTimeout_.cancel();
                                               }
                                             },
                                             {.fireImmediately = true});
}

void TevraVideoPlayer::startStreamTimeout() {
  streamTimeout_.cancel();
  auto token = scope_.token();
  streamTimeout_ = scheduler_.after(kStreamStartTimeout, [this, token] {
    if (!token || streamStarted_) return;
    streamTimedOut_ = true;
    rebuildStateLayer();
  });
}

// Starts again from the store's lookup rather than reopening the old address. The flags are
// cleared and the layer rebuilt first, so the time-out message goes at once.
void TevraVideoPlayer::retry() {
  streamTimedOut_ = false;
  streamStarted_ = false;
  rebuildStateLayer();
  store_->reset();
  store_->initializeVideo(alert_).detach();
}

bool TevraVideoPlayer::controlsShown() const {
  auto* c = controls();
  return c && c->shown();
}
bool TevraVideoPlayer::isFullscreen() const { return fullscreen_ != nullptr; }
// The inline controls stay in place under an open page, but the page's own are the ones answered
// for. Null when neither set exists, as during a lookup.
VideoControlsOverlay* TevraVideoPlayer::controls() const { return fullscreen_ ? fullscreen_->controls : overlay_; }
Gtk::Scale* TevraVideoPlayer::seekBar() const { return controls() ? &controls()->seekBar() : nullptr; }
Gtk::Button* TevraVideoPlayer::playButton() const { return controls() ? &controls()->playButton() : nullptr; }
// Asks the inline controls even in full screen: the page's controls are built without onFullscreen
// and so have no such button.
Gtk::Button* TevraVideoPlayer::fullscreenButton() const { return overlay_ ? overlay_->fullscreenButton() : nullptr; }

void TevraVideoPlayer::rebuildStateLayer() {
  // The first match wins, so a lookup in progress covers an error or a time-out. A loaded video
  // whose stream timed out gives timedOut, and therefore no controls.
  StateLayer next = StateLayer::none;
  if (store_->isLoading())
    next = StateLayer::loading;
  else if (store_->isVideoNotAvailable())
    next = StateLayer::notAvailable;
  else if (store_->hasError())
    next = StateLayer::error;
  else if (streamTimedOut_)
    next = StateLayer::timedOut;
  const bool wantControls = next == StateLayer::none && store_->isVideoLoaded();
  // The layer's value alone does not decide: with a store that already held the video, next and
  // layer_ are both none, yet the controls are still to be built. Returning early keeps existing
  // controls, and their hide timer, undisturbed.
  if (next == layer_ && (overlay_ != nullptr) == wantControls && (stateBox_ != nullptr) == (next != StateLayer::none))
    return;
  layer_ = next;
  // Managed: removing destroys them.
  if (stateBox_) {
    Gtk::Container::remove(*stateBox_);
    stateBox_ = nullptr;
    retry_ = nullptr;
  }
  if (overlay_ && !wantControls) {
    Gtk::Container::remove(*overlay_);
    overlay_ = nullptr;
  }
  if (next != StateLayer::none) {
    stateBox_ = ui::named<Gtk::Box>("video_state", Gtk::ORIENTATION_VERTICAL, 12);
    paintBackground(*stateBox_, "rgba(0,0,0,0.87)");
    auto* center = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    center->set_valign(Gtk::ALIGN_CENTER);
    center->set_halign(Gtk::ALIGN_CENTER);
    center->set_vexpand(true);
    auto icon = [&](const char* name) {
      auto* image = Gtk::make_managed<Gtk::Image>();
      image->set_from_icon_name(name, Gtk::ICON_SIZE_DIALOG);
      image->set_pixel_size(48);
      center->pack_start(*image, Gtk::PACK_SHRINK);
    };
    auto text = [&](const char* name, std::string_view key, const char* cls) {
      auto* label = ui::named<Gtk::Label>(name, ui::tr(key));
      label->set_justify(Gtk::JUSTIFY_CENTER);
      label->set_line_wrap(true);
      label->get_style_context()->add_class("video-state-text");
      auto white = Gtk::CssProvider::create();
      white->load_from_data("* { color: white; }");
      label->get_style_context()->add_provider(white, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      label->get_style_context()->add_class(cls);
      center->pack_start(*label, Gtk::PACK_SHRINK);
    };
    switch (next) {
      case StateLayer::loading: {
        auto* spinner = ui::named<Gtk::Spinner>("video_loading");
        spinner->set_size_request(48, 48);
        spinner->start();
        center->pack_start(*spinner, Gtk::PACK_SHRINK);
        break;
      }
      case StateLayer::notAvailable:
        icon("camera-disabled-symbolic");
        text("video_not_available", "tevra.video_not_available", "video-state-title");
        break;
      case StateLayer::error:
        icon("dialog-error-symbolic");
        text("video_error", "tevra.something_went_wrong", "video-state-title");
        break;
      // Shares its widget name and title with notAvailable; the two cannot meet, since one
      // stateBox_ exists at a time. This is the one state with a retry button, so retry_ is null
      // in the others.
      case StateLayer::timedOut:
        icon("network-offline-symbolic");
        text("video_not_available", "tevra.video_not_available", "video-state-title");
        text("video_timeout", "tevra.video_timeout_message", "video-state-detail");
        retry_ = ui::named<Gtk::Button>("video_retry", ui::tr("tevra.try_again"));
        retry_->set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
        retry_->set_always_show_image(true);
        retry_->set_halign(Gtk::ALIGN_CENTER);
        retry_->signal_clicked().connect([this] { retry(); });
        center->pack_start(*retry_, Gtk::PACK_SHRINK);
        break;
      case StateLayer::none:
        break;
    }
    stateBox_->pack_start(*center, Gtk::PACK_EXPAND_WIDGET);
    add_overlay(*stateBox_);
    stateBox_->show_all();
  }
  if (wantControls && !overlay_) {
    VideoControlsOverlay::Args args;
    args.player = player_.get();
    // The last reported visibility carries over, so controls rebuilt after a message layer do not
    // reappear if they had faded out.
    args.showControls = showControls_;
    // The toolkit can keep the controls a little past this player (a reference still held when its window
    // goes), and their hide timer then reports to it: only a living player hears.
    auto token = scope_.token();
    args.onVisibilityChanged = [this, token](bool shown) {
      if (token) showControls_ = shown;
    };
    args.onFullscreen = [this, token] {
      if (token) openFullscreen();
    };
    args.isFullscreen = false;
    overlay_ = Gtk::manage(new VideoControlsOverlay(std::move(args), scheduler_));
    add_overlay(*overlay_);
    overlay_->show_all();
  }
}

void TevraVideoPlayer::openFullscreen() {
  if (fullscreen_ || !player_) return;
  auto* host = ui::OverlayHost::of(*this);
  if (!host) return;
  auto page = std::make_unique<Gtk::Overlay>();
  page->set_name("video_fullscreen_page");
  paintBackground(*page, "black");
  auto fs = std::make_unique<Fullscreen>();
  fs->slot = ui::named<Gtk::Box>("video_fullscreen_slot", Gtk::ORIENTATION_VERTICAL);
  page->add(*fs->slot);
  // The one picture widget moves: held by a reference while it has no parent.
  Gtk::Widget& view = player_->view();
  view.reference();
  videoSlot_->remove(view);
  fs->slot->pack_start(view, Gtk::PACK_EXPAND_WIDGET);
  view.unreference();

  // A second set of controls on the same player, each following it through its own reactions.
  // Without callbacks, this one leaves showControls_ alone and offers no full-screen button.
  VideoControlsOverlay::Args args;
  args.player = player_.get();
  args.showControls = true;
  args.isFullscreen = true;
  auto* controls = new VideoControlsOverlay(std::move(args), scheduler_);
  page->add_overlay(*Gtk::manage(controls));
  fs->controls = controls;
  auto* close = ui::named<Gtk::Button>("video_fullscreen_close");
  close->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  close->set_tooltip_text(ui::tr("common.close"));
  close->get_accessible()->set_name(ui::tr("common.close"));
  close->set_halign(Gtk::ALIGN_END);
  close->set_valign(Gtk::ALIGN_START);
  close->set_margin_top(16);
  close->set_margin_end(16);
  close->signal_clicked().connect([this] { closeFullscreen(); });
  page->add_overlay(*close);
  page->show_all();
  fs->window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (fs->window) {
    // A window not yet realized has no Gdk window and counts as not full screen.
    const auto gdk = fs->window->get_window();
    fs->windowWasFullscreen = gdk && (gdk->get_state() & Gdk::WINDOW_STATE_FULLSCREEN);
    fs->window->fullscreen();
    // The final false places this handler ahead of the window's default one, and returning true
    // ends the key's path there. Other keys pass on.
    fs->escape = fs->window->signal_key_press_event().connect(
        [this](GdkEventKey* key) {
          if (key->keyval != GDK_KEY_Escape || !fullscreen_) return false;
          closeFullscreen();
          return true;
        },
        false);
  }
  // Stored before the layer is added, because the handle is written through fullscreen_ and the
  // closing callback tests it.
  fullscreen_ = std::move(fs);
  auto token = scope_.token();
  fullscreen_->layer = host->addLayer(std::move(page), [this, token] {
    if (!token || !fullscreen_) return;
    // Gone from under us (the host closed it): bring the picture back.
    closeFullscreen();
  });
}

void TevraVideoPlayer::closeFullscreen() {
  if (!fullscreen_) return;
  // Emptying fullscreen_ first makes a nested call harmless: layer.close() below may run the
  // host's callback, which then finds nothing open and returns.
  auto fs = std::move(fullscreen_);
  fs->escape.disconnect();
  if (player_) {
    Gtk::Widget& view = player_->view();
    view.reference();
    // The parent is asked for rather than taken to be fs->slot, since a page closed by the host
    // may have gone already.
    if (view.get_parent()) view.get_parent()->remove(view);
    videoSlot_->pack_start(view, Gtk::PACK_EXPAND_WIDGET);
    view.show();
    view.unreference();
  }
  if (fs->window && !fs->windowWasFullscreen) fs->window->unfullscreen();
  fs->layer.close();
  // The inline bar comes back visible. If it had faded, update shows it and starts its hide timer;
  // if it was still shown, update leaves it as it is.
  if (scope_.mounted()) {
    showControls_ = true;
    if (overlay_) overlay_->update(true, false);
  }
}

}  // namespace tevra::video_player
