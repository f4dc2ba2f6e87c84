/*
 * Draws a preview picture with calibration points over it and turns mouse input into store
 * actions. Presses, drags and right clicks call the store, and the reactions set up in the
 * constructor bring its changes back as a new decode, a redraw or another cursor. Point positions
 * are fractions of the widget's whole allocation, so drawing, hit tests and placing must use the
 * same width and height.
 */
#include "tevra/presentation/features/calibration/calibration_image_widget.h"

#include <atkmm/object.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdkmm/cursor.h>
#include <gdkmm/general.h>
#include <gtkmm/drawingarea.h>

#include <optional>
#include <utility>

#include "tevra/presentation/features/calibration/store/calibration_geometry.h"
#include "tevra/presentation/features/calibration/store/calibration_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_frame.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::calibration {

namespace {

// Splits a packed 0xAARRGGBB value into cairo's 0 to 1 channels: 0xFF336699 gives red 0.2, green
// 0.4, blue 0.6, alpha 1. A value without its top byte paints nothing, as its alpha is 0.
void setSourceArgb(const Cairo::RefPtr<Cairo::Context>& cr, std::uint32_t argb) {
  cr->set_source_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                      ((argb >> 24) & 0xFF) / 255.0);
}

class CalibrationImageWidget final : public Gtk::DrawingArea {
 public:
  explicit CalibrationImageWidget(std::shared_ptr<CalibrationStore> store) : store_(std::move(store)) {
    set_name("calibrationImage");
    get_accessible()->set_name(ui::tr("calibration.image"));
    // A drawing area gets no pointer events unless it asks for them, so the handlers below depend
    // on this mask.
    add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    set_hexpand(true);
    set_vexpand(true);
    set_size_request(320, 240);
    // A press places (no hit test) and, on a point, also starts dragging the first point under it; a right
    // click removes the point under it. Drags and removals work whether or not a type is selected.
    scope_.connect(signal_button_press_event(), [this](GdkEventButton* e) {
      // GTK adds a GDK_2BUTTON_PRESS event to the two plain presses of a double click; without
      // this test a double click would count as three presses.
      if (e->type == GDK_BUTTON_PRESS) onPress(e->button, e->x, e->y);
      return true;
    });
    scope_.connect(signal_button_release_event(), [this](GdkEventButton*) {
      dragged_.reset();
      return true;
    });
    scope_.connect(signal_motion_notify_event(), [this](GdkEventMotion* e) {
      // The button mask is checked too, so a drag whose release never arrived does not follow a
      // pointer with no button down.
      if (dragged_ && (e->state & GDK_BUTTON1_MASK)) {
        const auto f = fractionAt(e->x, e->y, get_allocated_width(), get_allocated_height(), true);
        store_->updatePointPosition(dragged_, f.x, f.y);
      }
      if (placing_) {
        hover_ = std::pair{e->x, e->y};
        queue_draw();
      }
      return false;
    });
    scope_.connect(signal_leave_notify_event(), [this](GdkEventCrossing*) {
      hover_.reset();
      queue_draw();
      return false;
    });
    // The cursor belongs to the GDK window, which exists only once the widget is realized; an
    // earlier updateCursor returns without effect.
    scope_.connect(signal_realize(), [this] { updateCursor(); });
    // A new frame object is decoded; the points redraw on any change, moves included.
    scope_.react([s = store_] { return s->previewImage(); }, [this](const ImagePtr& frame) { decode(frame); });
    scope_.react(
        [s = store_] {
          (void)s->points().size();
          return s->pointsRevision();
        },
        [this](std::uint64_t) { queue_draw(); });
    scope_.react([s = store_] { return s->selectedPointType().has_value(); },
                 [this](bool placing) {
                   placing_ = placing;
                   if (!placing) hover_.reset();
                   updateCursor();
                   queue_draw();
                 });
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double W = get_allocated_width(), H = get_allocated_height();
    if (picture_) {
      const auto fit = fitPicture(W, H, picture_->width, picture_->height);
      cr->save();
      // Translate comes before scale so that the offset stays in widget pixels; the other way
      // round, an offset of 40 at scale 0.5 would move the picture by only 20.
      cr->translate(fit.dx, fit.dy);
      cr->scale(fit.scale, fit.scale);
      gdk_cairo_set_source_pixbuf(cr->cobj(), picture_->picture.get(), 0, 0);
      cr->paint();
      cr->restore();
    }
    for (const auto& p : store_->points().peek()) drawPoint(cr, *p, W, H);
    if (placing_ && hover_) {
      const auto [x, y] = *hover_;
      cr->set_source_rgba(1, 1, 1, 0.6);
      cr->set_line_width(1.5);
      cr->move_to(x - 15, y);
      cr->line_to(x + 15, y);
      cr->move_to(x, y - 15);
      cr->line_to(x, y + 15);
      cr->stroke();
      cr->begin_new_path();
      cr->arc(x, y, 8, 0, 2 * G_PI);
      cr->stroke();
    }
    return true;
  }

