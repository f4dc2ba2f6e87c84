/*
 * Builds the body of the room details dialog and slides it in on an overlay host. Missing services
 * are filled from the service locator, then the header and a scrolling column of sections are
 * built, with a banner laid over them. Sections inside a ui::Observer are rebuilt when something
 * they read changes; the rest are built once. The header and the spoken texts share one edit
 * store, so a save in either locks both. Saves run as detached coroutines, which report in the
 * popup unless the body has gone meanwhile.
 */
#include "tevra/presentation/features/kiosk/room_details_dialog/room_details_dialog_body.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/editable_care_unit_dropdown.h"
#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/edit_room_dialog_store.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/editable_spoken_text_field.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/room_detail_dialog_header.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_actions.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_rules.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_sensor_switch.h"
#include "tevra/presentation/features/kiosk/room_notifications/room_notifications_section.h"
#include "tevra/presentation/features/kiosk/room_summary/summary_section.h"
#include "tevra/presentation/features/messaging/notification_preferences_view.h"
#include "tevra/presentation/features/sleep/latest_night_summary.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk::details {

// Works on a copy and fills just the gaps, so services given by the caller win. Afterwards
// sensorSwitch and popup are set for certain, whereas fleet, channels, moveRoom and isKarvoAdmin
// can still be empty and their users have to check.
RoomDetailsServices RoomDetailsServices::withLocatorDefaults() const {
  auto& locator = ulvi::di::ServiceLocator::current();
  RoomDetailsServices s = *this;
  if (!s.fleet) s.fleet = locator.tryGet<ulvi::CurrentOrganizationInterface>();
  if (!s.channels) {
    // The lambda holds the store and reads the list afresh on each call, so a caller inside an
    // observer follows its changes.
    if (auto store = locator.tryGet<ulvi::NotificationChannelStore>()) {
      s.channels = [store] { return store->observableNotificationChannels().toVector(); };
    }
  }
  // Registered just before the lookup, so get() can be used where the optional services need
  // tryGet().
  if (!s.editRoom) {
    admin::care_units::registerEditRoomDialogStore(locator);
    s.editRoom = locator.get<admin::care_units::EditRoomDialogStore>();
  }
  if (!s.moveRoom) s.moveRoom = locator.tryGet<ulvi::usecase::MoveRoomToRoomsetUseCase>();
  if (!s.sensorSwitch) s.sensorSwitch = std::make_shared<LocalRoomSensorSwitch>();
  if (!s.popup) {
    s.popup = locator.tryGet<ulvi::PopupStore>();
    // With no registered store the dialog gets one of its own, because the constructor
    // dereferences popup without a check.
    if (!s.popup) s.popup = std::make_shared<ulvi::PopupStore>();
  }
  // Left empty when there is no user store; the header then treats the user as no administrator.
  if (!s.isKarvoAdmin) {
    if (auto users = locator.tryGet<ulvi::UserStore>()) {
      s.isKarvoAdmin = [users] { return users->isKarvoAdmin(); };
    }
  }
  return s;
}

