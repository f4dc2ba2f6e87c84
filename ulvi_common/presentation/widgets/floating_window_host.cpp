/*
 * Draws the windows of the service as frames in a GTK overlay above the page. The service owns
 * geometry and stacking: a press or drag in a frame just calls it, and the revision change that
 * follows makes sync() add, hide, retitle and restack frames. GTK then asks place() for the
 * rectangle of each frame. Closing runs through closeWindow(), which tells the service first and
 * the owner second. The service is held by reference and must outlive the host.
 */
#include "ulvi_common/presentation/widgets/floating_window_host.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <map>
#include <vector>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/presentation/widgets/root_drag.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

constexpr int kTitleBarHeight = 38;
constexpr int kCloseSize = 34;

// One window's frame: title bar, content, resize grip.
class Frame final : public Gtk::EventBox {
 public:
  using AreaFn = std::function<std::pair<double, double>()>;

  Frame(const FloatingWindowState& state, FloatingWindowService& service, std::unique_ptr<Gtk::Widget> content,
        AreaFn area, std::function<void(const std::string&)> close)
      : identifier_(state.identifier),
        service_(service),
        content_(std::move(content)),
        area_(std::move(area)),
        close_(std::move(close)) {
    set_name("floating-window-" + identifier_);
    get_style_context()->add_class("floating-window");
    // A window the person drags over the page, inside the program's own: what it covers is no layout fault.
    get_accessible()->set_role(Atk::ROLE_INTERNAL_FRAME);
    // An event box receives button events only if its mask asks for them, and the raise on press
    // below relies on that.
    add_events(Gdk::BUTTON_PRESS_MASK);

    auto* title = ui::named<Gtk::EventBox>("floatingWindowTitle");
    title->set_size_request(-1, kTitleBarHeight);
    title->get_style_context()->add_class("floating-window-title");
    auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* grip = Gtk::make_managed<Gtk::Label>("⠿");
    titleLabel_ = ui::named<Gtk::Label>("floatingWindowTitleText", state.title);
    titleLabel_->set_ellipsize(Pango::ELLIPSIZE_END);
    titleLabel_->set_xalign(0);
    auto* closeButton = ui::named<Gtk::Button>("floatingWindowClose", "✕");
    closeButton->set_size_request(kCloseSize, kCloseSize);
    closeButton->set_relief(Gtk::RELIEF_NONE);
    titleRow->pack_start(*grip, Gtk::PACK_SHRINK, 6);
    titleRow->pack_start(*titleLabel_, Gtk::PACK_EXPAND_WIDGET);
    titleRow->pack_end(*closeButton, Gtk::PACK_SHRINK);
    title->add(*titleRow);

    auto* grip2 = ui::named<Gtk::EventBox>("floatingWindowResize");
    grip2->add(*Gtk::make_managed<Gtk::Label>("⇲"));
    grip2->set_halign(Gtk::ALIGN_END);
    grip2->get_style_context()->add_class("floating-window-grip");

    column_.pack_start(*title, Gtk::PACK_SHRINK);
    if (content_) column_.pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
    column_.pack_end(*grip2, Gtk::PACK_SHRINK);
    add(column_);

    const auto id = identifier_;
    // The final false connects the handler ahead of the button's own, which could otherwise
    // consume the event before the log line is reached. Returning false from the handler passes
    // the event on, so the click still happens.
    scope_.keep(closeButton->signal_button_press_event().connect(
        [id](GdkEventButton*) {
          Logger::instance().debug("[FloatingWindow] appui sur la croix " + id);
          return false;
        },
        false));
    scope_.keep(closeButton->signal_button_release_event().connect(
        [id](GdkEventButton*) {
          Logger::instance().debug("[FloatingWindow] relâchement sur la croix " + id);
          return false;
        },
        false));
    scope_.connect(closeButton->signal_clicked(), [this, id] {
      Logger::instance().debug("[FloatingWindow] onTap croix " + id);
      close_(id);
    });
    // A press anywhere raises the window once the frame is drawn (the press may start a drag).
    scope_.connect(signal_button_press_event(), [this](GdkEventButton*) {
      // Holding the pending raise in a member ties it to the frame, as its callback uses this.
      raise_ = ui::afterNextFrame(base::async::Scheduler::current(), [this] { service_.bringToFront(identifier_); });
      return false;
    });

    // The title moves along with the frame during a drag, so offsets measured against it would
    // shift under the pointer. The deltas therefore come from drag_, which both gestures share:
    // each one hands itself over at its begin, before its first step.
    move_ = Gtk::GestureDrag::create(*title);
    scope_.connect(move_->signal_drag_begin(), [this](double, double) { drag_.begin(move_); });
    scope_.connect(move_->signal_drag_update(), [this](double, double) {
      const auto [dx, dy] = drag_.step(move_);
      // The area is asked for at each step, so the limits follow a program window that changes
      // size between steps.
      const auto [w, h] = area_();
      service_.move(identifier_, dx, dy, w, h);
    });
    resize_ = Gtk::GestureDrag::create(*grip2);
    scope_.connect(resize_->signal_drag_begin(), [this](double, double) { drag_.begin(resize_); });
    scope_.connect(resize_->signal_drag_update(), [this](double, double) {
      const auto [dx, dy] = drag_.step(resize_);
      const auto [w, h] = area_();
      service_.resize(identifier_, dx, dy, w, h);
    });
  }

