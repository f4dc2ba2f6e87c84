#pragma once

// The chart widget: a drawing area that paints its ChartSpec and, when given a new one, moves the y values
// linearly from the shown ones over 150 ms on the widget's frame clock; and the legend row of coloured dots.

#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ulvi_common/presentation/charts/chart_geometry.h"

namespace Gtk {
class Widget;
}

namespace charts {

inline constexpr std::int64_t kChartAnimationMicros = 150'000;

class ChartView : public Gtk::DrawingArea {
 public:
  explicit ChartView(int heightPx);
  ~ChartView() override;

  void setSpec(ChartSpec spec);
  const ChartSpec& target() const { return target_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  bool onTick(const Glib::RefPtr<Gdk::FrameClock>& clock);

  ChartSpec from_, target_, shown_;
  // The last layout, kept while neither the shown chart nor the size changes (redraws without a move).
  std::optional<Frame> frame_;
  int frameWidth_ = -1, frameHeight_ = -1;
  std::int64_t startMicros_ = -1;
  guint tick_ = 0;
};

struct LegendEntry {
  Color color;
  std::string label;
};
// Dots of `dotPx` and their labels in one row (owned by the caller: ui::Observer children are not managed).
std::unique_ptr<Gtk::Widget> makeLegendRow(const std::vector<LegendEntry>& entries, int dotPx = 8);
// A disc of `px` in `color` (managed).
Gtk::Widget* makeColorDot(const Color& color, int px);

}  // namespace charts
