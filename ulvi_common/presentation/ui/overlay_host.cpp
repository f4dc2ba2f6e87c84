#include "ulvi_common/presentation/ui/overlay_host.h"

#include <atkmm/object.h>
#include <gdkmm/display.h>
#include <gdkmm/seat.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdint>

#include "base/async/completer.h"
#include "base/rx/reaction.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/floating_button_room.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ui {

using base::async::Millis;

namespace {

// A widget held without keeping it: null once GTK destroyed it (a page rebuilt under a dialog).
class WeakWidget {
 public:
  WeakWidget() = default;
  WeakWidget(const WeakWidget&) = delete;
  WeakWidget& operator=(const WeakWidget&) = delete;
  ~WeakWidget() { reset(nullptr); }
  void reset(Gtk::Widget* widget) {
    if (held_) g_object_remove_weak_pointer(G_OBJECT(held_), reinterpret_cast<gpointer*>(&held_));
    held_ = widget ? widget->gobj() : nullptr;
    if (held_) g_object_add_weak_pointer(G_OBJECT(held_), reinterpret_cast<gpointer*>(&held_));
  }
  Gtk::Widget* get() const { return held_ ? Glib::wrap(held_) : nullptr; }

 private:
  GtkWidget* held_ = nullptr;
};

Gtk::Window* windowOf(Gtk::Widget& widget) { return dynamic_cast<Gtk::Window*>(widget.get_toplevel()); }

bool inside(Gtk::Widget* widget, Gtk::Widget& root) { return widget && (widget == &root || widget->is_ancestor(root)); }

bool isEditableField(Gtk::Widget& widget) {
  GtkWidget* w = widget.gobj();
  if (GTK_IS_ENTRY(w)) return gtk_editable_get_editable(GTK_EDITABLE(w));
  if (GTK_IS_TEXT_VIEW(w)) return gtk_text_view_get_editable(GTK_TEXT_VIEW(w));
  return false;
}

// The editable field read first in `root` (the topmost, then the leftmost) that is shown and usable. A field
// that raises the on-screen keyboard when it gains the focus is left to a tap (the keyboard would cover the
// window that just opened), and so is one that opens a list when focused (kNoInitialFocus).
Gtk::Widget* firstField(Gtk::Widget& root) {
  Gtk::Widget* best = nullptr;
  int bestX = 0, bestY = 0;
  const auto walk = [&](auto& self, Gtk::Widget& widget) -> void {
    if (!gtk_widget_is_drawable(widget.gobj()) || !widget.is_sensitive()) return;
    if (isEditableField(widget)) {
      int x = 0, y = 0;
      const auto style = widget.get_style_context();
      if (widget.get_can_focus() && !style->has_class("virtual-keyboard-field") && !style->has_class(kNoInitialFocus) &&
          widget.translate_coordinates(root, 0, 0, x, y) && (!best || y < bestY || (y == bestY && x < bestX))) {
        best = &widget;
        bestX = x;
        bestY = y;
      }
      return;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
      for (Gtk::Widget* child : container->get_children()) self(self, *child);
  };
  walk(walk, root);
  return best;
}

// The focus of a window that just opened over the page: its first field, else what its content focused itself
// (a question's default answer), else, when `anyControl`, its first control, so that no key acts on the page
// under it.
void takeFocus(Gtk::Widget& root, bool anyControl) {
  Gtk::Window* window = windowOf(root);
  if (!window) return;
  Gtk::Widget* focus = window->get_focus();
  const bool within = inside(focus, root);
  if (within && isEditableField(*focus)) return;
  if (Gtk::Widget* field = firstField(root)) {
    field->grab_focus();
    return;
  }
  if (within || !anyControl) return;
  if (!root.child_focus(Gtk::DIR_TAB_FORWARD) || !inside(window->get_focus(), root)) window->unset_focus();
}

// Forgets which child held the focus in every container from the focus widget up to `root`, so that the next
// focus move into `root` starts at its first (or last) control.
void forgetFocusChain(Gtk::Widget& root) {
  Gtk::Window* window = windowOf(root);
  Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  if (!inside(focus, root)) return;
  for (Gtk::Widget* w = focus == &root ? nullptr : focus->get_parent(); w; w = w->get_parent()) {
    if (GTK_IS_CONTAINER(w->gobj())) gtk_container_set_focus_child(GTK_CONTAINER(w->gobj()), nullptr);
    if (w == &root) break;
  }
}

// After a window over the page closed: the focus goes back to what opened it when the focus was inside the
// window (or nowhere), and leaves the window in any case.
void giveFocusBack(Gtk::Widget& root, Gtk::Widget* opener, bool wasInside) {
  Gtk::Window* window = windowOf(root);
  if (!window || !wasInside) return;
  // A field of the on-screen keyboard is left to a tap: focused again by itself it would raise its keyboard.
  if (opener && gtk_widget_is_drawable(opener->gobj()) && opener->is_sensitive() && opener->get_can_focus() &&
      windowOf(*opener) == window && !opener->get_style_context()->has_class("virtual-keyboard-field")) {
    opener->grab_focus();
    return;
  }
  if (inside(window->get_focus(), root)) window->unset_focus();
}

// Where a person presses in `root`, in `host`'s coordinates: every shown button, field, switch or choice. A
// list's row is a control only by the buttons in it: a message may lie over its text.
void collectControls(Gtk::Widget& widget, Gtk::Widget& host, std::vector<Gdk::Rectangle>& controls) {
  // A control greyed for a moment (a panel busy saving) counts: it is pressable again while the message shows.
  if (!gtk_widget_is_drawable(widget.gobj())) return;
  GtkWidget* w = widget.gobj();
  // A scrolled page or a list takes the focus as a whole and is no control of its own: its buttons are.
  const bool control = GTK_IS_BUTTON(w) || GTK_IS_COMBO_BOX(w) || GTK_IS_TEXT_VIEW(w) ||
                       (!GTK_IS_CONTAINER(w) && widget.get_can_focus());
  if (control) {
    int x = 0, y = 0;
    if (widget.translate_coordinates(host, 0, 0, x, y))
      controls.emplace_back(x, y, widget.get_allocated_width(), widget.get_allocated_height());
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (Gtk::Widget* child : container->get_children()) collectControls(*child, host, controls);
}

}  // namespace

struct DialogHandle::State {
  OverlayHost* host = nullptr;
  void* dialog = nullptr;
  bool closed = false;
  std::function<void()> popAttempt;
};

struct OverlayHost::Dialog {
  std::shared_ptr<DialogHandle::State> state = std::make_shared<DialogHandle::State>();
  DialogOptions options;
  std::unique_ptr<Gtk::EventBox> barrier;
  std::unique_ptr<Gtk::EventBox> frame;
  std::unique_ptr<Gtk::Widget> child;
  std::any result;
  base::async::Completer<std::any> answer;
  double offset = 0;
  base::async::TimerHandle animation;
  std::uint64_t order = 0;  // among open dialogs and layers: the highest is on top
  WeakWidget opener;        // what had the focus when it opened
  sigc::connection firstAllocation;
  base::async::TimerHandle focusing;
  ~Dialog() { firstAllocation.disconnect(); }
};

// A closed side window on its way out: answered already, no longer counted, drawn until it is off screen.
struct OverlayHost::Leaving {
  DialogOptions options;
  std::unique_ptr<Gtk::EventBox> frame;
  std::unique_ptr<Gtk::Widget> child;
  double offset = 0;
  base::async::TimerHandle animation;
};

struct OverlayHost::Guard {
  std::unique_ptr<Gtk::EventBox> box;
  base::async::TimerHandle timer;
};

struct LayerHandle::State {
  OverlayHost* host = nullptr;
  void* layer = nullptr;
  bool closed = false;
};

struct OverlayHost::Layer {
  std::shared_ptr<LayerHandle::State> state = std::make_shared<LayerHandle::State>();
  std::unique_ptr<Gtk::EventBox> frame;
  std::unique_ptr<Gtk::Widget> child;
  std::function<void()> onClosed;
  base::rx::Disposer buttonRoom;  // before child: stops before the child goes
  std::uint64_t order = 0;
  WeakWidget opener;
  sigc::connection firstAllocation;
  base::async::TimerHandle focusing;
  ~Layer() { firstAllocation.disconnect(); }
};

struct OverlayHost::Toast {
  std::unique_ptr<Gtk::EventBox> widget;
  base::async::TimerHandle show, hide, remove;
};

void DialogHandle::close(std::any result) const {
  auto state = state_.lock();
  if (!state || state->closed || !state->host) return;
  state->closed = true;
  state->host->finishDialog(static_cast<OverlayHost::Dialog*>(state->dialog), std::move(result));
}

bool DialogHandle::isOpen() const {
  auto state = state_.lock();
  return state && !state->closed && state->host;
}

void DialogHandle::onPopAttempt(std::function<void()> handler) const {
  if (auto state = state_.lock()) state->popAttempt = std::move(handler);
}

void DialogHandle::setTitle(const std::string& title) const {
  auto state = state_.lock();
  if (!state || !state->host || title.empty()) return;
  auto* dialog = static_cast<OverlayHost::Dialog*>(state->dialog);
  if (dialog && dialog->frame)
    if (auto accessible = dialog->frame->get_accessible()) accessible->set_name(title);
}

void LayerHandle::close() const {
  auto state = state_.lock();
  if (!state || state->closed || !state->host) return;
  state->closed = true;
  state->host->finishLayer(static_cast<OverlayHost::Layer*>(state->layer));
}

bool LayerHandle::isOpen() const {
  auto state = state_.lock();
  return state && !state->closed && state->host;
}

OverlayHost::OverlayHost(PanelController& panel, base::async::Scheduler& scheduler)
    : panel_(panel), scheduler_(scheduler) {
  set_name("rootOverlay");
  // Dialog frames are placed here; every other layer by its alignment and margins.
  signal_get_child_position().connect(sigc::mem_fun(*this, &OverlayHost::placeChild), false);
  // Escape as a pop attempt: on the window, after the focused widget and its parents declined the key (an
  // entry's own Escape, a list's, wins), and also when nothing has the focus.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    escape_.disconnect();
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    if (!window) return;
    escape_ = window->signal_key_press_event().connect(
        [this](GdkEventKey* key) {
          if (key->keyval != GDK_KEY_Escape) return false;
          return attemptPop();
        },
        true);
  });
  // While a dialog or a layer is open, Tab and the arrows move the focus inside the top one only: past its last
  // control Tab comes round to its first, never to the page under its barrier.
  signal_focus().connect(
      [this](Gtk::DirectionType direction) {
        Gtk::Widget* modal = topModal();
        if (!modal) return false;
        if (modal->child_focus(direction)) return true;
        if (direction == Gtk::DIR_TAB_FORWARD || direction == Gtk::DIR_TAB_BACKWARD) {
          forgetFocusChain(*modal);
          modal->child_focus(direction);
        }
        return true;
      },
      false);
}

