// The root overlay: modal dialogs and their count, the barrier, sizes, toasts, snack bars, popups, and a
// view that dies while it waits for its dialog.
#include "ulvi_common/presentation/ui/overlay_host.h"

#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <set>

#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace {

using base::async::Millis;

std::unique_ptr<Gtk::Widget> labelContent(ui::DialogHandle) { return std::make_unique<Gtk::Label>("content"); }

// A window of the given size holding a host on a manual scheduler.
struct Fixture {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, scheduler);

  explicit Fixture(int width = 1280, int height = 800) {
    window.set_default_size(width, height);
    host->setContent(std::make_unique<Gtk::Label>("page"));
    window.add(*host);
    window.show_all();
    ui::test::flush();
    waitForSize(width, height);
  }
  // The X server's configure event can come after the first flush on a loaded machine: wait for it, so no
  // test reads a size the window does not have yet. The bound only keeps a broken display from hanging.
  void waitForSize(int width, int height) {
    waitFor([&] { return host->get_allocated_width() == width && host->get_allocated_height() == height; });
  }
  // Layout runs on the frame clock, which may tick after the pending events are done: iterate until `done`.
  template <class Done>
  static void waitFor(Done done) {
    (void)tevra::test::pumpGlib(done, base::async::Millis(20000));
  }
  ~Fixture() {
    host.reset();
    scheduler.runUntilIdle();
  }
  void settle() {
    scheduler.runUntilIdle();
    ui::test::flush();
  }
};

void clickOn(Gtk::Widget& widget) {
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  press->button.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  press->button.button = 1;
  press->button.x = 4;
  press->button.y = 4;
  gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(widget.gobj(), press);
  press->type = GDK_BUTTON_RELEASE;
  gtk_widget_event(widget.gobj(), press);
  gdk_event_free(press);
}

TEST(OverlayHostTest, TwoStackedDialogsCountTwoAndTheBarrierKeepsThem) {
  Fixture f;
  ui::DialogHandle first, second;
  auto a = ui::TevraDialogManager::showDialog(*f.host, [&](ui::DialogHandle h) {
    first = h;
    return labelContent(h);
  });
  auto b = ui::TevraDialogManager::showCenteredDialog(*f.host, [&](ui::DialogHandle h) {
    second = h;
    return labelContent(h);
  });
  f.settle();
  EXPECT_EQ(f.panel.openDialogCount(), 2);
  EXPECT_TRUE(f.panel.hasBlockingOverlay());

  clickOn(*f.host->dialogBarrier(1));
  clickOn(*f.host->dialogBarrier(0));
  f.settle();
  EXPECT_EQ(f.host->dialogCount(), 2);
  EXPECT_EQ(f.panel.openDialogCount(), 2);

  second.close(std::string("chosen"));
  second.close(std::string("again"));  // a second close does nothing
  f.settle();
  ASSERT_TRUE(b.isReady());
  EXPECT_EQ(std::any_cast<std::string>(b.get()), "chosen");
  EXPECT_EQ(f.panel.openDialogCount(), 1);
  first.close();
  f.settle();
  EXPECT_FALSE(a.get().has_value());
  EXPECT_EQ(f.panel.openDialogCount(), 0);
  EXPECT_FALSE(f.panel.hasBlockingOverlay());
  f.panel.popDialog();
  EXPECT_EQ(f.panel.openDialogCount(), 0);
}

