#include "ulvi_common/presentation/ui/karvo_scaffold.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/revealer.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "base/sys/clock.h"
#include "ulvi_common/presentation/ui/floating_button_room.h"
#include "ulvi_common/presentation/ui/let_go_later.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"
#include "ulvi_common/presentation/ui/tap_counter.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ui {

namespace {

constexpr int kTopBarHeight = 56;
constexpr int kContentMargin = kScaffoldContentMargin;
// The mouse's "back" side button.
constexpr guint kBackMouseButton = 8;

bool isBackKey(const GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Back) return true;
  return event->keyval == GDK_KEY_Left && (event->state & GDK_MOD1_MASK) != 0;
}

class BottomBar final : public Gtk::Box {
 public:
  BottomBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8) {
    onStop(*this, [this] { scope_.release(); });
    set_name("bottomBar");
    get_style_context()->add_class("bottom-bar");
    const auto info = ulvi::KarvoApp::packageInfo();
    if (!info) return;  // nothing to show until the package information is loaded

    auto* copyright = named<Gtk::Label>("bottomBarCopyright", copyrightLine());
    copyright->set_ellipsize(Pango::ELLIPSIZE_END);
    // As wide as its text, centred in what the version and the floating button's room leave.
    copyright->set_halign(Gtk::ALIGN_CENTER);
    auto* tapArea = named<Gtk::EventBox>("bottomBarVersionTapArea");
    auto* version = named<Gtk::Label>("bottomBarVersion", versionText(info->version, info->buildNumber));
    tapArea->add(*version);
    for (auto* label : {copyright, version}) label->get_style_context()->add_class("label-small");
    pack_start(*copyright, Gtk::PACK_EXPAND_WIDGET);
    pack_end(*tapArea, Gtk::PACK_SHRINK);
    // Before the version: the floating button (the support chat's) stands there, in the strip of the bar and
    // the page's margin above it, which is made as tall as the button.
    auto* room = named<Gtk::Box>("bottomBarButtonRoom");
    pack_end(*room, Gtk::PACK_SHRINK);
    room->set_no_show_all(true);
    // Or at the bar's start, when the button stands at the left.
    auto* leftRoom = named<Gtk::Box>("bottomBarButtonRoomLeft");
    pack_start(*leftRoom, Gtk::PACK_SHRINK);
    reorder_child(*leftRoom, 0);
    leftRoom->set_no_show_all(true);
    scope_.react([] { return floatingButtonRoom().get(); },
                 [this, room, leftRoom](const FloatingButtonRoom& r) {
                   room->set_size_request(r.width, -1);
                   room->set_visible(r.width > 0 && !r.left);
                   leftRoom->set_size_request(r.width, -1);
                   leftRoom->set_visible(r.width > 0 && r.left);
                   leastHeight_ = std::max(r.height - kContentMargin, 0);
                   queue_resize();
                 });
    scope_.connect(tapArea->signal_button_press_event(), [this](GdkEventButton* event) {
      if (event->type == GDK_BUTTON_PRESS && event->button == 1) onVersionTap();
      return false;
    });
  }

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_height_vfunc(minimum, natural);
    minimum = std::max(minimum, leastHeight_);
    natural = std::max(natural, leastHeight_);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
    minimum = std::max(minimum, leastHeight_);
    natural = std::max(natural, leastHeight_);
  }

 private:
  void onVersionTap() {
    if (!taps_.tap(base::sys::Clock::current().now())) return;
    const auto chrome = shellChrome();
    if (chrome->showDebugOverlay) chrome->showDebugOverlay();
  }

  RepeatedTapCounter taps_;
  int leastHeight_ = 0;  // the floating button's strip less the page's margin above the bar
  Scope scope_;
};

