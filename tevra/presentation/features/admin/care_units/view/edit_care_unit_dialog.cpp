/*
 * Builds and shows the slide-in panel in which an administrator edits one care unit: its name,
 * time zone, feature switches and rooms. The panel keeps no copy of the edited values: reactions
 * bound in bindStore() copy the store's state into the widgets, and user input goes back to the
 * store through the edit coroutines, whose outcome becomes a success or failure message. A second
 * input is the window's width class, which decides the header buttons, the place of the message
 * banner and a rebuild of the rooms section. Each opening starts with the store's initialize() and
 * ends with endOpening() in the destructor.
 */
#include "tevra/presentation/features/admin/care_units/view/edit_care_unit_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/care_units/feature_tile.h"
#include "tevra/presentation/features/admin/care_units/model/timezone_order.h"
#include "tevra/presentation/features/admin/care_units/store/care_units_store.h"
#include "tevra/presentation/features/admin/care_units/store/edit_care_unit_store.h"
#include "tevra/presentation/features/admin/care_units/timezone_dropdown.h"
#include "tevra/presentation/features/admin/care_units/view/care_unit_rooms_section.h"
#include "tevra/presentation/features/admin/care_units/view/editable_name_field.h"
#include "tevra/presentation/features/kiosk/room_details/alerts_configuration_widget.h"
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/room_details_dialog_body.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_sensor_switch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/services/request_failure.h"

