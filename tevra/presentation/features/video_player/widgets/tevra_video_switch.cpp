#include "tevra/presentation/features/video_player/widgets/tevra_video_switch.h"

#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <exception>

#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/features/video_player/video_load_queue.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_player.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::video_player {

// Whether the thumbnail still lives and holds a place of the gate; shared with its opening, so that whichever
// of the removal while waiting, the end of the opening and the disposal comes first releases, exactly once.
struct TevraVideoSwitch::Turn {
  VideoLoadQueue* queue = nullptr;
  bool alive = true;
  bool holdsSlot = false;

  void releaseIfHeld() {
    if (!holdsSlot) return;
    holdsSlot = false;
    queue->release();
  }
};

TevraVideoSwitch::TevraVideoSwitch(std::shared_ptr<ulvi::ObservableAlert> alert)
    : TevraVideoSwitch(std::move(alert), Deps{}) {}

TevraVideoSwitch::TevraVideoSwitch(std::shared_ptr<ulvi::ObservableAlert> alert, Deps deps)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      alert_(std::move(alert)),
      store_(deps.store ? std::move(deps.store) : std::make_shared<VideoPlayerStore>()),
      players_(deps.players ? std::move(deps.players) : defaultMediaPlayerFactory()),
      scheduler_(deps.scheduler ? *deps.scheduler : base::async::Scheduler::current()),
      screenWidth_(deps.screenWidth),
      turn_(std::make_shared<Turn>()) {
  set_name("tevra_video_switch");
  turn_->queue = deps.queue ? deps.queue : &VideoLoadQueue::instance();
  if (!deps.players) ensureMediaEngine();
  scope_.react(
      [this] { return std::tuple<bool, bool, bool>(store_->isLoading(), store_->hasError(), store_->isVideoLoaded()); },
      [this](const auto&) { rebuild(); });
  store_->initializeVideo(alert_).detach();
  show_all();
}

TevraVideoSwitch::~TevraVideoSwitch() {
  scope_.release();
  pendingOpen_.cancel();
  turn_->alive = false;
  turn_->releaseIfHeld();
  if (player_) {
    player_->dispose();
    Gtk::Widget& view = player_->view();
    if (view.get_parent()) view.get_parent()->remove(view);
  }
}

bool TevraVideoSwitch::holdsSlot() const { return turn_->holdsSlot; }

// Sized by its cell: as wide as the cell gives, three quarters of that high; a modest natural width so that
// the picture's own size never widens the strip or the grid.
Gtk::SizeRequestMode TevraVideoSwitch::get_request_mode_vfunc() const {
  return screenWidth_ > 0 ? Gtk::Box::get_request_mode_vfunc() : Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void TevraVideoSwitch::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_width_vfunc(minimum, natural);
  if (screenWidth_ <= 0) natural = std::max(minimum, kNaturalCellWidth);
}

void TevraVideoSwitch::get_preferred_height_vfunc(int& minimum, int& natural) const {
  if (screenWidth_ > 0) return Gtk::Box::get_preferred_height_vfunc(minimum, natural);
  int width = 0, unused = 0;
  get_preferred_width_vfunc(unused, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void TevraVideoSwitch::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
  if (screenWidth_ > 0) return;
  // A host that fixed the height (the narrow strip) keeps it.
  int fixedWidth = -1, fixedHeight = -1;
  get_size_request(fixedWidth, fixedHeight);
  natural = fixedHeight > 0 ? std::max(minimum, fixedHeight) : std::max(minimum, width * 3 / 4);
}

void TevraVideoSwitch::rebuild() {
  const Shown next = store_->isLoading() ? Shown::spinner : store_->hasError() ? Shown::error : Shown::box;
  const bool loaded = store_->isVideoLoaded();
  if (content_ && next == shown_ && (next != Shown::box || (player_ != nullptr) == loaded)) return;
  shown_ = next;
  if (content_) {
    if (player_ && player_->view().get_parent() == content_)
      static_cast<Gtk::Container*>(content_)->remove(player_->view());
    remove(*content_);
    content_ = nullptr;
  }
  switch (next) {
    case Shown::spinner: {
      auto* spinner = ui::named<Gtk::Spinner>("video_switch_loading");
      spinner->set_halign(Gtk::ALIGN_CENTER);
      spinner->set_valign(Gtk::ALIGN_CENTER);
      spinner->set_vexpand(true);
      spinner->start();
      content_ = spinner;
      break;
    }
    case Shown::error: {
      auto* label = ui::named<Gtk::Label>("video_switch_error", ui::tr("tevra.something_went_wrong"));
      label->set_justify(Gtk::JUSTIFY_CENTER);
      label->set_line_wrap(true);
      label->set_valign(Gtk::ALIGN_CENTER);
      label->set_vexpand(true);
      content_ = label;
      break;
    }
    case Shown::box: {
      auto* box = ui::named<Gtk::Box>("video_switch_box", Gtk::ORIENTATION_VERTICAL);
      // Given a screen width: 60 % of it. Otherwise the thumbnail takes its cell's width (see the size
      // requests below), never a share of the monitor, which made every thumbnail wider than the dialog.
      if (screenWidth_ > 0) {
        const int width = screenWidth_ * 60 / 100;
        box->set_size_request(width, width * 3 / 4);
      }
      paintBackground(*box, "black");
      if (loaded) {
        // Not available: an empty box.
        if (!player_) player_ = std::shared_ptr<MediaPlayer>(players_(MediaPlayerOptions{.subtitles = false}));
        box->pack_start(player_->view(), Gtk::PACK_EXPAND_WIDGET);
      }
      content_ = box;
      break;
    }
  }
  pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
  content_->show_all();
  if (loaded && !openRequested_ && player_) {
    // After the current frame, once the picture is in place.
    auto token = scope_.token();
    pendingOpen_ = scheduler_.post([this, token] {
      if (!token || openRequested_) return;
      openRequested_ = true;
      openWhenItsOurTurn(turn_, player_, store_->videoUrl()).detach();
    });
  }
}

base::async::Task<void> TevraVideoSwitch::openWhenItsOurTurn(std::shared_ptr<Turn> turn,
                                                             std::shared_ptr<MediaPlayer> player, std::string url) {
  co_await turn->queue->acquire();
  turn->holdsSlot = true;
  if (!turn->alive) {
    // Left the screen while waiting: the turn passes on at once.
    turn->releaseIfHeld();
    co_return;
  }
  std::exception_ptr failure;
  try {
    co_await player->open(url, false);
    if (turn->alive) co_await player->seek(MediaPlayer::Millis(0));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && turn->alive) {
    std::string text;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
      text = "unknown error";  // untranslated: a log line
    }
    ulvi::logger().debug(std::string(kOpenFailedLine) + text + ")");
  }
  turn->releaseIfHeld();
}

}  // namespace tevra::video_player