namespace {

// A faded label that takes the place of a section for which no builder was given. The caller owns
// it.
std::unique_ptr<Gtk::Widget> placeholder(const char* key, const char* textKey) {
  auto label = std::make_unique<Gtk::Label>(ui::tr(textKey));
  label->set_name(key);
  label->get_style_context()->add_class("dim-label");
  return label;
}

class RoomDetailsDialogBody final : public Gtk::Overlay {
 public:
  // services_ is made from options_, which works because options_ is declared, and so initialised,
  // before it.
  RoomDetailsDialogBody(RoomPtr room, RoomDetailsDialogOptions options)
      : room_(std::move(room)), options_(std::move(options)), services_(options_.services.withLocatorDefaults()) {
    set_name("roomDetailsDialogBody");
    get_style_context()->add_class("room-details-dialog");
    // The spoken text save passes no room along, so the store has to know it before any section
    // can start one.
    services_.editRoom->setEditedRoom(room_);
    services_.editRoom->setOriginRoom(room_);

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    add(*column);
    // Measured once, so the layout does not follow a later resize. The header is narrow for each
    // class below sizeXl, the care unit dropdown for sizeM alone.
    const double w = width();
    RoomDetailHeaderOptions header{.editRoom = services_.editRoom,
                                   .sensorSwitch = services_.sensorSwitch,
                                   .popup = services_.popup,
                                   .isKarvoAdmin = services_.isKarvoAdmin,
                                   .onClose = options_.onClose,
                                   .openSensorAdmin = {},
                                   .host = options_.host,
                                   .narrow = ui::widthClass(w) < ui::WidthClass::sizeXl};
    // Binds the room, since the header's callback takes no argument. It stays empty when the
    // caller gave none, which the header checks for.
    if (options_.openSensorAdmin) {
      header.openSensorAdmin = [open = options_.openSensorAdmin, room = room_] { open(room); };
    }
    header_ = makeRoomDetailDialogHeader(room_, std::move(header));
    column->pack_start(*header_, Gtk::PACK_SHRINK);

    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // There is no sideways scrolling, so long texts have to wrap. The header sits outside the
    // scroller and stays in view.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    column->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    auto* content = ui::named<Gtk::Box>("roomDetailsContent", Gtk::ORIENTATION_VERTICAL, 16);
    content->set_border_width(16);
    scroller->add(*content);

    // Follows the room's care unit and the offered ones: a move rebuilds it.
    careUnit_ = std::make_unique<ui::Observer>([this, narrow = ui::widthClass(w) == ui::WidthClass::sizeM] {
      auto* org = currentOrganization().get();
      return admin::care_units::makeEditableCareUnitDropdown(
          {.currentLabel = currentCareUnitLabel(*room_),
           .labels = availableCareUnits(*room_, org),
           .onChange = [this](std::string label) { onSaveRoomSetChange(std::move(label)).detach(); },
           .title = ui::tr("admin.care_unit.title"),
           .narrow = narrow});
    });
    content->pack_start(*careUnit_, Gtk::PACK_SHRINK);

    if (options_.showSpokenTexts) content->pack_start(*buildSpokenTextCard(), Gtk::PACK_SHRINK);

    // Just the current organization is tracked: with none there is no section, and a change builds
    // a new one. The section is made untracked, or everything it reads while being built would
    // also cause a rebuild and throw its state away.
    notifications_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      if (!currentOrganization()) return nullptr;
      return base::rx::untracked([this] {
        auto section = options_.notifications ? options_.notifications(room_)
                                              : notifications::makeRoomNotificationsSection(
                                                    room_, {.openPreferences = [](Gtk::Widget& context) {
                                                      messaging::openNotificationPreferencesPanel(context);
                                                    }});
        return section;
      });
    });
    notifications_->set_name("roomDetailsNotifications");
    content->pack_start(*notifications_, Gtk::PACK_SHRINK);

    if (options_.showSummary) {
      summary_ = options_.summary
                     ? options_.summary(room_)
                     : summary::makeSummarySection(
                           room_, {.latestNightSummary = [](const std::shared_ptr<ulvi::ObservableRoom>& room) {
                             return sleep::makeLatestNightSummary(room);
                           }});
      // A summary builder may return null; the frame is then left out as well, so no empty gap
      // remains.
      if (summary_) {
        auto* frame = ui::named<Gtk::Box>("roomDetailsSummary", Gtk::ORIENTATION_VERTICAL, 0);
        frame->pack_start(*summary_, Gtk::PACK_SHRINK);
        content->pack_start(*frame, Gtk::PACK_SHRINK);
      }
    }

    // A missing builder gives the placeholder, while a builder that returns null gives nothing at
    // all.
    detection_ = options_.detectionSettings
                     ? options_.detectionSettings(room_, *services_.popup)
                     : placeholder("roomDetectionSettings", "tevra.room_details.detection_settings");
    if (detection_) content->pack_start(*detection_, Gtk::PACK_SHRINK);