namespace tevra::admin::care_units {

namespace {

// The button shows an icon and no text, so the given name serves both as its tooltip and as what a
// screen reader announces.
Gtk::Button* editDialogIconButton(std::string_view key, std::string_view asset, const std::string& name) {
  auto* button = ui::named<Gtk::Button>(key);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_image(*ui::tevraSvgPicture(ui::iconAsset(asset), 20));
  button->set_tooltip_text(name);
  button->get_accessible()->set_name(name);
  return button;
}

// Width classes of the window (never the panel's own width): below 600 and from 1000.
enum class PanelWidth { narrow, medium, wide };

// Maps the shared width classes onto the three layouts of this panel. Only sizeM and sizeL are
// named; whatever else widthClass() returns gets the wide layout.
PanelWidth panelWidthFor(double screenWidth) {
  switch (ui::widthClass(screenWidth)) {
    case ui::WidthClass::sizeM:
      return PanelWidth::narrow;
    case ui::WidthClass::sizeL:
      return PanelWidth::medium;
    default:
      return PanelWidth::wide;
  }
}

// The room details panel with its administration sections (care unit, spoken texts, detection settings).
void openAdminRoomDetails(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room) {
  // The sensor switch and the detection settings both need a RoomDetailsStore. When the locator
  // has none, the panel still opens with the spoken texts, and these two options keep their
  // defaults.
  tevra::kiosk::details::RoomDetailsDialogOptions options;
  options.showSummary = false;
  options.showSpokenTexts = true;
  if (auto store = ulvi::di::ServiceLocator::current().tryGet<tevra::kiosk::RoomDetailsStore>()) {
    options.services.sensorSwitch =
        std::make_shared<tevra::kiosk::details::SensorSwitchOf<tevra::kiosk::RoomDetailsStore>>(store);
    // The lambda holds its own shared pointer to the store, because it may be called after this
    // function has returned.
    options.detectionSettings = [store](std::shared_ptr<ulvi::ObservableRoom> r, ulvi::PopupStore& popup) {
      tevra::kiosk::AlertsConfigurationWidgetOptions o;
      o.store = store;
      return tevra::kiosk::makeAlertsConfigurationWidget(std::move(r), popup, std::move(o));
    };
  }
  // Nobody waits for the room panel to finish, so its task is detached and this function returns
  // at once.
  tevra::kiosk::details::showRoomDetailsDialog(host, std::move(room), std::move(options)).detach();
}

class EditCareUnitDialog final : public Gtk::Overlay {
 public:
  EditCareUnitDialog(ui::DialogHandle handle, EditCareUnitDialogOptions options)
      : handle_(std::move(handle)), options_(std::move(options)), store_(options_.store.get()) {
    set_name("editCareUnitDialog");
    get_style_context()->add_class("edit-care-unit-dialog");
    // Must run before the builders below, since buildProperties() already reads the time zones and
    // the edited unit from the store. The returned number identifies this opening and is handed
    // back in the destructor.
    opening_ = store_->initialize(options_.roomset);
    screenWidth_ = options_.screenWidth;
    // Set before the reactions are bound, so that the first layout already fits the window instead
    // of starting from the wide default.
    width_.set(panelWidthFor(screenWidth_));

    page_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    page_->pack_start(*buildHeader(), Gtk::PACK_SHRINK);
    page_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
    body->set_margin_start(24);
    body->set_margin_end(24);
    body->set_margin_top(24);
    body->set_margin_bottom(24);
    body->pack_start(*buildProperties(), Gtk::PACK_SHRINK);
    // buildFeatures() packs its tiles into this box, so the box has to exist before that call and
    // before the section that wraps it.
    features_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    buildFeatures();
    featuresSection_ = ui::dialogSection("care_unit_edit_dialog_features", "admin.features.title", *features_);
    body->pack_start(*featuresSection_, Gtk::PACK_SHRINK);
    // An empty slot that keeps the place of the rooms at the end of the body. applyWidth() is what
    // fills it, and it replaces the content on a layout change.
    roomsSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    body->pack_start(*roomsSlot_, Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // No horizontal scrolling: the content has to fit the panel's width, and only the height may
    // exceed it.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*body);
    page_->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    add(*page_);

    spinner_ = ui::named<Gtk::Spinner>("care_unit_edit_dialog_spinner");
    spinner_->set_halign(Gtk::ALIGN_CENTER);
    spinner_->set_valign(Gtk::ALIGN_CENTER);
    spinner_->set_size_request(40, 40);
    // The spinner lies over the page rather than in it, so it stays centred in the panel however
    // far the body is scrolled, and it isn't dimmed with the page while loading.
    add_overlay(*spinner_);
    if (options_.popups) {
      popup_ = ui::makeBoundTevraPopup(*options_.popups);
      popup_->set_valign(Gtk::ALIGN_START);
      add_overlay(*popup_);
    }
    // The order matters. show_all() first makes everything visible, including the children of the
    // widgets listed below; the flag set afterwards keeps a later show_all() from bringing back a
    // widget that a reaction has hidden. With the flag set first, show_all() would have skipped
    // these widgets.
    show_all();
    for (Gtk::Widget* w :
         std::initializer_list<Gtk::Widget*>{spinner_, featuresSection_, always_, bedExit_, back_, divider_, dismiss_})
      w->set_no_show_all(true);
    // Bound only after all the widgets exist, because applyWidth() uses the header buttons, the
    // banner and the rooms slot without checking the first and last of these for null.
    scope_.react([this] { return width_.get(); }, [this](PanelWidth width) { applyWidth(width); });
    bindStore();
    // The layout follows the window while the panel is open, on the next turn: widgets are not replaced while
    // GTK lays them out.
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation&) {
      // Allocations come often during a resize, so work is posted only when the width class
      // changes and no post is waiting. Going from 1280 to 1100 pixels stays wide and does
      // nothing; going on to 900 gives medium and posts one update.
      if (relayoutPending_ || panelWidthFor(ui::contextWidth(*this)) == width_.peek()) return;
      relayoutPending_ = true;
      // The posted callback uses this panel, so it is handed to scope_, which the destructor
      // releases first.
      scope_.keep(base::async::Scheduler::current().post([this] {
        relayoutPending_ = false;
        // The width is measured again, as the window may have been resized further between the
        // allocation and this turn.
        screenWidth_ = ui::contextWidth(*this);
        width_.set(panelWidthFor(screenWidth_));
      }));
    });
  }

  ~EditCareUnitDialog() override {
    // Reactions and callbacks go first, so none of them can run against a half-destroyed panel.
    // Then the rooms section leaves its block before the block is deleted, and last the store is
    // told that this opening is over.
    scope_.release();
    rooms_.reset();
    roomsBlock_.reset();
    store_->endOpening(opening_);
  }

 private:
  // An unknown organization counts as an open API one here: with no callback or a null
  // organization the result is true, and only a known, migrated organization gives false.
  bool openApiForFeatures() const {
    auto organization = options_.currentOrganization ? options_.currentOrganization() : nullptr;
    return !organization || !organization->orgIsMigrated();
  }
  // The opposite default to openApiForFeatures(): an unknown organization gives false. The test
  // differs too, as it asks isUlviCore() and not orgIsMigrated(), so the two answers can differ
  // for the same organization.
  bool openApiForRooms() const {
    auto organization = options_.currentOrganization ? options_.currentOrganization() : nullptr;
    return organization && !organization->isUlviCore();
  }

