/*
 * Turns a country code and a width into a flag picture, drawn from its SVG on first use and then
 * served from a cache. flagImage lower-cases and checks the code, looks in the cache and on a miss
 * calls render, which answers a missing or undrawable file with a transparent picture. That blank
 * is cached too, so a failed flag is not tried again at that width.
 */
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/flag_images.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "ulvi_common/presentation/ui/svg_drawing.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::notifications {
namespace {

constexpr const char* kFlagFolder = "/usr/share/iso-flags-svg/country-4x3/";

Glib::RefPtr<Gdk::Pixbuf> blank(int width, int height) {
  // Sizes below 1 are raised to 1, as a pixbuf cannot have an empty side.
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
  // Integer division rounds down: width 32 gives 24, width 30 gives 22.
  const int height = width * 3 / 4;
  const std::string path = kFlagFolder + code + ".svg";
  gchar* contents = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &size, &error)) {
    reportMissing(path, error ? error->message : "cannot open");
    g_clear_error(&error);
    return blank(width, height);
  }
  ui::SvgDrawing drawing = ui::drawSvg(reinterpret_cast<const std::uint8_t*>(contents), size, width, height);
  g_free(contents);
  if (!drawing.surface) {
    reportMissing(path, drawing.error.empty() ? "cannot render" : drawing.error);
    return blank(width, height);
  }
  // The pixbuf holds its own copy of the pixels, so the surface can be destroyed next.
  auto out = Glib::wrap(gdk_pixbuf_get_from_surface(drawing.surface, 0, 0, width, height));
  cairo_surface_destroy(drawing.surface);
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
  // Callers with the same code and width share one pixbuf, so drawing into it would change it for
  // all of them.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto pixbuf = render(code, width);
  cache.emplace(key, pixbuf);
  return pixbuf;
}

}  // namespace tevra::admin::notifications
