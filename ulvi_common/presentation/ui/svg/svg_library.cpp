/*
 * Wraps the C++ drawing in a C function that dlsym can find by its unmangled name, handing the
 * surface on to the caller without copying it.
 */
#include "ulvi_common/presentation/ui/svg/svg_library.h"

#include <algorithm>
#include <cstring>

#include "ulvi_common/presentation/ui/svg/svg_document.h"

extern "C" __attribute__((visibility("default"))) void tevra_svg_draw(const std::uint8_t* data, std::size_t size,
                                                                      int width, int height, TevraSvgDrawing* out) {
  auto side = [](int s) { return s < 0 ? std::nullopt : std::optional<int>(s); };
  ui::SvgDrawing drawing = ui::drawSvgDocument(data, size, side(width), side(height));
  out->surface = drawing.surface;
  out->width = drawing.width;
  out->height = drawing.height;
  // Leaves room for the terminator: an error of 300 bytes is cut to 255.
  const std::size_t n = std::min(drawing.error.size(), sizeof out->error - 1);
  std::memcpy(out->error, drawing.error.data(), n);
  out->error[n] = '\0';
}