  // Without a unit in the store the header shows the general error text, so the title is never
  // taken from a null unit.
  std::string title() const {
    auto unit = store_->roomset();
    return unit ? careUnitDisplayName(*unit) : ui::tr("tevra.error");
  }

  // Both close buttons come through here. While the store is loading the request is ignored, so
  // the panel stays open to show the outcome of the running edit.
  void close() {
    if (!store_->isLoading()) handle_.close();
  }

  Gtk::Widget* buildHeader() {
    auto* header = ui::named<Gtk::Box>("EditCareUnitDialogHeader", Gtk::ORIENTATION_HORIZONTAL, 8);
    header->get_style_context()->add_class("dialog-header");
    header->set_margin_start(16);
    header->set_margin_end(16);
    header->set_margin_top(12);
    header->set_margin_bottom(12);
    // Both ends of both layouts are made; the width shows one set (applyWidth).
    back_ = editDialogIconButton("care_unit_edit_dialog_close_button", "arrow_back", ui::tr("common.close"));
    scope_.connect(back_->signal_clicked(), [this] { close(); });
    header->pack_start(*back_, Gtk::PACK_SHRINK);
    title_ = ui::named<Gtk::Label>("care_unit_edit_dialog_title");
    title_->set_xalign(0);
    title_->set_ellipsize(Pango::ELLIPSIZE_END);
    title_->get_style_context()->add_class("title-large");
    header->pack_start(*title_, Gtk::PACK_EXPAND_WIDGET);
    auto* end = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    delete_ = ui::named<Gtk::Button>("care_unit_edit_dialog_delete_button");
    delete_->set_relief(Gtk::RELIEF_NONE);
    delete_->set_image(*ui::tevraSvgPicture(ui::iconAsset("org-delete-outline"), 20));
    delete_->get_accessible()->set_name(ui::tr("tevra.delete_care_unit"));
    delete_->get_style_context()->add_class("notification-delete-action");
    // GTK may leave out a button's image once it has a label, depending on the desktop settings.
    // This keeps the icon beside the text in the wide layout.
    delete_->set_always_show_image(true);
    scope_.connect(delete_->signal_clicked(), [this] { onDelete(); });
    end->pack_start(*delete_, Gtk::PACK_SHRINK);
    divider_ = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
    end->pack_start(*divider_, Gtk::PACK_SHRINK);
    dismiss_ = editDialogIconButton("care_unit_edit_dialog_dismiss_button", "close", ui::tr("common.close"));
    scope_.connect(dismiss_->signal_clicked(), [this] { close(); });
    end->pack_start(*dismiss_, Gtk::PACK_SHRINK);
    header->pack_end(*end, Gtk::PACK_SHRINK);
    return header;
  }

  Gtk::Widget* buildProperties() {
    auto* properties = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    EditableNameFieldOptions name;
    // The field gets functions instead of values, so it can ask for the store's present name and
    // loading state whenever it needs them.
    name.currentName = [this] {
      auto unit = store_->roomset();
      return unit ? careUnitDisplayName(*unit) : std::string();
    };
    name.busy = [this] { return store_->isLoading(); };
    // editName() is a coroutine that reports its own result, so the field doesn't wait for it.
    name.onSave = [this](std::string text) { editName(std::move(text)).detach(); };
    name.label = ui::tr("tevra.name");
    nameField_ = editableNameField("care_unit_edit_dialog_name_field", std::move(name));
    properties->pack_start(*nameField_, Gtk::PACK_SHRINK);
    TimezoneDropdownOptions zone;
    // Both values are read once, at construction. Later changes of the selected zone reach the
    // dropdown through a reaction in bindStore(); the offered list isn't updated there.
    zone.selected = shownZone();
    zone.offered = store_->timezones();
    zone.onChanged = [this](const std::string& picked) {
      // A pick made while another edit is running is not sent to the store.
      if (store_->isLoading()) return;
      editZone(picked).detach();
    };
    zone.label = ui::tr("tevra.care_unit_timezone");
    zone_ = timezoneDropdown("care_unit_edit_dialog_timezone", std::move(zone));
    properties->pack_start(*zone_, Gtk::PACK_SHRINK);
    return ui::dialogSection("care_unit_edit_dialog_properties", "admin.general.properties", *properties);
  }

