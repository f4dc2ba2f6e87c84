/*
 * Checks that a window capture decodes to exactly the pixels GDK reads from the same window, and
 * that a hidden window yields an error. One small window with coloured stripes is captured twice,
 * before and after it is shown, through the same screenshot object. The PNG of the second capture
 * is decoded in memory and compared row by row with a direct GDK read, so the window must stay
 * mapped and unchanged between the two reads.
 */
#include "tevra/services/desktop/window_screenshot.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cstring>
#include <stdexcept>

#include "tests/tevra/support/ui_test.h"

namespace {

using tevra::services::desktop::WindowScreenshot;

TEST(WindowScreenshotTest, GivesThePngOfTheShownWindowAndFailsForAHiddenOne) {
  Gtk::Window window;
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label label("health");
  // Red, green and blue stripes: a channel read in the wrong order shows.
  Gtk::DrawingArea stripes;
  stripes.set_size_request(240, 60);
  stripes.signal_draw().connect([&](const Cairo::RefPtr<Cairo::Context>& cr) {
    const double w = stripes.get_allocated_width() / 3.0, h = stripes.get_allocated_height();
    const double colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0.2, 0.4, 1}};
    for (int i = 0; i < 3; ++i) {
      cr->set_source_rgb(colours[i][0], colours[i][1], colours[i][2]);
      cr->rectangle(i * w, 0, w, h);
      cr->fill();
    }
    return true;
  });
  box.pack_start(label);
  box.pack_start(stripes);
  window.add(box);
  window.set_default_size(240, 120);
  // Away from the corner where the other view tests on the same display open their windows: a window over this
  // one would be in its pixels.
  window.move(960, 840);
  WindowScreenshot screenshot([&] { return &window; });

  auto hidden = screenshot.capturePng();
  // The failure travels in the result: capturePng returns normally, the result is ready at once,
  // and only get() throws.
  ASSERT_TRUE(hidden.isReady());
  EXPECT_THROW(hidden.get(), std::runtime_error);

  // Flushing lets GTK map and draw the window first; the capture below needs real content.
  window.show_all();
  ui::test::flush();
  auto shown = screenshot.capturePng();
  ASSERT_TRUE(shown.isReady());
  const auto png = shown.get();
  // A PNG signature alone takes 8 bytes, so anything useful is longer.
  ASSERT_GT(png.size(), 8u);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr));
  // Closing ends the decoding, so the pixbuf is read only after it.
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(image), window.get_width());
  EXPECT_EQ(gdk_pixbuf_get_height(image), window.get_height());

  // Pixel for pixel what GDK itself reads of the window.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
  GdkPixbuf* expected = gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_has_alpha(image), gdk_pixbuf_get_has_alpha(expected));
  ASSERT_EQ(gdk_pixbuf_get_n_channels(image), gdk_pixbuf_get_n_channels(expected));
  ASSERT_EQ(gdk_pixbuf_get_height(image), gdk_pixbuf_get_height(expected));
  // Rows may carry padding up to the rowstride, so only the pixel bytes are compared: 240 pixels
  // of 3 channels make 720 bytes.
  const int rowBytes = gdk_pixbuf_get_width(expected) * gdk_pixbuf_get_n_channels(expected);
  int rowsDiffering = 0;
  for (int y = 0; y < gdk_pixbuf_get_height(expected); ++y) {
    rowsDiffering +=
        std::memcmp(gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image),
                    gdk_pixbuf_get_pixels(expected) + y * gdk_pixbuf_get_rowstride(expected), rowBytes) != 0;
  }
  EXPECT_EQ(rowsDiffering, 0);
  // This pixbuf is a reference of our own, while `image` belongs to the loader and goes with it.
  g_object_unref(expected);
  g_object_unref(loader);
}

}  // namespace