// Escape cancels the top overlay: a dialog's own pop handler when it has one (a changed form asks), else the
// dialog closes with none unless it must be answered; with no dialog open, the newest menu or drawer open.
TEST(OverlayHostTest, EscapeCancelsTheTopOverlay) {
  Fixture f;
  int menuClosed = 0, drawerClosed = 0, asked = 0;
  auto menu = f.host->closeOnEscape([&] { ++menuClosed; });
  auto drawer = f.host->closeOnEscape([&] { ++drawerClosed; });
  ui::DialogOptions mandatory;
  mandatory.escapeCloses = false;
  auto must = f.host->openDialog(labelContent, mandatory);
  auto plain = ui::TevraDialogManager::showCenteredDialog(*f.host, labelContent);
  auto form = ui::TevraDialogManager::showSlideDialog(*f.host, [&](ui::DialogHandle h) {
    h.onPopAttempt([&] { ++asked; });
    return labelContent(h);
  });
  f.settle();
  EXPECT_TRUE(f.host->attemptPop());
  f.settle();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(f.host->dialogCount(), 3);  // the form stays until its question is answered
  f.host->closeAllDialogs();
  f.settle();

  auto must2 = f.host->openDialog(labelContent, mandatory);
  auto plain2 = ui::TevraDialogManager::showCenteredDialog(*f.host, labelContent);
  f.settle();
  EXPECT_TRUE(f.host->attemptPop());
  f.settle();
  ASSERT_TRUE(plain2.isReady());
  EXPECT_FALSE(plain2.get().has_value());
  EXPECT_FALSE(f.host->attemptPop());  // the one that must be answered stays, the menus under it too
  f.settle();
  EXPECT_EQ(f.host->dialogCount(), 1);
  EXPECT_EQ(menuClosed + drawerClosed, 0);
  f.host->closeAllDialogs();
  f.settle();

  EXPECT_TRUE(f.host->attemptPop());
  EXPECT_EQ(drawerClosed, 1);  // the newest first
  drawer.reset();
  EXPECT_TRUE(f.host->attemptPop());
  EXPECT_EQ(menuClosed, 1);
  menu.reset();
  EXPECT_FALSE(f.host->attemptPop());
}

// A dialog is announced by its visible title once its content gives it, else by its barrier label.
TEST(OverlayHostTest, ADialogIsNamedByItsTitle) {
  Fixture f;
  auto plain = ui::TevraDialogManager::showCenteredDialog(*f.host, labelContent, "PlainDialog");
  auto confirm = ui::showConfirm(*f.host, "Delete the unit?", "It has no rooms.");
  f.settle();
  EXPECT_EQ(f.host->dialogFrame(0)->get_accessible()->get_name(), "PlainDialog");
  EXPECT_EQ(f.host->dialogFrame(1)->get_accessible()->get_name(), "Delete the unit?");
  f.host->closeAllDialogs();
  f.settle();
}

TEST(OverlayHostTest, NavigationAndTheHostGoingCloseDialogsOnce) {
  Fixture f;
  ui::Navigator nav(*f.host);
  nav.addRoute("/home", [] { return std::make_unique<Gtk::Label>("home"); });
  nav.addPopupRoute("/room", labelContent);
  auto a = nav.push("/room");
  auto b = nav.push("/room");
  EXPECT_EQ(f.panel.openDialogCount(), 2);
  EXPECT_FALSE(nav.go("/nowhere"));
  EXPECT_TRUE(nav.go("/home"));
  f.settle();
  EXPECT_TRUE(a.isReady() && b.isReady());
  EXPECT_EQ(f.panel.openDialogCount(), 0);
  EXPECT_EQ(nav.currentRoute(), "/home");
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(f.host->content())->get_text(), "home");

  // A page closed (a logout's screens) leaves none, and its dialogs close with it, until the next go.
  auto beforeClose = nav.push("/room");
  nav.closePage();
  f.settle();
  EXPECT_TRUE(beforeClose.isReady());
  EXPECT_EQ(f.panel.openDialogCount(), 0);
  EXPECT_EQ(f.host->content(), nullptr);
  EXPECT_EQ(nav.currentRoute(), "");
  EXPECT_TRUE(nav.go("/home"));
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(f.host->content())->get_text(), "home");

  auto c = nav.push("/room");
  EXPECT_EQ(f.panel.openDialogCount(), 1);
  f.host.reset();  // the window goes with a dialog open
  EXPECT_TRUE(c.isReady());
  EXPECT_EQ(f.panel.openDialogCount(), 0);
}

TEST(OverlayHostTest, ASideDialogOnA700WideScreenIs420WideAndFullHeight) {
  Fixture f(700, 800);
  auto side = ui::TevraDialogManager::showSlideDialog(*f.host, labelContent, "RoomDetails");
  auto centred = ui::TevraDialogManager::showCenteredDialog(*f.host, labelContent);
  f.settle();
  f.scheduler.advance(ui::OverlayHost::kSlideDuration);  // the side window has slid in
  f.waitForSize(700, 800);
  ASSERT_EQ(f.host->get_allocated_width(), 700);
  auto* sideFrame = f.host->dialogFrame(0);
  auto* centredFrame = f.host->dialogFrame(1);
  Fixture::waitFor([&] {
    int x = -1, y = -1;
    return sideFrame->get_allocated_width() == 420 && sideFrame->get_allocated_height() == 800 &&
           centredFrame->get_allocated_width() == 700 && sideFrame->translate_coordinates(*f.host, 0, 0, x, y) &&
           x == 280;
  });
  EXPECT_EQ(sideFrame->get_allocated_width(), 420);
  EXPECT_EQ(sideFrame->get_allocated_height(), 800);
  int x = -1, y = -1;
  ASSERT_TRUE(sideFrame->translate_coordinates(*f.host, 0, 0, x, y));
  EXPECT_EQ(x, 280);  // against the right edge
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(sideFrame->get_style_context()->has_class("rounded"));
  EXPECT_EQ(centredFrame->get_allocated_width(), 700);
  EXPECT_TRUE(centredFrame->get_style_context()->has_class("rounded"));
  f.host->closeAllDialogs();
  f.settle();
}

