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

TEST(MyAppViewTest, SplashUntilTheFlagDropsThenTheApplicationWithTheErrorPopup) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ui::PanelController panel;
  ulvi::SplashStore splash;
  auto popup = std::make_shared<ulvi::PopupStore>(scheduler);
  splash.setIsLoading(true);

  auto overlay = std::make_unique<ui::OverlayHost>(panel, scheduler);
  overlay->setContent(std::make_unique<Gtk::Label>("page"));
  int shown = 0;
  tevra::presentation::my_app::MyAppViewParts parts;
  parts.overlay = std::move(overlay);
  parts.splash = &splash;
  parts.popup = popup;
  parts.onApplicationShown = [&] { ++shown; };
  auto view = tevra::presentation::my_app::makeMyAppView(std::move(parts));
  auto& stack = dynamic_cast<Gtk::Stack&>(*view);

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
  scheduler.runUntilIdle();
}

// A kiosk's switch waits for the loop's ready work (the kiosk check's request, made in the flag's batch, is written
// then), and a flag raised again before it keeps the splash and shows the application only once.
TEST(MyAppViewTest, AKioskShowsTheApplicationOnceTheLoopsReadyWorkIsDone) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ui::PanelController panel;
  ulvi::SplashStore splash;
  splash.setIsLoading(true);
  auto overlay = std::make_unique<ui::OverlayHost>(panel, scheduler);
  overlay->setContent(std::make_unique<Gtk::Label>("page"));
  int shown = 0;
  tevra::presentation::my_app::MyAppViewParts parts;
  parts.overlay = std::move(overlay);
  parts.splash = &splash;
  parts.isLinuxKiosk = true;
  parts.onApplicationShown = [&] { ++shown; };
  auto view = tevra::presentation::my_app::makeMyAppView(std::move(parts));
  auto& stack = dynamic_cast<Gtk::Stack&>(*view);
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
  scheduler.runUntilIdle();
}

}  // namespace
