/*
 * Draws the dot grid and turns GTK pointer events into points for the tracker, which holds the
 * touched dots and the pointer position. A press and the motions after it feed points; a release
 * after movement, or leaving the square, runs end(), which takes the finished pattern from the
 * tracker and hands it to the owner. Two flags, pressed_ and moved_, tell a drag from a tap and
 * keep one drag from ending twice. Points are passed on together with the current allocation, the
 * same size the drawing uses to place the dots.
 */
#include "ulvi_common/presentation/login/smart/pattern_input.h"

#include <gtkmm/drawingarea.h>

#include <algorithm>
#include <cmath>

#include "ulvi_common/presentation/login/smart/store/pattern_geometry.h"

namespace ulvi {
namespace {

struct Rgb {
  double r, g, b;
};
// The touched dots and lines, the untouched dots, and the selection after a mismatch.
constexpr Rgb kSelected{0x5B / 255.0, 0xB5 / 255.0, 0xA9 / 255.0};
constexpr Rgb kDot{0xE0 / 255.0, 0xE0 / 255.0, 0xE0 / 255.0};
constexpr Rgb kMismatch{0xF4 / 255.0, 0x43 / 255.0, 0x36 / 255.0};

class PatternInput final : public Gtk::DrawingArea {
 public:
  explicit PatternInput(PatternInputOptions options) : options_(std::move(options)) {
    set_name("pattern_input");
    set_size_request(static_cast<int>(kPatternSide), static_cast<int>(kPatternSide));
    set_halign(Gtk::ALIGN_CENTER);
    set_valign(Gtk::ALIGN_CENTER);
    // A drawing area gets no pointer events unless it asks for them in its event mask.
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK);
  }

 protected:
  bool on_button_press_event(GdkEventButton* event) override {
    // On a double click GTK sends an extra GDK_2BUTTON_PRESS event; the type test keeps it from
    // restarting the press.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
    pressed_ = true;
    moved_ = false;
    input(event->x, event->y);
    return true;
  }

  bool on_motion_notify_event(GdkEventMotion* event) override {
    if (!pressed_) return false;
    // While a button is held, GTK keeps sending motion to this widget even outside its bounds, so
    // leaving is also detected from the coordinates. The outside point itself is not fed to the
    // tracker.
    if (!inside(event->x, event->y)) {
      end();
      return true;
    }
    moved_ = true;
    input(event->x, event->y);
    return true;
  }

  bool on_leave_notify_event(GdkEventCrossing*) override {
    if (pressed_ && moved_) end();
    return false;
  }

  bool on_button_release_event(GdkEventButton* event) override {
    // The release after a drag that already ended at the border finds pressed_ false and does
    // nothing.
    if (event->button != 1 || !pressed_) return false;
    // A tap without movement keeps its dot for the next drag, as no drag ended.
    if (moved_)
      end();
    else
      pressed_ = false;
    return true;
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width();
    const double h = get_allocated_height();
    // The style class is read at each draw, so the owner switches the colour by adding or removing
    // "error".
    const Rgb selected = get_style_context()->has_class("error") ? kMismatch : kSelected;
    const auto& dots = tracker_.selected();
    auto isSelected = [&](int i) { return std::find(dots.begin(), dots.end(), i) != dots.end(); };
    for (int i = 0; i < kPatternDimension * kPatternDimension; ++i) {
      const Rgb c = isSelected(i) ? selected : kDot;
      const PatternPoint p = patternDotCenter(i, w, h);
      cr->set_source_rgb(c.r, c.g, c.b);
      cr->set_line_width(1.5);
      cr->arc(p.x, p.y, kDotReach, 0, 2 * M_PI);
      // stroke() also clears the path, so the filled disc below starts afresh inside the ring.
      cr->stroke();
      cr->arc(p.x, p.y, 10, 0, 2 * M_PI);
      cr->fill();
    }
    // Without a selected dot there is no starting point, and dots.front() would be undefined.
    if (dots.empty()) return true;
    cr->set_source_rgb(selected.r, selected.g, selected.b);
    cr->set_line_width(3);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    PatternPoint from = patternDotCenter(dots.front(), w, h);
    cr->move_to(from.x, from.y);
    for (std::size_t i = 1; i < dots.size(); ++i) {
      const PatternPoint p = patternDotCenter(dots[i], w, h);
      cr->line_to(p.x, p.y);
    }
    // During a drag the line runs on from the last dot to the pointer.
    if (const auto& pointer = tracker_.pointer()) cr->line_to(pointer->x, pointer->y);
    cr->stroke();
    return true;
  }

 private:
  bool inside(double x, double y) const {
    // The right and bottom edges are outside: at a width of 350, x = 349.5 is inside and 350 is
    // not.
    return x >= 0 && y >= 0 && x < get_allocated_width() && y < get_allocated_height();
  }

  void input(double x, double y) {
    tracker_.input({x, y}, get_allocated_width(), get_allocated_height());
    queue_draw();
  }

  void end() {
    pressed_ = false;
    moved_ = false;
    auto pattern = tracker_.complete();
    queue_draw();
    // Last: the owner may replace this control from its callback.
    if (!pattern || !options_.onComplete) return;
    // Called through a local copy, because options_ is destroyed with this control if the callback
    // replaces it, and a std::function must not be destroyed while it runs.
    auto onComplete = options_.onComplete;
    onComplete(std::move(*pattern));
  }

  PatternInputOptions options_;
  PatternTracker tracker_;
  bool pressed_ = false;
  bool moved_ = false;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makePatternInput(PatternInputOptions options) {
  return std::make_unique<PatternInput>(std::move(options));
}

}  // namespace ulvi