Gtk::Widget* OverlayHost::topModal() const {
  Gtk::Widget* top = nullptr;
  std::uint64_t order = 0;
  for (const auto& d : dialogs_)
    if (!d->state->closed && d->frame && d->order >= order) {
      top = d->frame.get();
      order = d->order;
    }
  for (const auto& l : layers_)
    if (!l->state->closed && l->frame && l->order >= order) {
      top = l->frame.get();
      order = l->order;
    }
  return top;
}

OverlayHost::~OverlayHost() {
  escape_.disconnect();
  pending_.clear();
  leaving_.clear();
  toasts_.clear();
  snackBar_.reset();
  popups_.clear();
  auto layers = std::move(layers_);
  for (auto& l : layers) {
    l->state->host = nullptr;
    l->buttonRoom = {};
    l->frame.reset();
    l->child.reset();
  }
  for (auto& l : layers)
    if (l->onClosed) l->onClosed();
  // Answer what is still open, lowest first, once its widgets are gone: an awaiting view resumes with none.
  auto dialogs = std::move(dialogs_);
  for (auto& d : dialogs) {
    d->state->host = nullptr;
    d->barrier.reset();
    d->frame.reset();
    d->child.reset();
  }
  for (auto& d : dialogs) {
    panel_.popDialog();
    d->answer.tryComplete(std::move(d->result));
  }
  content_.reset();
}

