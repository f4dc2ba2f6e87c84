/*
 * Builds the bar at the top of the room details dialog and the confirmation that guards the sensor
 * switch. The name is a Gtk::Stack of a button and an editor; a rename runs as a detached
 * coroutine through the edit store and returns to the button when the save has ended. The sensor
 * button never switches by itself: it opens the confirmation, whose content calls the switch,
 * reports a failure in the popup and closes with the result. Reactions keep the title, the labels
 * and the busy states in step with the room and the stores.
 */
#include "tevra/presentation/features/kiosk/room_details_dialog/room_detail_dialog_header.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <any>
#include <exception>
#include <utility>

#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/edit_room_dialog_store.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/editable_spoken_text_field.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_rules.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_sensor_switch.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk::details {

namespace {

using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;

// The glyph is the button's whole label. With no tooltipKey the button gets no tooltip.
Gtk::Button* iconButton(std::string_view key, const char* glyph, const std::string& tooltipKey = {}) {
  auto* button = ui::named<Gtk::Button>(key, glyph);
  button->set_relief(Gtk::RELIEF_NONE);
  if (!tooltipKey.empty()) button->set_tooltip_text(ui::tr(tooltipKey));
  return button;
}

// The room is dereferenced without a check, so it must not be null. The store, switch, popup and
// callbacks may each be missing; the action that needs them then does nothing or shows no message.
class RoomDetailDialogHeader final : public Gtk::Box {
 public:
  RoomDetailDialogHeader(RoomPtr room, RoomDetailHeaderOptions options)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), room_(std::move(room)), options_(std::move(options)) {
    set_name("roomDetailHeader");
    get_style_context()->add_class("room-details-header");
    // setRoomName() and save() name no room, so the store has to be told here which one a rename
    // is for.
    if (options_.editRoom) {
      options_.editRoom->setEditedRoom(room_);
      options_.editRoom->setOriginRoom(room_);
    }
    // narrow is read while building and not followed later: a bar for another width needs a new
    // header. In this layout the back button at the start takes the place of the close button at
    // the end.
    if (options_.narrow) {
      auto* back = ui::named<Gtk::Button>("room_details_close_button");
      back->set_image(*ui::tevraSvgPicture(ui::iconAsset("arrow_back"), 20));
      back->get_accessible()->set_name(ui::tr("common.dialog.close"));  // a picture alone names nothing
      back->set_relief(Gtk::RELIEF_NONE);
      scope_.connect(back->signal_clicked(), [this] { close(); });
      pack_start(*back, Gtk::PACK_SHRINK);
    }

    stack_ = Gtk::make_managed<Gtk::Stack>();
    auto* name = ui::named<Gtk::Button>("roomDetailName");
    name->set_relief(Gtk::RELIEF_NONE);
    auto* nameRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* nameText = ui::named<Gtk::Label>("roomDetailNameText");
    nameText->get_style_context()->add_class("screen-title");
    nameRow->pack_start(*nameText, Gtk::PACK_SHRINK);
    nameRow->pack_start(*Gtk::make_managed<Gtk::Label>("✎"), Gtk::PACK_SHRINK);
    name->add(*nameRow);
    stack_->add(*name, "showing");

    auto* editor = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    field_ = ui::named<Gtk::Entry>("roomDetailNameField");
    field_->set_max_length(50);
    field_->set_placeholder_text(ui::tr("room_name"));
    field_->get_accessible()->set_name(ui::tr("room_name"));
    field_->set_width_chars(options_.narrow ? 16 : 24);
    // The editor is seeded by renameSeed, while the title comes from headerRoomName. Cancelling
    // and a refused save go back to the same seed.
    field_->set_text(renameSeed(*room_));
    save_ = ui::named<Gtk::Button>("roomDetailNameSave");
    save_->set_image(*ui::tevraSvgPicture(ui::iconAsset("check"), 16));
    save_->set_tooltip_text(ui::tr("save"));
    save_->get_accessible()->set_name(ui::tr("save"));
    auto* cancel = ui::named<Gtk::Button>("roomDetailNameCancel");
    cancel->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 16));
    cancel->set_tooltip_text(ui::tr("cancel"));
    cancel->get_accessible()->set_name(ui::tr("cancel"));
    editor->pack_start(*field_, Gtk::PACK_SHRINK);
    editor->pack_start(*save_, Gtk::PACK_SHRINK);
    editor->pack_start(*cancel, Gtk::PACK_SHRINK);
    stack_->add(*editor, "editing");
    pack_start(*stack_, Gtk::PACK_SHRINK);

    // sensor is set in both branches below, settings just in the wide one, so any use of settings
    // has to stay under the !narrow check.
    Gtk::Button* sensor = nullptr;
    Gtk::Button* settings = nullptr;
    if (options_.narrow) {
      sensor = iconButton("roomDetailSensorButton", "⏻");
      pack_end(*sensor, Gtk::PACK_SHRINK);
    } else {
      // This local hides the close() method, which is why the handler has to write this->close().
      auto* close = ui::named<Gtk::Button>("roomDetailCloseButton");
      close->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 20));
      close->get_accessible()->set_name(ui::tr("common.dialog.close"));  // a picture alone names nothing
      close->set_relief(Gtk::RELIEF_NONE);
      scope_.connect(close->signal_clicked(), [this] { this->close(); });
      // pack_end fills from the right edge inwards, so the bar reads sensor, separator, settings,
      // close from left to right. Changing the order of these calls changes the order on screen.
      pack_end(*close, Gtk::PACK_SHRINK);
      settings = ui::named<Gtk::Button>("roomDetailSettingsButton");
      settings->set_image(*ui::tevraSvgPicture(ui::iconAsset("settings_icon"), 20));
      settings->set_relief(Gtk::RELIEF_NONE);
      settings->set_tooltip_text(ui::tr("sotra.sensors.edit.title"));
      settings->get_accessible()->set_name(ui::tr("sotra.sensors.edit.title"));
      // Keeps show_all() below from revealing the button to everyone; its visibility is left to
      // the isKarvoAdmin reaction.
      settings->set_no_show_all(true);
      scope_.connect(settings->signal_clicked(), [this] {
        if (options_.openSensorAdmin) options_.openSensorAdmin();
      });
      pack_end(*settings, Gtk::PACK_SHRINK);
      pack_end(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
      sensor = ui::named<Gtk::Button>("roomDetailSensorButton");
      pack_end(*sensor, Gtk::PACK_SHRINK);
    }
    show_all();
    // Has to follow show_all(), as a stack does not switch to a child that is still hidden.
    stack_->set_visible_child("showing");

    scope_.react([this] { return headerRoomName(*room_); },
                 [nameText](const std::string& text) { nameText->set_text(text); });
    if (!options_.narrow) {
      // The label names what a press leads to, not the present state: an enabled room reads
      // "disable". The narrow button has no such text and keeps its bare glyph.
      scope_.react([this] { return room_->enabled(); },
                   [sensor](bool on) {
                     sensor->set_label("⏻ " + ui::tr(on ? "tevra.disable_sensor" : "tevra.enable_sensor"));
                   });
      // Without an isKarvoAdmin callback this yields false and the button stays hidden.
      scope_.react([this] { return options_.isKarvoAdmin && options_.isKarvoAdmin(); },
                   [settings](bool admin) { settings->set_visible(admin); });
    }
    // A second rename cannot start while one is saved.
    scope_.react([this] { return options_.editRoom && options_.editRoom->isLoading(); },
                 [this](bool busy) { save_->set_sensitive(!busy); });

    scope_.connect(name->signal_clicked(), [this] { startEditing(); });
    scope_.connect(save_->signal_clicked(), [this] { onSave().detach(); });
    // Enter in the entry fires even while the Save button is insensitive, so the busy lock is
    // checked here by hand.
    scope_.connect(field_->signal_activate(), [this] {
      if (save_->get_sensitive()) onSave().detach();
    });
    scope_.connect(cancel->signal_clicked(), [this] { cancelEditing(); });
    // Returning true uses up Escape, so it ends the rename without also reaching the dialog, which
    // closes on that key.
    scope_.keep(field_->signal_key_press_event().connect(
        [this](GdkEventKey* key) {
          if (key->keyval != GDK_KEY_Escape) return false;
          cancelEditing();
          return true;
        },
        false));
    // Pasted line breaks and tabs are taken out. The nested signal from set_text() finds clean
    // text and goes no further.
    scope_.connect(field_->signal_changed(), [this] {
      const std::string text = field_->get_text();
      const std::string clean = singleLine(text);
      if (clean != text) field_->set_text(clean);
    });
    // Connected after the branch, since both layouts have a sensor button by now.
    scope_.connect(sensor->signal_clicked(), [this] { onSensor().detach(); });
  }

 private:
  void close() {
    if (options_.onClose) options_.onClose();
  }
  void startEditing() {
    stack_->set_visible_child("editing");
    field_->grab_focus();
  }
  // Throws the draft away, so the next edit starts from the room's name again.
  void cancelEditing() {
    field_->set_text(renameSeed(*room_));
    stack_->set_visible_child("showing");
  }

  // Runs detached, so the header may be destroyed while save() is pending. The token is taken
  // before the wait and checked right after it, ahead of any use of a member. A name of blanks,
  // such as "   ", trims to nothing, saves nothing and just leaves the editor.
  base::async::Task<void> onSave() {
    if (stack_->get_visible_child_name() != "editing") co_return;
    auto alive = scope_.token();
    const std::string name = trimmed(field_->get_text());
    // Local copies live in the coroutine's frame and keep both stores alive across the wait,
    // whatever happens to options_.
    auto store = options_.editRoom;
    auto popup = options_.popup;
    if (!name.empty() && store) {
      store->setRoomName(name);
      bool ok = false;
      // A throw counts as a refusal, so it takes the same path as a false result: error message
      // and old name.
      try {
        ok = co_await store->save();
      } catch (...) {
        ok = false;
      }
      if (!alive) co_return;  // the header went while saving: show nothing
      if (popup) {
        if (ok) {
          popup->showSuccess("tevra.room_name_saved_successfully");
        } else {
          popup->showError("tevra.something_went_wrong");
        }
      }
      // A refused name is gone from the room: the field shows the name in force again.
      if (!ok) field_->set_text(renameSeed(*room_));
    }
    // Reached after a success, a refusal and an empty name alike. Until then the editor stays
    // open, with Save insensitive while the store is loading.
    stack_->set_visible_child("showing");
  }

  // An explicit host wins; otherwise the one around this widget is looked up at the time of the
  // click, when the header is in place. Without a host or a switch the press has no effect.
  base::async::Task<void> onSensor() {
    auto* host = options_.host ? options_.host : ui::OverlayHost::of(*this);
    if (!host || !options_.sensorSwitch) co_return;
    // No member is touched once this waits, so unlike onSave() it needs no token.
    auto shown = showRoomSensorActivationDialog(*host, options_.sensorSwitch, options_.popup, room_);
    (void)co_await shown;  // the header reads nothing of the answer
  }

  RoomPtr room_;
  RoomDetailHeaderOptions options_;
  // These three are owned by the widget tree, not by the header's fields.
  Gtk::Stack* stack_ = nullptr;
  Gtk::Entry* field_ = nullptr;
  Gtk::Button* save_ = nullptr;
  // Must stay last: it is destroyed first, while the members its lambdas reach are still there.
  ui::Scope scope_;
};

