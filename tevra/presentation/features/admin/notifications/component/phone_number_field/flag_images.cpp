#include "tevra/presentation/features/admin/notifications/component/phone_number_field/flag_images.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "ulvi_common/utils/logger.h"

namespace tevra::admin::notifications {
namespace {

constexpr const char* kFlagFolder = "/usr/share/iso-flags-svg/country-4x3/";

Glib::RefPtr<Gdk::Pixbuf> blank(int width, int height) {
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, std::max(1, width), std::max(1, height));
  pixbuf->fill(0x00000000);
  return pixbuf;
}

void reportMissing(const std::string& path, const std::string& why) {
  static std::set<std::string> reported;
  if (!reported.insert(path).second) return;
  ulvi::Logger::instance().alwaysError("No flag " + path + ": " + why);
}

Glib::RefPtr<Gdk::Pixbuf> render(const std::string& code, int width) {
  const int height = width * 3 / 4;
  const std::string path = kFlagFolder + code + ".svg";
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
  if (!handle) {
    reportMissing(path, error ? error->message : "cannot open");
    g_clear_error(&error);
    return blank(width, height);
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  g_object_unref(handle);
  Glib::RefPtr<Gdk::Pixbuf> out;
  if (drawn) {
    cairo_surface_flush(surface);
    out = Glib::wrap(gdk_pixbuf_get_from_surface(surface, 0, 0, width, height));
  } else {
    reportMissing(path, error ? error->message : "cannot render");
    out = blank(width, height);
  }
  g_clear_error(&error);
  cairo_surface_destroy(surface);
  return out;
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> flagImage(std::string_view countryCode, int width) {
  static std::map<std::pair<std::string, int>, Glib::RefPtr<Gdk::Pixbuf>> cache;
  std::string code(countryCode);
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Only a two-letter code names a file of the set.
  if (code.size() != 2 || !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c); }))
    return blank(width, width * 3 / 4);
  const auto key = std::make_pair(code, width);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto pixbuf = render(code, width);
  cache.emplace(key, pixbuf);
  return pixbuf;
}

}  // namespace tevra::admin::notifications
