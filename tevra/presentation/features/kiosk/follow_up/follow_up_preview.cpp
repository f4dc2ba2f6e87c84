/*
 * Shows a room's follow-up picture, or a notice when it is switched off or refused.
 * makeFollowUpPreviewSection chooses between the disabled notice and the preview widget; the
 * widget then follows the stores through two reactions, one picking the visible page, the other
 * handing frames to the painter. A given oid selects the multi store, no oid the sensor store, and
 * that choice is fixed when the widget is built. The stores are raw pointers and have to outlive
 * the widgets.
 */
#include "tevra/presentation/features/kiosk/follow_up/follow_up_preview.h"

#include <gdk/gdk.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <algorithm>

#include "tevra/presentation/features/kiosk/follow_up/store/multi_follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/sensor_store.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk::follow_up {
namespace {

constexpr std::uint32_t kLockGrey = 0xFF9E9E9E;
constexpr std::uint32_t kFaintInk = 0x66102444;

void addClass(Gtk::Widget& w, const char* cls) { w.get_style_context()->add_class(cls); }

// Paints the bottom frame, then the top one, each fitted inside the area with its proportions, centred.
// Both are decoded pictures already, so a new frame replaces the old one with no blank between.
class FramePicture final : public Gtk::DrawingArea {
 public:
  explicit FramePicture(cairo_filter_t filter) : filter_(filter) {
    set_name("followUpPreviewImage");
    set_hexpand(true);
    set_vexpand(true);
  }
  void show(FramePtr bottom, FramePtr top) {
    // Compares pointers, not pixels: the same pair costs no redraw, and a frame changed in place
    // would not be noticed.
    if (bottom == bottom_ && top == top_) return;
    bottom_ = std::move(bottom);
    top_ = std::move(top);
    queue_draw();
  }
  // Borrowed pointers; this widget keeps the frames alive only until show() replaces them.
  PaintedFrames painted() const { return {bottom_.get(), top_.get()}; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // Bottom first, so the newer frame covers it. Either may be null: a floating window has no
    // bottom frame, and before the first picture both are missing.
    for (const auto& frame : {bottom_, top_}) {
      if (frame) paint(cr->cobj(), *frame);
    }
    return true;
  }