  // Shown until the user picks one; not saved by itself.
  std::string shownZone() const {
    // Three cases lead to the default zone: no edited unit, a unit without a zone, and a zone that
    // is an empty string.
    const auto& edited = store_->editedRoomset();
    return edited && edited->timezone && !edited->timezone->empty() ? *edited->timezone : std::string(kDefaultTimeZone);
  }

  // The three tiles are made once; reactions show the store's values, visibility and the loading state.
  void buildFeatures() {
    // Every tile follows the same path: its switch calls startFeatureEdit() with the store method
    // given as `edit`. `out` receives the switch itself, which the reaction in bindStore() needs
    // to set its value later.
    auto tile = [this](const char* key, const char* title, std::optional<std::string> hint, ui::CustomSwitcher** out,
                       std::function<base::async::Task<ulvi::ChangeOutcome>(bool)> edit) {
      return featureTile(
          key, ui::tr(title), std::move(hint), false,
          [this, edit = std::move(edit)](bool on) { startFeatureEdit(edit, on); }, out);
    };
    features_->pack_start(*tile("care_unit_edit_close_follow_up", "admin.follow_up.enable_close", std::nullopt,
                                &closeSwitch_, [this](bool on) { return store_->editRoomsetCloseFollowUpEnabled(on); }),
                          Gtk::PACK_SHRINK);
    // Kept in a member, unlike the first tile, because its visibility depends on the organization
    // and on the close follow-up switch.
    always_ = tile("care_unit_edit_always_available", "admin.follow_up.always_available",
                   ui::tr("admin.follow_up.always_available_hint"), &alwaysSwitch_,
                   [this](bool on) { return store_->editRoomsetCloseFollowUpAlways(on); });
    features_->pack_start(*always_, Gtk::PACK_SHRINK);
    bedExit_ = tile("care_unit_edit_bed_exit", "admin.alert.enable_bed_exit", std::nullopt, &bedExitSwitch_,
                    [this](bool on) { return store_->editRoomsetBedExitEnabled(on); });
    features_->pack_start(*bedExit_, Gtk::PACK_SHRINK);
  }

  // The parts the width class sets: the header's ends, the banner's place and the rooms section.
  void applyWidth(PanelWidth width) {
    // Narrow and medium share one header: a back arrow at the start and a delete icon without
    // text. Wide has the labelled delete button, a divider and a closing cross at the end instead.
    const bool wide = width == PanelWidth::wide;
    back_->set_visible(!wide);
    divider_->set_visible(wide);
    dismiss_->set_visible(wide);
    if (wide) {
      delete_->set_label(ui::tr("tevra.delete_care_unit"));
    } else {
      gtk_button_set_label(delete_->gobj(), nullptr);  // the icon alone, with no empty label beside it
    }
    if (popup_) {
      const bool narrow = width == PanelWidth::narrow;
      // In the narrow layout the banner spans the whole width, 40 pixels from the top. Otherwise
      // it sits in the top end corner, 20 pixels from both edges.
      popup_->set_halign(narrow ? Gtk::ALIGN_FILL : Gtk::ALIGN_END);
      popup_->set_margin_top(narrow ? 40 : 20);
      popup_->set_margin_end(narrow ? 0 : 20);
    }
    // The order being changed lives in the store: a rebuilt section shows it as it was.
    rooms_.reset();  // out of the block before the block goes
    // The new block is built first, and the assignment then deletes the old one. Deleting a gtkmm
    // widget takes it out of its container, so the slot holds a single block again before the new
    // one is packed.
    roomsBlock_ = buildRooms(width == PanelWidth::narrow);
    roomsSlot_->pack_start(*roomsBlock_, Gtk::PACK_SHRINK);
    // The constructor's show_all() ran before this block existed, so each new block has to be
    // shown here.
    roomsBlock_->show_all();
  }