TEST(OverlayHostTest, ASideWindowSlidesInFromItsWidthToTheRightAndOutAfterItsAnswer) {
  Fixture f(700, 800);
  auto side = ui::TevraDialogManager::showSlideDialog(*f.host, labelContent);
  f.settle();
  auto* frame = f.host->dialogFrame(0);
  // The frame's x once layout has placed it within `slack` of `want` (the wait ends there, not at its bound).
  const auto xNear = [&](int want, int slack = 0) {
    int x = -1, y = -1;
    Fixture::waitFor([&] { return frame->translate_coordinates(*f.host, 0, 0, x, y) && std::abs(x - want) <= slack; });
    return x;
  };
  EXPECT_EQ(xNear(700), 700);  // one full width (420) to the right of 280
  f.scheduler.advance(Millis(150));
  EXPECT_NEAR(xNear(490, 12), 490, 12);  // linear: half way at half time (one frame of slack)
  f.scheduler.advance(Millis(150));
  EXPECT_EQ(xNear(280), 280);
  EXPECT_EQ(f.scheduler.pendingCount(), 0u) << "the animation stops once in place";

  f.host->closeAllDialogs();
  f.settle();
  EXPECT_TRUE(side.isReady());  // answered at once, not after the slide
  EXPECT_EQ(f.panel.openDialogCount(), 0);
  EXPECT_EQ(ui::test::findAll(*f.host, "modalWindow").size(), 1u);  // still sliding out
  f.scheduler.advance(ui::OverlayHost::kSlideDuration);
  EXPECT_TRUE(ui::test::findAll(*f.host, "modalWindow").empty());
}

// A clock that runs ahead of its manual scheduler by `lag`: the scheduler's timers come late, as on a busy loop.
class LateClock final : public base::async::Scheduler {
 public:
  using Callback = base::async::Callback;
  using TimePoint = base::async::TimePoint;

  explicit LateClock(base::async::ManualScheduler& inner) : inner_(inner) {}
  base::async::TimerHandle post(Callback fn) override { return inner_.post(std::move(fn)); }
  base::async::TimerHandle after(Millis delay, Callback fn) override { return inner_.after(delay, std::move(fn)); }
  base::async::TimerHandle every(Millis period, Callback fn) override { return inner_.every(period, std::move(fn)); }
  TimePoint now() const override { return inner_.now() + lag; }
  void postFromAnyThread(Callback fn) override { inner_.postFromAnyThread(std::move(fn)); }
  Millis lag{0};

 private:
  base::async::ManualScheduler& inner_;
};

TEST(OverlayHostTest, ASideWindowWhoseSlideStepsComeLateRestsInItsPlace) {
  Fixture f(700, 800);
  LateClock late(f.scheduler);
  f.host.reset();
  f.host = std::make_unique<ui::OverlayHost>(f.panel, late);
  f.host->setContent(std::make_unique<Gtk::Label>("page"));
  f.window.add(*f.host);
  f.window.show_all();
  f.waitForSize(700, 800);
  auto side = ui::TevraDialogManager::showSlideDialog(*f.host, labelContent);
  f.scheduler.advance(Millis(16));  // the first step, on time
  late.lag = Millis(400);           // the next comes well past the slide's end
  f.scheduler.advance(ui::OverlayHost::kSlideDuration);
  auto* frame = f.host->dialogFrame(0);
  int x = -1, y = -1;
  Fixture::waitFor([&] { return frame->translate_coordinates(*f.host, 0, 0, x, y) && x == 280; });
  EXPECT_EQ(x, 280);
  f.host->closeAllDialogs();
  f.scheduler.advance(ui::OverlayHost::kSlideDuration);
}

