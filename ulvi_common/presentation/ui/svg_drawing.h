#pragma once

// An SVG document drawn into an image surface, as the icon cache and the build's pre-rendering both do it (one
// function, svg/svg_document.cpp, so a pre-rendered icon is the same pixels the program would draw). The program
// reaches it through libtevra_svg.so, loaded with the first document drawn, so that librsvg is not loaded
// before then.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ui {

// The side of the blank drawn for a document that cannot be drawn, when no size was asked.
inline constexpr int kSvgPlaceholderSide = 24;

struct SvgDrawing {
  cairo_surface_t* surface = nullptr;  // ARGB32, owned by the caller; null when the document could not be drawn
  int width = 0;                       // the surface's size, or the placeholder's when there is none
  int height = 0;
  std::string error;  // why there is no surface
};

// Draws the document at `height` (its own height if none) and `width` (its aspect ratio kept if none); with
// neither, at its own size. Without libtevra_svg.so, no surface and the error says why.
SvgDrawing drawSvg(const std::uint8_t* data, std::size_t size, std::optional<int> width, std::optional<int> height);

}  // namespace ui
