/*
 * Compares images stored in the program's resources with the same images drawn from their SVG
 * sources. One test walks the stored images, reads the asset and size from each name and compares
 * the icon cache's pixels with a fresh drawing; another checks that a fixed set of icons is
 * present. The last draws pairs of spinners offscreen, one from the stored image and one from the
 * icon theme. The tests share process-wide state: the registered resources, the icon cache, the
 * screen's styles and the libraries already loaded, so the order of steps matters.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/mapped_library.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/svg_drawing.h"

namespace {

using ui::CachedSvgIcons;

// Ends in a slash because folder and file names are appended directly.
constexpr const char* kPrerendered = "/com/karvo/tevra/prerendered/";

// Every drawn resource under the folder, as paths below kPrerendered.
void collect(const std::string& folder, std::vector<std::string>& out) {
  // GLib marks a subfolder by a trailing slash, which drives the recursion below. A folder that
  // does not exist gives null, which both the loop and g_strfreev accept.
  char** names = g_resources_enumerate_children((kPrerendered + folder).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  for (char** n = names; n && *n; ++n) {
    const std::string name = folder + *n;
    if (name.back() == '/')
      collect(name, out);
    else
      out.push_back(name);
  }
  g_strfreev(names);
}

// A dash leaves the side open, to follow from the picture: "-x45" means any width at a height of
// 45. Other text that is not a number makes stoi throw and so fails the test.
std::optional<int> side(const std::string& token) {
  if (token == "-") return std::nullopt;
  return std::stoi(token);
}

// Copies row by row because a row's stride may exceed its pixels, and the padding bytes carry no
// defined value that could be compared.
std::vector<guint8> pixelsOf(const Glib::RefPtr<Gdk::Pixbuf>& p) {
  std::vector<guint8> out;
  for (int y = 0; y < p->get_height(); ++y) {
    const guint8* row = p->get_pixels() + y * p->get_rowstride();
    out.insert(out.end(), row, row + p->get_width() * p->get_n_channels());
  }
  return out;
}

// What the program would draw at run time from the SVG, tinted as the cache tints.
Glib::RefPtr<Gdk::Pixbuf> drawnAtRunTime(const std::string& asset, std::optional<int> width, std::optional<int> height,
                                         std::uint32_t color) {
  GBytes* bytes = g_resources_lookup_data(("/com/karvo/tevra/" + asset).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
  ui::SvgDrawing drawing = ui::drawSvg(data, size, width, height);
  // `data` points into these bytes, so they are released only after the drawing is done.
  g_bytes_unref(bytes);
  if (!drawing.surface) return {};
  cairo_t* cr = cairo_create(drawing.surface);
  // IN keeps the drawing's coverage and replaces its colours with the tint. The colour is read as
  // ARGB: 0xFF4CB3B3 gives full alpha, red 76/255, and green and blue 179/255.
  cairo_set_operator(cr, CAIRO_OPERATOR_IN);
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        ((color >> 24) & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // The pixbuf is a copy of the surface's pixels, so the surface can be destroyed before it is
  // returned.
  auto out = Glib::wrap(gdk_pixbuf_get_from_surface(drawing.surface, 0, 0, drawing.width, drawing.height));
  cairo_surface_destroy(drawing.surface);
  return out;
}

TEST(PrerenderedIconsTest, AreThePixelsTheProgramWouldDrawFromTheSvg) {
  CachedSvgIcons::exists("");  // registers the resources
  std::vector<std::string> drawn;
  collect("", drawn);
  // Without this, an empty folder would pass the loop without comparing anything.
  ASSERT_FALSE(drawn.empty());
  auto& icons = CachedSvgIcons::instance();
  // Empties the shared cache, so that no picture left by an earlier test is compared.
  icons.clear();
  for (const auto& name : drawn) {
    SCOPED_TRACE(name);
    const auto at = name.rfind('@');
    // The search starts at the last @ because asset names may hold an x themselves, as in
    // "icon-bed-exit".
    const auto x = name.find('x', at);
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(x, std::string::npos);
    const std::string asset = name.substr(0, at);
    const auto width = side(name.substr(at + 1, x - at - 1));
    const auto height = side(name.substr(x + 1));
    const std::uint32_t tint = 0xFF4CB3B3;
    auto expected = drawnAtRunTime(asset, width, height, tint);
    ASSERT_TRUE(expected);
    // Only a name with both sides fixed takes the overload with two sizes; with an open side, the
    // height alone is passed, and it may be open too.
    auto got = width && height ? icons.pixbuf(asset, *width, *height, tint) : icons.pixbuf(asset, height, tint);
    ASSERT_EQ(got->get_width(), expected->get_width());
    ASSERT_EQ(got->get_height(), expected->get_height());
    EXPECT_EQ(pixelsOf(got), pixelsOf(expected));
  }
}

TEST(PrerenderedIconsTest, HoldTheSensorPicturesEveryKioskStartDraws) {
  CachedSvgIcons::exists("");
  for (const char* name : {"icon-sensor-enabled", "icon-sensor-disabled", "sensor-setup", "fall-alert-icon",
                           "icon-bed-exit", "long-term-missing", "icon-no-bed-return", "sensor-offline"}) {
    // Each icon is needed at its natural size and at a height of 45, so eight names make sixteen
    // lookups.
    for (const char* size : {"@-x-", "@-x45"}) {
      const std::string path = kPrerendered + ui::iconAsset(name) + size;
      EXPECT_TRUE(g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr)) << path;
    }
  }
}

// The drawn widget's pixels.
std::vector<guint8> drawnPixels(GtkWidget* widget) {
  const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  // Cairo may still hold pending drawing, so the surface is flushed before its memory is read, and
  // the bytes are copied before it is destroyed.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<guint8> out(data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * h);
  cairo_surface_destroy(surface);
  return out;
}

TEST(PrerenderedIconsTest, TheSpinnersImageIsTheIconThemesAtTheSizesItIsUsedAt) {
  ui::loadStyles();
  // Still frames: the turning angle would otherwise follow the clock.
  auto still = gtk_css_provider_new();
  gtk_css_provider_load_from_data(still, "spinner { animation: none; opacity: 1; } .red { color: #c01010; }", -1,
                                  nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(still),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  // Two windows: the build's images drawn first, while nothing has loaded GTK's SVG loader yet.
  GtkWidget* windows[2] = {gtk_offscreen_window_new(), gtk_offscreen_window_new()};
  GtkWidget* boxes[2] = {gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)};
  for (int i = 0; i < 2; ++i) gtk_container_add(GTK_CONTAINER(windows[i]), boxes[i]);
  struct Pair {
    int side;
    bool red;
    GtkWidget* drawn;
    GtkWidget* theme;
    // Taken before the second window is shown and kept for the comparison afterwards.
    std::vector<guint8> drawnPixels;
  };
  std::vector<Pair> pairs;
  for (int side : {16, 22, 24, 32, 48})
    for (bool red : {false, true}) {
      Pair p{side, red, gtk_spinner_new(), gtk_spinner_new(), {}};
      for (int i = 0; i < 2; ++i) {
        GtkWidget* s = i == 0 ? p.drawn : p.theme;
        gtk_widget_set_size_request(s, side, side);
        // A vertical box would otherwise stretch each spinner to the width of the widest, 48, and
        // the small sizes would not be tested as such.
        gtk_widget_set_halign(s, GTK_ALIGN_START);
        gtk_spinner_start(GTK_SPINNER(s));
        if (red) gtk_style_context_add_class(gtk_widget_get_style_context(s), "red");
        gtk_box_pack_start(GTK_BOX(boxes[i]), s, FALSE, FALSE, 0);
      }
      // The class goes on one spinner of the pair only; size and colour are the same for both.
      gtk_style_context_add_class(gtk_widget_get_style_context(p.drawn), "prerendered-spinner");
      pairs.push_back(std::move(p));
    }
  gtk_widget_show_all(windows[0]);
  ui::test::flush();
  for (auto& p : pairs) p.drawnPixels = drawnPixels(p.drawn);
  // A loaded library stays visible for the process, so this holds only while no SVG has yet gone
  // through that loader. The theme's window is therefore shown after it.
  EXPECT_FALSE(tevra::test::libraryMapped("libpixbufloader-svg"));
  gtk_widget_show_all(windows[1]);
  ui::test::flush();
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::to_string(p.side) + (p.red ? " px, red" : " px"));
    const auto theme = drawnPixels(p.theme);
    ASSERT_EQ(theme.size(), p.drawnPixels.size());
    int painted = 0, worst = 0;
    for (std::size_t i = 0; i < theme.size(); ++i) {
      // Counts bytes, not pixels: at four bytes a pixel, more than 100 means at least 26 painted
      // pixels, so two blank images cannot pass as equal.
      painted += theme[i] != 0;
      worst = std::max(worst, std::abs(int(theme[i]) - int(p.drawnPixels[i])));
    }
    EXPECT_GT(painted, 100);  // something was drawn
    EXPECT_LE(worst, 1);      // premultiplied rounding only
  }
  EXPECT_TRUE(tevra::test::libraryMapped("libpixbufloader-svg"));  // the check above can fail
  for (GtkWidget* w : windows) gtk_widget_destroy(w);
  // The provider applies to the whole screen, so it is taken off again or later tests would get
  // still spinners too.
  gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(still));
  g_object_unref(still);
}

}  // namespace
