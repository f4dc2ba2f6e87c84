/*
 * Parses an SVG with librsvg, settles the pixel size from the sides asked and the document's own
 * proportions, then renders into a new ARGB32 surface. A failure leaves the surface null with the
 * reason in `error`, and the size fields still filled in. On success the caller owns the surface
 * and must destroy it.
 */
#include "ulvi_common/presentation/ui/svg/svg_document.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace ui {
namespace {

struct RsvgHandleDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using RsvgHandlePtr = std::unique_ptr<RsvgHandle, RsvgHandleDeleter>;

}  // namespace

SvgDrawing drawSvgDocument(const std::uint8_t* data, std::size_t size, std::optional<int> width,
                           std::optional<int> height) {
  SvgDrawing out;
  GError* error = nullptr;
  RsvgHandlePtr handle(rsvg_handle_new_from_data(data, size, &error));
  if (!handle) {
    out.error = error ? error->message : "not an SVG document";
    g_clear_error(&error);
  }
  double naturalW = 0, naturalH = 0;
  if (handle && !rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &naturalW, &naturalH)) {
    // No width and height of its own: take the view box's.
    RsvgRectangle viewBox{};
    gboolean hasViewBox = FALSE;
    rsvg_handle_get_intrinsic_dimensions(handle.get(), nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    naturalW = hasViewBox ? viewBox.width : 0;
    naturalH = hasViewBox ? viewBox.height : 0;
  }
  // Also guards the division by naturalH below.
  if (handle && (naturalW <= 0 || naturalH <= 0)) {
    out.error = "no size";
    handle.reset();
  }
  // The placeholder's size, which stands only when the handle is gone: with just a width of 32
  // asked it is 32x32, with neither side 24x24.
  out.height = height.value_or(width ? *width : kSvgPlaceholderSide);
  out.width = width.value_or(out.height);
  if (handle) {
    out.height = height.value_or(static_cast<int>(std::lround(naturalH)));
    // Follows the height settled above: a 48x24 document asked at height 32 gets 48 * 32 / 24 =
    // 64. A width asked alone leaves the height natural.
    out.width = width.value_or(static_cast<int>(std::lround(naturalW * out.height / naturalH)));
  }
  if (!handle) return out;
  if (out.width <= 0 || out.height <= 0) {
    out.error = "empty size asked";
    return out;
  }

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(out.width), static_cast<double>(out.height)};
  const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
  cairo_destroy(cr);
  if (drawn) {
    cairo_surface_flush(surface);
    out.surface = surface;
  } else {
    out.error = error ? error->message : "cannot render";
    cairo_surface_destroy(surface);
  }
  g_clear_error(&error);
  return out;
}

}  // namespace ui