OverlayHost* OverlayHost::of(Gtk::Widget& widget) {
  for (Gtk::Widget* w = &widget; w; w = w->get_parent())
    if (auto* host = dynamic_cast<OverlayHost*>(w)) return host;
  return nullptr;
}

void OverlayHost::setContent(std::unique_ptr<Gtk::Widget> page) {
  // The old page leaves the window whole before it is destroyed: its parts that a page owns apart (a frame's
  // body) would otherwise go while still shown, each unmapped on its own, and its lists' rows could not be let go
  // later (ui::letGo).
  if (content_ && content_->get_parent() == this) Gtk::Container::remove(*content_);
  content_ = std::move(page);
  if (content_) {
    add(*content_);
    content_->show();
  }
}

bool OverlayHost::placeChild(Gtk::Widget* child, Gdk::Rectangle& rect) {
  const auto place = [&](const DialogOptions& options, double offset) {
    const ulvi::WindowSize screen{static_cast<double>(get_allocated_width()),
                                  static_cast<double>(get_allocated_height())};
    const bool centred = options.placement == ulvi::DialogPlacement::centred || options.fitContent;
    auto size = ulvi::modalWindowSize(centred, screen, options.width);
    if (options.fitContent) {
      int minimum = 0, natural = 0;
      child->get_preferred_width(minimum, natural);
      size.width = std::max<double>(minimum, std::min<double>(natural, size.width));
      child->get_preferred_height_for_width(static_cast<int>(size.width), minimum, natural);
      size.height = std::max<double>(minimum, std::min<double>(natural, size.height));
    }
    rect.set_width(static_cast<int>(size.width));
    rect.set_height(static_cast<int>(size.height));
    const double x = centred ? (screen.width - size.width) / 2 : screen.width - size.width;
    rect.set_x(static_cast<int>(x + offset * size.width));
    rect.set_y(static_cast<int>((screen.height - size.height) / 2));
    return true;
  };
  for (const auto& d : dialogs_)
    if (d->frame.get() == child) return place(d->options, d->offset);
  for (const auto& l : leaving_)
    if (l->frame.get() == child) return place(l->options, l->offset);
  for (const auto& t : toasts_)
    if (t->widget.get() == child) {
      placeToast(*child, rect);
      return true;
    }
  // The popup banners, the host's own and those a view lays straight over it (a form's refusal).
  for (const auto& p : popups_)
    if (p.get() == child || child->get_style_context()->has_class("tevra-popup")) {
      placeToast(*child, rect);
      return true;
    }
  return false;
}