TEST(OverlayHostTest, AToastShowsAfterAFrameAndIsGoneAfterThreePointTwoSeconds) {
  Fixture f;
  f.host->showToast("common.dialog.confirm");
  f.host->showToast("common.error.unknown", false);
  ASSERT_EQ(f.host->toastCount(), 2);
  auto toasts = ui::test::findAll(*f.host, "overlayToast");
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_TRUE(toasts[0]->get_style_context()->has_class("success"));
  EXPECT_TRUE(toasts[1]->get_style_context()->has_class("failure"));
  EXPECT_FALSE(toasts[0]->get_style_context()->has_class("shown"));
  f.scheduler.advance(Millis(16));
  EXPECT_TRUE(toasts[0]->get_style_context()->has_class("shown"));
  f.scheduler.advance(Millis(3000 - 16));
  EXPECT_FALSE(toasts[0]->get_style_context()->has_class("shown"));  // fading
  EXPECT_EQ(f.host->toastCount(), 2);
  f.scheduler.advance(Millis(199));
  EXPECT_EQ(f.host->toastCount(), 2);
  f.scheduler.advance(Millis(1));
  EXPECT_EQ(f.host->toastCount(), 0);
  EXPECT_TRUE(ui::test::findAll(*f.host, "overlayToast").empty());

  Gtk::Label outside("no host");
  ui::showOverlayToast(outside, "common.dialog.confirm");  // no overlay: nothing
  ui::showOverlayToast(*f.host->content(), "common.dialog.confirm");
  EXPECT_EQ(f.host->toastCount(), 1);
}

// A page with a button at its top-right corner (an "Invite") and one in the middle that opens things.
struct PageWithButtons {
  Gtk::Button* corner = nullptr;
  Gtk::Button* opener = nullptr;
  explicit PageWithButtons(Fixture& f) {
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    corner = Gtk::make_managed<Gtk::Button>("Invite");
    corner->set_halign(Gtk::ALIGN_END);
    corner->set_size_request(200, 60);
    opener = Gtk::make_managed<Gtk::Button>("Open");
    opener->set_halign(Gtk::ALIGN_CENTER);
    page->pack_start(*corner, Gtk::PACK_SHRINK);
    page->pack_start(*opener, Gtk::PACK_SHRINK);
    page->pack_start(*Gtk::make_managed<Gtk::Button>("Behind"), Gtk::PACK_SHRINK);
    f.host->setContent(std::move(page));
    f.host->show_all();
    f.settle();
  }
};

// A form: its close mark first, then two fields and a button.
std::unique_ptr<Gtk::Widget> formContent(ui::DialogHandle) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* close = ui::named<Gtk::Button>("formClose", "x");
  close->set_halign(Gtk::ALIGN_END);
  box->pack_start(*close, Gtk::PACK_SHRINK);
  box->pack_start(*ui::named<Gtk::Entry>("formFirst"), Gtk::PACK_SHRINK);
  box->pack_start(*ui::named<Gtk::Entry>("formSecond"), Gtk::PACK_SHRINK);
  box->pack_start(*ui::named<Gtk::Button>("formSave", "Save"), Gtk::PACK_SHRINK);
  return box;
}

bool within(Gtk::Widget* widget, Gtk::Widget& root) { return widget && (widget == &root || widget->is_ancestor(root)); }