  // Handlers are disconnected before any widget or member goes, so none can run on a
  // half-destroyed frame.
  ~Frame() override { scope_.release(); }

  void setTitle(const std::string& title) { titleLabel_->set_text(title); }

 private:
  std::string identifier_;
  FloatingWindowService& service_;
  // Declared before column_, so the box that contains it is destroyed first and the content
  // afterwards.
  std::unique_ptr<Gtk::Widget> content_;
  AreaFn area_;
  std::function<void(const std::string&)> close_;
  Gtk::Label* titleLabel_ = nullptr;
  RootDrag drag_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Glib::RefPtr<Gtk::GestureDrag> move_;
  Glib::RefPtr<Gtk::GestureDrag> resize_;
  base::async::TimerHandle raise_;
  ui::Scope scope_;  // last
};

class FloatingWindowHost final : public Gtk::Overlay {
 public:
  FloatingWindowHost(std::unique_ptr<Gtk::Widget> child, FloatingWindowService& service,
                     std::function<void(const std::string&)> onClose, FloatingWindowBuilder builder)
      : service_(service), child_(std::move(child)), onClose_(std::move(onClose)), builder_(std::move(builder)) {
    set_name("floatingWindowHost");
    if (child_) add(*child_);
    // Connected ahead of the overlay's default handler, which would place the frames by their
    // alignment instead of by the service's geometry.
    scope_.keep(signal_get_child_position().connect(sigc::mem_fun(*this, &FloatingWindowHost::place), false));
    scope_.connect(signal_size_allocate(),
                   [this](Gtk::Allocation& a) { service_.setArea(a.get_width(), a.get_height()); });
    show_all();
    // The revision is the one tracked value here, so a move, a raise and a close all arrive at the
    // same sync().
    scope_.react([this] { return service_.revision(); }, [this](int) { sync(); });
  }

  ~FloatingWindowHost() override {
    // Order matters: first no more callbacks into the host, then the frames, and the page below
    // them last, all while the overlay itself still exists.
    scope_.release();
    frames_.clear();
    dying_.clear();
    child_.reset();
  }

 private:
  std::pair<double, double> area() const {
    return {static_cast<double>(get_allocated_width()), static_cast<double>(get_allocated_height())};
  }

  // Closing from the frame: the service first, then the owner (who stops watching the room).
  void closeWindow(const std::string& id) {
    // The identifier is a reference and is used again after the service has dropped the window, so
    // callers pass a copy of their own, not the string inside the window's state.
    Logger::instance().debug("[FloatingWindow] fermeture demandée " + id);
    service_.close(id);
    if (onClose_) onClose_(id);
  }

