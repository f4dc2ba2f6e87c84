#include "ulvi_common/presentation/widgets/virtual_keyboard_detector.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <vector>

#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard_widget.h"

namespace ulvi {
namespace {

using Point = VirtualKeyboardService::Point;

class VirtualKeyboardDetector final : public Gtk::EventBox {
 public:
  VirtualKeyboardDetector(std::unique_ptr<Gtk::Widget> child, VirtualKeyboardService& service)
      : service_(service), child_(std::move(child)) {
    set_name("virtualKeyboardDetector");
    // A window of its own that every window inside nests in: presses that no widget inside handled come up
    // to it. (An input-only window beside the content would sit above windows added later, a dialog's.)
    set_visible_window(true);
    add_events(Gdk::BUTTON_PRESS_MASK);
    add(overlay_);
    if (child_) overlay_.add(*child_);
    scope_.keep(
        overlay_.signal_get_child_position().connect(sigc::mem_fun(*this, &VirtualKeyboardDetector::place), false));
    scope_.connect(signal_button_press_event(), [this](GdkEventButton*) {
      if (service_.isVisible()) service_.startHideTimer();
      return false;
    });
    show_all();
    scope_.react([this] { return service_.revision(); }, [this](int) { sync(); });
    // The panel steps aside from the field that gets the focus.
    scope_.connect(signal_hierarchy_changed(), [this](Gtk::Widget*) { watchFocus(); });
    watchFocus();
  }

  ~VirtualKeyboardDetector() override {
    scope_.release();
    panel_.reset();
    dying_.clear();
    child_.reset();
  }

 private:
  void sync() {
    if (service_.isVisible()) {
      if (!panel_) {
        panel_ = makeVirtualKeyboardWidget(
            service_, [this] { service_.hideKeyboard(); }, [this](Point p) { return clearOfFocus(fit(p)); });
        overlay_.add_overlay(panel_->widget());
        panel_->widget().show_all();
      } else {
        panel_->refresh();
      }
      overlay_.queue_resize();
    } else if (panel_) {
      // Hidden now, destroyed on a later turn: the hide may come from a key or button of the panel itself,
      // still inside its handler.
      panel_->widget().hide();
      dying_.push_back(std::move(panel_));
      reap_ = base::async::Scheduler::current().post([this] { dying_.clear(); });
    }
  }

  void watchFocus() {
    focus_.disconnect();
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
      focus_ = window->signal_set_focus().connect([this](Gtk::Widget*) {
        if (panel_) overlay_.queue_resize();
      });
      scope_.keep(focus_);
    }
  }

  // The place `at` moved up or down, whichever keeps more of the panel in the area, when the panel there would
  // cover the field being typed into: a person sees what the keys write. Where neither side has room, the panel
  // keeps to the side with more.
  Point clearOfFocus(Point at) const {
    auto* window = dynamic_cast<const Gtk::Window*>(get_toplevel());
    auto* field = window ? const_cast<Gtk::Widget*>(window->get_focus()) : nullptr;
    if (!field || !field->get_mapped() || !field->is_ancestor(const_cast<Gtk::Overlay&>(overlay_))) return at;
    int fx = 0, fy = 0;
    if (!field->translate_coordinates(const_cast<Gtk::Overlay&>(overlay_), 0, 0, fx, fy)) return at;
    const double top = fy, bottom = fy + field->get_allocated_height();
    const double left = fx, right = fx + field->get_allocated_width();
    const auto size = panel_->size();
    constexpr double kClearance = 8;
    const bool covers = at.left < right && left < at.left + size.width && at.top < bottom + kClearance &&
                        top - kClearance < at.top + size.height;
    if (!covers) return at;
    const double h = overlay_.get_allocated_height();
    const double below = h - (bottom + kClearance), above = top - kClearance;
    if (below >= size.height || below >= above)
      return {at.left, std::min(bottom + kClearance, std::max(0.0, h - size.height))};
    return {at.left, std::max(0.0, above - size.height)};
  }

  Point fit(Point p) const {
    if (!panel_) return p;
    const auto size = panel_->size();
    const double w = overlay_.get_allocated_width(), h = overlay_.get_allocated_height();
    if (w <= 1 || h <= 1) return p;  // not laid out yet
    return {std::clamp(p.left, 0.0, std::max(0.0, w - size.width)),
            std::clamp(p.top, 0.0, std::max(0.0, h - size.height))};
  }

  bool place(Gtk::Widget* widget, Gdk::Rectangle& rect) {
    if (!panel_ || widget != &panel_->widget()) return false;
    const auto size = panel_->size();
    auto at = fit(panel_->position());
    if (!panel_->moving()) at = clearOfFocus(at);
    rect = Gdk::Rectangle(static_cast<int>(at.left), static_cast<int>(at.top), static_cast<int>(size.width),
                          static_cast<int>(size.height));
    return true;
  }

  VirtualKeyboardService& service_;
  Gtk::Overlay overlay_;
  std::unique_ptr<Gtk::Widget> child_;
  std::unique_ptr<VirtualKeyboardWidget> panel_;
  std::vector<std::unique_ptr<VirtualKeyboardWidget>> dying_;
  base::async::TimerHandle reap_;
  sigc::connection focus_;  // the window's focus changes
  ui::Scope scope_;         // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeVirtualKeyboardDetector(std::unique_ptr<Gtk::Widget> child) {
  return makeVirtualKeyboardDetector(std::move(child), VirtualKeyboardService::instance());
}

std::unique_ptr<Gtk::Widget> makeVirtualKeyboardDetector(std::unique_ptr<Gtk::Widget> child,
                                                         VirtualKeyboardService& service) {
  return std::make_unique<VirtualKeyboardDetector>(std::move(child), service);
}

}  // namespace ulvi
