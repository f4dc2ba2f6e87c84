#pragma once

// Charts as pure geometry: a chart is described in data units (axes with fixed ranges, line series, grouped
// bars, grid, frame sides) and laid out for a pixel size into drawing primitives (polylines, segments, rects,
// label texts with their anchors). Nothing here draws or measures text: the painter does, so the layout runs
// and is tested without cairo or a display. Ranges are never rescaled to the data: values outside an axis are
// drawn against it and clipped to the plot area by the painter.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace charts {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  // 0xRRGGBB.
  static Color hex(std::uint32_t rgb, double alpha = 1);
  friend bool operator==(const Color&, const Color&) = default;
};

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Axis {
  double min = 0, max = 1;
  // Distance between labelled ticks in data units; 0 or less: no ticks.
  double step = 0;
  // The text of a tick value; without one no labels are written.
  std::function<std::string(double)> format;
  // The room kept for the labels beside (y) or under (x) the plot, in px.
  double marginPx = 0;
};

enum class Curve { straight, monotone };

struct LineSeries {
  Color color;
  std::vector<Point> points;  // data units, in x order
  double widthPx = 1.5;
  Curve curve = Curve::straight;
  std::string label;  // empty: not in a legend
};

// Where the groups of bars stand: `around`, each centred in an equal share of the width; `evenly`, with equal
// gaps between groups and at both ends (groups too wide for any gap fall back to `around`).
enum class BarSpread { around, evenly };

// Bars grouped by category: group g, series s takes one slot of the group's width.
struct BarGroups {
  std::vector<std::string> categories;
  std::vector<Color> colors;                // one per series
  std::vector<std::vector<double>> values;  // [series][category]
  double groupFraction = 0.8;               // share of a category's width the bars take
  double minBarPx = 2, maxBarPx = 48;       // each bar's width is clamped to these
  BarSpread spread = BarSpread::around;
};

struct FrameSides {
  bool left = false, bottom = false, top = false, right = false;
};

struct ChartSpec {
  Axis x, y;
  std::vector<LineSeries> lines;
  std::optional<BarGroups> bars;
  bool grid = true;
  // With `grid`: also the vertical lines at the x ticks (off: horizontal lines only).
  bool verticalGrid = true;
  FrameSides frame;
  Color gridColor = Color::hex(0xE6E6E6);
  Color frameColor = Color::hex(0xBDBDBD);
  // Widens an empty x range (a single sample) by this much on each side.
  double emptyRangePad = 1;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Anchor { rightMiddle, topCenter };

struct Label {
  double x = 0, y = 0;
  std::string text;
  Anchor anchor = Anchor::rightMiddle;
};

struct Polyline {
  Color color;
  double widthPx = 1.5;
  std::vector<Point> points;  // px
};

struct Segment {
  Point from, to;
  Color color;
  double widthPx = 1;
};

struct FilledRect {
  Rect rect;
  Color color;
};

// What a painter draws, in this order: grid, bars, lines (clipped to `plot`), frame, labels.
struct Frame {
  double width = 0, height = 0;  // the whole area; labels are kept inside it
  Rect plot;
  std::vector<Segment> grid;
  std::vector<FilledRect> bars;
  std::vector<Polyline> lines;
  std::vector<Segment> frame;
  std::vector<Label> labels;
};

// Tick values from `min` to `max` every `step`, starting at `min` (the last one may fall short of `max`
// by less than a hundredth of a step and is then placed at `max`). Empty for a step of 0 or less or an
// inverted range; at most 1000 ticks.
std::vector<double> ticks(double min, double max, double step);

// The x range to draw: [min, max], widened by `pad` either side when it is empty or inverted.
std::pair<double, double> drawnRange(double min, double max, double pad);

// Points through `points` (sorted by x) on a monotone cubic (Fritsch–Carlson): between two neighbours the
// curve never leaves their y range, so it never overshoots. `perSegment` points per interval.
std::vector<Point> monotoneCubic(const std::vector<Point>& points, int perSegment = 8);

// At most two points per pixel column: the column's lowest and highest (in the order they came), so a dense
// line draws the same envelope with a bounded count of points. Columns are whole px of x.
std::vector<Point> decimate(const std::vector<Point>& pixels);

// The chart laid out in a `width` × `height` px area.
Frame layout(const ChartSpec& spec, double width, double height);

// The y values of `to` moved from `from` by `t` (0..1): lines and bars of the same shape are interpolated
// point by point; a line or bar new in `to` rises from the y axis's minimum.
ChartSpec interpolate(const ChartSpec& from, const ChartSpec& to, double t);

}  // namespace charts
