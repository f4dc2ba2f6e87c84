/*
 * Shows a chart spec in a GTK drawing area and animates the change from one spec to the next.
 * setSpec either shows the target at once or starts a tick callback; each tick blends from_ and
 * target_ into shown_, drops the cached layout and asks for a redraw. on_draw lays out again only
 * when that cache is empty or the size has changed.
 */
#include "ulvi_common/presentation/charts/view/chart_view.h"

#include <cairomm/context.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cmath>

#include "ulvi_common/presentation/charts/view/chart_painter.h"

namespace charts {

ChartView::ChartView(int heightPx) { set_size_request(-1, heightPx); }

ChartView::~ChartView() {
  // A managed view destroyed with its container has no GTK object left here, nor any tick to remove.
  if (tick_ && gobj()) remove_tick_callback(tick_);
}

void ChartView::setSpec(ChartSpec spec) {
  // The move starts from what is on screen now, so a change during a move does not jump.
  from_ = shown_;
  target_ = std::move(spec);
  // With nothing on screen to move from, or no realized widget to animate, the target is shown at
  // once.
  if (!get_realized() || (from_.lines.empty() && !from_.bars)) {
    shown_ = target_;
    frame_.reset();
    queue_draw();
    return;
  }
  // -1 makes the next tick take its own time as the start. A callback that is already running is
  // reused, so a new spec during a move restarts the time without a second callback.
  startMicros_ = -1;
  if (!tick_) tick_ = add_tick_callback(sigc::mem_fun(*this, &ChartView::onTick));
  queue_draw();
}

bool ChartView::onTick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
  const std::int64_t now = clock->get_frame_time();
  if (startMicros_ < 0) startMicros_ = now;
  // Frame time is in microseconds: 75,000 after the start gives t = 0.5, and a late tick is capped
  // at 1.
  const double t = std::min(1.0, static_cast<double>(now - startMicros_) / kChartAnimationMicros);
  shown_ = interpolate(from_, target_, t);
  frame_.reset();
  queue_draw();
  if (t >= 1) {
    // Returning false makes GTK drop the callback. The id is cleared so that the destructor does
    // not remove it again and setSpec can start a new one.
    tick_ = 0;
    return false;
  }
  return true;
}

bool ChartView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int w = get_allocated_width(), h = get_allocated_height();
  if (!frame_ || w != frameWidth_ || h != frameHeight_) {
    frame_ = layout(shown_, w, h);
    frameWidth_ = w;
    frameHeight_ = h;
  }
  paint(cr, *frame_);
  return true;
}

namespace {

class Dot : public Gtk::DrawingArea {
 public:
  Dot(Color color, int px) : color_(color), px_(px) {
    set_size_request(px, px);
    set_valign(Gtk::ALIGN_CENTER);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    cr->set_source_rgba(color_.r, color_.g, color_.b, color_.a);
    // The diameter is the smallest of px_ and the two sides: px_ 8 in a 20 × 6 area gives radius
    // 3.
    cr->arc(w / 2, h / 2, std::min<double>(px_, std::min(w, h)) / 2, 0, 2 * M_PI);
    cr->fill();
    return true;
  }

 private:
  Color color_;
  int px_;
};

}  // namespace

Gtk::Widget* makeColorDot(const Color& color, int px) { return Gtk::make_managed<Dot>(color, px); }

std::unique_ptr<Gtk::Widget> makeLegendRow(const std::vector<LegendEntry>& entries, int dotPx) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  for (const auto& e : entries) {
    auto* item = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    item->pack_start(*makeColorDot(e.color, dotPx), Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(e.label);
    label->get_style_context()->add_class("secondary-text");
    item->pack_start(*label, Gtk::PACK_SHRINK);
    row->pack_start(*item, Gtk::PACK_SHRINK);
  }
  return row;
}

}  // namespace charts