void OverlayHost::placeToast(Gtk::Widget& toast, Gdk::Rectangle& rect) {
  // What a person can press now is the open window on top (the page under its barrier takes no press), else
  // the page and what stands over it.
  placeClearOfControls(*this, toast, rect, topModal());
}

void OverlayHost::slide(double& offset, base::async::TimerHandle& animation, bool in, std::function<void()> done) {
  const auto end = scheduler_.now() + kSlideDuration;
  offset = in ? 1.0 : 0.0;
  queue_resize();
  // One step a frame, the last one exactly at the end. Each step arms the next; the running one stays alive
  // until it returns.
  auto step = std::make_shared<std::function<void()>>();
  *step = [this, end, in, &offset, &animation, done = std::move(done), weak = std::weak_ptr(step)] {
    const auto left = std::chrono::duration_cast<Millis>(end - scheduler_.now());
    // A step that comes late (a busy loop) is at the end, not past it: past it, a side window slid in came to
    // rest beyond its place, cut off at the window's left edge.
    const double p =
        std::clamp(1.0 - std::chrono::duration<double>(left) / std::chrono::duration<double>(kSlideDuration), 0.0, 1.0);
    offset = in ? 1.0 - p : p;
    queue_resize();
    if (left <= Millis(0)) {
      animation = {};
      if (done) done();
      return;
    }
    if (auto next = weak.lock()) animation = scheduler_.after(std::min(Millis(16), left), [next] { (*next)(); });
  };
  animation = scheduler_.after(Millis(16), [step] { (*step)(); });
}

base::async::Task<std::any> OverlayHost::openDialog(DialogBuilder build, DialogOptions options) {
  panel_.pushDialog();
  auto dialog = std::make_unique<Dialog>();
  Dialog* d = dialog.get();
  d->state->host = this;
  d->state->dialog = d;
  d->options = std::move(options);
  d->order = ++opened_;
  if (auto* window = windowOf(*this)) d->opener.reset(window->get_focus());

  // The barrier takes every click beside the dialog and does nothing with it.
  d->barrier = std::make_unique<Gtk::EventBox>();
  d->barrier->set_name("modalBarrier");
  d->barrier->get_style_context()->add_class("modal-barrier");
  d->barrier->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::TOUCH_MASK);
  d->barrier->signal_button_press_event().connect([](GdkEventButton*) { return true; }, false);
  d->barrier->signal_button_release_event().connect([](GdkEventButton*) { return true; }, false);

  d->frame = std::make_unique<Gtk::EventBox>();
  d->frame->set_name("modalWindow");
  auto style = d->frame->get_style_context();
  style->add_class("modal-window");
  const double width = get_allocated_width() > 1 ? get_allocated_width() : 1280;
  const double radius = d->options.borderRadius.value_or(ulvi::dialogCornerRadius(d->options.placement, width));
  if (radius > 0) style->add_class("rounded");
  if (d->options.placement == ulvi::DialogPlacement::side) style->add_class("side-window");
  if (auto accessible = d->frame->get_accessible()) {
    accessible->set_name(d->options.barrierLabel);
    // What a screen reader announces as a dialog, and what a test counts as one.
    accessible->set_role(Atk::ROLE_DIALOG);
  }

  dialogs_.push_back(std::move(dialog));
  d->child = build ? build(DialogHandle(d->state)) : nullptr;
  if (d->state->closed || !d->state->host) return d->answer.future();  // closed while being built
  if (d->child) d->frame->add(*d->child);
  add_overlay(*d->barrier);
  add_overlay(*d->frame);
  d->barrier->show_all();
  d->frame->show_all();
  // The focus moves in once the content has its place (the first field is the topmost one), on a later turn.
  d->firstAllocation = d->frame->signal_size_allocate().connect([this, d](Gtk::Allocation&) {
    d->firstAllocation.disconnect();
    d->focusing = scheduler_.post([d] {
      if (!d->state->closed && d->frame) takeFocus(*d->frame, true);
    });
  });
  if (d->options.slide) slide(d->offset, d->animation, true, nullptr);
  return d->answer.future();
}

