// The root view: only the splash page while the splash flag is up, then the application (once: the router's
// first navigation), with the use cases' error popup shown over the page.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include "base/async/manual_scheduler.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/my_app/my_app.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/presentation/login/store/splash_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace {

// A root view over a page, with the splash flag up; `shown` counts the application's showings.
struct RootView {
  explicit RootView(bool kiosk) {
    splash.setIsLoading(true);
    auto overlay = std::make_unique<ui::OverlayHost>(panel, scheduler);
    overlay->setContent(std::make_unique<Gtk::Label>("page"));
    tevra::presentation::my_app::MyAppViewParts parts;
    parts.overlay = std::move(overlay);
    parts.splash = &splash;
    parts.popup = popup;
    parts.isLinuxKiosk = kiosk;
    parts.onApplicationShown = [this] { ++shown; };
    view = tevra::presentation::my_app::makeMyAppView(std::move(parts));
  }
  Gtk::Stack& stack() { return dynamic_cast<Gtk::Stack&>(*view); }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ui::PanelController panel;
  ulvi::SplashStore splash;
  std::shared_ptr<ulvi::PopupStore> popup = std::make_shared<ulvi::PopupStore>(scheduler);
  int shown = 0;
  std::unique_ptr<Gtk::Widget> view;
};

TEST(MyAppViewTest, SplashUntilTheFlagDropsThenTheApplicationWithTheErrorPopup) {
  RootView root(false);
  auto& popup = root.popup;
  auto& splash = root.splash;
  auto& shown = root.shown;
  auto& view = root.view;
  auto& stack = root.stack();

  EXPECT_EQ(stack.get_visible_child_name(), "splash");
  EXPECT_EQ(shown, 0);

  splash.setIsLoading(false);
  EXPECT_EQ(stack.get_visible_child_name(), "application");
  EXPECT_EQ(shown, 1);
  splash.setIsLoading(true);
  splash.setIsLoading(false);
  EXPECT_EQ(shown, 1);

  EXPECT_TRUE(ui::test::findAll(*view, "tevraPopup").empty());
  popup->showError("common.error.unknown");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*view, "tevraPopupMessage").get_text(), "common.error.unknown");
  view.reset();
  root.scheduler.runUntilIdle();
}

// A kiosk's switch waits for the loop's ready work (the kiosk check's request, made in the flag's batch, is written
// then), and a flag raised again before it keeps the splash and shows the application only once.
TEST(MyAppViewTest, AKioskShowsTheApplicationOnceTheLoopsReadyWorkIsDone) {
  RootView root(true);
  auto& splash = root.splash;
  auto& shown = root.shown;
  auto& view = root.view;
  auto& stack = root.stack();
  ui::test::flush();

  bool readyWorkRan = false;
  splash.setIsLoading(false);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer ran) -> gboolean {
        *static_cast<bool*>(ran) = true;
        return G_SOURCE_REMOVE;
      },
      &readyWorkRan, nullptr);
  EXPECT_EQ(stack.get_visible_child_name(), "splash");
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(readyWorkRan);
  EXPECT_EQ(stack.get_visible_child_name(), "splash");
  ui::test::flush();
  EXPECT_EQ(stack.get_visible_child_name(), "application");
  EXPECT_EQ(shown, 1);

  splash.setIsLoading(true);
  EXPECT_EQ(stack.get_visible_child_name(), "splash");
  splash.setIsLoading(false);
  splash.setIsLoading(true);
  ui::test::flush();
  EXPECT_EQ(stack.get_visible_child_name(), "splash");
  splash.setIsLoading(false);
  view.reset();  // before its switch: nothing runs on a view gone
  ui::test::flush();
  EXPECT_EQ(shown, 1);
  root.scheduler.runUntilIdle();
}

}  // namespace
