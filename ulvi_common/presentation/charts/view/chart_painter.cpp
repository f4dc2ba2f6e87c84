/*
 * Turns a computed Frame into cairo calls from back to front, later shapes covering earlier ones.
 * paint takes any context and puts its state back afterwards; renderPng supplies one over a white
 * image surface, lays the spec out at the image's size and writes the file.
 */
#include "ulvi_common/presentation/charts/view/chart_painter.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace charts {

namespace {

void source(const Cairo::RefPtr<Cairo::Context>& cr, const Color& c) { cr->set_source_rgba(c.r, c.g, c.b, c.a); }

void stroke(const Cairo::RefPtr<Cairo::Context>& cr, const Segment& s) {
  source(cr, s.color);
  cr->set_line_width(s.widthPx);
  // Half-pixel offsets keep one-pixel rules sharp.
  cr->move_to(std::round(s.from.x) + 0.5, std::round(s.from.y) + 0.5);
  cr->line_to(std::round(s.to.x) + 0.5, std::round(s.to.y) + 0.5);
  cr->stroke();
}

}  // namespace

void paint(const Cairo::RefPtr<Cairo::Context>& cr, const Frame& frame) {
  cr->save();
  for (const auto& s : frame.grid) stroke(cr, s);
  cr->save();
  // The clip reaches 2 px above and below the plot, so a stroke up to 4 px wide along the top or
  // bottom edge is not cut. With y 10 and h 100 it covers 8 to 112.
  cr->rectangle(frame.plot.x, frame.plot.y - 2, frame.plot.w + 1, frame.plot.h + 4);
  cr->clip();
  for (const auto& b : frame.bars) {
    source(cr, b.color);
    cr->rectangle(b.rect.x, b.rect.y, b.rect.w, b.rect.h);
    cr->fill();
  }
  cr->set_line_join(Cairo::LINE_JOIN_ROUND);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  for (const auto& line : frame.lines) {
    if (line.points.empty()) continue;
    source(cr, line.color);
    cr->set_line_width(line.widthPx);
    cr->move_to(line.points.front().x, line.points.front().y);
    // A lone point has no segment to stroke; this 0.01 px line gives the round caps something to
    // draw, so the point shows as a dot.
    if (line.points.size() == 1) cr->line_to(line.points.front().x + 0.01, line.points.front().y);
    for (std::size_t i = 1; i < line.points.size(); ++i) cr->line_to(line.points[i].x, line.points[i].y);
    cr->stroke();
  }
  // Ends the clip together with the round joins and caps, so the frame sides and the labels
  // outside the plot are drawn whole.
  cr->restore();
  for (const auto& s : frame.frame) stroke(cr, s);
  cr->select_font_face("Sans", Cairo::FONT_SLANT_NORMAL, Cairo::FONT_WEIGHT_NORMAL);
  cr->set_font_size(10);
  cr->set_source_rgba(0.38, 0.38, 0.38, 1);
  for (const auto& l : frame.labels) {
    Cairo::TextExtents e;
    cr->get_text_extents(l.text, e);
    double x = l.x, y = l.y;
    if (l.anchor == Anchor::rightMiddle) {
      // Cairo places text by its left baseline point, hence the shift left by the full advance.
      x -= e.x_advance;
      y += e.height / 2;
    } else {
      x -= e.x_advance / 2;
      y += e.height;
      // The first and last time labels stay whole inside the chart.
      if (frame.width > 0) x = std::clamp(x, 0.0, std::max(0.0, frame.width - e.x_advance));
    }
    cr->move_to(x, y);
    cr->show_text(l.text);
  }
  cr->restore();
}

void renderPng(const ChartSpec& spec, int width, int height, const std::string& path) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  cr->set_source_rgb(1, 1, 1);
  cr->paint();
  paint(cr, layout(spec, width, height));
  surface->flush();
  surface->write_to_png(path);
}

}  // namespace charts