bool OverlayHost::attemptPop() {
  for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
    if ((*it)->state->closed) continue;  // leaving already
    auto handler = (*it)->state->popAttempt;
    if (handler) {
      handler();
      return true;
    }
    if (!(*it)->options.escapeCloses) return false;
    DialogHandle((*it)->state).close();
    return true;
  }
  std::erase_if(escapeClosers_, [](const auto& closer) { return closer.expired(); });
  for (auto it = escapeClosers_.rbegin(); it != escapeClosers_.rend(); ++it) {
    // Held for the call: the closer usually drops its own holder.
    if (auto close = it->lock()) {
      (*close)();
      return true;
    }
  }
  return false;
}

std::shared_ptr<void> OverlayHost::closeOnEscape(std::function<void()> close) {
  auto held = std::make_shared<std::function<void()>>(std::move(close));
  escapeClosers_.push_back(held);
  return held;
}

void OverlayHost::finishDialog(Dialog* dialog, std::any result) {
  dialog->result = std::move(result);
  dialog->focusing = {};
  const bool focusInside =
      dialog->frame && windowOf(*dialog->frame) &&
      (!windowOf(*dialog->frame)->get_focus() || inside(windowOf(*dialog->frame)->get_focus(), *dialog->frame));
  if (dialog->barrier) dialog->barrier->hide();
  if (dialog->frame && !dialog->options.slide) dialog->frame->hide();
  if (dialog->frame) giveFocusBack(*dialog->frame, dialog->opener.get(), focusInside);
  if (dialog->frame) guardAfterClose(*dialog->frame, dialog->options.slide);
  // The content may be closing from one of its own handlers: destroy and answer on the next turn.
  pending_.push_back(scheduler_.post([this, dialog] {
    auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [dialog](const auto& d) { return d.get() == dialog; });
    if (it == dialogs_.end()) return;
    auto owned = std::move(*it);
    dialogs_.erase(it);
    owned->state->host = nullptr;
    owned->animation = {};
    if (owned->options.slide && owned->frame) {
      // It slides out to the right; the answer does not wait for it.
      auto leaving = std::make_unique<Leaving>();
      Leaving* l = leaving.get();
      l->options = owned->options;
      l->frame = std::move(owned->frame);
      l->child = std::move(owned->child);
      leaving_.push_back(std::move(leaving));
      slide(l->offset, l->animation, false, [this, l] {
        auto gone = std::find_if(leaving_.begin(), leaving_.end(), [l](const auto& x) { return x.get() == l; });
        if (gone != leaving_.end()) leaving_.erase(gone);
      });
    }
    owned->child.reset();
    owned->frame.reset();
    owned->barrier.reset();
    panel_.popDialog();
    owned->answer.tryComplete(std::move(owned->result));  // the awaiter resumes here
  }));
}

