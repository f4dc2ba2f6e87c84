/*
 * Binds a GTK row to a KioskVolumeModel in both directions. Reactions held by scope_ copy the
 * model's volume and expanded state into the label, icons, slider and revealer, while signal
 * handlers send clicks, slider moves and releases back to the model. A slider move made by a
 * reaction is kept from coming back as user input by blocking changed_. stop() ends the binding
 * and disposes the model, from the destructor or earlier through ui::onStop.
 */
#include "ulvi_common/presentation/navDrawer/kiosk_volume_control.h"

#include <atkmm/object.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>
#include <gtkmm/scale.h>

#include "ulvi_common/presentation/ui/let_go_later.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace ulvi {

namespace {

const char* iconName(VolumeIcon i) {
  switch (i) {
    case VolumeIcon::muted:
      return "audio-volume-muted-symbolic";
    case VolumeIcon::low:
      return "audio-volume-low-symbolic";
    case VolumeIcon::medium:
      return "audio-volume-medium-symbolic";
    case VolumeIcon::high:
      return "audio-volume-high-symbolic";
  }
  // Reached only by a value outside the enum, since the cases above cover every enumerator.
  return "audio-volume-medium-symbolic";
}

class KioskVolumeControl final : public Gtk::Box {
 public:
  explicit KioskVolumeControl(std::shared_ptr<KioskVolumeModel> model)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), model_(std::move(model)) {
    set_name("kiosk_volume_control");
    get_style_context()->add_class("volume-control");
    auto* row = ui::named<Gtk::Button>("kiosk_volume_row");
    row->set_relief(Gtk::RELIEF_NONE);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content->pack_start(icon_, Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>("Volume");  // untranslated: one word in en, fr and nl
    content->pack_start(*label, Gtk::PACK_SHRINK);
    value_.set_name("kiosk_volume_value");
    // pack_end fills from the right edge inwards, so the chevron packed first ends up outermost,
    // with the percentage to its left.
    content->pack_end(chevron_, Gtk::PACK_SHRINK);
    content->pack_end(value_, Gtk::PACK_SHRINK);
    row->add(*content);
    pack_start(*row, Gtk::PACK_SHRINK);
    slider_.set_name("kiosk_volume_slider");
    slider_.set_draw_value(false);
    slider_.get_accessible()->set_name("Volume");  // untranslated: the row's one word, alike in en, fr and nl
    slider_.get_style_context()->add_class("volume-slider");
    revealer_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
    revealer_.set_transition_duration(200);
    revealer_.add(slider_);
    pack_start(revealer_, Gtk::PACK_SHRINK);
    show_all();

    scope_.connect(row->signal_clicked(), [this] { model_->toggleExpanded(); });
    scope_.react([this] { return model_->volume(); },
                 [this](double v) {
                   // The label shows the rounded value while the slider keeps the fraction: 33.5
                   // reads "34%".
                   value_.set_text(std::to_string(KioskVolumeModel::roundVolume(v)) + "%");
                   icon_.set_from_icon_name(iconName(model_->icon()), Gtk::ICON_SIZE_BUTTON);
                   // During a drag the value came from the slider itself, so it is already equal
                   // and nothing is set.
                   if (slider_.get_value() != v) {
                     // Without the block, a volume read from the mixer would reach onSliderChanged
                     // and be scheduled for writing back: a detected 70 moves the slider from 50
                     // to 70 and must not start an apply.
                     changed_.block();
                     slider_.set_value(v);
                     changed_.unblock();
                   }
                 });
    scope_.react([this] { return model_->expanded(); },
                 [this](bool expanded) {
                   revealer_.set_reveal_child(expanded);
                   chevron_.set_from_icon_name(expanded ? "pan-up-symbolic" : "pan-down-symbolic",
                                               Gtk::ICON_SIZE_BUTTON);
                 });
    changed_ = slider_.signal_value_changed().connect([this] { model_->onSliderChanged(slider_.get_value()); });
    scope_.keep(changed_);
    scope_.connect(slider_.signal_button_release_event(), [this](GdkEventButton*) {
      model_->onSliderReleased(slider_.get_value()).detach();
      // False leaves the event unhandled, so it can go on to further handlers.
      return false;
    });
    // Started after the reactions are in place, so the detected volume reaches the label and
    // slider. The detached coroutine holds its own reference to the model.
    model_->detect().detach();
    ui::onStop(*this, [this] { stop(); });
  }

  ~KioskVolumeControl() override { stop(); }

  // The scope goes first because its handlers use model_ without a null check. A second call finds
  // model_ empty and skips dispose().
  void stop() {
    scope_.release();
    if (model_) model_->dispose();
    model_.reset();
  }

 private:
  std::shared_ptr<KioskVolumeModel> model_;
  Gtk::Image icon_;
  Gtk::Label value_;
  Gtk::Image chevron_;
  // Starts at 50, the model's kInitialVolume, within 0 to 100; the page size of 0 lets the slider
  // reach the full 100.
  Gtk::Scale slider_{Gtk::Adjustment::create(50, 0, 100, 1, 10, 0), Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Revealer revealer_;
  // Kept as a member, besides being held by scope_, so that the volume reaction can block it.
  sigc::connection changed_;
  // Members are destroyed in reverse order, so being last disconnects the handlers before the
  // widgets they touch go.
  ui::Scope scope_;  // last
};

}  // namespace

// The model must not be null, as the constructor calls detect() on it, and must be owned by a
// shared_ptr, as detect() calls shared_from_this().
std::unique_ptr<Gtk::Widget> makeKioskVolumeControl(std::shared_ptr<KioskVolumeModel> model) {
  return std::make_unique<KioskVolumeControl>(std::move(model));
}

std::unique_ptr<Gtk::Widget> makeKioskVolumeControl(KioskVolumeModel::Options options) {
  return makeKioskVolumeControl(std::make_shared<KioskVolumeModel>(std::move(options)));
}

}  // namespace ulvi
