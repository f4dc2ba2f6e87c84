#pragma once

// The SVG drawing itself, with librsvg: in libtevra_svg.so and the build's icon tool only (the program reaches it
// through ui::drawSvg).

#include "ulvi_common/presentation/ui/svg_drawing.h"

namespace ui {

SvgDrawing drawSvgDocument(const std::uint8_t* data, std::size_t size, std::optional<int> width,
                           std::optional<int> height);

}  // namespace ui