// Opened from the keyboard, a dialog or a side panel takes the focus on its first field (typed text goes there,
// not to the page); Tab, forward and back, goes round its own controls and never to the page under the
// barrier; closed, it gives the focus back to what opened it.
TEST(OverlayHostTest, AWindowTakesTheFocusOnItsFirstFieldKeepsTabInsideAndGivesItBack) {
  for (const bool side : {false, true}) {
    SCOPED_TRACE(side ? "side panel" : "centred dialog");
    Fixture f;
    PageWithButtons page(f);
    page.opener->grab_focus();
    ui::DialogHandle handle;
    auto answer = (side ? ui::TevraDialogManager::showSlideDialog : ui::TevraDialogManager::showCenteredDialog)(
        *f.host,
        [&](ui::DialogHandle h) {
          handle = h;
          return formContent(h);
        },
        "Form");
    f.scheduler.advance(ui::OverlayHost::kSlideDuration);
    // Laid out on the frame clock, then focused on the scheduler's next turn.
    Fixture::waitFor([&] {
      f.scheduler.runUntilIdle();
      return f.window.get_focus() != page.opener;
    });
    Gtk::Widget* frame = f.host->dialogFrame(0);
    ASSERT_NE(f.window.get_focus(), nullptr);
    EXPECT_EQ(f.window.get_focus()->get_name(), "formFirst");
    // Tab walks the controls by their places: a loaded display may lay some out a frame later than the focus.
    f.window.present();
    Fixture::waitFor([&] {
      if (!f.window.is_active()) return false;
      for (const char* name : {"formClose", "formFirst", "formSecond", "formSave"})
        for (Gtk::Widget* w : ui::test::findAll(*frame, name))
          if (!gtk_widget_is_drawable(w->gobj()) || w->get_allocated_width() <= 1) return false;
      return true;
    });

    for (const auto direction : {GTK_DIR_TAB_FORWARD, GTK_DIR_TAB_BACKWARD}) {
      std::set<std::string> visited;
      for (int i = 0; i < 9; ++i) {
        g_signal_emit_by_name(f.window.gobj(), "move-focus", direction);
        ASSERT_TRUE(within(f.window.get_focus(), *frame)) << "Tab " << i << " left the window";
        visited.insert(f.window.get_focus()->get_name());
      }
      EXPECT_EQ(visited, (std::set<std::string>{"formClose", "formFirst", "formSecond", "formSave"}));
    }
    handle.close();
    f.settle();
    EXPECT_EQ(f.window.get_focus(), page.opener);
    f.scheduler.advance(ui::OverlayHost::kSlideDuration);
  }
}

Gdk::Rectangle placeIn(Gtk::Widget& widget, Gtk::Widget& host) {
  int x = 0, y = 0;
  widget.translate_coordinates(host, 0, 0, x, y);
  return Gdk::Rectangle(x, y, widget.get_allocated_width(), widget.get_allocated_height());
}

// A toast stands at the top right unless a control a person can press lies there: it never covers the page's
// button in that corner, nor an open panel's close mark (it goes beside the panel, over its barrier).
TEST(OverlayHostTest, AToastCoversNoControlOfThePageOrOfTheOpenPanel) {
  Fixture f;
  PageWithButtons page(f);
  f.host->showToast("common.dialog.confirm");
  f.settle();
  Gtk::Widget* toast = ui::test::findAll(*f.host, "overlayToast").at(0);
  Fixture::waitFor([&] { return toast->get_allocated_width() > 1; });
  auto at = placeIn(*toast, *f.host);
  EXPECT_FALSE(at.intersects(placeIn(*page.corner, *f.host))) << at.get_x() << "," << at.get_y();
  EXPECT_GE(at.get_y(), 16);

  auto panel = ui::TevraDialogManager::showSlideDialog(*f.host, formContent, "Form");
  f.scheduler.advance(ui::OverlayHost::kSlideDuration);
  f.settle();
  f.host->showToast("common.dialog.confirm");
  f.settle();
  Gtk::Widget* second = ui::test::findAll(*f.host, "overlayToast").at(1);
  Gtk::Widget* frame = f.host->dialogFrame(0);
  Fixture::waitFor([&] { return second->get_allocated_width() > 1 && placeIn(*frame, *f.host).get_x() < 1280 - 400; });
  at = placeIn(*second, *f.host);
  const auto panelAt = placeIn(*frame, *f.host);
  EXPECT_LE(at.get_x() + at.get_width(), panelAt.get_x()) << "the toast lies over the panel";
  EXPECT_EQ(at.get_y(), 16);
  f.host->closeAllDialogs();
  f.scheduler.advance(ui::OverlayHost::kSlideDuration);
}

// A screen's own popup banner, laid over the screen at its top right, keeps off the screen's button there.
TEST(OverlayHostTest, AScreensPopupKeepsOffTheButtonInItsCorner) {
  Fixture f;
  auto screen = std::make_unique<Gtk::Overlay>();
  auto* corner = Gtk::make_managed<Gtk::Button>("Delete");
  corner->set_halign(Gtk::ALIGN_END);
  corner->set_valign(Gtk::ALIGN_START);
  corner->set_size_request(200, 60);
  screen->add(*corner);
  ulvi::PopupStore store(f.scheduler);
  auto popup = ui::makeBoundTevraPopup(store);
  popup->set_halign(Gtk::ALIGN_END);
  popup->set_valign(Gtk::ALIGN_START);
  popup->set_margin_top(20);
  popup->set_margin_end(20);
  screen->add_overlay(*popup);
  Gtk::Overlay* held = screen.get();
  f.host->setContent(std::move(screen));
  f.host->show_all();
  store.showSuccess("common.dialog.confirm");
  f.settle();
  Fixture::waitFor([&] { return popup->get_allocated_height() > 20; });
  const auto at = placeIn(*popup, *held);
  EXPECT_FALSE(at.intersects(placeIn(*corner, *held))) << at.get_x() << "," << at.get_y();
}

