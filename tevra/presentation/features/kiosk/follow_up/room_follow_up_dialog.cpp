#include "tevra/presentation/features/kiosk/follow_up/room_follow_up_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <any>
#include <cstdio>

#include "base/sys/clock.h"
#include "tevra/presentation/features/kiosk/follow_up/follow_up_preview.h"
#include "tevra/presentation/features/kiosk/follow_up/store/follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/sensor_store.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk::follow_up {

using base::async::Task;
using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;

namespace {

constexpr std::uint32_t kInk = 0xFF102444;
constexpr std::uint32_t kAccent = 0xFF4CB3B3;

void addDialogClass(Gtk::Widget& w, const char* cls) { w.get_style_context()->add_class(cls); }

// An icon alone names nothing: `name` is what a screen reader says; the tooltip, when asked for, shows it.
Gtk::Button* iconButton(const char* key, const char* iconName, const std::string& name, bool tooltip) {
  auto* button = ui::named<Gtk::Button>(key);
  button->set_image_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_accessible()->set_name(name);
  if (tooltip) button->set_tooltip_text(name);
  return button;
}

// FollowUpDialogHeader.
class FollowUpDialogHeader final : public Gtk::Box {
 public:
  FollowUpDialogHeader(const RoomPtr& room, SensorStore& sensor, const RoomFollowUpDialogOptions& options)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8) {
    set_name("followUpDialogHeader");
    if (options.onDetach) {
      auto* detach = iconButton("followUpDetachButton", "window-new-symbolic", ui::tr("follow_up.detach"), true);
      scope_.connect(detach->signal_clicked(), options.onDetach);
      pack_start(*detach, Gtk::PACK_SHRINK);
    }
    if (options.narrow) {
      auto* cross = iconButton("followUpCloseCross", "window-close-symbolic", ui::tr("common.dialog.close"), false);
      if (options.onClose) scope_.connect(cross->signal_clicked(), options.onClose);
      pack_start(*cross, Gtk::PACK_SHRINK);
    }
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = ui::named<Gtk::Label>("followUpDialogTitle", ui::tr("common.dialog.follow_up"));
    title->set_halign(Gtk::ALIGN_START);
    addDialogClass(*title, "title-large");
    auto* updated = ui::named<Gtk::Label>("followUpLastUpdated");
    updated->set_halign(Gtk::ALIGN_START);
    addDialogClass(*updated, "secondary-text");
    titles->pack_start(*title, Gtk::PACK_SHRINK);
    titles->pack_start(*updated, Gtk::PACK_SHRINK);
    pack_start(*titles, Gtk::PACK_SHRINK);

    auto* roomTitle = ui::named<Gtk::Label>("followUpRoomTitle");
    roomTitle->set_ellipsize(Pango::ELLIPSIZE_END);
    addDialogClass(*roomTitle, "title-medium");
    pack_end(*roomTitle, Gtk::PACK_SHRINK);
    show_all();

    scope_.react(
        [&sensor] { return ui::tr("tevra.last_updated") + ": " + followUpTimeText(sensor.previewImageDate()); },
        [updated](const std::string& text) { updated->set_text(text); });
    scope_.react([room] { return followUpRoomTitle(*room); },
                 [roomTitle](const std::string& text) { roomTitle->set_text(text); });
  }

 private:
  ui::Scope scope_;
};

// The switch button's content follows the room's follow-up; a tap asks to switch it the other way.
class FollowUpSwitchButton final : public Gtk::Button {
 public:
  FollowUpSwitchButton(RoomPtr room, FollowUpDialogServices services, bool narrow) : room_(std::move(room)) {
    set_name("followUpSwitchButton");
    addDialogClass(*this, narrow ? "karvo-outlined-button" : "karvo-text-button");
    if (narrow) set_size_request(-1, 56);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content->set_halign(Gtk::ALIGN_CENTER);
    icon_ = Gtk::make_managed<Gtk::Image>();
    label_ = ui::named<Gtk::Label>("followUpSwitchLabel");
    content->pack_start(*icon_, Gtk::PACK_SHRINK);
    content->pack_start(*label_, Gtk::PACK_SHRINK);
    add(*content);
    show_all();
    scope_.react([this] { return room_->followup_enabled(); },
                 [this](bool on) {
                   icon_->set(ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset(on ? "eye_crossed_icon" : "eye_icon"),
                                                                    24, kInk));
                   label_->set_text(ui::tr(on ? "common.dialog.disable_follow_up" : "common.dialog.enable_follow_up"));
                 });
    scope_.connect(signal_clicked(), [this, services] { onTap(services).detach(); });
  }

 private:
  Task<void> onTap(FollowUpDialogServices services) {
    RoomPtr room = room_;
    SensorStore* sensor = services.sensor;
    // After either switch the preview starts again: the live image after switching on, the notice after off;
    // unless the follow-up dialog went meanwhile, which stopped the preview for good.
    auto onSuccess = [sensor, room, alive = scope_.token()] {
      if (alive) sensor->startGettingImage(room);
    };
    const bool target = !room->followup_enabled();
    // The activation dialog is modal on the host: the button cannot be tapped again meanwhile, and nothing of
    // this button is touched after the wait.
    auto shown = showFollowUpActivationDialog(*services.host, *services.followUp, target, onSuccess, room);
    (void)co_await shown;
  }

  RoomPtr room_;
  Gtk::Image* icon_ = nullptr;
  Gtk::Label* label_ = nullptr;
  ui::Scope scope_;
};

