/*
 * Checks the icon cache and the images drawn from it. An asset name and a size, with an optional
 * tint, go in and a cached pixbuf comes out; showShared and sharedPicture then draw such a pixbuf
 * through a surface. The cache is one instance shared by the tests, so those that count renderings
 * clear it first.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/utils/logger.h"

namespace {

using ui::CachedSvgIcons;

// Packs one pixel as 0xAARRGGBB, the form the tints are written in: the bytes D3 2F 2F FF give
// 0xFFD32F2F. The pixbuf must have an alpha channel, because px[3] is read, and x and y are not
// checked against its size. Rows are found by rowstride since they may be padded.
std::uint32_t pixelAt(const Glib::RefPtr<Gdk::Pixbuf>& p, int x, int y) {
  const guint8* px = p->get_pixels() + y * p->get_rowstride() + x * p->get_n_channels();
  return (std::uint32_t(px[3]) << 24) | (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2];
}

TEST(CachedSvgIconsTest, EveryNamedAssetIsInTheResources) {
  for (auto type : {ui::SensorType::bedExit, ui::SensorType::longTermMissing, ui::SensorType::noBedReturn})
    EXPECT_TRUE(CachedSvgIcons::exists(CachedSvgIcons::assetOf(type))) << CachedSvgIcons::assetOf(type);
  // A name without a file would give a blank placeholder at run time, so the names are checked
  // here.
  for (const char* name : {"icon-sensor-enabled", "icon-sensor-disabled", "sensor-setup", "fall-alert-icon",
                           "sensor-offline", "question_mark_icon", "check-circle-outline", "error-outline"})
    EXPECT_TRUE(CachedSvgIcons::exists(ui::iconAsset(name))) << name;
}

TEST(CachedSvgIconsTest, RendersAtTheHeightAskedTintedAndOnce) {
  auto& icons = CachedSvgIcons::instance();
  // Sets the count of renderings to a known start. The natural and the small size then make two,
  // and the repeated request adds none.
  icons.clear();
  const auto asset = ui::iconAsset("icon-bed-exit");  // 48 x 48 of its own
  auto natural = icons.pixbuf(asset);
  EXPECT_EQ(natural->get_width(), 48);
  auto small = icons.pixbuf(asset, CachedSvgIcons::kSmall);
  EXPECT_EQ(small->get_height(), 45);
  // The icon is square, so scaling it from 48 to a height of 45 also gives a width of 45.
  EXPECT_EQ(small->get_width(), 45);
  EXPECT_EQ(icons.pixbuf(asset, CachedSvgIcons::kSmall), small);  // cached
  EXPECT_EQ(icons.renders(), 2);

  // Source-in: every drawn pixel takes the colour, transparent ones stay transparent.
  auto red = icons.pixbuf(ui::iconAsset("arrow-drop-down"), 24, 0xFFD32F2F);
  // The middle of the 24 pixel icon lies inside the arrow and (1, 1) outside it. Shifting by 24
  // leaves the alpha byte alone.
  EXPECT_EQ(pixelAt(red, 12, 12), 0xFFD32F2Fu);
  EXPECT_EQ(pixelAt(red, 1, 1) >> 24, 0u);

  auto tinted = CachedSvgIcons::getSensorTypeIcon(ui::SensorType::noBedReturn, 0xFF4CB3B3);
  EXPECT_EQ(tinted->get_pixbuf()->get_height(), 20);
}

// Images shown through showShared draw one surface of the pixbuf's own pixels, and still tell which pixbuf they show.
TEST(CachedSvgIconsTest, SharedPicturesDrawOneSurfaceOfThePixbuf) {
  auto pixbuf = CachedSvgIcons::instance().pixbuf(ui::iconAsset("arrow-drop-down"), 24, 0xFFD32F2F);
  Gtk::Image first, second;
  ui::showShared(first, pixbuf);
  ui::showShared(second, pixbuf);
  cairo_surface_t *a = nullptr, *b = nullptr;
  // g_object_get hands out a reference of its own for each surface, which the
  // cairo_surface_destroy calls below give back.
  g_object_get(first.gobj(), "surface", &a, nullptr);
  g_object_get(second.gobj(), "surface", &b, nullptr);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(cairo_image_surface_get_width(a), 24);
  // Premultiplied ARGB, opaque here: the tint itself.
  const auto* row = cairo_image_surface_get_data(a) + 12 * cairo_image_surface_get_stride(a);
  // The stride counts bytes, but after the cast the index counts 32-bit pixels, so this reads
  // pixel 12 of row 12, inside the arrow.
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(row)[12], 0xFFD32F2Fu);
  EXPECT_EQ(ui::shownPixbuf(first), pixbuf);
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
  // An empty pixbuf clears the image and also the record of what it showed.
  ui::showShared(first, {});
  EXPECT_EQ(first.get_storage_type(), Gtk::IMAGE_EMPTY);
  EXPECT_FALSE(ui::shownPixbuf(first));
}

// A shared picture asks the height an image of the same pixbuf asks, whatever its CSS box.
TEST(CachedSvgIconsTest, ASharedPictureIsAsTallAsAnImageOfItsPixbuf) {
  auto css = Gtk::CssProvider::create();
  css->load_from_data(
      ".boxed { border: 1px solid black; padding: 2px 0 3px 0; margin: 4px 0 5px 0; }"
      ".tall { min-height: 60px; border: 2px solid black; }");
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  auto pixbuf = CachedSvgIcons::instance().pixbuf(ui::iconAsset("arrow-drop-down"), 24, 0xFFD32F2F);
  // The empty name is the plain case, in which no class is added.
  for (const char* cls : {"", "boxed", "tall"}) {
    SCOPED_TRACE(cls);
    Gtk::Window window;
    Gtk::Box box(Gtk::ORIENTATION_HORIZONTAL);
    Gtk::Image image(pixbuf);
    Gtk::Image* shared = ui::sharedPicture(pixbuf);
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(&image), static_cast<Gtk::Widget*>(shared)}) {
      if (*cls) w->get_style_context()->add_class(cls);
      box.pack_start(*w, Gtk::PACK_SHRINK);
    }
    window.add(box);
    window.show_all();
    int minimum = 0, natural = 0, sharedMinimum = 0, sharedNatural = 0;
    image.get_preferred_height(minimum, natural);
    shared->get_preferred_height(sharedMinimum, sharedNatural);
    EXPECT_EQ(sharedMinimum, minimum);
    EXPECT_EQ(sharedNatural, natural);
    // GTK may ask for the height through a given width, so that path has to agree as well.
    image.get_preferred_height_for_width(40, minimum, natural);
    shared->get_preferred_height_for_width(40, sharedMinimum, sharedNatural);
    EXPECT_EQ(sharedNatural, natural);
    // Without this, two images that both asked for nothing would pass as equal.
    EXPECT_GT(natural, 0);
    image.get_preferred_width(minimum, natural);
    shared->get_preferred_width(sharedMinimum, sharedNatural);
    EXPECT_EQ(sharedNatural, natural);
  }
  // The provider applies to the whole screen, so it would otherwise style the widgets of later
  // tests too.
  Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), css);
}

TEST(CachedSvgIconsTest, PreloadRunsOnce) {
  auto& icons = CachedSvgIcons::instance();
  icons.clear();
  CachedSvgIcons::preloadIcons();
  const int first = icons.renders();
  EXPECT_EQ(first, 17);
  CachedSvgIcons::preloadIcons();
  // The second call must render nothing, so the count stays at 17.
  EXPECT_EQ(icons.renders(), first);
  EXPECT_TRUE(CachedSvgIcons::preloaded());
}

TEST(CachedSvgIconsTest, AMissingAssetIsABlankPlaceholderOfTheAskedSizeAndALoggedError) {
  // A logger of its own keeps the history down to what this test causes.
  ulvi::Logger log;
  ulvi::ScopedLogger installed(log);
  auto* image = ui::tevraSvgPicture("assets/icons/v2/no-such-icon.svg", 32);
  auto blank = image->get_pixbuf();
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->get_height(), 32);
  EXPECT_EQ(blank->get_width(), 32);
  EXPECT_EQ(pixelAt(blank, 16, 16) >> 24, 0u);
  // The same missing asset in another shape: the placeholder takes the new size, but the log gets
  // no second entry.
  auto wide = CachedSvgIcons::instance().pixbuf("assets/icons/v2/no-such-icon.svg", 40, 10, std::nullopt);
  EXPECT_EQ(wide->get_width(), 40);
  const auto history = log.logHistory();
  ASSERT_EQ(history.size(), 1u);  // reported once per asset
  EXPECT_TRUE(history[0].isError);
  EXPECT_NE(history[0].message.find("no-such-icon.svg"), std::string::npos);
  delete image;  // never packed: we own it
}

}  // namespace
