#include "ulvi_common/presentation/ui/cached_svg_icons.h"

#include <cairo.h>
#include <gdk/gdk.h>
#include <gio/gio.h>
#include <gtkmm/image.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "ulvi_common/utils/logger.h"

// Made by glib-compile-resources from assets/icons and assets/images.
extern "C" void tevra_icons_register_resource(void);
extern "C" void tevra_images_register_resource(void);

namespace ui {
namespace {

constexpr const char* kResourceRoot = "/com/karvo/tevra/";
constexpr std::uint32_t kDefaultTint = 0xFF140F11;
constexpr int kPlaceholderSide = 24;

void registerResources() {
  static const bool done = [] {
    tevra_icons_register_resource();
    tevra_images_register_resource();
    return true;
  }();
  (void)done;
}

std::string resourcePath(std::string_view asset) { return kResourceRoot + std::string(asset); }

// Each broken asset is reported once, not on every draw.
void reportBroken(std::string_view asset, std::string_view why) {
  static std::set<std::string, std::less<>> reported;
  if (reported.contains(asset)) return;
  reported.emplace(asset);
  ulvi::Logger::instance().alwaysError("Cannot draw icon " + std::string(asset) + ": " + std::string(why));
}

Glib::RefPtr<Gdk::Pixbuf> placeholder(int width, int height) {
  auto blank = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, std::max(1, width), std::max(1, height));
  blank->fill(0x00000000);
  return blank;
}

struct HandleDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

Handle openAsset(std::string_view asset, std::string& why) {
  GError* error = nullptr;
  GBytes* bytes = g_resources_lookup_data(resourcePath(asset).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
  if (!bytes) {
    why = error ? error->message : "not found";
    g_clear_error(&error);
    return nullptr;
  }
  gsize size = 0;
  const auto* data = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
  RsvgHandle* handle = rsvg_handle_new_from_data(data, size, &error);
  g_bytes_unref(bytes);
  if (!handle) {
    why = error ? error->message : "not an SVG document";
    g_clear_error(&error);
    return nullptr;
  }
  return Handle(handle);
}

}  // namespace

std::string iconAsset(std::string_view name) { return "assets/icons/v2/" + std::string(name) + ".svg"; }

CachedSvgIcons& CachedSvgIcons::instance() {
  static CachedSvgIcons icons;
  return icons;
}

bool CachedSvgIcons::exists(std::string_view asset) {
  registerResources();
  return g_resources_get_info(resourcePath(asset).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr);
}

std::vector<std::string> CachedSvgIcons::assets() {
  registerResources();
  std::vector<std::string> out;
  char** names =
      g_resources_enumerate_children("/com/karvo/tevra/assets/icons/v2/", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  for (char** n = names; n && *n; ++n) out.push_back("assets/icons/v2/" + std::string(*n));
  g_strfreev(names);
  std::sort(out.begin(), out.end());
  return out;
}

Glib::RefPtr<Gdk::Pixbuf> CachedSvgIcons::pixbuf(std::string_view asset, std::optional<int> height,
                                                 std::optional<std::uint32_t> color) {
  return lookup(asset, std::nullopt, height, color);
}

Glib::RefPtr<Gdk::Pixbuf> CachedSvgIcons::pixbuf(std::string_view asset, int width, int height,
                                                 std::optional<std::uint32_t> color) {
  return lookup(asset, width, height, color);
}

void CachedSvgIcons::clear() {
  cache_.clear();
  renders_ = 0;
}

Glib::RefPtr<Gdk::Pixbuf> CachedSvgIcons::lookup(std::string_view asset, std::optional<int> width,
                                                 std::optional<int> height, std::optional<std::uint32_t> color) {
  registerResources();
  Key key{std::string(asset), width.value_or(-1), height.value_or(-1), color.value_or(0), color.has_value()};
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  ++renders_;

  std::string why;
  Handle handle = openAsset(asset, why);
  double naturalW = 0, naturalH = 0;
  if (handle && !rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &naturalW, &naturalH)) {
    // No width and height of its own: take the view box's.
    RsvgRectangle viewBox{};
    gboolean hasViewBox = FALSE;
    rsvg_handle_get_intrinsic_dimensions(handle.get(), nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    naturalW = hasViewBox ? viewBox.width : 0;
    naturalH = hasViewBox ? viewBox.height : 0;
  }
  if (handle && (naturalW <= 0 || naturalH <= 0)) {
    why = "no size";
    handle.reset();
  }
  int outH = height.value_or(width ? *width : kPlaceholderSide);
  int outW = width.value_or(outH);
  if (handle) {
    outH = height.value_or(static_cast<int>(std::lround(naturalH)));
    outW = width.value_or(static_cast<int>(std::lround(naturalW * outH / naturalH)));
  }
  if (!handle || outW <= 0 || outH <= 0) {
    if (handle) why = "empty size asked";
    reportBroken(asset, why);
    auto blank = placeholder(outW, outH);
    cache_.emplace(std::move(key), blank);
    return blank;
  }

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, outW, outH);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(outW), static_cast<double>(outH)};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
  if (drawn && color) {
    // Source-in: the colour replaces the icon's own, its shape (alpha) stays.
    cairo_set_operator(cr, CAIRO_OPERATOR_IN);
    cairo_set_source_rgba(cr, ((*color >> 16) & 0xFF) / 255.0, ((*color >> 8) & 0xFF) / 255.0, (*color & 0xFF) / 255.0,
                          ((*color >> 24) & 0xFF) / 255.0);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  Glib::RefPtr<Gdk::Pixbuf> out;
  if (drawn) {
    cairo_surface_flush(surface);
    out = Glib::wrap(gdk_pixbuf_get_from_surface(surface, 0, 0, outW, outH));
  } else {
    reportBroken(asset, error ? error->message : "cannot render");
    out = placeholder(outW, outH);
  }
  g_clear_error(&error);
  cairo_surface_destroy(surface);
  cache_.emplace(std::move(key), out);
  return out;
}

namespace {

bool& preloadFlag() {
  static bool ran = false;
  return ran;
}

constexpr std::array<std::string_view, 8> kSensorPictures{
    "icon-sensor-enabled", "icon-sensor-disabled", "sensor-setup",       "fall-alert-icon",
    "icon-bed-exit",       "long-term-missing",    "icon-no-bed-return", "sensor-offline"};

}  // namespace

void CachedSvgIcons::preloadIcons() {
  if (std::exchange(preloadFlag(), true)) return;
  auto& icons = instance();
  for (auto name : kSensorPictures) {
    icons.pixbuf(iconAsset(name));
    icons.pixbuf(iconAsset(name), kSmall);
  }
  icons.pixbuf(iconAsset("question_mark_icon"), 20);
}

bool CachedSvgIcons::preloaded() { return preloadFlag(); }

std::string_view CachedSvgIcons::assetOf(SensorType type) {
  switch (type) {
    case SensorType::longTermMissing:
      return "assets/icons/v2/long-term-missing.svg";
    case SensorType::noBedReturn:
      return "assets/icons/v2/icon-no-bed-return.svg";
    case SensorType::bedExit:
      break;
  }
  return "assets/icons/v2/icon-bed-exit.svg";
}

std::unique_ptr<Gtk::Image> CachedSvgIcons::getSensorTypeIcon(SensorType type, std::uint32_t color) {
  return std::make_unique<Gtk::Image>(instance().pixbuf(assetOf(type), 20, color));
}

Gtk::Image* tevraSvgPicture(std::string_view asset, std::optional<int> height, std::optional<std::uint32_t> color) {
  return Gtk::make_managed<Gtk::Image>(CachedSvgIcons::instance().pixbuf(asset, height, color.value_or(kDefaultTint)));
}

Gtk::Image* ulviCommonSvgPicture(std::string_view asset, std::optional<int> width, std::optional<int> height,
                                 std::optional<std::uint32_t> color) {
  auto& icons = CachedSvgIcons::instance();
  const auto tint = color.value_or(kDefaultTint);
  if (width && height) return Gtk::make_managed<Gtk::Image>(icons.pixbuf(asset, *width, *height, tint));
  return Gtk::make_managed<Gtk::Image>(icons.pixbuf(asset, height, tint));
}

}  // namespace ui
