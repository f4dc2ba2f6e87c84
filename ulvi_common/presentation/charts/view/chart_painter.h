#pragma once

// Draws a laid-out chart on any cairo context, so a chart renders to an image surface with no display
// (tests, benchmarks, CI artifacts) exactly as on screen.

#include <cairomm/refptr.h>

#include <string>

#include "ulvi_common/presentation/charts/chart_geometry.h"

namespace Cairo {
class Context;
}

namespace charts {

// Grid, bars, lines clipped to the plot area, frame sides, then the labels (Sans 10 px, dark grey).
void paint(const Cairo::RefPtr<Cairo::Context>& cr, const Frame& frame);
// The chart at `width` × `height` on a white ARGB image, written as PNG. Throws on a write failure.
void renderPng(const ChartSpec& spec, int width, int height, const std::string& path);

}  // namespace charts