// The content of the confirmation. It asks for the opposite of the state the room is in when the
// dialog is built, and turns into a spinner while the switch runs.
class SensorActivationContent final : public Gtk::Box {
 public:
  SensorActivationContent(ui::DialogHandle handle, std::shared_ptr<RoomSensorSwitch> sensorSwitch,
                          std::shared_ptr<ulvi::PopupStore> popup, RoomPtr room)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        handle_(std::move(handle)),
        switch_(std::move(sensorSwitch)),
        popup_(std::move(popup)),
        room_(std::move(room)) {
    set_name("roomSensorActivationDialog");
    set_border_width(24);
    // Read once on purpose of the dialog's wording: if the room changes during the switch, the
    // texts do not turn round before it closes. For an enabled room the title says disable, the
    // confirm button is styled as destructive and Cancel is the default.
    const bool on = room_->enabled();
    pack_start(*ui::ulviCommonSvgPicture("assets/icons/v2/eye_icon.svg", 48, 48), Gtk::PACK_SHRINK);
    auto* title =
        ui::named<Gtk::Label>("sensorActivationTitle", ui::tr(on ? "tevra.disable_sensor" : "tevra.enable_sensor"));
    title->get_style_context()->add_class("dialog-title");
    pack_start(*title, Gtk::PACK_SHRINK);
    auto* description =
        ui::named<Gtk::Label>("sensorActivationDescription",
                              ui::tr(on ? "tevra.disable_sensor_description" : "tevra.enable_sensor_description"));
    description->set_justify(Gtk::JUSTIFY_CENTER);
    description->set_line_wrap(true);
    description->set_max_width_chars(60);
    pack_start(*description, Gtk::PACK_SHRINK);

    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* spinner = ui::named<Gtk::Spinner>("sensorActivationProgress");
    auto* cancel = ui::named<Gtk::Button>("sensorActivationCancel", ui::tr("common.dialog.action.cancel"));
    auto* confirm =
        ui::named<Gtk::Button>("sensorActivationConfirm", ui::tr(on ? "common.dialog.disable" : "common.enable"));
    confirm->get_style_context()->add_class(on ? "destructive-action" : "suggested-action");
    // Enter never switches a sensor off by itself.
    ui::setDialogDefault(on ? *cancel : *confirm);
    // Packed from the right: confirm is outermost, then cancel, then the spinner.
    actions->pack_end(*confirm, Gtk::PACK_SHRINK);
    actions->pack_end(*cancel, Gtk::PACK_SHRINK);
    actions->pack_end(*spinner, Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();
    // Set after the show_all() above, so that a later show_all() around this content cannot bring
    // back what the reaction below has hidden.
    spinner->set_no_show_all(true);
    cancel->set_no_show_all(true);
    confirm->set_no_show_all(true);

    // Both buttons go while the switch is loading, so it can be neither confirmed twice nor
    // cancelled halfway. The state belongs to the switch, so a dialog opened during a running
    // change starts with the spinner.
    scope_.react([this] { return switch_->isSensorLoading(); },
                 [spinner, cancel, confirm](bool busy) {
                   spinner->set_visible(busy);
                   busy ? spinner->start() : spinner->stop();
                   cancel->set_visible(!busy);
                   confirm->set_visible(!busy);
                   cancel->set_sensitive(!busy);
                   confirm->set_sensitive(!busy);
                 });
    // Cancel gives false, the same answer as a failed switch; callers cannot tell the two apart by
    // the result.
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(false); });
    // Everything is passed by value to a static function, so the running task does not depend on
    // this object.
    scope_.connect(confirm->signal_clicked(), [this] { confirmSwitch(handle_, switch_, popup_, room_).detach(); });
  }

 private:
  // Runs apart from the content: a dialog closed meanwhile still reports a failure in the room's banner.
  static base::async::Task<void> confirmSwitch(ui::DialogHandle handle, std::shared_ptr<RoomSensorSwitch> sensorSwitch,
                                               std::shared_ptr<ulvi::PopupStore> popup, RoomPtr room) {
    bool ok = false;
    try {
      auto switching = sensorSwitch->updateSensorActivation(room);
      ok = co_await switching;
    } catch (const std::exception&) {
      ok = false;  // the dialog still closes and the banner still tells
    }
    // The switch's own error text is preferred, and the general one fills in when it has none.
    if (!ok && popup) {
      auto error = sensorSwitch->lastError();
      popup->showPopup(error ? *error : ui::tr("tevra.something_went_wrong"), ulvi::TevraPopupType::error);
    }
    // Closes after success and failure alike; ok becomes the dialog's answer.
    handle.close(ok);
  }

  ui::DialogHandle handle_;
  std::shared_ptr<RoomSensorSwitch> switch_;
  std::shared_ptr<ulvi::PopupStore> popup_;
  RoomPtr room_;
  ui::Scope scope_;
};

}  // namespace