void OverlayHost::guardAfterClose(Gtk::Widget& frame, bool slid) {
  // Only the second press of a double click on what closed the window: around the pointer, when it was over the
  // window. Any other press right after a close (the page's button under a panel, a kiosk's next card) is a
  // person's own.
  int x = 0, y = 0;
  if (!frame.translate_coordinates(*this, 0, 0, x, y)) return;
  const int width = frame.get_allocated_width(), height = frame.get_allocated_height();
  auto gdkWindow = get_window();
  auto display = Gdk::Display::get_default();
  auto seat = display ? display->get_default_seat() : Glib::RefPtr<Gdk::Seat>();
  auto pointer = seat ? seat->get_pointer() : Glib::RefPtr<Gdk::Device>();
  if (!gdkWindow || !pointer) return;
  int px = 0, py = 0;
  Gdk::ModifierType mask;
  gdkWindow->get_device_position(pointer, px, py, mask);
  // get_device_position answers in the GDK window's coordinates; the overlay may sit inside it.
  int ox = 0, oy = 0;
  if (auto* top = get_toplevel(); top && top != this) translate_coordinates(*top, 0, 0, ox, oy);
  if (get_has_window()) ox = oy = 0;
  px -= ox;
  py -= oy;
  if (px < x || py < y || px >= x + width || py >= y + height) return;
  constexpr int kReach = 24;  // how far a double click's second press may stray from its first
  // A press is the second of a double click while it comes within the double-click time of the first.
  int doubleClick = 400;
  if (auto settings = Gtk::Settings::get_default())
    doubleClick = settings->property_gtk_double_click_time().get_value();
  const auto lasts = Millis(std::max(doubleClick, 0)) + (slid ? kSlideDuration : Millis(0));
  auto guard = std::make_unique<Guard>();
  Guard* g = guard.get();
  // Transparent: the page shows as it is; it only takes the presses.
  g->box = std::make_unique<Gtk::EventBox>();
  g->box->set_name("closingGuard");
  g->box->set_visible_window(false);
  g->box->set_above_child(true);
  g->box->set_halign(Gtk::ALIGN_START);
  g->box->set_valign(Gtk::ALIGN_START);
  g->box->set_margin_start(std::max(px - kReach, 0));
  g->box->set_margin_top(std::max(py - kReach, 0));
  g->box->set_size_request(2 * kReach, 2 * kReach);
  g->box->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::TOUCH_MASK);
  g->box->signal_button_press_event().connect([](GdkEventButton*) { return true; }, false);
  g->box->signal_button_release_event().connect([](GdkEventButton*) { return true; }, false);
  if (auto accessible = g->box->get_accessible()) accessible->set_role(Atk::ROLE_FILLER);
  guards_.push_back(std::move(guard));
  add_overlay(*g->box);
  g->box->show();
  g->timer =
      scheduler_.after(lasts, [this, g] { std::erase_if(guards_, [g](const auto& held) { return held.get() == g; }); });
}

LayerHandle OverlayHost::addLayer(std::unique_ptr<Gtk::Widget> layer, std::function<void()> onClosed) {
  return addLayer(std::move(layer), std::move(onClosed), true);
}

LayerHandle OverlayHost::addLayer(std::unique_ptr<Gtk::Widget> layer, std::function<void()> onClosed,
                                  bool clearOfButton) {
  auto owned = std::make_unique<Layer>();
  Layer* l = owned.get();
  l->state->host = this;
  l->state->layer = l;
  l->onClosed = std::move(onClosed);
  l->order = ++opened_;
  if (auto* window = windowOf(*this)) l->opener.reset(window->get_focus());
  // The frame is opaque and takes every press, so nothing under it reacts while it is up.
  l->frame = std::make_unique<Gtk::EventBox>();
  l->frame->set_name("pageLayer");
  // Over the whole page and taking its input: a dialog to a screen reader.
  l->frame->get_accessible()->set_role(Atk::ROLE_DIALOG);
  l->frame->get_style_context()->add_class("page-layer");
  l->frame->set_halign(Gtk::ALIGN_FILL);
  l->frame->set_valign(Gtk::ALIGN_FILL);
  l->frame->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::TOUCH_MASK);
  l->frame->signal_button_press_event().connect([](GdkEventButton*) { return true; });
  l->frame->signal_button_release_event().connect([](GdkEventButton*) { return true; });
  l->child = std::move(layer);
  if (l->child) l->frame->add(*l->child);
  if (l->child && clearOfButton) {
    // A page over the page ends above the strip where the floating button (the support chat's) stands: its
    // last controls (a full-screen video's) are never under the button. A bottom sheet keeps that strip itself.
    Gtk::Widget* child = l->child.get();
    l->buttonRoom =
        base::rx::reaction([] { return floatingButtonRoom().get().height; },
                           [child](int h) { child->set_margin_bottom(std::max(h, 0)); }, {.fireImmediately = true});
  }
  layers_.push_back(std::move(owned));
  add_overlay(*l->frame);
  l->frame->show_all();
  // A field of the layer takes the focus; a layer without one (a full-screen video) keeps its own keys.
  l->firstAllocation = l->frame->signal_size_allocate().connect([this, l](Gtk::Allocation&) {
    l->firstAllocation.disconnect();
    l->focusing = scheduler_.post([l] {
      if (!l->state->closed && l->frame) takeFocus(*l->frame, false);
    });
  });
  return LayerHandle(l->state);
}

