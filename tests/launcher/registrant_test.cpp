#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "engine/project.h"
#include "engine/view.h"
#include "launcher/generated_plugin_registrant.h"
#include "launcher/window_style.h"

namespace {

TEST(RegistrantTest, TheTenPluginsRegisterInTheirFixedOrder) {
  engine::Project project("/nonexistent-bundle");
  engine::View* view = engine::View::create(project);
  g_object_ref_sink(view->widget());
  register_plugins(view);
  EXPECT_EQ(view->registeredPlugins(),
            (std::vector<std::string>{"AudioPlayerPlugin", "SecureStoragePlugin", "GtkIntegrationPlugin",
                                      "MediaLibrariesPlugin", "VideoPlayerPlugin", "KarvoBluetoothPlugin",
                                      "ScreenInfoPlugin", "TrayPlugin", "UrlLauncherPlugin", "WindowManagerPlugin"}));
  gtk_widget_destroy(view->widget());
  g_object_unref(view->widget());
}

TEST(WindowStyleTest, HeaderBarOnlyUnderGnomeShellOrOffX11) {
  struct Case {
    bool x11;
    const char* wm;
    bool headerBar;
  };
  for (const auto& c : std::initializer_list<Case>{{false, nullptr, true},
                                                   {true, "GNOME Shell", true},
                                                   {true, "Mutter", false},
                                                   {true, "GNOME Shell ", false},
                                                   {true, "unknown", false},
                                                   {true, nullptr, false}}) {
    EXPECT_EQ(launcher::useHeaderBar(c.x11, c.wm), c.headerBar) << (c.wm ? c.wm : "(none)") << " x11=" << c.x11;
  }
}

TEST(WindowStyleTest, WindowSizeIsReadAsWidthByHeightWithinBounds) {
  struct Case {
    const char* text;
    std::optional<launcher::WindowSize> size;
  };
  for (const auto& c : std::initializer_list<Case>{{"1920x1080", launcher::WindowSize{1920, 1080}},
                                                   {"100x16384", launcher::WindowSize{100, 16384}},
                                                   {nullptr, std::nullopt},
                                                   {"", std::nullopt},
                                                   {"1920", std::nullopt},
                                                   {"1920x", std::nullopt},
                                                   {"x1080", std::nullopt},
                                                   {"1920X1080", std::nullopt},
                                                   {"+1920x1080", std::nullopt},
                                                   {"1920x1080 ", std::nullopt},
                                                   {"1920x1080x2", std::nullopt},
                                                   {"99x1080", std::nullopt},
                                                   {"1920x16385", std::nullopt},
                                                   {"99999999999x1080", std::nullopt}}) {
    EXPECT_EQ(launcher::parseWindowSize(c.text), c.size) << (c.text ? c.text : "(none)");
  }
}

}  // namespace