// The caller owns the header and must keep it for as long as it is shown.
std::unique_ptr<Gtk::Widget> makeRoomDetailDialogHeader(std::shared_ptr<ulvi::ObservableRoom> room,
                                                        RoomDetailHeaderOptions options) {
  return std::make_unique<RoomDetailDialogHeader>(std::move(room), std::move(options));
}

// The shared pointers are copied into the coroutine, but host is held by reference and has to
// outlive its use here.
base::async::Task<std::optional<bool>> showRoomSensorActivationDialog(ui::OverlayHost& host,
                                                                      std::shared_ptr<RoomSensorSwitch> sensorSwitch,
                                                                      std::shared_ptr<ulvi::PopupStore> popup,
                                                                      std::shared_ptr<ulvi::ObservableRoom> room) {
  auto shown = ui::TevraDialogManager::showAlertDialog(
      host,
      [sensorSwitch, popup, room](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        return std::make_unique<SensorActivationContent>(std::move(handle), sensorSwitch, popup, room);
      },
      "RoomSensorActivationDialog");
  std::any result = co_await shown;
  // The pointer form of any_cast gives null for an empty or differently typed result instead of
  // throwing. The test is on the pointer, not the value: Cancel stores false and returns false,
  // while a dialog closed with no bool returns nullopt.
  if (const bool* value = std::any_cast<bool>(&result)) co_return *value;
  co_return std::nullopt;
}

}  // namespace tevra::kiosk::details
