#include "ulvi_common/presentation/widgets/virtual_keyboard_widget.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <vector>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/root_drag.h"

namespace ulvi {
namespace {

using Point = VirtualKeyboardService::Point;
using Size = VirtualKeyboardService::Size;
using base::async::Millis;

constexpr int kTitleBarHeight = 36;
constexpr int kInset = 8;
constexpr int kGap = 4;
constexpr int kHandle = 20;

// What a key shows: its face text, or a glyph for backspace, Enter and caps lock.
std::string keyFace(const VirtualKeyboardKey& key, const VirtualKeyboardModes& modes) {
  if (key.value == "backspace") return "⌫";
  if (key.value == "enter") return "⏎";
  // The padlock pictographs are missing from the fonts a kiosk has (a box was drawn); the key's "active" look
  // tells whether the lock is on.
  if (key.value == "capslock") return "⇪";
  return virtualKeyDisplayText(key, modes.state);
}

class Panel final : public VirtualKeyboardWidget, public Gtk::EventBox {
 public:
  Panel(VirtualKeyboardService& service, std::function<void()> onClose, std::function<Point(Point)> fit)
      : service_(service), onClose_(std::move(onClose)), fit_(std::move(fit)) {
    set_name("virtualKeyboard");
    get_style_context()->add_class("virtual-keyboard");
    // A floating panel over the page, as a screen reader expects an input method's window: what it covers is
    // not a layout fault (the person drags it, and it steps aside from the field typed into).
    get_accessible()->set_role(Atk::ROLE_INPUT_METHOD_WINDOW);
    // The settings are read once per process; each panel takes the place and size they give.
    service_.loadSettings();
    position_ = service_.position();
    size_ = service_.size();
    layout_ = service_.currentLayout();

    auto* titleBar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    titleBar->set_size_request(-1, kTitleBarHeight);
    titleBar->get_style_context()->add_class("virtual-keyboard-title");
    auto* grip = ui::named<Gtk::Label>("virtualKeyboardGrip", "⠿");
    auto* layoutButton = ui::named<Gtk::Button>("virtualKeyboardLayoutButton", "⌨");
    auto* closeButton = ui::named<Gtk::Button>("virtualKeyboardCloseButton", "✕");
    layoutButton->get_accessible()->set_name(ui::tr("virtual_keyboard.layout"));
    closeButton->get_accessible()->set_name(ui::tr("common.dialog.close"));
    for (auto* b : {layoutButton, closeButton}) {
      b->set_size_request(24, 24);
      b->set_relief(Gtk::RELIEF_NONE);
      // As the keys: a press leaves the focus in the field typed into. Taken by the button, the field let the
      // keyboard go, and the panel stepped aside from the button as from a field, under the press's release.
      b->set_focus_on_click(false);
      b->set_valign(Gtk::ALIGN_CENTER);
    }
    titleBar->pack_start(*grip, Gtk::PACK_SHRINK, kInset);
    titleBar->pack_end(*closeButton, Gtk::PACK_SHRINK, kGap);
    titleBar->pack_end(*layoutButton, Gtk::PACK_SHRINK, kGap);
    scope_.connect(layoutButton->signal_clicked(), [this] { toggleLayout(); });
    scope_.connect(closeButton->signal_clicked(), [this] {
      if (onClose_) onClose_();
    });

    keys_.set_margin_start(kInset);
    keys_.set_margin_end(kInset);
    keys_.set_margin_bottom(kInset);
    keys_.set_vexpand(true);

    auto* handle = ui::named<Gtk::EventBox>("virtualKeyboardResizeHandle");
    handle->set_size_request(kHandle, kHandle);
    handle->set_halign(Gtk::ALIGN_END);
    handle->set_valign(Gtk::ALIGN_END);
    handle->add(*Gtk::make_managed<Gtk::Label>("⇲"));
    handle->get_style_context()->add_class("virtual-keyboard-handle");

    column_.pack_start(*titleBar, Gtk::PACK_SHRINK);
    column_.pack_start(keys_, Gtk::PACK_EXPAND_WIDGET);
    // The handle sits in the corner whatever the keys need.
    frame_.add(column_);
    frame_.add_overlay(*handle);
    add(frame_);

    move_ = Gtk::GestureDrag::create(*this);
    scope_.connect(move_->signal_drag_begin(), [this](double, double) {
      moved_ = false;
      dragStart_ = fit_(position_);
      drag_.begin(move_);
      travelled_ = {0, 0};
    });
    scope_.connect(move_->signal_drag_update(), [this](double, double) {
      if (resizing_) return;
      const auto [sx, sy] = drag_.step(move_);
      travelled_.left += sx;
      travelled_.top += sy;
      const double dx = travelled_.left, dy = travelled_.top;
      // A press that does not move is a tap on the panel, which starts the hide timer below; a drag keeps
      // the keyboard up.
      if (!moved_ && dx == 0 && dy == 0) return;
      if (!moved_) service_.cancelHideTimer();
      moved_ = true;
      position_ = {dragStart_.left + dx, dragStart_.top + dy};
      if (auto* parent = get_parent()) parent->queue_resize();  // the panel moves, nothing is rebuilt
    });
    // A drag the system cancels (a grab taken away) ends where it got to, like one released: the panel is
    // drawn there already.
    auto endMove = [this] {
      if (resizing_ || !moved_) return;
      moved_ = false;
      position_ = fit_(position_);
      service_.updatePosition(position_);
    };
    scope_.connect(move_->signal_drag_end(), [endMove](double, double) { endMove(); });
    scope_.connect(move_->signal_cancel(), [endMove](GdkEventSequence*) { endMove(); });

    resize_ = Gtk::GestureDrag::create(*handle);
    scope_.connect(resize_->signal_drag_begin(), [this](double, double) {
      resize_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);  // not a move of the panel
      service_.cancelHideTimer();
      resizing_ = true;
      drag_.begin(resize_);
    });
    scope_.connect(resize_->signal_drag_update(), [this](double, double) {
      const auto [dx, dy] = drag_.step(resize_);
      size_ = VirtualKeyboardService::resized(size_, dx, dy);
      applySize();
    });
    auto endResize = [this] {
      if (!resizing_) return;
      resizing_ = false;
      service_.updateSize(size_);
    };
    scope_.connect(resize_->signal_drag_end(), [endResize](double, double) { endResize(); });
    scope_.connect(resize_->signal_cancel(), [endResize](GdkEventSequence*) { endResize(); });

