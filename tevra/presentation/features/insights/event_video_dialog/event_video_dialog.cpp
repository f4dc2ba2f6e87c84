/*
 * Builds the event video dialog: a header, a body with the player, thumbnails and notification
 * history, and a popup laid over them. The dialog owns one store that all these parts share, so a
 * thumbnail pick goes through the section's state into the store while the player is switched
 * directly. Header and body are rebuilt whenever the wide flag flips; the store outlives these
 * rebuilds. Size changes don't touch the flag straight away but post one task to the scheduler,
 * which measures again and then sets it.
 */
#include "tevra/presentation/features/insights/event_video_dialog/event_video_dialog.h"

#include <gtkmm/aspectframe.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/insights/event_video_dialog/event_video_dialog_header.h"
#include "tevra/presentation/features/insights/event_video_dialog/notification_history_section.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_player.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_switch.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::insights::video {

namespace {

// The bound is inclusive: a width of 1000 gets the side-by-side layout, 999 the stacked one.
constexpr double kWideFrom = 1000;
constexpr int kPlayerHeight = 370;
constexpr int kStripHeight = 100;
constexpr int kStripThumbWidth = 150;
// Width over height of a grid cell: a thumbnail 210 px wide is framed 150 px high.
constexpr double kCellRatio = 1.4;
constexpr const char* kNoVideo = "insights.video.not_available";  // a translation key

void addClassTo(Gtk::Widget& w, const char* name) { w.get_style_context()->add_class(name); }

// The videos of the group and its thumbnails; its list and current thumbnail live as long as it does.
class VideoSection final : public Gtk::Box {
 public:
  // Reads the alert from the store once, here; later picks travel the other way, through the
  // callback into store.select. The callback keeps a reference to the store, so the store must
  // outlive this section.
  VideoSection(EventVideoDialogStore& store, bool wide, const EventVideoDialogOptions& options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        state_(store.alert(), [&store](const AlertPtr& a) { store.select(a); }),
        wide_(wide) {
    set_name("eventVideoSection");
    addClassTo(*this, "event-video-section");
    if (!wide) set_halign(Gtk::ALIGN_FILL);
    // With no videos the label takes the player's height and the constructor ends early: player_
    // stays null and no thumbnail button exists that could reach choose().
    if (state_.videos().empty()) {
      auto* none = ui::named<Gtk::Label>("eventVideoNoVideo", ui::tr(kNoVideo));
      none->set_size_request(-1, kPlayerHeight);
      none->set_halign(Gtk::ALIGN_CENTER);
      none->set_valign(Gtk::ALIGN_CENTER);
      pack_start(*none, Gtk::PACK_SHRINK);
      show_all();
      return;
    }
    video_player::TevraVideoPlayer::Deps deps;
    deps.store = options.playerStore;
    deps.players = options.players;
    player_ = std::make_unique<video_player::TevraVideoPlayer>(state_.current(), std::move(deps));
    player_->set_name("eventVideoPlayer");
    player_->set_size_request(-1, kPlayerHeight);
    pack_start(*player_, Gtk::PACK_SHRINK);
    // A single video gets no thumbnails, as there would be nothing to switch to.
    if (state_.videos().size() >= 2) buildThumbnails(options);
    show_all();
  }

 private:
  void buildThumbnails(const EventVideoDialogOptions& options) {
    // `outer` is what gets packed into the section, `holder` is what the narrow buttons go into.
    // They differ in the narrow layout, where the strip sits inside the scroller.
    Gtk::Container* holder = nullptr;
    Gtk::Widget* outer = nullptr;
    Gtk::Grid* grid = nullptr;
    if (wide_) {
      grid = ui::named<Gtk::Grid>("eventVideoThumbnails");
      grid->set_column_homogeneous(true);
      grid->set_column_spacing(8);
      grid->set_row_spacing(8);
      holder = grid;
      outer = grid;
    } else {
      auto* scroller = ui::named<Gtk::ScrolledWindow>("eventVideoThumbnails");
      scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
      scroller->set_size_request(-1, kStripHeight);
      auto* strip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      scroller->add(*strip);
      holder = strip;
      outer = scroller;
    }
    const auto& videos = state_.videos();
    for (std::size_t i = 0; i < videos.size(); ++i) {
      auto* button = ui::named<Gtk::Button>("eventVideoThumbnail");
      button->set_relief(Gtk::RELIEF_NONE);
      addClassTo(*button, "event-video-thumbnail");
      button->get_accessible()->set_name(ui::tr("insights.video.thumbnail") + " " + std::to_string(i + 1));
      video_player::TevraVideoSwitch::Deps deps;
      deps.players = options.players;
      // The factory is called once per thumbnail, whereas the main player takes the one
      // playerStore from the options.
      if (options.thumbnailStore) deps.store = options.thumbnailStore();
      auto* thumb = Gtk::manage(new video_player::TevraVideoSwitch(videos[i], std::move(deps)));
      if (wide_) {
        auto* frame = Gtk::make_managed<Gtk::AspectFrame>("", 0.5, 0.5, static_cast<float>(kCellRatio), false);
        frame->set_shadow_type(Gtk::SHADOW_NONE);
        frame->add(*thumb);
        button->add(*frame);
        // Three cells to a row, filled left to right: index 4 lands in column 1, row 1.
        grid->attach(*button, static_cast<int>(i % 3), static_cast<int>(i / 3));
      } else {
        thumb->set_size_request(kStripThumbWidth, kStripHeight - 8);
        button->add(*thumb);
        static_cast<Gtk::Box*>(holder)->pack_start(*button, Gtk::PACK_SHRINK);
      }
      // The index is captured by value and serves both the video list and thumbs_, so buttons must
      // be added in the order of the videos.
      scope_.connect(button->signal_clicked(), [this, i] { choose(i); });
      thumbs_.push_back(button);
    }
    markCurrent();
    if (wide_) outer->set_halign(Gtk::ALIGN_FILL);
    pack_start(*outer, Gtk::PACK_SHRINK);
  }

  // Switches the existing player to the chosen video instead of building a new one. When the state
  // turns the index down, player and highlight stay as they are.
  void choose(std::size_t i) {
    if (!state_.choose(i)) return;
    player_->setAlert(state_.current());
    markCurrent();
  }

  // Goes over every button, so the previously current one loses its class without having to be
  // remembered.
  void markCurrent() {
    for (std::size_t i = 0; i < thumbs_.size(); ++i) {
      auto style = thumbs_[i]->get_style_context();
      if (i == state_.currentIndex())
        style->add_class("current");
      else
        style->remove_class("current");
    }
  }

  VideoSectionState state_;
  bool wide_;
  std::unique_ptr<video_player::TevraVideoPlayer> player_;
  std::vector<Gtk::Button*> thumbs_;
  ui::Scope scope_;
};

class EventVideoDialog final : public Gtk::Overlay {
 public:
  // The store's initializer reads options_, which works because options_ is declared before
  // store_. The caller's services are used when their popup is set; otherwise the whole set comes
  // from the service locator, including whatever else the caller filled in.
  EventVideoDialog(AlertItemModel item, AlertPtr alert, EventVideoDialogOptions options)
      : item_(std::move(item)),
        options_(std::move(options)),
        store_(std::move(alert), options_.services.popup ? options_.services
                                                         : EventVideoDialogStore::Services::fromLocator(
                                                               ulvi::di::ServiceLocator::current())),
        wide_(false, "EventVideoDialog.wide"),
        scheduler_(base::async::Scheduler::current()) {
    set_name("eventVideoDialog");
    addClassTo(*this, "event-video-dialog");
    // Set before the observers exist, so their first build already uses the measured width.
    wide_.set(currentWidth() >= kWideFrom);
    store_.start();

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    header_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      const bool wide = wide_.get();
      // Untracked, so that values read while building don't become dependencies: the wide flag,
      // read just above, is what triggers a rebuild.
      return base::rx::untracked([&] { return buildHeader(wide); });
    });
    column->pack_start(*header_, Gtk::PACK_SHRINK);
    body_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      const bool wide = wide_.get();
      return base::rx::untracked([&] { return buildBody(wide); });
    });
    column->pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);
    add(*column);

    popup_ = ui::makeBoundTevraPopup(store_.popup());
    popup_->set_halign(Gtk::ALIGN_END);
    popup_->set_valign(Gtk::ALIGN_START);
    popup_->set_margin_top(20);
    popup_->set_margin_end(20);
    add_overlay(*popup_);
    set_overlay_pass_through(*popup_, false);
    show_all();

    // The layout follows the width on the next turn: widgets are not replaced while GTK lays them out.
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation&) {
      const bool wide = currentWidth() >= kWideFrom;
      // A drag of the window edge allocates many times; the pending flag keeps that to one posted
      // task.
      if (wide == wide_.peek() || relayoutPending_) return;
      relayoutPending_ = true;
      relayout_ = scheduler_.post([this] {
        // Cleared before the flag is set, so that an allocation caused by the rebuild can post
        // again.
        relayoutPending_ = false;
        // Measured afresh, since the width may have changed between posting and running.
        wide_.set(currentWidth() >= kWideFrom);
      });
    });
  }

  // The posted task captures this and must not run once the dialog is gone.
  ~EventVideoDialog() override { relayout_.cancel(); }

  EventVideoDialogStore& store() { return store_; }

 private:
  double currentWidth() const { return options_.width ? options_.width() : ui::contextWidth(*this); }

  std::unique_ptr<Gtk::Widget> buildHeader(bool wide) {
    return makeEventVideoDialogHeader(store_, item_, wide, options_);
  }

  // Each call makes a new player, thumbnails and history. Narrow puts video above history in one
  // shared scroller; wide lets the two sides scroll separately.
  std::unique_ptr<Gtk::Widget> buildBody(bool wide) {
    auto history = makeNotificationHistorySection(store_, options_);
    auto video = std::make_unique<VideoSection>(store_, wide, options_);
    if (!wide) {
      auto scroller = std::make_unique<Gtk::ScrolledWindow>();
      scroller->set_name("eventVideoDialogBodyMobile");
      // External: the panel's width, not the content's, sets the column's (texts wrap or shorten).
      scroller->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_AUTOMATIC);
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
      column->set_margin_start(12);
      column->set_margin_end(12);
      column->set_margin_top(12);
      // release() with manage() hands the widget from the unique_ptr to its container, which then
      // destroys it.
      column->pack_start(*Gtk::manage(video.release()), Gtk::PACK_SHRINK);
      column->pack_start(*Gtk::manage(history.release()), Gtk::PACK_SHRINK);
      scroller->add(*column);
      scroller->show_all();
      return scroller;
    }
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
    row->set_name("eventVideoDialogBodyWeb");
    row->set_homogeneous(false);
    row->set_margin_start(24);
    row->set_margin_end(24);
    row->set_margin_top(16);
    auto scrolled = [](std::unique_ptr<Gtk::Widget> child) {
      auto* s = Gtk::make_managed<Gtk::ScrolledWindow>();
      s->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_AUTOMATIC);
      s->add(*Gtk::manage(child.release()));
      return s;
    };
    // 6 : 4 of the width: the two sides ask for their share and both expand alike.
    auto* left = scrolled(std::move(video));
    auto* right = scrolled(std::move(history));
    auto grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_column_homogeneous(true);
    grid->set_column_spacing(24);
    // Ten equal columns with gaps of 24. A 952 px grid leaves 736 px after nine gaps, 73.6 per
    // column: the left side gets about 562 px with its five inner gaps, the right about 366 with
    // three.
    grid->attach(*left, 0, 0, 6, 1);
    grid->attach(*right, 6, 0, 4, 1);
    left->set_vexpand(true);
    right->set_vexpand(true);
    left->set_hexpand(true);
    right->set_hexpand(true);
    row->pack_start(*grid, Gtk::PACK_EXPAND_WIDGET);
    row->show_all();
    return row;
  }

  AlertItemModel item_;
  EventVideoDialogOptions options_;
  // Declared before the header, body and popup, which refer to it: members are destroyed in
  // reverse order, so those widgets go first.
  EventVideoDialogStore store_;
  base::rx::Observable<bool> wide_;
  base::async::Scheduler& scheduler_;
  base::async::TimerHandle relayout_;
  bool relayoutPending_ = false;
  std::unique_ptr<ui::Observer> header_;
  std::unique_ptr<ui::Observer> body_;
  std::unique_ptr<Gtk::Widget> popup_;
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeEventVideoDialog(AlertItemModel item, AlertPtr alert,
                                                  EventVideoDialogOptions options) {
  return std::make_unique<EventVideoDialog>(std::move(item), std::move(alert), std::move(options));
}

// Works on the dialog widget itself, not on a parent or child of it; anything else yields null.
// The pointer belongs to the dialog and is valid as long as the dialog lives.
EventVideoDialogStore* eventVideoDialogStoreOf(Gtk::Widget& dialog) {
  auto* d = dynamic_cast<EventVideoDialog*>(&dialog);
  return d ? &d->store() : nullptr;
}

}  // namespace tevra::insights::video