void OverlayHost::finishLayer(Layer* layer) {
  layer->focusing = {};
  const bool focusInside =
      layer->frame && windowOf(*layer->frame) &&
      (!windowOf(*layer->frame)->get_focus() || inside(windowOf(*layer->frame)->get_focus(), *layer->frame));
  if (layer->frame) layer->frame->hide();
  if (layer->frame) giveFocusBack(*layer->frame, layer->opener.get(), focusInside);
  // The layer may be closing from one of its own handlers: destroy it on the next turn.
  pending_.push_back(scheduler_.post([this, layer] {
    auto it = std::find_if(layers_.begin(), layers_.end(), [layer](const auto& l) { return l.get() == layer; });
    if (it == layers_.end()) return;
    auto owned = std::move(*it);
    layers_.erase(it);
    owned->state->host = nullptr;
    owned->buttonRoom = {};
    owned->child.reset();
    owned->frame.reset();
    if (owned->onClosed) owned->onClosed();
  }));
}

void OverlayHost::closeAllDialogs() {
  for (auto& d : dialogs_) DialogHandle(d->state).close();
}

Gtk::Widget* OverlayHost::dialogBarrier(int index) const {
  if (index < 0 || index >= dialogCount()) return nullptr;
  return std::next(dialogs_.begin(), index)->get()->barrier.get();
}

Gtk::Widget* OverlayHost::dialogFrame(int index) const {
  if (index < 0 || index >= dialogCount()) return nullptr;
  return std::next(dialogs_.begin(), index)->get()->frame.get();
}

void OverlayHost::showToast(const std::string& messageKey, bool success) {
  auto toast = std::make_unique<Toast>();
  Toast* t = toast.get();
  t->widget = std::make_unique<Gtk::EventBox>();
  t->widget->set_name("overlayToast");
  // A message laid over the page for a moment: a notification to a screen reader, which reads it out.
  t->widget->get_accessible()->set_role(Atk::ROLE_NOTIFICATION);
  auto style = t->widget->get_style_context();
  style->add_class("overlay-toast");
  style->add_class(success ? "success" : "failure");
  // At the top right, unless placeToast finds a control a person may be pressing there.
  t->widget->set_halign(Gtk::ALIGN_END);
  t->widget->set_valign(Gtk::ALIGN_START);
  t->widget->set_margin_top(16);
  t->widget->set_margin_end(16);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*tevraSvgPicture(iconAsset(success ? "check-circle-outline" : "error-outline"), 18, 0xFFFFFFFF),
                  Gtk::PACK_SHRINK);
  auto* text = named<Gtk::Label>("overlayToastMessage", tr(messageKey));
  text->set_line_wrap(true);
  text->set_max_width_chars(38);  // at most 360 wide
  text->set_xalign(0);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  t->widget->add(*row);
  add_overlay(*t->widget);
  set_overlay_pass_through(*t->widget, true);  // it takes no input
  t->widget->show_all();

  t->show = afterNextFrame(scheduler_, [t] { t->widget->get_style_context()->add_class("shown"); });
  t->hide = scheduler_.after(kToastDuration, [t] { t->widget->get_style_context()->remove_class("shown"); });
  t->remove = scheduler_.after(kToastDuration + kToastFade, [this, t] {
    auto it = std::find_if(toasts_.begin(), toasts_.end(), [t](const auto& x) { return x.get() == t; });
    if (it != toasts_.end()) toasts_.erase(it);
  });
  toasts_.push_back(std::move(toast));
}

void OverlayHost::showSnackBar(const std::string& messageKey, SnackBarKind kind, base::async::Millis duration) {
  showSnackBarText(tr(messageKey), kind, duration);
}

void OverlayHost::showSnackBarText(const std::string& text, SnackBarKind kind, base::async::Millis duration) {
  auto bar = std::make_unique<Gtk::EventBox>();
  bar->set_name("snackBar");
  bar->get_accessible()->set_role(Atk::ROLE_NOTIFICATION);
  auto style = bar->get_style_context();
  style->add_class("snack-bar");
  style->add_class(kind == SnackBarKind::success   ? "success"
                   : kind == SnackBarKind::error   ? "error"
                   : kind == SnackBarKind::warning ? "warning"
                   : kind == SnackBarKind::info    ? "info"
                                                   : "neutral");
  bar->set_halign(Gtk::ALIGN_CENTER);
  bar->set_valign(Gtk::ALIGN_END);
  bar->set_margin_bottom(24);
  bar->add(*named<Gtk::Label>("snackBarMessage", text));
  snackBar_ = std::move(bar);
  add_overlay(*snackBar_);
  snackBar_->show_all();
  snackBarTimer_ = scheduler_.after(duration, [this] { snackBar_.reset(); });
}

void OverlayHost::addPopup(ulvi::PopupStore& store) {
  auto popup = makeBoundTevraPopup(store);
  popup->set_halign(Gtk::ALIGN_END);
  popup->set_valign(Gtk::ALIGN_START);
  popup->set_margin_top(20);
  popup->set_margin_end(20);
  add_overlay(*popup);
  popup->show_all();
  popups_.push_back(std::move(popup));
}