  std::unique_ptr<Gtk::Widget> buildRooms(bool narrow) {
    RoomsSectionOptions rooms;
    rooms.store = options_.store;
    rooms.popups = options_.popups;
    rooms.screenWidth = screenWidth_;
    rooms.isOpenApiOrganization = [this] { return openApiForRooms(); };
    rooms.openRoom = [this](std::shared_ptr<ulvi::ObservableRoom> room) { openRoom(std::move(room)); };
    // Copied so that the success callback depends only on the popup store and not on the panel.
    // The other callbacks capture `this` and need the panel to be alive.
    auto popups = options_.popups;
    rooms.onSaved = [popups] {
      if (popups) popups->showSuccess("admin.care_unit.rooms_reordered");
    };
    rooms.onSaveFailed = [this](const ulvi::RequestFailure& failure) { showFailure(failure); };
    // The section is owned by this member and not by the box it is packed into, which is why it is
    // reset separately from its block.
    rooms_ = makeRoomsSection(std::move(rooms));
    auto block = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    // The narrow layout puts a plain title above the rooms in place of the framed section. Both
    // variants use the same key, so the part can be found by one name in every layout.
    if (narrow) {
      auto* title = ui::named<Gtk::Label>("care_unit_edit_dialog_rooms", ui::tr("admin.rooms"));
      title->set_xalign(0);
      title->get_style_context()->add_class("title-medium");
      holder->pack_start(*title, Gtk::PACK_SHRINK);
      holder->pack_start(*rooms_, Gtk::PACK_SHRINK);
      block->pack_start(*holder, Gtk::PACK_SHRINK);
      return block;
    }
    holder->pack_start(*rooms_, Gtk::PACK_SHRINK);
    block->pack_start(*ui::dialogSection("care_unit_edit_dialog_rooms", "admin.rooms", *holder), Gtk::PACK_SHRINK);
    return block;
  }

  void bindStore() {
    // In each reaction the first function reads the observed state and the second applies the
    // result to the widgets. The second ones dereference widgets unchecked, so bindStore() has to
    // come after the builders.
    scope_.react([this] { return title(); },
                 [this](const std::string& text) {
                   title_->set_text(text);
                   handle_.setTitle(text);  // what a screen reader announces the panel as
                 });
    scope_.react(
        [this] {
          auto unit = store_->roomset();
          auto rooms = unit ? unit->rooms() : nullptr;
          // A missing unit and a missing room list are treated like an empty list.
          const bool empty = !rooms || rooms->empty();
          // The width is part of the state because the tooltip depends on it: crossing into or out
          // of the wide layout has to apply it again even if rooms and loading are unchanged.
          return std::make_tuple(empty, store_->isLoading(), width_.get() == PanelWidth::wide);
        },
        [this](const std::tuple<bool, bool, bool>& state) {
          const auto& [empty, loading, wide] = state;
          // A unit with two rooms has its button disabled at opacity 0.3. An empty unit has it
          // enabled at full opacity, except during loading. The tooltip looks at the rooms alone,
          // so loading doesn't change its text.
          const bool allowed = empty && !loading;
          delete_->set_sensitive(allowed);
          delete_->set_opacity(allowed ? 1.0 : 0.3);
          if (wide) {
            delete_->set_tooltip_text(
                ui::tr(empty ? "tevra.delete_care_unit" : "tevra.care_unit.cannot_delete_with_rooms_remove_first"));
          } else {
            delete_->set_has_tooltip(false);
          }
        });
    scope_.react([this] { return store_->isLoading(); },
                 [this](bool loading) {
                   page_->set_opacity(loading ? 0.5 : 1.0);
                   spinner_->set_visible(loading);
                   if (loading) {
                     spinner_->start();
                   } else {
                     spinner_->stop();
                   }
                   // The name field is not in this list because it asks for the loading state
                   // through its own `busy` callback.
                   features_->set_sensitive(!loading);
                   zone_->set_sensitive(!loading);
                   back_->set_sensitive(!loading);
                   dismiss_->set_sensitive(!loading);
                 });
    scope_.react([this] { return shownZone(); },
                 [this](const std::string& zone) { setTimezoneDropdownSelected(*zone_, zone); });
    // Collects everything the feature section depends on, so that one reading sets the switches
    // and the visibility together. The defaults describe the state without an edited unit, in
    // which `any` is false and the section is hidden.
    struct Features {
      bool any = false;
      bool close = false;
      bool always = true;
      bool bedExit = false;
      bool openApi = true;
      bool operator==(const Features&) const = default;
    };
    scope_.react(
        [this] {
          const auto& edited = store_->editedRoomset();
          Features f;
          f.openApi = openApiForFeatures();
          if (!edited) return f;
          f.any = true;
          f.close = edited->featureCloseFollowUpEnabled.value_or(false);
          // An absent value means on for this flag, but off for the other two.
          f.always = edited->featureCloseFollowUpAlways.value_or(true);
          f.bedExit = edited->featureBedexitEnabled.value_or(false);
          return f;
        },
        [this](const Features& f) {
          if (f.any) ui::revealChildren(*featuresSection_);
          featuresSection_->set_visible(f.any);
          ui::setSwitcherValue(*closeSwitch_, f.close);
          ui::setSwitcherValue(*alwaysSwitch_, f.always);
          ui::setSwitcherValue(*bedExitSwitch_, f.bedExit);
          // "Always available" refines the close follow-up, so it appears only while that is on
          // and the organization isn't an open API one. Bed exit needs an open API organization,
          // so the two tiles are never visible together. A migrated organization with close
          // follow-up on sees the first and third switches as follows: "always available" shown,
          // bed exit hidden.
          const bool showAlways = !f.openApi && f.close;
          if (showAlways) ui::revealChildren(*always_);
          always_->set_visible(showAlways);
          if (f.openApi) ui::revealChildren(*bedExit_);
          bedExit_->set_visible(f.openApi);
        });
  }

