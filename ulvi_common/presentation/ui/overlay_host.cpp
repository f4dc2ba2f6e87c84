#include "ulvi_common/presentation/ui/overlay_host.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>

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
};

// A closed side window on its way out: answered already, no longer counted, drawn until it is off screen.
struct OverlayHost::Leaving {
  DialogOptions options;
  std::unique_ptr<Gtk::EventBox> frame;
  std::unique_ptr<Gtk::Widget> child;
  double offset = 0;
  base::async::TimerHandle animation;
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
  return false;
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
  if (dialog->barrier) dialog->barrier->hide();
  if (dialog->frame && !dialog->options.slide) dialog->frame->hide();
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
  return LayerHandle(l->state);
}

void OverlayHost::finishLayer(Layer* layer) {
  if (layer->frame) layer->frame->hide();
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

base::async::TimerHandle afterNextFrame(base::async::Scheduler& scheduler, std::function<void()> fn) {
  return scheduler.after(Millis(16), std::move(fn));
}

void showOverlayToast(Gtk::Widget& context, const std::string& messageKey, bool success) {
  if (auto* host = OverlayHost::of(context)) host->showToast(messageKey, success);
}

}  // namespace ui
