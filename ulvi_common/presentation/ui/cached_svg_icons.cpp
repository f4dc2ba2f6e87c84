/*
 * Turns icons compiled in as GResource data into pixbufs, and pixbufs into GTK images. A request
 * goes through lookup(): the cache first, then a bitmap drawn at build time, then the SVG, and
 * last a transparent placeholder, with failures cached like successes. The bundles must be
 * registered before any of this, so the functions that read them do it first. The later part lets
 * images share one cairo surface attached to their pixbuf, and measures a picture from the pixbuf
 * noted on its widget. The cache has no lock, so it belongs to the GTK thread.
 */
#include "ulvi_common/presentation/ui/cached_svg_icons.h"

#include <cairo.h>
#include <gdk/gdk.h>
#include <gio/gio.h>
#include <glibmm/extraclassinit.h>
#include <gtk/gtk.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "ulvi_common/presentation/ui/let_go_later.h"
#include "ulvi_common/presentation/ui/svg_drawing.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

// Made by glib-compile-resources from assets/icons and assets/images.
extern "C" void tevra_icons_register_resource(void);
extern "C" void tevra_images_register_resource(void);
// Made at build time by tevra_icon_prerender and glib-compile-resources.
extern "C" void tevra_prerendered_register_resource(void);

namespace ui {
namespace {

constexpr const char* kResourceRoot = "/com/karvo/tevra/";
constexpr const char* kPrerenderedRoot = "/com/karvo/tevra/prerendered/";
constexpr std::uint32_t kDefaultTint = 0xFF140F11;

// The static's initializer runs on the first call only, so every entry point can call this without
// keeping track of who came first.
void registerResources() {
  static const bool done = [] {
    tevra_icons_register_resource();
    tevra_images_register_resource();
    tevra_prerendered_register_resource();
    return true;
  }();
  (void)done;
}

std::string resourcePath(std::string_view asset) { return kResourceRoot + std::string(asset); }

// Each broken asset is reported once, not on every draw.
void reportBroken(std::string_view asset, std::string_view why) {
  // std::less<> lets contains() compare a string_view without building a string.
  static std::set<std::string, std::less<>> reported;
  if (reported.contains(asset)) return;
  reported.emplace(asset);
  ulvi::Logger::instance().alwaysError("Cannot draw icon " + std::string(asset) + ": " + std::string(why));
}

// gdk-pixbuf accepts no side of 0, hence the minimum of 1. The fill is needed because a new
// pixbuf's pixels are not cleared.
Glib::RefPtr<Gdk::Pixbuf> placeholder(int width, int height) {
  auto blank = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, std::max(1, width), std::max(1, height));
  blank->fill(0x00000000);
  return blank;
}

// A side that was not given is "-": the check icon at height 20 alone is looked up under
// "assets/icons/v2/check.svg@-x20".
std::string sizeToken(std::optional<int> side) { return side ? std::to_string(*side) : std::string("-"); }

// The icons the kiosk draws at start, drawn at build time (icon_prerender_main.cpp, prerendered_icons.txt): a
// resource per asset and size, its width and height (two 32-bit words) then the surface's premultiplied ARGB32
// rows, copied into a surface the same as the one drawSvg would have made. A size not listed is drawn here.
SvgDrawing prerendered(std::string_view asset, std::optional<int> width, std::optional<int> height) {
  SvgDrawing out;
  const std::string path =
      std::string(kPrerenderedRoot) + std::string(asset) + "@" + sizeToken(width) + "x" + sizeToken(height);
  GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return out;
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
  std::uint32_t side[2] = {0, 0};
  // Copied and not read through a cast, as the data need not be aligned for 32-bit words. Data too
  // short for the two words leaves both sides 0, which the check below turns away.
  if (size >= sizeof side) std::memcpy(side, data, sizeof side);
  const int w = static_cast<int>(side[0]), h = static_cast<int>(side[1]);
  const int stride = w > 0 ? cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w) : 0;
  // The size must match exactly, so the copy below stays inside the data: 20 x 20 has a stride of
  // 80 and needs 8 + 80 * 20 = 1608 bytes.
  if (w > 0 && h > 0 && stride == w * 4 && size == sizeof side + static_cast<gsize>(stride) * h) {
    out.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // A surface cairo could not create reports a stride of 0, so this also catches a failed
    // creation.
    if (cairo_image_surface_get_stride(out.surface) == stride) {
      // Cairo asks for a flush before its pixels are touched directly and for mark_dirty after.
      cairo_surface_flush(out.surface);
      std::memcpy(cairo_image_surface_get_data(out.surface), data + sizeof side, static_cast<std::size_t>(stride) * h);
      cairo_surface_mark_dirty(out.surface);
      out.width = w;
      out.height = h;
    } else {
      cairo_surface_destroy(out.surface);
      out.surface = nullptr;
    }
  }
  g_bytes_unref(bytes);
  return out;
}

}  // namespace

