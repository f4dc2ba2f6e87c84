#include "tevra/services/desktop/window_screenshot.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <stdexcept>

#include "tests/tevra/support/ui_test.h"

namespace {

using tevra::services::desktop::WindowScreenshot;

TEST(WindowScreenshotTest, GivesThePngOfTheShownWindowAndFailsForAHiddenOne) {
  Gtk::Window window;
  Gtk::Label label("health");
  window.add(label);
  window.set_default_size(240, 120);
  WindowScreenshot screenshot([&] { return &window; });

  auto hidden = screenshot.capturePng();
  ASSERT_TRUE(hidden.isReady());
  EXPECT_THROW(hidden.get(), std::runtime_error);

  window.show_all();
  ui::test::flush();
  auto shown = screenshot.capturePng();
  ASSERT_TRUE(shown.isReady());
  const auto png = shown.get();
  ASSERT_GT(png.size(), 8u);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(image), window.get_width());
  EXPECT_EQ(gdk_pixbuf_get_height(image), window.get_height());
  g_object_unref(loader);
}

}  // namespace
