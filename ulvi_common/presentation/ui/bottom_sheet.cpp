// OverlayHost::openBottomSheet: a layer whose barrier is transparent, with the panel at its bottom.
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cmath>

#include "base/rx/reaction.h"
#include "ulvi_common/presentation/ui/floating_button_room.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace ui {

namespace {

// How far below the lowest share a released drag must end to close the sheet.
constexpr double kDismissSlack = 0.1;

// Three parts are stacked from the top: the barrier takes the spare height, the panel keeps a
// requested height, and an empty box stands in for the keyboard. Drags change fraction_, and
// layout() turns it into pixels whenever it or the room changes.
class BottomSheet final : public Gtk::Box {
 public:
  BottomSheet(OverlayHost& host, BottomSheetOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), host_(host), o_(std::move(options)), fraction_(o_.initialFraction) {
    set_name("bottomSheetBarrier");
    barrier_.set_name("bottomSheetOutside");
    barrier_.add_events(Gdk::BUTTON_PRESS_MASK);
    // Returning true ends the press here, so it is not passed on to the widgets that hold the
    // barrier.
    barrier_.signal_button_press_event().connect([this](GdkEventButton*) {
      handle_.close();
      return true;
    });
    pack_start(barrier_, Gtk::PACK_EXPAND_WIDGET);

    panel_.set_name("bottomSheet");
    panel_.get_style_context()->add_class("bottom-sheet");
    grab_.set_name("bottomSheetHandle");
    grab_.get_style_context()->add_class("bottom-sheet-handle-area");
    auto* bar = Gtk::make_managed<Gtk::Box>();
    bar->get_style_context()->add_class("bottom-sheet-handle");
    bar->set_size_request(40, 4);
    bar->set_halign(Gtk::ALIGN_CENTER);
    bar->set_margin_top(8);
    bar->set_margin_bottom(8);
    grab_.add(*bar);
    panel_.pack_start(grab_, Gtk::PACK_SHRINK);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    panel_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    // Below the content, the strip where the floating button stands over the sheet: the last row is never
    // under it.
    panel_.pack_start(buttonRoom_, Gtk::PACK_SHRINK);
    // A negative height counts as 0, because -1 in a size request means "not set".
    buttonRoomWatch_ = base::rx::reaction([] { return floatingButtonRoom().get().height; },
                                          [this](int h) { buttonRoom_.set_size_request(-1, std::max(h, 0)); },
                                          {.fireImmediately = true});
    pack_start(panel_, Gtk::PACK_SHRINK);
    pack_start(keyboard_, Gtk::PACK_SHRINK);

    drag_ = Gtk::GestureDrag::create(grab_);
    // dy is measured from where the drag began, so each update starts from this saved share and
    // not from the last one.
    drag_->signal_drag_begin().connect([this](double, double) { dragStart_ = fraction_; });
    drag_->signal_drag_update().connect([this](double, double dy) { dragTo(dy, false); });
    drag_->signal_drag_end().connect([this](double, double dy) { dragTo(dy, true); });

    sizeWatch_ = host_.signal_size_allocate().connect([this](Gtk::Allocation&) { scheduleLayout(); }, false);
    if (o_.keyboardHeight) {
      // With a keyboard 300 high in a host of 800 and a share of 0.5, the panel asks for 250, the
      // spacer for 300, and the barrier is left with 250.
      keyboardWatch_ = base::rx::reaction([this] { return o_.keyboardHeight(); },
                                          [this](double h) {
                                            keyboardHeight_ = std::max(0.0, h);
                                            keyboard_.set_size_request(-1, static_cast<int>(keyboardHeight_));
                                            layout();
                                          },
                                          {.fireImmediately = true});
    }
    layout();
  }

  ~BottomSheet() override {
    keyboardWatch_ = {};
    buttonRoomWatch_ = {};
    // A sigc::connection does not disconnect when it is destroyed: without this, a later resize of
    // the host would call into a dead sheet.
    sizeWatch_.disconnect();
  }

  void setHandle(LayerHandle h) { handle_ = std::move(h); }
  void setContent(std::unique_ptr<Gtk::Widget> content) {
    // The sheet owns the content and the scroller only shows it. Null leaves the scroller empty.
    content_ = std::move(content);
    if (content_) scroller_.add(*content_);
  }
  double fraction() const { return fraction_; }

 private:
  // Never below 1, since dragTo() divides by it.
  double available() const { return std::max(1.0, host_.get_allocated_height() - keyboardHeight_); }

  void dragTo(double dy, bool released) {
    // dy grows downwards: 80 down from a share of 0.5 with 800 available gives 0.5 - 0.1 = 0.4.
    const double wanted = dragStart_ - dy / available();
    // Only a release closes the sheet here: with a minFraction of 0.3 it must end below 0.2, and
    // one between the two rests at 0.3.
    if (released && wanted < o_.minFraction - kDismissSlack) {
      handle_.close();
      return;
    }
    fraction_ = std::clamp(wanted, o_.minFraction, o_.maxFraction);
    layout();
  }

  void scheduleLayout() {
    // Several allocations before the posted call runs lead to one layout.
    if (layoutPending_) return;
    layoutPending_ = true;
    // Not from inside the host's allocation: the new height is asked for on the next turn.
    idle_ = host_.scheduler().post([this] {
      layoutPending_ = false;
      layout();
    });
  }

  void layout() {
    const int h = static_cast<int>(std::lround(fraction_ * available()));
    int w = 0, current = 0;
    panel_.get_size_request(w, current);
    // A new height makes the host allocate again, which schedules another layout(); that one finds
    // the same height and asks for nothing, so the sequence ends.
    if (current != h) panel_.set_size_request(-1, h);
  }

  OverlayHost& host_;
  BottomSheetOptions o_;
  double fraction_;
  double dragStart_ = 0;
  double keyboardHeight_ = 0;
  LayerHandle handle_;
  Gtk::EventBox barrier_;
  Gtk::Box panel_{Gtk::ORIENTATION_VERTICAL};
  Gtk::EventBox grab_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box keyboard_;
  Gtk::Box buttonRoom_;
  std::unique_ptr<Gtk::Widget> content_;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  base::async::TimerHandle idle_;  // cancelled with the sheet
  bool layoutPending_ = false;
  sigc::connection sizeWatch_;
  base::rx::Disposer keyboardWatch_;
  base::rx::Disposer buttonRoomWatch_;
};

}  // namespace

LayerHandle OverlayHost::openBottomSheet(std::function<std::unique_ptr<Gtk::Widget>(LayerHandle)> build,
                                         BottomSheetOptions options) {
  // Taken out first, as the rest of options is moved into the sheet on the next line.
  auto onClosed = std::move(options.onClosed);
  auto owned = std::make_unique<BottomSheet>(*this, std::move(options));
  BottomSheet* sheet = owned.get();
  auto handle = addLayer(std::move(owned), std::move(onClosed), false);
  // The layer's frame is opaque for pages; a sheet lets the screen show around it.
  if (auto* frame = sheet->get_parent()) {
    auto style = frame->get_style_context();
    style->remove_class("page-layer");
    style->add_class("bottom-sheet-layer");
  }
  // The handle exists only once the layer is added, so the sheet gets it here; the barrier and the
  // drag close through it. The content builder gets it too, so that the content can close its own
  // sheet.
  sheet->setHandle(handle);
  sheet->setContent(build ? build(handle) : nullptr);
  sheet->show_all();
  return handle;
}

}  // namespace ui