// FollowUpDialogButtonsSection.
class FollowUpDialogButtonsSection final : public Gtk::Box {
 public:
  FollowUpDialogButtonsSection(const RoomPtr& room, FollowUpDialogServices services,
                               const RoomFollowUpDialogOptions& options)
      : Gtk::Box(options.narrow ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 8) {
    set_name("followUpDialogButtonsSection");
    auto* switcher = Gtk::make_managed<FollowUpSwitchButton>(room, services, options.narrow);
    auto* details = ui::named<Gtk::Button>("followUpViewRoomDetails", ui::tr("common.dialog.view_room_details"));
    if (options.onViewRoomDetails) scope_.connect(details->signal_clicked(), options.onViewRoomDetails);
    if (options.narrow) {
      addDialogClass(*details, "karvo-button");
      details->set_size_request(-1, 56);
      pack_start(*switcher, Gtk::PACK_SHRINK);
      pack_start(*details, Gtk::PACK_SHRINK);
      set_valign(Gtk::ALIGN_END);
    } else {
      addDialogClass(*details, "karvo-text-button");
      auto* close = ui::named<Gtk::Button>("followUpCloseButton", ui::tr("common.dialog.close"));
      addDialogClass(*close, "karvo-text-button");
      if (options.onClose) scope_.connect(close->signal_clicked(), options.onClose);
      pack_start(*switcher, Gtk::PACK_SHRINK);
      pack_end(*close, Gtk::PACK_SHRINK);
      pack_end(*details, Gtk::PACK_SHRINK);
    }
    show_all();
  }

 private:
  ui::Scope scope_;
};

// RoomFollowUpDialog.
class RoomFollowUpDialog final : public Gtk::Box {
 public:
  RoomFollowUpDialog(const RoomPtr& room, FollowUpDialogServices services, const RoomFollowUpDialogOptions& options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), sensor_(*services.sensor) {
    set_name("roomFollowUpDialog");
    addDialogClass(*this, "follow-up-dialog");
    if (options.narrow) addDialogClass(*this, "follow-up-page");
    pack_start(*Gtk::make_managed<FollowUpDialogHeader>(room, sensor_, options), Gtk::PACK_SHRINK);
    preview_ = makeFollowUpPreviewSection(room, false, {.sensor = services.sensor, .multi = services.multi});
    auto* buttons = Gtk::make_managed<FollowUpDialogButtonsSection>(room, services, options);
    if (options.narrow) {
      // The preview takes 3 parts of the free height, the buttons 4, placed at the bottom: seven rows of one
      // height.
      auto* parts = Gtk::make_managed<Gtk::Grid>();
      parts->set_row_homogeneous(true);
      parts->set_hexpand(true);
      parts->set_vexpand(true);
      parts->attach(*preview_, 0, 0, 1, 3);
      parts->attach(*buttons, 0, 3, 1, 4);
      pack_start(*parts, Gtk::PACK_EXPAND_WIDGET);
    } else {
      preview_->set_margin_start(48);
      preview_->set_margin_end(48);
      pack_start(*preview_, Gtk::PACK_EXPAND_WIDGET);
      pack_start(*buttons, Gtk::PACK_SHRINK);
    }
    show_all();
  }
  ~RoomFollowUpDialog() override {
    scope_.release();
    sensor_.StopGettingImage().detach();
  }

 private:
  SensorStore& sensor_;
  std::unique_ptr<Gtk::Widget> preview_;
  ui::Scope scope_;
};