class KarvoScaffold final : public Gtk::Box {
 public:
  KarvoScaffold(std::unique_ptr<Gtk::Widget> body, ScaffoldOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), body_(std::move(body)) {
    set_name("karvoScaffold");
    get_style_context()->add_class("karvo-scaffold");
    if (!options.backgroundClass.empty()) get_style_context()->add_class(options.backgroundClass);
    const auto chrome = shellChrome();

    if (chrome->topBar) {
      // The menu button opens the drawer and, while it is open, closes it.
      topBar_ = chrome->topBar(options.title, [this] { showDrawer(!drawer_->get_reveal_child()); });
      if (topBar_) {
        topBar_->set_size_request(-1, kTopBarHeight);
        pack_start(*topBar_, Gtk::PACK_SHRINK);
      }
    }

    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    if (body_) {
      body_->set_margin_top(kContentMargin);
      body_->set_margin_bottom(kContentMargin);
      body_->set_margin_start(kContentMargin);
      body_->set_margin_end(kContentMargin);
      overlay->add(*body_);
    }
    // Over the page while the drawer is open: a press anywhere outside the drawer closes it, and reaches
    // nothing below.
    scrim_ = named<Gtk::EventBox>("karvoScaffoldScrim");
    scrim_->get_style_context()->add_class("drawer-scrim");
    scrim_->set_no_show_all(true);
    scope_.connect(scrim_->signal_button_press_event(), [this](GdkEventButton*) {
      showDrawer(false);
      return true;
    });
    overlay->add_overlay(*scrim_);
    drawer_ = named<Gtk::Revealer>("karvoScaffoldDrawer");
    drawer_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_RIGHT);
    drawer_->set_halign(Gtk::ALIGN_START);
    drawer_->set_valign(Gtk::ALIGN_FILL);
    // The drawer's content is made once the page's first frame is painted (or at its first opening, if that
    // comes first): closed, it shows nothing and takes no width, and making, styling and measuring it were a
    // part of every framed page's first frame.
    if (chrome->drawer) {
      makeDrawer_ = chrome->drawer;
      scope_.connect(signal_map(), [this] { drawerAfterFirstPaint(); });
    }
    overlay->add_overlay(*drawer_);
    pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
    // Escape closes the open drawer, as a tap beside it does.
    scope_.keep(drawer_->property_reveal_child().signal_changed().connect([this] {
      drawerEscape_.reset();
      auto* host = OverlayHost::of(*this);
      if (drawer_->get_reveal_child() && host) drawerEscape_ = host->closeOnEscape([this] { showDrawer(false); });
    }));

    bottomBar_ = makeBottomBar();
    pack_end(*bottomBar_, Gtk::PACK_SHRINK);

    // Before the children's own handlers, so no page inside sees a back request.
    scope_.keep(signal_key_press_event().connect([](GdkEventKey* event) { return isBackKey(event); }, false));
    scope_.keep(signal_button_press_event().connect(
        [](GdkEventButton* event) { return event->button == kBackMouseButton; }, false));
    show_all();
    showDrawer(false);
  }

  // The top bar, the drawer and the bottom bar are let go later where they can be: on every framed page they were
  // much of what its leaving turn destroyed.
  ~KarvoScaffold() override {
    stopPaintWatch();
    drawerIdle_.disconnect();
    scope_.release();
    drawerEscape_.reset();
    letGo(std::move(topBar_));
    letGo(std::move(drawerContent_));
    letGo(std::move(bottomBar_));
  }

 private:
  void showDrawer(bool open) {
    if (open) makeDrawerContent();
    drawer_->set_reveal_child(open);
    scrim_->set_visible(open);
  }

  void makeDrawerContent() {
    stopPaintWatch();
    drawerIdle_.disconnect();
    if (!makeDrawer_) return;
    const auto make = std::exchange(makeDrawer_, nullptr);
    drawerContent_ = make([this] { showDrawer(false); });
    if (!drawerContent_) return;
    drawer_->add(*drawerContent_);
    drawerContent_->show_all();
  }
  // From the first map: the first paint after it, then the loop's first idle turn (below the frames' priority).
  void drawerAfterFirstPaint() {
    if (!makeDrawer_ || paintClock_ || drawerIdle_.connected()) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
    if (!clock) return;
    paintClock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
    afterPaint_ = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                     auto* scaffold = static_cast<KarvoScaffold*>(self);
                                     scaffold->stopPaintWatch();
                                     scaffold->drawerIdle_ = Glib::signal_idle().connect(
                                         [scaffold] {
                                           scaffold->makeDrawerContent();
                                           return false;
                                         },
                                         Glib::PRIORITY_DEFAULT_IDLE);
                                   }),
                                   this);
  }
  void stopPaintWatch() {
    if (!paintClock_) return;
    g_signal_handler_disconnect(paintClock_, afterPaint_);
    g_object_unref(paintClock_);
    paintClock_ = nullptr;
  }

  // Owned children: destroyed (and so removed) before the box tears its managed ones down.
  std::unique_ptr<Gtk::Widget> body_;
  std::unique_ptr<Gtk::Widget> topBar_;
  std::unique_ptr<Gtk::Widget> drawerContent_;
  std::unique_ptr<Gtk::Widget> bottomBar_;
  std::function<std::unique_ptr<Gtk::Widget>(std::function<void()>)> makeDrawer_;  // until the content is made
  GdkFrameClock* paintClock_ = nullptr;
  gulong afterPaint_ = 0;
  sigc::connection drawerIdle_;
  Gtk::Revealer* drawer_ = nullptr;
  std::shared_ptr<void> drawerEscape_;
  Gtk::EventBox* scrim_ = nullptr;
  Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeKarvoScaffold(std::unique_ptr<Gtk::Widget> body, ScaffoldOptions options) {
  return std::make_unique<KarvoScaffold>(std::move(body), std::move(options));
}

std::unique_ptr<Gtk::Widget> makeBottomBar() { return std::make_unique<BottomBar>(); }

}  // namespace ui