  void onDelete() {
    // Copied before closing, because closing may destroy the panel and options_ with it. After
    // handle_.close() only this local is used.
    auto onDelete = options_.onDelete;
    handle_.close();
    if (onDelete) onDelete();
  }

  void openRoom(std::shared_ptr<ulvi::ObservableRoom> room) {
    // A handler from the options takes precedence. Otherwise the room opens in the overlay host
    // that contains this panel, and without such a host nothing happens.
    if (options_.openRoom) {
      options_.openRoom(std::move(room));
    } else if (auto* host = ui::OverlayHost::of(*this)) {
      openAdminRoomDetails(*host, std::move(room));
    }
  }

  // The one message of a failed save, in the panel (the error display's popup would lie under it).
  void showFailure(const ulvi::RequestFailure& failure) {
    if (options_.showFailure) {
      options_.showFailure(failure);
    } else if (options_.popups) {
      options_.popups->showErrorText(failure.saveMessage());
    } else {
      ulvi::ErrorDisplayService::showRequestFailureStatic(failure);
    }
  }

  // On the next turn: the tile's switch shows the new value first, then the store's answer (kept, or set back
  // with the message of why).
  void startFeatureEdit(const std::function<base::async::Task<ulvi::ChangeOutcome>(bool)>& edit, bool on) {
    if (store_->isLoading()) return;
    // `edit` is a reference to a function owned by the tile, so the posted callback takes a copy
    // that is still valid on the next turn.
    scope_.keep(base::async::Scheduler::current().post([this, edit, on] { featureEdit(edit, on).detach(); }));
  }

  // `edit` is taken by value so that it lives in the coroutine's frame. The posted callback that
  // passed it is gone long before the store answers.
  base::async::Task<void> featureEdit(std::function<base::async::Task<ulvi::ChangeOutcome>(bool)> edit, bool on) {
    // The panel can be destroyed during the wait, so the token is taken beforehand and checked
    // before any member is used again. If the panel is gone, no message is shown.
    auto alive = scope_.token();
    auto popups = options_.popups;
    auto editing = edit(on);
    const ulvi::ChangeOutcome outcome = co_await std::move(editing);
    if (!alive) co_return;
    if (!outcome.done()) {
      // The failure is read only when the outcome isn't done.
      showFailure(*outcome.failure);
    } else if (popups) {
      popups->showSuccess("admin.care_unit.feature_updated");
    }
  }

  base::async::Task<void> editName(std::string name) {
    auto alive = scope_.token();
    auto popups = options_.popups;
    if (auto problem = store_->nameProblem(name)) {
      // nameProblem() has three answers: no value means the name can be saved, a text is the key
      // of the error to show, and an empty text ends the edit silently, without a message and
      // without reopening the field.
      if (!problem->empty()) {
        if (popups) popups->showError(*problem);
        // The field opens again with the rejected text, so the user can correct it instead of
        // typing it anew.
        reopenEditableNameField(*nameField_, name);
      }
      co_return;
    }
    auto editing = store_->editRoomsetName(name);
    const ulvi::ChangeOutcome outcome = co_await std::move(editing);
    if (!alive) co_return;
    if (outcome.done()) {
      if (popups) popups->showSuccess("admin.care_unit.name_updated");
    } else {
      // The typed name stays in the field, to be sent again as it is.
      reopenEditableNameField(*nameField_, name);
      showFailure(*outcome.failure);
    }
  }