void addIconThemeImages() {
  static const bool done = [] {
    registerResources();
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_default(), "/com/karvo/tevra/icon-theme");
    return true;
  }();
  (void)done;
}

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
  // names is null when the folder is not found; the loop and g_strfreev both accept that, and the
  // result is empty.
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
  // Images that still show one of these pixbufs hold their own reference and keep it.
  cache_.clear();
  renders_ = 0;
}

Glib::RefPtr<Gdk::Pixbuf> CachedSvgIcons::lookup(std::string_view asset, std::optional<int> width,
                                                 std::optional<int> height, std::optional<std::uint32_t> color) {
  registerResources();
  // A side not given is stored as -1. The last field tells a colour of 0 from no colour, which
  // would otherwise have the same key.
  Key key{std::string(asset), width.value_or(-1), height.value_or(-1), color.value_or(0), color.has_value()};
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  ++renders_;

  // The tint plays no part here: it is applied further down, so one prerendered bitmap serves
  // every colour at its size.
  SvgDrawing drawing = prerendered(asset, width, height);
  if (!drawing.surface) {
    GError* error = nullptr;
    GBytes* bytes = g_resources_lookup_data(resourcePath(asset).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
    if (bytes) {
      gsize size = 0;
      const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
      drawing = drawSvg(data, size, width, height);
      g_bytes_unref(bytes);
      // The line scripts/icon-renders collects: the icons worth drawing at build time.
      if (drawing.surface)
        ulvi::smartPrint("CachedSvgIcons: drew " + std::string(asset) + " " + sizeToken(width) + " " +
                         sizeToken(height) + " from its SVG");
    } else {
      // The side that is known stands in for the other: height 20 alone gives a placeholder of 20
      // x 20.
      drawing.height = height.value_or(width ? *width : kSvgPlaceholderSide);
      drawing.width = width.value_or(drawing.height);
      drawing.error = error ? error->message : "not found";
      g_clear_error(&error);
    }
  }
  // Reached both when the asset is not found and when its SVG could not be drawn. The blank is
  // cached too, so the asset is not tried again at this size and colour until clear().
  if (!drawing.surface) {
    reportBroken(asset, drawing.error);
    auto blank = placeholder(drawing.width, drawing.height);
    cache_.emplace(std::move(key), blank);
    return blank;
  }

  if (color) {
    // Source-in: the colour replaces the icon's own, its shape (alpha) stays.
    cairo_t* cr = cairo_create(drawing.surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_IN);
    // 0xFF4CB3B3 gives alpha 1, red 76/255, green and blue 179/255. The colour's alpha multiplies
    // the icon's, so 0x80 makes it about half as opaque.
    cairo_set_source_rgba(cr, ((*color >> 16) & 0xFF) / 255.0, ((*color >> 8) & 0xFF) / 255.0, (*color & 0xFF) / 255.0,
                          ((*color >> 24) & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(drawing.surface);
  }
  // The pixbuf has pixels of its own, so the surface can go at once. Glib::wrap takes over the one
  // reference without adding another.
  auto out = Glib::wrap(gdk_pixbuf_get_from_surface(drawing.surface, 0, 0, drawing.width, drawing.height));
  cairo_surface_destroy(drawing.surface);
  cache_.emplace(std::move(key), out);
  return out;
}

namespace {

// One flag behind a function, shared by preloadIcons() and preloaded().
bool& preloadFlag() {
  static bool ran = false;
  return ran;
}

constexpr std::array<std::string_view, 8> kSensorPictures{
    "icon-sensor-enabled", "icon-sensor-disabled", "sensor-setup",       "fall-alert-icon",
    "icon-bed-exit",       "long-term-missing",    "icon-no-bed-return", "sensor-offline"};

}  // namespace

void CachedSvgIcons::preloadIcons() {
  // The flag is set before the work, and clear() does not reset it: after a clear, icons come back
  // one by one as they are asked for.
  if (std::exchange(preloadFlag(), true)) return;
  auto& icons = instance();
  for (auto name : kSensorPictures) {
    // No colour is given, so these entries serve untinted requests only. On an empty cache the
    // preload leaves 8 * 2 + 1 = 17 entries.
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
    // bedExit shares the final return, which also covers a value outside the enum. The views
    // returned point to literals and stay valid.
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

namespace {

// Two keys for data attached to GObjects: this one sits on a pixbuf and holds its surface, the
// next sits on an image widget and holds the pixbuf it shows.
GQuark sharedSurfaceQuark() {
  static const GQuark quark = g_quark_from_static_string("tevra-shared-surface");
  return quark;
}
GQuark shownPixbufQuark() {
  static const GQuark quark = g_quark_from_static_string("tevra-shown-pixbuf");
  return quark;
}

}  // namespace

void showShared(Gtk::Image& image, const Glib::RefPtr<Gdk::Pixbuf>& pixbuf) {
  GObject* object = G_OBJECT(image.gobj());
  if (!pixbuf) {
    // Releases the pixbuf shown before, so that shownPixbuf() and the height do not go on reading
    // it.
    g_object_set_qdata(object, shownPixbufQuark(), nullptr);
    image.clear();
    return;
  }
  GObject* source = G_OBJECT(pixbuf->gobj());
  auto* surface = static_cast<cairo_surface_t*>(g_object_get_qdata(source, sharedSurfaceQuark()));
  if (!surface) {
    // The pixels are copied once, at scale 1. The pixbuf then owns the surface and destroys it
    // when it goes, so later changes to the pixbuf's pixels would not be seen.
    surface = gdk_cairo_surface_create_from_pixbuf(pixbuf->gobj(), 1, nullptr);
    g_object_set_qdata_full(source, sharedSurfaceQuark(), surface,
                            reinterpret_cast<GDestroyNotify>(cairo_surface_destroy));
  }
  // The image holds the pixbuf, which holds the surface, while it shows it.
  g_object_set_qdata_full(object, shownPixbufQuark(), g_object_ref(source), g_object_unref);
  gtk_image_set_from_surface(image.gobj(), surface);
}

namespace {

// A picture's height as GtkImage gives it for a pixbuf or a surface of scale 1 (the pixels' height, its padding,
// its CSS box around a content of at least its min-height), without the font metrics GtkImage reads for its
// baseline in a text context of its own (the language's sample sentence shaped, once an image): a picture in a
// card is never aligned on a baseline.
void pictureHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  int content = 0;
  if (auto* shown = static_cast<GdkPixbuf*>(g_object_get_qdata(G_OBJECT(widget), shownPixbufQuark())))
    content = gdk_pixbuf_get_height(shown);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  int xpad = 0, ypad = 0;
  gtk_misc_get_padding(GTK_MISC(widget), &xpad, &ypad);
  G_GNUC_END_IGNORE_DEPRECATIONS
  content += 2 * ypad;
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  const GtkStateFlags state = gtk_style_context_get_state(style);
  int least = 0;
  gtk_style_context_get(style, state, "min-height", &least, nullptr);
  GtkBorder margin, border, padding;
  gtk_style_context_get_margin(style, state, &margin);
  gtk_style_context_get_border(style, state, &border);
  gtk_style_context_get_padding(style, state, &padding);
  // min-height bounds the content alone, before the box is added: a picture 45 high with a
  // min-height of 50 and a padding of 4 above and below comes to 50 + 8 = 58.
  const int box = margin.top + margin.bottom + border.top + border.bottom + padding.top + padding.bottom;
  *minimum = *natural = std::max(least, content) + box;
}
// The width does not matter, as the picture is not scaled to it. A baseline of -1 tells GTK there
// is none.
void pictureHeightForWidth(GtkWidget* widget, gint, gint* minimum, gint* natural, gint* minimumBaseline,
                           gint* naturalBaseline) {
  pictureHeight(widget, minimum, natural);
  if (minimumBaseline) *minimumBaseline = -1;
  if (naturalBaseline) *naturalBaseline = -1;
}
// Replaces only these height functions; width and drawing stay GtkImage's.
void sharedPictureClassInit(void* klass, void*) {
  auto* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_height = pictureHeight;
  widget->get_preferred_height_and_baseline_for_width = pictureHeightForWidth;
}

// Only through sharedPicture, which gives it the pixbuf its height is read from.
class SharedPicture final : public Glib::ExtraClassInit, public Gtk::Image {
 public:
  // The type name registers a GObject class of its own, so the changed functions do not reach
  // other GtkImages. ExtraClassInit must come before Gtk::Image among the bases, to be in place
  // when the object is created.
  SharedPicture() : Glib::ObjectBase("TevraSharedPicture"), Glib::ExtraClassInit(sharedPictureClassInit) {
    ui::onStop(*this, {});  // shows its picture only: a page that leaves may let it go later
  }
};

}  // namespace

Gtk::Image* sharedPicture(const Glib::RefPtr<Gdk::Pixbuf>& pixbuf) {
  auto* image = Gtk::make_managed<SharedPicture>();
  showShared(*image, pixbuf);
  return image;
}

Glib::RefPtr<Gdk::Pixbuf> shownPixbuf(Gtk::Image& image) {
  // The extra reference (true) is the caller's; the one attached to the image stays there.
  if (auto* shown = static_cast<GdkPixbuf*>(g_object_get_qdata(G_OBJECT(image.gobj()), shownPixbufQuark())))
    return Glib::wrap(shown, true);
  return image.get_pixbuf();
}

Gtk::Image* ulviCommonSvgPicture(std::string_view asset, std::optional<int> width, std::optional<int> height,
                                 std::optional<std::uint32_t> color) {
  auto& icons = CachedSvgIcons::instance();
  const auto tint = color.value_or(kDefaultTint);
  // A fixed box needs both sides; otherwise the height alone, or the natural size, decides.
  if (width && height) return Gtk::make_managed<Gtk::Image>(icons.pixbuf(asset, *width, *height, tint));
  return Gtk::make_managed<Gtk::Image>(icons.pixbuf(asset, height, tint));
}

}  // namespace ui
