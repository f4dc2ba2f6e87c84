#pragma once

// libtevra_svg.so's entry point: librsvg behind one C function, loaded by the icon cache with the first SVG it
// draws (a kiosk start draws none: its icons are drawn at build time), so the program does not load librsvg.

#include <cairo.h>

#include <cstddef>
#include <cstdint>

extern "C" {

struct TevraSvgDrawing {
  cairo_surface_t* surface;  // ARGB32, the caller's; null when the document could not be drawn
  int width;                 // the surface's size, or the placeholder's when there is none
  int height;
  char error[256];  // why there is no surface, NUL-terminated
};

// Draws the document as ui::drawSvg says; a side < 0 is one not asked.
using TevraSvgDrawFunction = void (*)(const std::uint8_t* data, std::size_t size, int width, int height,
                                      TevraSvgDrawing* out);

inline constexpr const char* kTevraSvgDrawSymbol = "tevra_svg_draw";
}