  base::async::Task<void> editZone(std::string zone) {
    auto alive = scope_.token();
    auto popups = options_.popups;
    auto editing = store_->editTimezone(std::move(zone));
    const ulvi::ChangeOutcome outcome = co_await std::move(editing);
    // As in the other edits, `this` may be gone after the wait. There is no field to reopen here,
    // as the dropdown takes its zone from the store.
    if (!alive) co_return;
    if (outcome.done()) {
      if (popups) popups->showSuccess("admin.care_unit.timezone_updated");
    } else {
      showFailure(*outcome.failure);
    }
  }

  ui::DialogHandle handle_;
  EditCareUnitDialogOptions options_;
  // Not owning: options_ holds the store. It is initialized from options_, so it has to stay
  // declared after it.
  EditCareUnitStore* store_ = nullptr;
  int opening_ = 0;
  double screenWidth_ = 1280;
  base::rx::Observable<PanelWidth> width_{PanelWidth::wide, "_EditCareUnitDialogState.width"};
  bool relayoutPending_ = false;
  // The plain widget pointers below are managed by GTK and deleted with their containers, so they
  // are valid only as long as the panel is.
  Gtk::Box* page_ = nullptr;
  Gtk::Button* back_ = nullptr;
  Gtk::Widget* divider_ = nullptr;
  Gtk::Button* dismiss_ = nullptr;
  Gtk::Button* delete_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Widget* zone_ = nullptr;
  Gtk::Widget* nameField_ = nullptr;
  Gtk::Box* features_ = nullptr;
  Gtk::Widget* featuresSection_ = nullptr;
  Gtk::Widget* always_ = nullptr;
  Gtk::Widget* bedExit_ = nullptr;
  ui::CustomSwitcher* closeSwitch_ = nullptr;
  ui::CustomSwitcher* alwaysSwitch_ = nullptr;
  ui::CustomSwitcher* bedExitSwitch_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  // Stays null when the options have no popup store, hence the check in applyWidth().
  std::unique_ptr<Gtk::Widget> popup_;
  Gtk::Box* roomsSlot_ = nullptr;
  std::unique_ptr<Gtk::Widget> roomsBlock_;
  std::unique_ptr<Gtk::Widget> rooms_;
  // Declared last and so destroyed first, before the widgets, width_ and options_ that its
  // reactions use.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeEditCareUnitDialog(ui::DialogHandle handle, EditCareUnitDialogOptions options) {
  return std::make_unique<EditCareUnitDialog>(std::move(handle), std::move(options));
}

base::async::Task<void> showEditCareUnitDialog(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoomset> roomset,
                                               std::function<void()> onDelete) {
  auto& locator = ulvi::di::ServiceLocator::current();
  EditCareUnitDialogOptions options;
  options.store = locator.get<EditCareUnitStore>();
  // Every opening gets its own popup store, so its messages appear in this panel's banner and not
  // in one shared with the page below.
  options.popups = std::make_shared<ulvi::PopupStore>(host.scheduler());
  options.roomset = std::move(roomset);
  options.onDelete = std::move(onDelete);
  // The panel has no size of its own yet, so the first layout takes its width from the host.
  options.screenWidth = ui::contextWidth(host);
  // Without a fleet store the callback stays empty, and the organization counts as unknown: the
  // bed exit tile is offered, while the rooms section is told that it isn't an open API
  // organization.
  if (auto fleet = locator.tryGet<ulvi::FleetStore>()) {
    options.currentOrganization = [fleet] { return fleet->currentOrganization(); };
  }
  // Each call passes a copy of the options, so the builder keeps its own set intact.
  ui::DialogBuilder builder = [options](ui::DialogHandle handle) { return makeEditCareUnitDialog(handle, options); };
  // The task waits for the dialog's own task to finish and drops its result; deletion is reported
  // through onDelete instead.
  auto shown = ui::TevraDialogManager::showSlideDialog(host, std::move(builder), "CareUnitEdit");
  (void)co_await shown;
}

}  // namespace tevra::admin::care_units