bool placeClearOfControls(Gtk::Overlay& overlay, Gtk::Widget& floating, Gdk::Rectangle& rect, Gtk::Widget* pressable) {
  constexpr int kStep = 8;
  const int width = overlay.get_allocated_width(), height = overlay.get_allocated_height();
  if (width <= 1 || height <= 1) return false;
  // Sizes and places with the child's margins inside (GTK takes them off the allocation).
  const bool fill = floating.get_halign() == Gtk::ALIGN_FILL;
  int minimum = 0, natural = 0;
  floating.get_preferred_width(minimum, natural);
  const int w = fill ? width : std::clamp(natural, minimum, std::max(width, minimum));
  floating.get_preferred_height_for_width(w, minimum, natural);
  const int h = std::max(minimum, natural);
  rect.set_width(w);
  rect.set_height(h);
  const int top = floating.get_margin_top(), end = floating.get_margin_end(), start = floating.get_margin_start(),
            bottom = floating.get_margin_bottom();

  std::vector<Gdk::Rectangle> controls;
  if (pressable) {
    collectControls(*pressable, overlay, controls);
  } else {
    for (Gtk::Widget* child : overlay.get_children()) {
      if (child == &floating) continue;
      const bool main = child == overlay.get_child();
      if (main || !overlay.get_overlay_pass_through(*child)) collectControls(*child, overlay, controls);
    }
  }
  const auto free = [&](int x, int y) {
    const Gdk::Rectangle at(x + start - 4, y + top - 4, w - start - end + 8, h - top - bottom + 8);
    return std::none_of(controls.begin(), controls.end(), [&](const Gdk::Rectangle& c) { return at.intersects(c); });
  };
  const int right = width - w, centre = (width - w) / 2;
  int own = right;
  if (fill || floating.get_halign() == Gtk::ALIGN_START) own = 0;
  if (floating.get_halign() == Gtk::ALIGN_CENTER) own = centre;
  std::vector<std::pair<int, int>> tries{{own, 0}};
  if (pressable && !fill && pressable->get_allocated_width() < width) {
    // Beside the open window, over its barrier, at the same height; first when its own corner lies over the
    // window (over its title, at least).
    int x = 0, y = 0;
    if (pressable->translate_coordinates(overlay, 0, 0, x, y)) {
      const Gdk::Rectangle window(x, y, pressable->get_allocated_width(), pressable->get_allocated_height());
      const bool over = window.intersects(Gdk::Rectangle(own + start, top, w - start - end, h - top - bottom));
      const int after = x + pressable->get_allocated_width();
      auto at = over ? tries.begin() : tries.end();
      if (after + w <= width) at = tries.insert(at, {after, 0});
      if (x - w >= 0) tries.insert(at, {x - w, 0});
    }
  }
  if (!fill) {
    tries.emplace_back(right, 0);
    tries.emplace_back(centre, 0);
  }
  for (int x : fill ? std::vector<int>{0} : std::vector<int>{own, right, centre, 0})
    for (int y = 0; y + h <= height; y += kStep) tries.emplace_back(x, y);
  for (const auto& [x, y] : tries)
    if (x >= 0 && free(x, y)) {
      rect.set_x(x);
      rect.set_y(y);
      return true;
    }
  rect.set_x(std::max(own, 0));
  rect.set_y(0);
  return true;
}

void keepClearOfControls(Gtk::Widget& floating) {
  auto placing = std::make_shared<sigc::connection>();
  floating.signal_hierarchy_changed().connect([&floating, placing](Gtk::Widget*) {
    placing->disconnect();
    auto* overlay = dynamic_cast<Gtk::Overlay*>(floating.get_parent());
    if (!overlay || dynamic_cast<OverlayHost*>(overlay)) return;  // the root overlay places its own
    *placing = overlay->signal_get_child_position().connect(
        sigc::track_obj(
            [overlay, &floating](Gtk::Widget* child, Gdk::Rectangle& rect) {
              return child == &floating && placeClearOfControls(*overlay, floating, rect, nullptr);
            },
            floating),
        false);
  });
}

base::async::TimerHandle afterNextFrame(base::async::Scheduler& scheduler, std::function<void()> fn) {
  return scheduler.after(Millis(16), std::move(fn));
}

void showOverlayToast(Gtk::Widget& context, const std::string& messageKey, bool success) {
  if (auto* host = OverlayHost::of(context)) host->showToast(messageKey, success);
}

}  // namespace ui