  void sync() {
    // Works on a copy, which can be sorted freely and stays valid if a builder changes the
    // service. Three passes follow: retire frames whose window is gone, build the missing ones,
    // then restack them all.
    auto windows = service_.windows();
    // Frames of closed windows are hidden now and destroyed on a later turn: the close may come from the
    // frame's own button, still inside its handler.
    for (auto it = frames_.begin(); it != frames_.end();) {
      const bool open =
          std::any_of(windows.begin(), windows.end(), [&](const auto& w) { return w.identifier == it->first; });
      if (open) {
        ++it;
        continue;
      }
      // The pointer is null for a window whose builder returned no content.
      if (it->second) it->second->hide();
      dying_.push_back(std::move(it->second));
      // With the map entry gone, an identifier that is reopened before the old frame is destroyed
      // gets a new frame.
      it = frames_.erase(it);
      reap_ = base::async::Scheduler::current().post([this] { dying_.clear(); });
    }
    std::sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.zOrder < b.zOrder; });
    for (const auto& w : windows) {
      // The builder runs once for each opened window. Later syncs keep the frame and its content,
      // so whatever state the content holds survives moves and raises.
      if (frames_.count(w.identifier)) continue;
      auto content = builder_ ? builder_(w) : nullptr;
      if (!content) {
        // Nothing to show (the room is no longer watched): closed as its close button would, once drawn.
        frames_[w.identifier] = nullptr;
        // The null entry stored above counts as present, so another sync before this close runs
        // does not call the builder again.
        scope_.keep(
            ui::afterNextFrame(base::async::Scheduler::current(), [this, id = w.identifier] { closeWindow(id); }));
        continue;
      }
      auto frame = std::make_unique<Frame>(
          w, service_, std::move(content), [this] { return area(); },
          [this](const std::string& id) { closeWindow(id); });
      // The overlay receives a reference while frames_ keeps ownership. The frame must be in the
      // map before the next layout, because place() finds it there.
      add_overlay(*frame);
      frame->show_all();
      frames_[w.identifier] = std::move(frame);
    }
    int index = 0;
    // The list is sorted by zOrder, lowest first, so windows with orders 3, 7 and 5 get overlay
    // positions 0, 2 and 1 and the highest is drawn on top. Entries without a frame use up no
    // position.
    for (const auto& w : windows) {
      auto& frame = frames_[w.identifier];
      if (!frame) continue;
      frame->setTitle(w.title);
      reorder_overlay(*frame, index++);
    }
    // A new position in the service changes nothing GTK can see, so a layout has to be requested
    // for place() to be asked again.
    queue_resize();
  }

  // Returning true makes the rectangle final, with fractions cut off: 80.9 becomes 80. For a
  // widget that is not in frames_, false leaves the placement to the overlay.
  bool place(Gtk::Widget* widget, Gdk::Rectangle& rect) {
    for (const auto& [id, frame] : frames_) {
      if (frame.get() != widget) continue;
      const auto& g = service_.window(id).geometry;
      rect = Gdk::Rectangle(static_cast<int>(g.left), static_cast<int>(g.top), static_cast<int>(g.width),
                            static_cast<int>(g.height));
      return true;
    }
    return false;
  }

  FloatingWindowService& service_;
  std::unique_ptr<Gtk::Widget> child_;
  std::function<void(const std::string&)> onClose_;
  FloatingWindowBuilder builder_;
  std::map<std::string, std::unique_ptr<Frame>> frames_;
  std::vector<std::unique_ptr<Frame>> dying_;
  base::async::TimerHandle reap_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeFloatingWindowHost(std::unique_ptr<Gtk::Widget> child, FloatingWindowService& service,
                                                    std::function<void(const std::string&)> onClose,
                                                    FloatingWindowBuilder builder) {
  return std::make_unique<FloatingWindowHost>(std::move(child), service, std::move(onClose), std::move(builder));
}

}  // namespace ulvi