 private:
  void paint(cairo_t* cr, const PreviewFrame& frame) const {
    const double w = get_allocated_width(), h = get_allocated_height();
    // An empty frame would divide by zero below, and an area without size would give a scale of 0,
    // which puts the cairo context into an error state.
    if (frame.width <= 0 || frame.height <= 0 || w <= 0 || h <= 0) return;
    // The smaller ratio makes the whole frame fit. A 1920 x 1080 frame in a 960 x 800 area gives
    // min(0.5, 0.74) = 0.5, so it is painted 960 x 540 with 130 px free above and below.
    const double scale = std::min(w / frame.width, h / frame.height);
    cairo_save(cr);
    // Moved before scaling, so the offset counts in widget pixels; the other way round it would be
    // multiplied by the scale.
    cairo_translate(cr, (w - frame.width * scale) / 2, (h - frame.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    gdk_cairo_set_source_pixbuf(cr, frame.picture.get(), 0, 0);
    // The filter belongs to the source pattern, so it is set anew after each new source.
    cairo_pattern_set_filter(cairo_get_source(cr), filter_);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  cairo_filter_t filter_;
  FramePtr bottom_, top_;
};

Gtk::Widget* accessDeniedNotice() {
  auto* box = ui::named<Gtk::Box>("followUpAccessDenied", Gtk::ORIENTATION_VERTICAL, 12);
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->pack_start(*ui::tevraSvgPicture(ui::iconAsset("lock_icon"), 96, kLockGrey), Gtk::PACK_SHRINK);
  auto* text = ui::named<Gtk::Label>("followUpAccessDeniedText", ui::tr("follow_up.access_denied"));
  text->set_line_wrap(true);
  text->set_justify(Gtk::JUSTIFY_CENTER);
  addClass(*text, "body-large");
  box->pack_start(*text, Gtk::PACK_SHRINK);
  return box;
}

enum class Shown { waiting, picture, refused };

class FollowUpPreviewWidget final : public Gtk::Stack {
 public:
  FollowUpPreviewWidget(std::optional<std::string> roomOid, FollowUpViewStores stores)
      : oid_(std::move(roomOid)), stores_(stores) {
    set_name("followUpPreviewWidget");
    set_hexpand(true);
    set_vexpand(true);
    set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
    auto* spinner = ui::named<Gtk::Spinner>("followUpPreviewSpinner");
    spinner->set_size_request(48, 48);
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    spinner->start();
    // The dialog's picture is decoded at 1920 with the best filter, a floating window's at 960 with a good one.
    picture_ = Gtk::make_managed<FramePicture>(oid_ ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BEST);
    add(*spinner, "waiting");
    add(*picture_, "picture");
    add(*accessDeniedNotice(), "refused");
    // Has to precede the reactions: a stack can turn only to a child that has been added and is
    // visible.
    show_all();
    scope_.react([this] { return shown(); },
                 [this](Shown s) {
                   set_visible_child(s == Shown::picture ? "picture" : s == Shown::refused ? "refused" : "waiting");
                 });
    // Independent of the page reaction, so the painter holds the latest pair whichever page is
    // visible.
    scope_.react([this] { return frames(); },
                 [this](const std::pair<FramePtr, FramePtr>& f) { picture_->show(f.first, f.second); });
  }

  PaintedFrames painted() const { return picture_->painted(); }

 private:
  // Refusal is tested first, so a frame still held by the store is not shown once access is
  // denied. Without refusal, the page waits until there is a frame.
  Shown shown() const {
    if (oid_) {
      if (stores_.multi->accessDenied(*oid_)) return Shown::refused;
      return stores_.multi->frame(*oid_) ? Shown::picture : Shown::waiting;
    }
    if (stores_.sensor->previewAccessDenied()) return Shown::refused;
    return stores_.sensor->previewImage() ? Shown::picture : Shown::waiting;
  }
  // Bottom, top.
  std::pair<FramePtr, FramePtr> frames() const {
    if (oid_) return {nullptr, stores_.multi->frame(*oid_)};
    return {stores_.sensor->previousFrame(), stores_.sensor->previewImage()};
  }

  std::optional<std::string> oid_;
  FollowUpViewStores stores_;
  FramePicture* picture_ = nullptr;
  // Declared last and therefore destroyed first, so the reactions end before the members they
  // read.
  ui::Scope scope_;
};

}  // namespace

// The store that matches the choice must not be null: `multi` with an oid, `sensor` without one.
std::unique_ptr<Gtk::Widget> makeFollowUpPreviewWidget(std::optional<std::string> roomOid, FollowUpViewStores stores) {
  return std::make_unique<FollowUpPreviewWidget>(std::move(roomOid), stores);
}

std::unique_ptr<Gtk::Widget> makeDisabledFollowUpPreview() {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_name("disabledFollowUpPreview");
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->pack_start(*ui::tevraSvgPicture(ui::iconAsset("eye_crossed_icon"), 64, kFaintInk), Gtk::PACK_SHRINK);
  auto* title = ui::named<Gtk::Label>("disabledFollowUpTitle", ui::tr("common.dialog.follow_up_disabled"));
  addClass(*title, "title-medium");
  auto* text = ui::named<Gtk::Label>("disabledFollowUpText", ui::tr("follow_up_disabled_description"));
  text->set_line_wrap(true);
  text->set_justify(Gtk::JUSTIFY_CENTER);
  addClass(*text, "secondary-text");
  box->pack_start(*title, Gtk::PACK_SHRINK);
  box->pack_start(*text, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

namespace {

// The notice on its lightly tinted background; it owns the notice.
class DisabledArea final : public Gtk::Box {
 public:
  // The notice centres itself, so this box around it is what carries the tint over the full area.
  DisabledArea() : Gtk::Box(Gtk::ORIENTATION_VERTICAL), notice_(makeDisabledFollowUpPreview()) {
    addClass(*this, "follow-up-disabled-area");
    pack_start(*notice_, Gtk::PACK_EXPAND_WIDGET);
  }

 private:
  std::unique_ptr<Gtk::Widget> notice_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeFollowUpPreviewSection(std::shared_ptr<ulvi::ObservableRoom> room, bool isMulti,
                                                        FollowUpViewStores stores) {
  // The switch is read inside the builder, so the observer tracks it and builds the section again
  // when follow-up is turned on or off. The builder shares ownership of the room.
  auto section = std::make_unique<ui::Observer>([room, isMulti, stores]() -> std::unique_ptr<Gtk::Widget> {
    if (!room->followup_enabled()) {
      return std::make_unique<DisabledArea>();
    }
    std::optional<std::string> oid;
    // A missing oid becomes an empty string, not an empty optional: the latter would send the
    // widget to the sensor store, which is null in a floating window.
    if (isMulti) oid = room->oid().value_or("");
    auto preview = makeFollowUpPreviewWidget(oid, stores);
    // Another room gets a fresh view.
    preview->set_name("preview_" + room->roomOid().value_or(""));
    return preview;
  });
  section->set_name("followUpPreviewSection");
  section->set_hexpand(true);
  section->set_vexpand(true);
  return section;
}

// Accepts the preview widget or the bare picture inside it. Any other widget, the section
// included, gives an empty pair, the same answer as a picture that has no frames yet.
PaintedFrames paintedFrames(Gtk::Widget& picture) {
  if (auto* widget = dynamic_cast<FollowUpPreviewWidget*>(&picture)) return widget->painted();
  if (auto* frame = dynamic_cast<FramePicture*>(&picture)) return frame->painted();
  return {};
}

}  // namespace tevra::kiosk::follow_up