    // Called before the banner is added, so it does not force an empty banner into view.
    show_all();
    // The dialog's own banner, over the content near the top.
    banner_ = ui::makeBoundTevraPopup(*services_.popup);
    banner_->set_halign(Gtk::ALIGN_CENTER);
    banner_->set_valign(Gtk::ALIGN_START);
    banner_->set_margin_top(16);
    add_overlay(*banner_);
  }

 private:
  // The caller's width wins over the one taken from the widget's surroundings.
  double width() const { return options_.width ? options_.width() : ui::contextWidth(*this); }
  // Null without a fleet or a current organization, so callers test the result first.
  std::shared_ptr<ulvi::ObservableOrganization> currentOrganization() const {
    return services_.fleet ? services_.fleet->currentOrganization() : nullptr;
  }

  // The channels add to what the organization yields. When they are missing or reading them
  // throws, the languages are worked out from the organization alone, so the card still gets its
  // fields.
  std::vector<std::string> languages() const {
    auto org = currentOrganization();
    if (!services_.channels) return spokenTextLanguages(org.get(), nullptr);
    try {
      const auto channels = services_.channels();
      return spokenTextLanguages(org.get(), &channels);
    } catch (const std::exception&) {
      return spokenTextLanguages(org.get(), nullptr);
    }
  }

  // Returns a managed widget, which belongs to the container it is packed into.
  Gtk::Widget* buildSpokenTextCard() {
    auto* card = ui::named<Gtk::Box>("spokenTextCard", Gtk::ORIENTATION_VERTICAL, 8);
    card->get_style_context()->add_class("card");
    auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.admin.spokentextoverride.title"));
    title->set_xalign(0);
    title->get_style_context()->add_class("section-title");
    titleRow->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    auto* toggle = ui::named<Gtk::Button>("spokenTextToggle", "⌄");
    toggle->set_relief(Gtk::RELIEF_NONE);
    scope_.connect(toggle->signal_clicked(), [this] {
      // peek() reads the value without tracking it, and the write happens inside an action.
      base::rx::action("RoomDetailsDialogBody.toggleSpokenTexts", [this] { expanded_.set(!expanded_.peek()); });
    });
    scope_.react([this] { return expanded_.get(); }, [toggle](bool open) { toggle->set_label(open ? "⌃" : "⌄"); });
    titleRow->pack_end(*toggle, Gtk::PACK_SHRINK);
    card->pack_start(*titleRow, Gtk::PACK_SHRINK);
    // While collapsed, expanded_ is the sole value read, so changes to languages cause no work.
    // Once open, languages() is tracked and a change rebuilds the fields, but the fields are built
    // untracked: a new text must not replace an entry someone is typing in. Each field follows its
    // own text instead.
    spokenTexts_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      if (!expanded_.get()) return nullptr;
      const auto codes = languages();
      return base::rx::untracked([&] { return buildSpokenTextFields(codes); });
    });
    card->pack_start(*spokenTexts_, Gtk::PACK_SHRINK);
    return card;
  }

  std::unique_ptr<Gtk::Widget> buildSpokenTextFields(const std::vector<std::string>& codes) {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* description =
        ui::named<Gtk::Label>("spokenTextDescription", ui::tr("tevra.admin.spokentextoverride.description"));
    description->set_xalign(0);
    description->set_line_wrap(true);
    box->pack_start(*description, Gtk::PACK_SHRINK);
    // Taken once for all fields, and renewed when the card is next built.
    const std::string hint = spokenTextHint(*room_);
    for (const auto& code : codes) {
      // The reads hold the room and the store themselves. The save callback holds this, which
      // works because the field lives inside the body's own widget tree.
      auto field = makeEditableSpokenTextField(
          {.languageCode = code,
           .currentText = [room = room_, code] { return spokenTextOf(*room, code); },
           .isLoading = [store = services_.editRoom] { return store->isLoading(); },
           .onSave = [this, code](std::string text) { onSaveSpokenText(code, std::move(text)).detach(); },
           .hint = hint});
      // release() gives up the unique_ptr and manage() hands the widget to the box, which then
      // deletes it. Without the release it would be deleted twice.
      box->pack_start(*Gtk::manage(field.release()), Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  // Called detached from the dropdown. The token is taken before the wait, as the dialog may be
  // closed during the move and this may then no longer be used.
  base::async::Task<void> onSaveRoomSetChange(std::string label) {
    auto alive = scope_.token();
    auto popup = services_.popup;
    auto moving = saveRoomSetChange(room_, std::move(label), services_.fleet, services_.moveRoom);
    const auto outcome = co_await moving;
    if (!alive) co_return;  // closed meanwhile: the records changed, nothing is shown
    if (outcome.success) {
      // Done just after a successful move and with an organization at hand; the message below is
      // shown either way.
      if (auto org = currentOrganization()) reannounceRoomsets(*org);
    }
    popup->showPopup(outcome.message, outcome.type);
  }

  // The store takes all three languages together, so the two that were not edited are read from
  // the room and sent back as they are.
  base::async::Task<void> onSaveSpokenText(std::string code, std::string text) {
    auto alive = scope_.token();
    auto popup = services_.popup;
    // With code "fr" and text "Salle 2", en and nl keep the room's texts and fr becomes "Salle 2".
    // The last arm stands for nl without testing it, so a further language needs its own variable
    // and arm here.
    std::string en = spokenTextOf(*room_, "en"), fr = spokenTextOf(*room_, "fr"), nl = spokenTextOf(*room_, "nl");
    (code == "en" ? en : code == "fr" ? fr : nl) = std::move(text);
    auto saving = saveSpokenTextOverrides(services_.editRoom, std::move(en), std::move(fr), std::move(nl));
    const auto outcome = co_await saving;
    if (!alive) co_return;  // closed meanwhile: nothing is shown
    popup->showPopup(outcome.message, outcome.type);
  }

  RoomPtr room_;
  RoomDetailsDialogOptions options_;
  RoomDetailsServices services_;
  // The card starts collapsed. Declared before the observers that read it, so it outlives them.
  base::rx::Observable<bool> expanded_{false, "RoomDetailsDialogBody.spokenTextsExpanded"};
  // The sections from here to banner_ are owned by these pointers though they also sit in
  // containers. Members go before the Gtk::Overlay base, so each one is deleted while its managed
  // container still exists.
  std::unique_ptr<Gtk::Widget> header_;
  std::unique_ptr<ui::Observer> careUnit_;
  std::unique_ptr<ui::Observer> spokenTexts_;
  std::unique_ptr<ui::Observer> notifications_;
  std::unique_ptr<Gtk::Widget> summary_;
  std::unique_ptr<Gtk::Widget> detection_;
  std::unique_ptr<Gtk::Widget> banner_;
  // Last member, destroyed first: its reactions and tokens end before the sections and services
  // they refer to.
  ui::Scope scope_;
};

}  // namespace

// The room must not be null; the sections dereference it while being built.
std::unique_ptr<Gtk::Widget> makeRoomDetailsDialogBody(RoomPtr room, RoomDetailsDialogOptions options) {
  return std::make_unique<RoomDetailsDialogBody>(std::move(room), std::move(options));
}

// Finishes when the dialog has closed. The host is filled in when none was given, so the sensor
// confirmation opens on the same one as this dialog.
base::async::Task<void> showRoomDetailsDialog(ui::OverlayHost& host, RoomPtr room, RoomDetailsDialogOptions options) {
  if (!options.host) options.host = &host;
  const std::string barrier = options.barrierLabel;
  auto shown = ui::TevraDialogManager::showSlideDialog(
      host,
      [room, options](ui::DialogHandle handle) mutable {
        // The caller's callback is copied before options.onClose is replaced, so the new one can
        // call it without calling itself. The dialog closes first, then the caller is told.
        auto onClose = options.onClose;
        options.onClose = [handle, onClose] {
          handle.close();
          if (onClose) onClose();
        };
        // Escape closes it as its ✕ does.
        handle.onPopAttempt(options.onClose);
        // Wrapped in the same way: this dialog is closed before the administration opens. An empty
        // callback stays empty, so the later checks for it still work.
        auto openAdmin = options.openSensorAdmin;
        if (openAdmin) {
          options.openSensorAdmin = [handle, openAdmin](const RoomPtr& r) {
            handle.close();
            openAdmin(r);
          };
        }
        return makeRoomDetailsDialogBody(room, options);
      },
      barrier);
  (void)co_await shown;
}

}  // namespace tevra::kiosk::details