// FollowUpActivationDialog.
class FollowUpActivationDialog final : public Gtk::Box {
 public:
  FollowUpActivationDialog(ui::DialogHandle handle, FollowUpStore& store, std::function<void()> onSuccess, RoomPtr room)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        handle_(std::move(handle)),
        store_(store),
        onSuccess_(std::move(onSuccess)),
        room_(std::move(room)) {
    set_name("followUpActivationDialog");
    addDialogClass(*this, "confirm-dialog");
    set_size_request(350, -1);
    auto* icon = ui::tevraSvgPicture(ui::iconAsset("eye_icon"), 40, kAccent);
    auto* title = ui::named<Gtk::Label>("followUpActivationTitle");
    addDialogClass(*title, "title-large");
    auto* description = ui::named<Gtk::Label>("followUpActivationDescription");
    description->set_line_wrap(true);
    description->set_justify(Gtk::JUSTIFY_CENTER);
    description->set_max_width_chars(40);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_halign(Gtk::ALIGN_END);
    auto* cancel = ui::named<Gtk::Button>("followUpActivationCancel", ui::tr("common.dialog.action.cancel"));
    confirmLabel_ = ui::named<Gtk::Label>("followUpActivationConfirmLabel");
    auto* confirm = ui::named<Gtk::Button>("followUpActivationConfirm");
    confirm->add(*confirmLabel_);
    addDialogClass(*cancel, "karvo-text-button");
    addDialogClass(*confirm, "karvo-text-button");
    row->pack_start(*cancel, Gtk::PACK_SHRINK);
    row->pack_start(*confirm, Gtk::PACK_SHRINK);
    pack_start(*icon, Gtk::PACK_SHRINK);
    pack_start(*title, Gtk::PACK_SHRINK);
    pack_start(*description, Gtk::PACK_SHRINK);
    pack_start(*row, Gtk::PACK_SHRINK);
    show_all();

    scope_.react([this] { return room_->followup_enabled(); },
                 [this, title, description](bool on) {
                   title->set_text(ui::tr(on ? "common.dialog.disable_follow_up" : "common.dialog.enable_follow_up"));
                   description->set_text(ui::tr(on ? "common.dialog.disable_follow_up_description"
                                                   : "common.dialog.enable_follow_up_description"));
                   confirmLabel_->set_text(ui::tr(on ? "common.dialog.disable" : "common.enable"));
                 });
    for (Gtk::Button* b : {cancel, confirm}) {
      ui::bind(scope_, b->property_sensitive(), [this] { return !store_.isFollowUpSwitching(); });
    }
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(false); });
    scope_.connect(confirm->signal_clicked(), [this] { onConfirm().detach(); });
  }

 private:
  Task<void> onConfirm() {
    auto alive = scope_.token();
    ui::DialogHandle handle = handle_;
    auto switched = store_.switchFollowUp(room_, onSuccess_);
    const bool ok = co_await switched;
    if (!alive) co_return;  // dismissed while switching
    if (ok && handle.isOpen()) handle.close(true);
  }

  ui::DialogHandle handle_;
  FollowUpStore& store_;
  std::function<void()> onSuccess_;
  RoomPtr room_;
  Gtk::Label* confirmLabel_ = nullptr;
  ui::Scope scope_;
};

}  // namespace

std::string followUpRoomTitle(const ulvi::ObservableRoom& room) {
  const auto roomset = room.roomset();
  const std::string unit = roomset ? roomset->label().value_or("") : "";
  return unit + " / " + room.label().value_or("");
}

std::string followUpTimeText(const std::optional<std::chrono::system_clock::time_point>& date) {
  if (!date) return {};
  const auto t = base::sys::localTimeOfDay(*date);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

std::unique_ptr<Gtk::Widget> makeRoomFollowUpDialog(RoomPtr room, FollowUpDialogServices services,
                                                    RoomFollowUpDialogOptions options) {
  return std::make_unique<RoomFollowUpDialog>(room, services, options);
}

Task<void> showRoomFollowUpDialog(RoomPtr room, FollowUpDialogServices services,
                                  std::function<void()> onViewRoomDetails, std::function<void()> onDetach) {
  const bool narrow = ui::widthClass(ui::contextWidth(*services.host)) == ui::WidthClass::sizeM;
  auto shown = ui::TevraDialogManager::showCenteredDialog(
      *services.host,
      [room, services, narrow, onViewRoomDetails, onDetach](ui::DialogHandle handle) {
        RoomFollowUpDialogOptions options;
        options.narrow = narrow;
        options.onClose = [handle] { handle.close(); };
        options.onViewRoomDetails = [handle, onViewRoomDetails] {
          handle.close();
          if (onViewRoomDetails) onViewRoomDetails();
        };
        if (onDetach) {
          options.onDetach = [handle, onDetach] {
            handle.close();
            onDetach();
          };
        }
        return makeRoomFollowUpDialog(room, services, std::move(options));
      },
      "FollowUpDialog");
  (void)co_await shown;
}

Task<std::optional<bool>> showFollowUpActivationDialog(ui::OverlayHost& host, FollowUpStore& store, bool targetEnabled,
                                                       std::function<void()> onSuccess, RoomPtr room) {
  // The dialog's texts follow the room's state; the target is the other state, which the switch reaches.
  (void)targetEnabled;
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.width = 350;
  options.fitContent = true;  // a question and two buttons, not a panel of the window's height
  options.barrierLabel = "FollowUpActivationDialog";
  auto shown = ui::TevraDialogManager::showDialog(
      host,
      [&store, onSuccess, room](ui::DialogHandle handle) {
        return std::make_unique<FollowUpActivationDialog>(handle, store, onSuccess, room);
      },
      options);
  const std::any result = co_await shown;
  if (const bool* value = std::any_cast<bool>(&result)) co_return *value;
  co_return std::nullopt;
}

}  // namespace tevra::kiosk::follow_up
