#pragma once

#include <gdkmm/pixbuf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Gtk {
class Image;
}

namespace ui {

// The detection types that have an icon of their own, in this order.
enum class SensorType { bedExit, longTermMissing, noBedReturn };

// The program's SVG icons ("assets/icons/v2/<name>.svg", compiled into the library), rendered through
// librsvg and kept per asset, size and tint. A missing or unreadable asset is logged once and gives a
// transparent placeholder of the size asked for (24 square when no size is known), never an error.
class CachedSvgIcons {
 public:
  static constexpr int kSmall = 45;  // height of the "Small" sensor pictures

  static CachedSvgIcons& instance();

  // `asset` rendered `height` high (width follows its proportions; natural size when none), every drawn
  // pixel replaced by `color` (0xAARRGGBB; none: the asset's own colours).
  Glib::RefPtr<Gdk::Pixbuf> pixbuf(std::string_view asset, std::optional<int> height = std::nullopt,
                                   std::optional<std::uint32_t> color = std::nullopt);
  // The same with both sides given (the asset is scaled to fit, centred).
  Glib::RefPtr<Gdk::Pixbuf> pixbuf(std::string_view asset, int width, int height, std::optional<std::uint32_t> color);

  // Renders the start-up pictures (sensor states, detection types, question mark, each at natural size and
  // small). Only the first call does anything.
  static void preloadIcons();
  static bool preloaded();

  // A new picture 20 high of the detection type's icon, tinted with `color`.
  static std::unique_ptr<Gtk::Image> getSensorTypeIcon(SensorType type, std::uint32_t color);
  static std::string_view assetOf(SensorType type);

  // Every icon asset compiled in, by name.
  static std::vector<std::string> assets();
  // Whether the asset exists in the resources.
  static bool exists(std::string_view asset);
  // Rendered entries held, and renders done (cache misses) since start or the last clear.
  std::size_t size() const { return cache_.size(); }
  int renders() const { return renders_; }
  void clear();

 private:
  using Key = std::tuple<std::string, int, int, std::uint32_t, bool>;
  Glib::RefPtr<Gdk::Pixbuf> lookup(std::string_view asset, std::optional<int> width, std::optional<int> height,
                                   std::optional<std::uint32_t> color);

  std::map<Key, Glib::RefPtr<Gdk::Pixbuf>> cache_;
  int renders_ = 0;
};

// TevraSvgPicture: one of the program's icons as a managed image, `height` high, tinted with `color`
// (near-black 0xFF140F11 when none).
Gtk::Image* tevraSvgPicture(std::string_view asset, std::optional<int> height = std::nullopt,
                            std::optional<std::uint32_t> color = std::nullopt);
// UlviCommonSvgPicture: the same at `width` x `height` when given.
Gtk::Image* ulviCommonSvgPicture(std::string_view asset, std::optional<int> width = std::nullopt,
                                 std::optional<int> height = std::nullopt,
                                 std::optional<std::uint32_t> color = std::nullopt);

// Shows `pixbuf` in `image` through one cairo surface kept with the pixbuf and shared by every image that shows it.
// An image given the pixbuf itself makes a surface of its own from it at its first paint (a copy of the pixels an
// image: a grid of cards showing the same few icons made hundreds). Drawn the same (the scale factor is 1 for both:
// GtkImage draws a pixbuf at its pixel size). A null pixbuf clears the image.
void showShared(Gtk::Image& image, const Glib::RefPtr<Gdk::Pixbuf>& pixbuf);
// A new managed image showing `pixbuf` as showShared does (and what showShared gives it later), sized as an image
// of it is but never aligned on a baseline: it reads no font metrics.
Gtk::Image* sharedPicture(const Glib::RefPtr<Gdk::Pixbuf>& pixbuf);
// The pixbuf an image shows: the one given to showShared, else its own.
Glib::RefPtr<Gdk::Pixbuf> shownPixbuf(Gtk::Image& image);

// The asset path of an icon name: "assets/icons/v2/<name>.svg".
std::string iconAsset(std::string_view name);

// Adds the build's drawn icon-theme images (the spinner's, "tevra-process-working-symbolic") to the default icon
// theme; once, with the stylesheets.
void addIconThemeImages();

}  // namespace ui