 private:
  // The ring has radius 8 and line width 2, so it covers 7 to 9 px from the centre; the disc ends
  // at 6, which leaves 1 px of picture between them.
  void drawPoint(const Cairo::RefPtr<Cairo::Context>& cr, const CalibrationPoint& p, double W, double H) {
    const double x = p.x * W, y = p.y * H;
    // The label drawn for the previous point leaves a current point behind, and arc would join it
    // to this ring with a line.
    cr->begin_new_path();
    cr->set_source_rgb(1, 1, 1);
    cr->set_line_width(2);
    cr->arc(x, y, 8, 0, 2 * G_PI);
    cr->stroke();
    cr->begin_new_path();
    setSourceArgb(cr, pointTypeColour(p.type));
    cr->arc(x, y, 6, 0, 2 * G_PI);
    cr->fill();
    cr->begin_new_path();
    auto layout = create_pango_layout(p.label);
    Pango::FontDescription font;
    font.set_weight(Pango::WEIGHT_BOLD);
    font.set_size(10 * PANGO_SCALE);
    layout->set_font_description(font);
    int tw = 0, th = 0;
    layout->get_pixel_size(tw, th);
    cr->set_source_rgba(0, 0, 0, 0.7);  // the label's shadow
    cr->move_to(x + 13, y - th / 2.0 + 1);
    layout->show_in_cairo_context(cr);
    cr->set_source_rgb(1, 1, 1);
    cr->move_to(x + 12, y - th / 2.0);
    layout->show_in_cairo_context(cr);
  }

  // The hit is taken before addPoint, so a left press on a point while placing adds a new point
  // but drags the old one. A press that hits nothing clears any earlier drag.
  void onPress(unsigned button, double x, double y) {
    const double W = get_allocated_width(), H = get_allocated_height();
    const auto hit = pointAt(store_->points().peek(), x, y, W, H);
    if (button == 3) {
      if (hit) store_->removePoint(hit);
      return;
    }
    if (button != 1) return;
    dragged_ = hit;
    if (placing_) {
      const auto f = fractionAt(x, y, W, H, false);
      store_->addPoint(f.x, f.y);
    }
  }

  void decode(const ImagePtr& frame) {
    if (!frame || frame == decoded_) return;
    // Marked before decoding, so a frame that throws is not tried again when the same object comes
    // back.
    decoded_ = frame;
    try {
      picture_ = kiosk::follow_up::decodePreviewBytes(*frame, 0);
    } catch (const std::exception& e) {
      // The last picture stays.
      ulvi::Logger::instance().debug(std::string("CalibrationImageWidget: frame not shown: ") + e.what());
    }
    queue_draw();
  }

  void updateCursor() {
    auto window = get_window();
    if (!window) return;
    // A null cursor makes the window use its parent's cursor again.
    window->set_cursor(placing_ ? Gdk::Cursor::create(get_display(), Gdk::CROSSHAIR) : Glib::RefPtr<Gdk::Cursor>());
  }

  std::shared_ptr<CalibrationStore> store_;
  ImagePtr decoded_;
  kiosk::follow_up::FramePtr picture_;
  PointPtr dragged_;
  // Pointer position in widget pixels for the cross; empty when the pointer has left or no type is
  // selected.
  std::optional<std::pair<double, double>> hover_;
  bool placing_ = false;
  // Destroyed first, being declared last, while the fields its callbacks use still exist.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeCalibrationImageWidget(std::shared_ptr<CalibrationStore> store) {
  return std::make_unique<CalibrationImageWidget>(std::move(store));
}

}  // namespace tevra::calibration