    applySize();
  }

  ~Panel() override { scope_.release(); }

  Gtk::Widget& widget() override { return *this; }
  Point position() const override { return position_; }
  Size size() const override { return size_; }
  bool moving() const override { return moved_; }

  void refresh() override {
    if (service_.currentLayout() != layout_) {
      layout_ = service_.currentLayout();
      scheduleRebuild();
    }
  }

 private:
  void toggleLayout() {
    service_.cancelHideTimer();
    const auto current = service_.currentLayout();
    if (current == VirtualKeyboardLayout::numeric) return;
    service_.updateLayout(current == VirtualKeyboardLayout::qwerty ? VirtualKeyboardLayout::azerty
                                                                   : VirtualKeyboardLayout::qwerty);
  }

  void applySize() {
    set_size_request(static_cast<int>(size_.width), static_cast<int>(size_.height));
    rebuildKeys();
    if (auto* parent = get_parent()) parent->queue_resize();
  }

  // Rebuilt on a later turn: the key that asked for it may still be inside its own handler.
  void scheduleRebuild() {
    rebuild_ = base::async::Scheduler::current().post([this] { rebuildKeys(); });
  }

  void rebuildKeys() {
    rows_.reset();
    keyButtons_.clear();
    rows_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kGap);
    rows_->set_homogeneous(true);
    const double keyWidth = (size_.width - 32) * 0.075;
    const double wideWidth = (size_.width - 32) * 0.4;
    const double keyHeight = (size_.height - 80) * 0.2;
    for (const auto& row : virtualKeyboardTable(layout_, modes_.state)) {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kGap);
      line->set_halign(Gtk::ALIGN_CENTER);
      for (const auto& key : row) {
        auto* b = ui::named<Gtk::Button>("virtualKey_" + key.value, keyFace(key, modes_));
        b->set_size_request(static_cast<int>(key.isWide ? wideWidth : keyWidth), static_cast<int>(keyHeight));
        auto ctx = b->get_style_context();
        ctx->add_class("virtual-key");
        if (key.isSpecial) ctx->add_class("special");
        if (key.value == "enter") ctx->add_class("enter");
        const bool on = (key.value == "shift" && modes_.isShiftActive) ||
                        (key.value == "symbols" && modes_.isSymbolsActive) ||
                        (key.value == "capslock" && modes_.isCapsLockActive);
        if (on) ctx->add_class("active");
        if (key.value == pressedKey_) ctx->add_class("pressed");
        b->set_can_focus(false);  // the edited field keeps the focus
        // A symbol on a key says nothing to a screen reader: special keys are named by what they do.
        if (key.isSpecial) b->get_accessible()->set_name(ui::tr("virtual_keyboard." + key.value));
        keyButtons_.emplace_back(b, key.value);
        // The button is the panel's own child: the slot goes with it.
        b->signal_clicked().connect([this, key] { onKey(key); });
        line->pack_start(*b, Gtk::PACK_SHRINK);
      }
      rows_->pack_start(*line, Gtk::PACK_EXPAND_WIDGET);
    }
    keys_.pack_start(*rows_, Gtk::PACK_EXPAND_WIDGET);
    rows_->show_all();
  }

  void onKey(const VirtualKeyboardKey& key) {
    flash(key.value);
    auto alive = scope_.token();
    const auto outcome = service_.pressKey(virtualKeyText(key, modes_.state), modes_);
    if (!alive) return;
    if (outcome == VirtualKeyboardOutcome::modeChanged || outcome == VirtualKeyboardOutcome::textChanged)
      scheduleRebuild();  // the state (and with it the table and the faces) may have changed
  }

  void flash(const std::string& value) {
    pressedKey_ = value;
    setPressedClass();
    flashTimer_ = base::async::Scheduler::current().after(Millis(80), [this] {
      pressedKey_.clear();
      setPressedClass();
    });
  }

  void setPressedClass() {
    for (auto& [button, value] : keyButtons_) {
      auto ctx = button->get_style_context();
      if (value == pressedKey_) {
        ctx->add_class("pressed");
      } else {
        ctx->remove_class("pressed");
      }
    }
  }

  VirtualKeyboardService& service_;
  std::function<void()> onClose_;
  std::function<Point(Point)> fit_;
  VirtualKeyboardModes modes_;
  VirtualKeyboardLayout layout_ = VirtualKeyboardLayout::qwerty;
  Point position_;
  Size size_;
  Point dragStart_;
  Point travelled_;
  RootDrag drag_;
  bool resizing_ = false;
  bool moved_ = false;
  std::string pressedKey_;
  Gtk::Overlay frame_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box keys_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Box> rows_;
  std::vector<std::pair<Gtk::Button*, std::string>> keyButtons_;
  Glib::RefPtr<Gtk::GestureDrag> move_;
  Glib::RefPtr<Gtk::GestureDrag> resize_;
  base::async::TimerHandle flashTimer_;
  base::async::TimerHandle rebuild_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<VirtualKeyboardWidget> makeVirtualKeyboardWidget(VirtualKeyboardService& service,
                                                                 std::function<void()> onClose,
                                                                 std::function<Point(Point)> fit) {
  return std::make_unique<Panel>(service, std::move(onClose), std::move(fit));
}

}  // namespace ulvi