TEST(OverlayHostTest, SnackBarsReplaceEachOtherAndPopupsFollowTheirStore) {
  Fixture f;
  f.host->showSnackBar("common.dialog.confirm", ui::SnackBarKind::success);
  f.scheduler.advance(Millis(3000));
  f.host->showSnackBar("common.error.unknown", ui::SnackBarKind::error);
  EXPECT_EQ(ui::test::findAll(*f.host, "snackBar").size(), 1u);
  EXPECT_TRUE(f.host->snackBar()->get_style_context()->has_class("error"));
  f.scheduler.advance(Millis(3999));
  EXPECT_NE(f.host->snackBar(), nullptr);
  f.scheduler.advance(Millis(1));
  EXPECT_EQ(f.host->snackBar(), nullptr);

  ulvi::PopupStore store(f.scheduler);
  f.host->addPopup(store);
  EXPECT_TRUE(ui::test::findAll(*f.host, "tevraPopup").empty());
  store.showError("common.error.unknown");
  auto& popup = ui::test::find<Gtk::Widget>(*f.host, "tevraPopup");
  EXPECT_TRUE(popup.get_style_context()->has_class("error-popup"));
  ui::test::find<Gtk::Button>(*f.host, "tevraPopupClose").clicked();
  EXPECT_TRUE(store.message().empty());
  EXPECT_TRUE(ui::test::findAll(*f.host, "tevraPopup").empty());
}

// A view that asks a question and writes the answer into itself.
class AskingView final : public Gtk::Box {
 public:
  AskingView(ui::OverlayHost& host, int& answers) : host_(host), answers_(answers) {
    label_ = ui::named<Gtk::Label>("answerText");
    pack_start(*label_);
  }
  base::async::Task<void> ask() {
    auto alive = scope_.token();
    const bool yes = co_await ui::showConfirm(host_, "common.dialog.confirm", "common.dialog.confirm");
    if (!alive) co_return;  // the view died while asking: touch nothing
    ++answers_;
    label_->set_text(yes ? "yes" : "no");
  }

 private:
  ui::OverlayHost& host_;
  int& answers_;
  Gtk::Label* label_ = nullptr;
  ui::Scope scope_;
};

TEST(OverlayHostTest, ANoticeWithoutACancelKeyHasItsOneButton) {
  Fixture f;
  ui::showConfirm(*f.host, "common.dialog.confirm", "common.dialog.confirm",
                  ui::ConfirmButtons{"", "common.dialog.close"})
      .detach();
  f.settle();
  EXPECT_TRUE(ui::test::findAll(*f.host, "cancelButton").empty());
  auto& close = ui::test::find<Gtk::Button>(*f.host, "confirmButton");
  EXPECT_EQ(close.get_label(), ui::tr("common.dialog.close"));
  close.clicked();
  f.settle();
  EXPECT_EQ(f.panel.openDialogCount(), 0);
}

TEST(OverlayHostTest, AConfirmAnswersItsViewAndAViewDestroyedWhileWaitingTouchesNothing) {
  Fixture f;
  int answers = 0;
  auto view = std::make_unique<AskingView>(*f.host, answers);
  view->ask().detach();
  ui::test::find<Gtk::Button>(*f.host, "confirmButton").clicked();
  f.settle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*view, "answerText").get_text(), "yes");

  view->ask().detach();
  view.reset();
  ui::test::find<Gtk::Button>(*f.host, "cancelButton").clicked();
  f.settle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(f.panel.openDialogCount(), 0);
}

TEST(PanelControllerTest, HidePanelAndDebugText) {
  ui::PanelController panel;
  panel.pushDialog();
  panel.hidePanel();
  EXPECT_EQ(panel.toString(),
            "isPanelVisible: false\npanelContent: null\ncurrentPanel: \nopenDialogCount: 1\nisDialogOpen: true\n"
            "hasBlockingOverlay: true");
}

}  // namespace
