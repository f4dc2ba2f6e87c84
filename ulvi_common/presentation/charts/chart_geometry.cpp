/*
 * Turns a chart described in data units into pixel primitives, and blends two chart descriptions
 * for an animation. The layout first settles ranges that cannot be empty and derives one mapping
 * from them, which grid, labels, bars and lines share so that they line up. Curves are smoothed in
 * data units, then mapped, then thinned by pixel column, in that order. The functions keep no
 * state between calls. An animation blends two specs first and lays out the result.
 */
#include "ulvi_common/presentation/charts/chart_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace charts {

namespace {

// Bounds the loop when the step is tiny against the range; the ticks kept are then the first ones
// from the minimum up.
constexpr std::size_t kMaxTicks = 1000;

// Data to px inside the plot; y grows downwards on screen.
struct Mapping {
  Rect plot;
  // Both ranges must have a width, since px and py divide by it; layout ensures this by taking
  // them from drawnRange.
  double x0, x1, y0, y1;
  double px(double x) const { return plot.x + (x - x0) / (x1 - x0) * plot.w; }
  // With a plot at y 8, 168 high, and a range of 0 to 100, the value 25 lands at 8 + 168 - 42 =
  // 134.
  double py(double y) const { return plot.y + plot.h - (y - y0) / (y1 - y0) * plot.h; }
};

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

// Bits above the lowest 24 are ignored, so opacity comes only from alpha. 0x336699 gives 0.2, 0.4,
// 0.6.
Color Color::hex(std::uint32_t rgb, double alpha) {
  return Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

std::vector<double> ticks(double min, double max, double step) {
  std::vector<double> out;
  // The negated comparisons also reject NaN, which a plain "step <= 0" would let through.
  if (!(step > 0) || !(max >= min) || !std::isfinite(min) || !std::isfinite(max)) return out;
  for (std::size_t i = 0; i < kMaxTicks; ++i) {
    // Multiplying instead of adding up keeps rounding errors from accumulating. From 0 to 0.3 by
    // 0.1 the last product is slightly above 0.3; the tolerance below keeps it and min puts it on
    // 0.3.
    const double v = min + step * static_cast<double>(i);
    if (v > max + step * 0.01) break;
    out.push_back(std::min(v, max));
  }
  return out;
}

std::pair<double, double> drawnRange(double min, double max, double pad) {
  if (max > min) return {min, max};
  // An inverted range is centred on min and its max is dropped: 10 to 4 with a pad of 2 becomes 8
  // to 12.
  const double p = pad > 0 ? pad : 1;
  return {min - p, min + p};
}

std::vector<Point> monotoneCubic(const std::vector<Point>& pts, int perSegment) {
  const std::size_t n = pts.size();
  if (n < 3 || perSegment < 1) return pts;
  // Secant slopes, then tangents limited as Fritsch and Carlson do: zero at a local extremum, and scaled
  // back where alpha² + beta² > 9 so that each piece stays monotone.
  std::vector<double> d(n - 1), m(n);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double h = pts[i + 1].x - pts[i].x;
    // Neighbours with the same x get slope 0 instead of a division by zero.
    d[i] = h > 0 ? (pts[i + 1].y - pts[i].y) / h : 0;
  }
  m[0] = d[0];
  m[n - 1] = d[n - 2];
  for (std::size_t i = 1; i + 1 < n; ++i) m[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (d[i] == 0) {
      // A flat piece needs level tangents at both ends, or the curve would bulge out of it.
      m[i] = m[i + 1] = 0;
      continue;
    }
    const double a = m[i] / d[i], b = m[i + 1] / d[i];
    if (a < 0) m[i] = 0;
    if (b < 0) m[i + 1] = 0;
    const double s = a * a + b * b;
    if (s > 9) {
      // Slopes 7, 1, 5 give the middle piece a = 4 and b = 3, so s = 25 and tau = 0.6; the
      // tangents become 2.4 and 1.8, whose squares add up to 9.
      const double tau = 3 / std::sqrt(s);
      m[i] = tau * a * d[i];
      m[i + 1] = tau * b * d[i];
    }
  }
  std::vector<Point> out;
  out.reserve((n - 1) * static_cast<std::size_t>(perSegment) + 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Point p0 = pts[i], p1 = pts[i + 1];
    const double h = p1.x - p0.x;
    // Stops short of the right end, which the next piece emits as its own start; the very last
    // point is added after the loops.
    for (int k = 0; k < perSegment; ++k) {
      const double t = static_cast<double>(k) / perSegment;
      const double t2 = t * t, t3 = t2 * t;
      const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
      double y = h00 * p0.y + h10 * h * m[i] + h01 * p1.y + h11 * h * m[i + 1];
      // Rounding must not step outside the neighbours either.
      y = std::clamp(y, std::min(p0.y, p1.y), std::max(p0.y, p1.y));
      out.push_back({p0.x + t * h, y});
    }
  }
  out.push_back(pts.back());
  return out;
}

std::vector<Point> decimate(const std::vector<Point>& pixels) {
  std::vector<Point> out;
  out.reserve(std::min<std::size_t>(pixels.size(), 4096));
  std::size_t i = 0;
  while (i < pixels.size()) {
    const double column = std::floor(pixels[i].x);
    std::size_t lo = i, hi = i, j = i;
    for (; j < pixels.size() && std::floor(pixels[j].x) == column; ++j) {
      // Strict comparisons keep the first of equal values, so a level column yields one point. For
      // y values 5, 9, 2, 7 the output is 9, then 2.
      if (pixels[j].y < pixels[lo].y) lo = j;
      if (pixels[j].y > pixels[hi].y) hi = j;
    }
    out.push_back(pixels[std::min(lo, hi)]);
    if (lo != hi) out.push_back(pixels[std::max(lo, hi)]);
    i = j;
  }
  return out;
}

Frame layout(const ChartSpec& spec, double width, double height) {
  Frame f;
  f.width = width;
  f.height = height;
  const auto [x0, x1] = drawnRange(spec.x.min, spec.x.max, spec.emptyRangePad);
  const auto [y0, y1] = drawnRange(spec.y.min, spec.y.max, 1);
  // 8 px above and right keep the top label and the line's end whole.
  f.plot = Rect{spec.y.marginPx, 8, std::max(0.0, width - spec.y.marginPx - 8),
                std::max(0.0, height - spec.x.marginPx - 12)};
  const Mapping map{f.plot, x0, x1, y0, y1};
  const double left = f.plot.x, right = f.plot.x + f.plot.w, top = f.plot.y, bottom = f.plot.y + f.plot.h;

  const auto xTicks = ticks(x0, x1, spec.x.step);
  const auto yTicks = ticks(y0, y1, spec.y.step);
  if (spec.grid) {
    for (double v : yTicks) f.grid.push_back({{left, map.py(v)}, {right, map.py(v)}, spec.gridColor, 1});
    if (spec.verticalGrid)
      for (double v : xTicks) f.grid.push_back({{map.px(v), top}, {map.px(v), bottom}, spec.gridColor, 1});
  }
  if (spec.y.format)
    for (double v : yTicks) f.labels.push_back({left - 4, map.py(v), spec.y.format(v), Anchor::rightMiddle});
  if (spec.x.format)
    for (double v : xTicks) f.labels.push_back({map.px(v), bottom + 4, spec.x.format(v), Anchor::topCenter});

  if (spec.bars && !spec.bars->categories.empty()) {
    const auto& b = *spec.bars;
    const double slot = f.plot.w / static_cast<double>(b.categories.size());
    // Counts at least one series, so that categories without values still get labels and nothing
    // is divided by zero.
    const std::size_t series = std::max<std::size_t>(1, b.values.size());
    const double bar = std::clamp(slot * b.groupFraction / static_cast<double>(series), b.minBarPx, b.maxBarPx);
    const double groups = static_cast<double>(b.categories.size());
    const double groupPx = bar * static_cast<double>(series);
    // For 300 px, three categories, two series and a fraction of 0.8, a bar is 40 px, a group 80
    // and the gap 15. Centres are then 55, 150, 245 when spread evenly, and 50, 150, 250
    // otherwise.
    const double gap = (f.plot.w - groups * groupPx) / (groups + 1);
    const bool evenly = b.spread == BarSpread::evenly && gap >= 0;
    for (std::size_t c = 0; c < b.categories.size(); ++c) {
      const double at = static_cast<double>(c);
      const double centre = evenly ? left + gap * (at + 1) + groupPx * (at + 0.5) : left + slot * (at + 0.5);
      const double start = centre - bar * static_cast<double>(series) / 2;
      for (std::size_t s = 0; s < b.values.size(); ++s) {
        // A short series leaves its place in the group blank; the other bars do not move up.
        if (c >= b.values[s].size()) continue;
        const double v = std::clamp(b.values[s][c], y0, y1);
        // Bars grow from zero, or from the range's nearest end when zero is outside it; negative
        // values hang below the base.
        const double yTop = map.py(v), yBase = map.py(std::clamp(0.0, y0, y1));
        const Color color = s < b.colors.size() ? b.colors[s] : Color{};
        f.bars.push_back(
            {{start + bar * static_cast<double>(s), std::min(yTop, yBase), bar, std::abs(yBase - yTop)}, color});
      }
      if (spec.x.format == nullptr) f.labels.push_back({centre, bottom + 4, b.categories[c], Anchor::topCenter});
    }
  }

  for (const auto& line : spec.lines) {
    if (line.points.empty()) continue;
    // The conditional yields a temporary vector in both cases, and the reference keeps it alive
    // for the loop below.
    const auto& data = line.curve == Curve::monotone ? monotoneCubic(line.points) : line.points;
    std::vector<Point> px;
    px.reserve(data.size());
    for (const auto& p : data) px.push_back({map.px(p.x), map.py(p.y)});
    f.lines.push_back({line.color, line.widthPx, decimate(px)});
  }

  const auto side = [&](bool on, Point a, Point b) {
    if (on) f.frame.push_back({a, b, spec.frameColor, 1});
  };
  side(spec.frame.left, {left, top}, {left, bottom});
  side(spec.frame.bottom, {left, bottom}, {right, bottom});
  side(spec.frame.top, {left, top}, {right, top});
  side(spec.frame.right, {right, top}, {right, bottom});
  return f;
}

ChartSpec interpolate(const ChartSpec& from, const ChartSpec& to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  // Axes, x positions, colours and labels come from the target at once; only y values and bar
  // values move.
  ChartSpec out = to;
  if (t >= 1) return out;
  const double base = to.y.min;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    auto& line = out.lines[i];
    const LineSeries* old = i < from.lines.size() ? &from.lines[i] : nullptr;
    // Lines are paired by index. A changed point count makes the whole line rise from the base,
    // since its points no longer correspond.
    const bool same = old && old->points.size() == line.points.size();
    for (std::size_t k = 0; k < line.points.size(); ++k)
      line.points[k].y = lerp(same ? old->points[k].y : base, line.points[k].y, t);
  }
  if (out.bars) {
    for (std::size_t s = 0; s < out.bars->values.size(); ++s)
      for (std::size_t c = 0; c < out.bars->values[s].size(); ++c) {
        // Bars are matched value by value, so an added category rises alone: towards 40 from a
        // base of 0 it stands at 10 when t is 0.25.
        double start = base;
        if (from.bars && s < from.bars->values.size() && c < from.bars->values[s].size())
          start = from.bars->values[s][c];
        out.bars->values[s][c] = lerp(start, out.bars->values[s][c], t);
      }
  }
  return out;
}

}  // namespace charts
