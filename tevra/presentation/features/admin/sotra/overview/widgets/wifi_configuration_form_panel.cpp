/*
 * Builds the form for a Wi-Fi network and carries out saving, deploying and deleting it.
 * Submitting takes one of three paths: create, update in place, or, for a configuration in use,
 * rename the old one and create a new one. Beside that, a scan of this device and of the online
 * sensors fills the SSID suggestions, and in edit mode the scope is prefilled from the latest
 * request. These tasks run detached and share the panel's fields, so after a wait they test a
 * token that tells whether the panel still exists. Scope and care unit are observables that the
 * embedded deployment list follows.
 */
#include "tevra/presentation/features/admin/sotra/overview/widgets/wifi_configuration_form_panel.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <chrono>
#include <ctime>
#include <deque>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "base/sys/process_runner.h"
#include "tevra/presentation/features/admin/sotra/network/model/network_rules.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/deployment_list_section.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/network_prerequisites_panel.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra::network {
namespace {

using ulvi::WifiSecurityType;

// The source name given to what this machine's own scan finds, beside the names of the sensors.
constexpr const char* kLocalSource = "this device";
// Asks for the same fields in the same order as the local scan, so that one parser reads both. The
// error output is dropped and at most 50 lines come back.
constexpr const char* kScanCommand =
    "nmcli -t -f BSSID,SSID,SIGNAL,SECURITY dev wifi list --rescan yes 2>/dev/null | head -50";
// Upper limit of the worker coroutines: 20 online sensors get 8 workers, 3 sensors get 3.
constexpr std::size_t kSensorsInFlight = 8;
// Counts for one sensor, not for the whole scan. If 20 sensors all fail to answer, 8 workers need
// three rounds, about 60 seconds.
constexpr base::async::Millis kSensorTimeout{20000};
// Limit for the local nmcli process; a run that exceeds it contributes nothing.
constexpr std::chrono::milliseconds kLocalTimeout{10000};

// Gives the translation a plain function of this signature, which updateScanLine() passes on as a
// callback.
std::string tr(std::string_view key) { return ui::tr(key); }

void debugLine(const std::string& line) { ulvi::Logger::instance().debug(line); }

Gtk::Label* caption(const std::string& text, const char* styleClass = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  if (styleClass) l->get_style_context()->add_class(styleClass);
  return l;
}

// A labelled entry with the message of its last check under it.
struct Field {
  // The widgets are managed by their containers; a Field only points at them, so copying it is
  // cheap and all copies mean the same widgets.
  Gtk::Box* box = nullptr;
  Gtk::Entry* entry = nullptr;
  Gtk::Label* fault = nullptr;
  // Takes a translation key, not a text. No key clears the message and hides its line.
  void showFault(const std::optional<std::string>& key) const {
    fault->set_text(key ? tr(*key) : std::string());
    fault->set_visible(key.has_value());
  }
};

// `trailing`, when given, stands at the entry's right.
Field makeField(const char* name, const char* labelKey, const std::string& value, Gtk::Widget* trailing = nullptr) {
  // The result has to be packed through `box`; the other two pointers are for reading the value
  // and showing its fault.
  Field f;
  f.box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  f.box->pack_start(*caption(tr(labelKey), "wifi-form-label"), Gtk::PACK_SHRINK);
  f.entry = ui::named<Gtk::Entry>(name);
  f.entry->set_text(value);
  f.entry->get_accessible()->set_name(tr(labelKey));
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  line->pack_start(*f.entry, Gtk::PACK_EXPAND_WIDGET);
  if (trailing) line->pack_start(*trailing, Gtk::PACK_SHRINK);
  f.box->pack_start(*line, Gtk::PACK_SHRINK);
  f.fault = caption("", "wifi-form-fault");
  // Keeps the panel's show_all() from revealing an empty message line; from here on only explicit
  // calls show it.
  f.fault->set_no_show_all(true);
  f.box->pack_start(*f.fault, Gtk::PACK_SHRINK);
  return f;
}

// One class for both modes: without a configuration in the options it creates, with one it edits.
// While the edited configuration is in use, delete is blocked and saving makes a new version.
class WifiConfigurationFormPanel final : public Gtk::Box {
 public:
  WifiConfigurationFormPanel(ulvi::di::ServiceLocator& locator, ui::DialogHandle handle, WifiFormOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
        locator_(locator),
        handle_(std::move(handle)),
        options_(std::move(options)),
        scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()),
        wifi_(locator.get<ulvi::WifiConfigurationStore>()),
        statuses_(locator.get<ulvi::CustomizationStore>()),
        fleet_(locator.get<ulvi::FleetStore>()),
        processes_(options_.processes ? options_.processes : std::make_shared<base::sys::GioProcessRunner>()) {
    set_name("wifiConfigurationForm");
    get_style_context()->add_class("wifi-form");
    // Must come before build(), which takes the initial choice and check mark from these two
    // fields.
    if (options_.configuration) {
      security_ = options_.configuration->config.security;
      hidden_ = options_.configuration->config.hidden;
    }
    build();
    // Started after build(), as the scan writes to the status line and the suggestion list from
    // its first step.
    runScan().detach();
    if (isEdit()) hydrateScopeOnce().detach();
  }

 private:
  bool isEdit() const { return options_.configuration.has_value(); }
  // Peeks at the statuses, so calling it inside a reaction does not subscribe to them. Empty for a
  // new configuration and for one without a status.
  std::optional<ulvi::CustomizationStatus> status() const {
    if (!isEdit()) return std::nullopt;
    return statusFor(statuses_->customizationStatuses().peek(), options_.configuration->oid);
  }
  bool inUse() const { return isEdit() && isInUse(status()); }

  void build() {
    // Points into options_, which lives as long as the panel; null means create mode.
    const auto* c = options_.configuration ? &*options_.configuration : nullptr;
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    form->set_margin_top(16);
    form->set_margin_start(16);
    form->set_margin_end(16);
    // Kept so that refreshButtons() can lock all input while busy. The bottom buttons are outside
    // this box and are locked one by one.
    form_ = form;

    auto* title = caption(tr(c ? "sotra.wifi_form.title.edit" : "sotra.wifi_form.title.create"), "title-medium");
    title->set_name("wifiFormTitle");
    handle_.setTitle(title->get_text());  // what a screen reader announces the panel as
    form->pack_start(*title, Gtk::PACK_SHRINK);
    // What the customer's network must allow, one tap away while the network is being described.
    auto* prereqs = ui::named<Gtk::Button>("wifiFormPrereqs", tr("sotra.setup.prereq.cta"));
    prereqs->set_image_from_icon_name("network-workgroup-symbolic", Gtk::ICON_SIZE_BUTTON);
    prereqs->set_always_show_image(true);
    prereqs->set_relief(Gtk::RELIEF_NONE);
    prereqs->set_halign(Gtk::ALIGN_START);
    prereqs->signal_clicked().connect([this] {
      if (auto* host = ui::OverlayHost::of(*this)) showNetworkPrerequisites(*host).detach();
    });
    form->pack_start(*prereqs, Gtk::PACK_SHRINK);
    if (isEdit()) {
      // Shown while the configuration is in use, as the statuses say now (they may load after the panel opens).
      auto* banner = ui::named<Gtk::Box>("wifiFormInUse", Gtk::ORIENTATION_HORIZONTAL, 6);
      // Stays null in create mode, so users of the pointer test it.
      inUseBanner_ = banner;
      banner->get_style_context()->add_class("wifi-form-in-use");
      auto* lock = Gtk::make_managed<Gtk::Image>();
      lock->set_from_icon_name("changes-prevent-symbolic", Gtk::ICON_SIZE_BUTTON);
      banner->pack_start(*lock, Gtk::PACK_SHRINK);
      banner->pack_start(*caption(tr("sotra.wifi_form.in_use.banner")), Gtk::PACK_EXPAND_WIDGET);
      form->pack_start(*banner, Gtk::PACK_SHRINK);
    }
    name_ = makeField("wifiFormName", "sotra.wifi_form.field.name", c ? c->name : "");
    form->pack_start(*name_.box, Gtk::PACK_SHRINK);
    buildSsidField(c ? c->config.ssid : "");
    form->pack_start(*ssid_.box, Gtk::PACK_SHRINK);

    auto* securityBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    securityBox->pack_start(*caption(tr("sotra.wifi_form.field.security"), "wifi-form-label"), Gtk::PACK_SHRINK);
    security_combo_ = ui::named<Gtk::ComboBoxText>("wifiFormSecurity");
    security_combo_->append("Open", tr("sotra.wifi_form.field.security.open"));
    security_combo_->append("PSK", tr("sotra.wifi_form.field.security.psk"));
    security_combo_->append("A802", tr("sotra.wifi_form.field.security.enterprise"));
    security_combo_->get_accessible()->set_name(tr("sotra.wifi_form.field.security"));
    securityBox->pack_start(*security_combo_, Gtk::PACK_SHRINK);
    form->pack_start(*securityBox, Gtk::PACK_SHRINK);

    username_ =
        makeField("wifiFormUsername", "sotra.wifi_form.field.username", c ? c->config.username.value_or("") : "");
    form->pack_start(*username_.box, Gtk::PACK_SHRINK);
    password_ =
        makeField("wifiFormPassword", "sotra.wifi_form.field.password", c ? c->config.passkey.value_or("") : "");
    // Matches the initial value of obscured_; the icon at the end of the entry flips both
    // together.
    password_.entry->set_visibility(false);
    password_.entry->set_icon_from_icon_name("view-conceal-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    password_.entry->signal_icon_release().connect([this](Gtk::EntryIconPosition, const GdkEventButton*) {
      obscured_ = !obscured_;
      password_.entry->set_visibility(!obscured_);
      password_.entry->set_icon_from_icon_name(obscured_ ? "view-conceal-symbolic" : "view-reveal-symbolic",
                                               Gtk::ENTRY_ICON_SECONDARY);
    });
    form->pack_start(*password_.box, Gtk::PACK_SHRINK);

    hiddenCheck_ = ui::named<Gtk::CheckButton>("wifiFormHidden", tr("sotra.wifi_form.field.hidden"));
    hiddenCheck_->set_active(hidden_);
    hiddenCheck_->signal_toggled().connect([this] { hidden_ = hiddenCheck_->get_active(); });
    form->pack_start(*hiddenCheck_, Gtk::PACK_SHRINK);

    // Selected before the handler is connected, so filling the form does not run it. Security
    // types other than Open and A802 select PSK.
    security_combo_->set_active_id(security_ == WifiSecurityType::Open   ? "Open"
                                   : security_ == WifiSecurityType::A802 ? "A802"
                                                                         : "PSK");
    security_combo_->signal_changed().connect([this] {
      const auto id = security_combo_->get_active_id();
      // The reverse of the mapping above, with PSK again as the fallback.
      security_ = id == "Open" ? WifiSecurityType::Open : id == "A802" ? WifiSecurityType::A802 : WifiSecurityType::PSK;
      followSecurity();
    });

    form->pack_start(*buildScopePicker(), Gtk::PACK_SHRINK);
    if (c) {
      // Only an existing configuration has an oid to list deployments for. The list receives
      // pointers to the two observables and so must not outlive them.
      deployments_ = makeDeploymentListSection(locator_, DeploymentListOptions{.customizationId = c->oid,
                                                                               .scope = &deployScope_,
                                                                               .roomsetId = &roomsetId_,
                                                                               .scheduler = options_.scheduler});
      form->pack_start(*deployments_, Gtk::PACK_SHRINK);
    }
    error_ = caption("", "wifi-form-error");
    error_->set_name("wifiFormError");
    error_->set_no_show_all(true);
    form->pack_start(*error_, Gtk::PACK_SHRINK);
    scroll->add(*form);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_margin_start(16);
    buttons->set_margin_end(16);
    buttons->set_margin_bottom(16);
    if (c) {
      delete_ = ui::named<Gtk::Button>("wifiFormDelete", tr("sotra.wifi_form.action.delete"));
      delete_->set_image_from_icon_name("user-trash-symbolic", Gtk::ICON_SIZE_BUTTON);
      delete_->set_always_show_image(true);
      delete_->get_style_context()->add_class("destructive-action");
      delete_->signal_clicked().connect([this] { confirmDelete().detach(); });
      buttons->pack_start(*delete_, Gtk::PACK_SHRINK);
    }
    // Cancel closes with false; a finished save or delete closes with true.
    cancel_ = ui::named<Gtk::Button>("wifiFormCancel", tr("sotra.wifi_form.action.cancel"));
    cancel_->signal_clicked().connect([this] { handle_.close(false); });
    primary_ = ui::named<Gtk::Button>("wifiFormSubmit");
    primary_->get_style_context()->add_class("suggested-action");
    primary_->signal_clicked().connect([this] { submit().detach(); });
    primarySpinner_ = Gtk::make_managed<Gtk::Spinner>();
    buttons->pack_end(*primary_, Gtk::PACK_SHRINK);
    buttons->pack_end(*primarySpinner_, Gtk::PACK_SHRINK);
    buttons->pack_end(*cancel_, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    show_all();
    // Set only after show_all(), so the icon and text inside are already shown. From now on
    // set_visible() on the banner alone decides.
    if (inUseBanner_) inUseBanner_->set_no_show_all(true);
    primarySpinner_->hide();
    // show_all() has revealed the user name and password lines as well; this hides those that the
    // security type does not use.
    followSecurity();
    refreshButtons();
    // The in-use test and the buttons follow the statuses as they load.
    scope_.keep(base::rx::reaction(
        [this] {
          // Reads items() so that the reaction tracks the statuses; status() only peeks and would
          // not bring it back.
          return isEdit() &&
                 isInUse(statusFor(statuses_->customizationStatuses().items(), options_.configuration->oid));
        },
        [this](bool) { refreshButtons(); }));
  }

  // Must run before a scan: it creates the spinner, the status line and the suggestion model that
  // the scan writes to.
  void buildSsidField(const std::string& value) {
    refresh_ = ui::named<Gtk::Button>("wifiFormScanRefresh");
    refresh_->set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
    refresh_->set_tooltip_text(tr("sotra.wifi_form.refresh"));
    refresh_->get_accessible()->set_name(tr("sotra.wifi_form.refresh"));
    refresh_->signal_clicked().connect([this] { runScan().detach(); });
    ssid_ = makeField("wifiFormSsid", "sotra.wifi_form.field.ssid", value, refresh_);
    auto* status = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    scanSpinner_ = Gtk::make_managed<Gtk::Spinner>();
    status->pack_start(*scanSpinner_, Gtk::PACK_SHRINK);
    scanStatus_ = caption("", "wifi-form-muted");
    scanStatus_->set_name("wifiFormScanStatus");
    status->pack_start(*scanStatus_, Gtk::PACK_SHRINK);
    ssid_.box->pack_start(*status, Gtk::PACK_SHRINK);
    // Suggestions: every SSID when the field is empty, else those containing what is typed.
    columns_.add(ssidColumn_);
    columns_.add(detailColumn_);
    // The columns have to be in the record before the store is created from it.
    suggestions_ = Gtk::ListStore::create(columns_);
    auto completion = Gtk::EntryCompletion::create();
    completion->set_model(suggestions_);
    completion->set_text_column(ssidColumn_);
    // With the default length of 1 an empty field would offer nothing; 0 lets the whole list
    // appear.
    completion->set_minimum_key_length(0);
    completion->set_match_func([this](const Glib::ustring& key, const Gtk::TreeModel::const_iterator& it) {
      // Both sides are lowercased, so typing "gue" finds "Clinic-Guest".
      const Glib::ustring ssid = (*it)[ssidColumn_];
      return key.empty() || ssid.lowercase().find(key.lowercase()) != Glib::ustring::npos;
    });
    // A second cell beside the SSID for the number of sources and the average signal; it is
    // display only and not matched.
    auto* detail = Gtk::make_managed<Gtk::CellRendererText>();
    completion->pack_start(*detail, false);
    completion->add_attribute(detail->property_text(), detailColumn_);
    completion->signal_match_selected().connect([this](const Gtk::TreeModel::iterator& it) {
      pickSsid(Glib::ustring((*it)[ssidColumn_]));
      // True tells GTK that the choice is handled, so it does not insert the text itself;
      // pickSsid() has set the entry and perhaps the security.
      return true;
    });
    ssid_.entry->set_completion(completion);
    updateScanLine();
  }

  // Creates the three scope choices and the care unit list. User input in either goes through
  // setScope(), which keeps the widgets and the observables equal.
  Gtk::Widget* buildScopePicker() {
    auto* frame = ui::named<Gtk::Frame>("wifiFormScope");
    frame->set_label(tr(isEdit() ? "sotra.wifi_form.scope.title.edit" : "sotra.wifi_form.scope.title"));
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    box->set_margin_start(8);
    box->set_margin_end(8);
    box->set_margin_bottom(8);
    const auto organization = fleet_->currentOrganization();
    std::string orgSub = tr("sotra.wifi_form.scope.organization.sub");
    // The 5 is the length of "{org}". Without a current organization a dash stands in its place.
    if (auto at = orgSub.find("{org}"); at != std::string::npos)
      orgSub.replace(at, 5, organization ? organization->organizationLabel() : std::string("—"));
    struct Choice {
      DeployScope scope;
      std::string title, sub;
    };
    const Choice choices[] = {
        {DeployScope::none, tr(isEdit() ? "sotra.wifi_form.scope.none.edit" : "sotra.wifi_form.scope.none"),
         tr(isEdit() ? "sotra.wifi_form.scope.none.edit.sub" : "sotra.wifi_form.scope.none.sub")},
        {DeployScope::organization, tr("sotra.wifi_form.scope.organization"), orgSub},
        {DeployScope::roomset, tr("sotra.wifi_form.scope.roomset"), tr("sotra.wifi_form.scope.roomset.sub")}};
    // The radio buttons join this group as they are made. GTK activates the first one, which is
    // the choice "none" and so agrees with the initial deployScope_.
    Gtk::RadioButton::Group group;
    for (const auto& choice : choices) {
      auto* radio = Gtk::make_managed<Gtk::RadioButton>(group, choice.title);
      radio->set_name("wifiFormScopeChoice");
      radios_.push_back({choice.scope, radio});
      radio->signal_toggled().connect([this, radio, s = choice.scope] {
        // A change of choice fires this signal twice, for the button switched off and the one
        // switched on; only the latter counts. The flag filters out changes made by setScope()
        // itself.
        if (!radio->get_active() || settingScope_) return;
        // From now on hydrateScopeOnce() leaves the scope alone.
        scopeChosen_ = true;
        // Passes the current care unit along, so a change to another scope and back keeps the unit
        // that was picked.
        setScope(s, roomsetId_.peek());
      });
      box->pack_start(*radio, Gtk::PACK_SHRINK);
      auto* sub = caption(choice.sub, "wifi-form-muted");
      sub->set_margin_start(24);
      box->pack_start(*sub, Gtk::PACK_SHRINK);
    }
    roomsetBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    roomsetBox_->pack_start(*caption(tr("sotra.wifi_form.scope.roomset.label"), "wifi-form-label"), Gtk::PACK_SHRINK);
    roomsetCombo_ = ui::named<Gtk::ComboBoxText>("wifiFormRoomset");
    roomsetCombo_->get_accessible()->set_name(tr("sotra.wifi_form.scope.roomset.label"));
    // Filled once from what the organization holds now; null entries are left out and a unit
    // without a label shows a dash.
    if (organization)
      if (const auto list = organization->roomSets())
        for (const auto& rs : list->peek())
          if (rs) roomsetCombo_->append(rs->oid(), rs->label().value_or("—"));
    roomsetCombo_->signal_changed().connect([this] {
      if (settingScope_) return;
      const auto id = roomsetCombo_->get_active_id();
      // Picking a care unit counts as a choice of scope too, so a late prefill cannot replace it.
      scopeChosen_ = true;
      setScope(deployScope_.peek(), id.empty() ? std::nullopt : std::optional<std::string>(id));
    });
    roomsetBox_->pack_start(*roomsetCombo_, Gtk::PACK_SHRINK);
    // Keeps the list hidden on the panel's show_all(), as the initial scope does not need it.
    roomsetBox_->set_no_show_all(true);
    box->pack_start(*roomsetBox_, Gtk::PACK_SHRINK);
    frame->add(*box);
    return frame;
  }

  void setScope(DeployScope scope, std::optional<std::string> roomsetId) {
    // Changing the widgets fires their signals at once, and the handlers would call back into this
    // method. The flag must therefore cover all widget changes and be cleared after them.
    settingScope_ = true;
    for (const auto& [s, radio] : radios_)
      if (s == scope && !radio->get_active()) radio->set_active(true);
    // No id leaves the selection in the list as it is; only the observable below becomes empty.
    if (roomsetId && roomsetCombo_->get_active_id() != *roomsetId) roomsetCombo_->set_active_id(*roomsetId);
    settingScope_ = false;
    roomsetBox_->set_visible(scope == DeployScope::roomset);
    // The panel's show_all() passed over this box with its content, so the children have to be
    // shown here.
    if (scope == DeployScope::roomset) ui::revealChildren(*roomsetBox_);
    // The deployment list watches these values; the widgets are already in step when it is told.
    deployScope_.set(scope);
    roomsetId_.set(std::move(roomsetId));
  }

  // Once, from the latest request; only while the user has chosen no scope.
  base::async::Task<void> hydrateScopeOnce() {
    // The token outlives the panel and turns false with it; fields may be touched after a wait
    // only while it is true.
    auto alive = scope_.token();
    auto statuses = statuses_;
    // Loads only when nothing is there and no load is running; otherwise the statuses at hand are
    // used.
    if (statuses->customizationStatuses().peek().empty() && !statuses->isLoading())
      co_await statuses->loadCustomizationStatuses(false);
    // The token is tested first, because the other two conditions read fields. The choice is
    // tested after the wait, since the user may have picked a scope in the meantime.
    if (!alive || options_.configuration->oid.empty() || scopeChosen_) co_return;
    const auto [scope, roomset] = hydrateScope(status());
    // "none" is what the form shows already, so there is nothing to prefill.
    if (scope != DeployScope::none) setScope(scope, roomset);
    refreshButtons();
  }

  void followSecurity() {
    // A802 shows user name and password, PSK only the password, Open neither. Hidden entries keep
    // their text, so changing back and forth loses nothing.
    username_.box->set_visible(security_ == WifiSecurityType::A802);
    password_.box->set_visible(security_ != WifiSecurityType::Open);
  }

  // Derives the state of the buttons, banner and form from busy_ and the in-use test alone, so it
  // can be called after any change to either.
  void refreshButtons() {
    const bool use = inUse();
    if (inUseBanner_) {
      if (use) inUseBanner_->show_all();
      inUseBanner_->set_visible(use);
    }
    // Three labels for the three paths of submit(): create, new version, save.
    primary_->set_label(tr(!isEdit() ? "sotra.wifi_form.action.create"
                           : use     ? "sotra.wifi_form.new_version.confirm.action"
                                     : "sotra.wifi_form.action.save"));
    primary_->set_sensitive(!busy_);
    cancel_->set_sensitive(!busy_);
    form_->set_sensitive(!busy_);
    if (delete_) {
      // Deleting needs a configuration that is not in use; the tooltip then gives the reason why
      // the button is locked.
      delete_->set_sensitive(!busy_ && !use);
      delete_->set_tooltip_text(use ? tr("sotra.wifi_form.delete.in_use") : "");
    }
    primarySpinner_->set_visible(busy_);
    if (busy_)
      primarySpinner_->start();
    else
      primarySpinner_->stop();
  }

  // The one place that changes busy_. A path that sets it has to clear it again unless the panel
  // closes.
  void setBusy(bool busy) {
    busy_ = busy;
    refreshButtons();
  }

  // Takes a finished text, unlike Field::showFault(), which takes a key.
  void setError(const std::optional<std::string>& text) {
    error_->set_text(text.value_or(""));
    error_->set_visible(text.has_value());
  }

  // ---- scan ----

  void updateScanLine() {
    // Called after each change of the scan's counters or flags; it keeps no state of its own.
    scanStatus_->set_text(scanStatusLine(scanning_, scanDone_, scanTotal_, sightings_.size(), tr));
    scanSpinner_->set_visible(scanning_);
    if (scanning_)
      scanSpinner_->start();
    else
      scanSpinner_->stop();
    refresh_->set_sensitive(!scanning_);
  }

  void refreshSuggestions() {
    // Rebuilt whole on each result, since a new sighting can change the count and average of an
    // SSID already listed.
    suggestions_->clear();
    for (const auto& [ssid, list] : sightings_.entries()) {
      auto row = *suggestions_->append();
      row[ssidColumn_] = ssid;
      const int average = averageSignal(list);
      // Two sightings with an average of 65 read "2 source(s), avg 65%".
      row[detailColumn_] = std::to_string(list.size()) + " source(s), avg " + std::to_string(average) + "%";
    }
  }

  // The way in for both kinds of source: results are shown as they come, without waiting for the
  // rest of the scan.
  void addOutput(const std::string& output, const std::string& source) {
    sightings_.addOutput(output, source);
    refreshSuggestions();
    updateScanLine();
  }

  void pickSsid(const std::string& ssid) {
    ssid_.entry->set_text(ssid);
    const auto* list = sightings_.find(ssid);
    // An SSID without sightings still fills the entry; only the security stays as it was.
    if (!list || list->empty()) return;
    // Goes by the first sighting alone. If its security text leads to no type, the user's
    // selection is kept.
    if (const auto security = inferSecurity(list->front().security)) {
      security_ = *security;
      security_combo_->set_active_id(security_ == WifiSecurityType::Open   ? "Open"
                                     : security_ == WifiSecurityType::A802 ? "A802"
                                                                           : "PSK");
      // Needed even though the combo's handler does the same: no change signal comes when the
      // combo already has this type.
      followSecurity();
    }
  }

  base::async::Task<void> runScan() {
    // One scan at a time: a second would reset the counters that the first is still counting on.
    if (scanning_) co_return;
    auto alive = scope_.token();
    scanning_ = true;
    scanDone_ = scanTotal_ = 0;
    // A new scan starts from nothing, so networks that have disappeared drop out of the
    // suggestions.
    sightings_.clear();
    refreshSuggestions();
    updateScanLine();
    // Counts both sources before either starts. Each has to report through sourceDone() exactly
    // once; if the count grew one by one, a source that ends at once would finish the scan early.
    pendingSources_ = 2;
    scanLocal().detach();
    scanSensors().detach();
  }

  void sourceDone() {
    // The first source brings 2 down to 1 and the scan goes on; the second brings it to 0 and ends
    // it.
    if (--pendingSources_ > 0) return;
    scanning_ = false;
    updateScanLine();
  }

  base::async::Task<void> scanLocal() {
    auto alive = scope_.token();
    // The local reference keeps the runner alive during the wait, even if the panel is closed
    // meanwhile.
    auto processes = processes_;
    try {
      base::sys::ProcessOptions o;
      o.timeout = kLocalTimeout;
      std::vector<std::string> argv;
      // Passed as separate arguments, without a shell, which is why the redirection and the line
      // limit of kScanCommand do not appear here.
      for (const char* arg : {"nmcli", "-t", "-f", "BSSID,SSID,SIGNAL,SECURITY", "dev", "wifi", "list"})
        argv.emplace_back(arg);
      const auto result = co_await processes->run(std::move(argv), std::move(o));
      // Output counts only from a run that ended by itself with exit code 0.
      if (alive && result.exitCode == 0 && !result.timedOut) addOutput(result.out, kLocalSource);
    } catch (...) {
      // No Wi-Fi device, no nmcli: the scan lists fewer networks.
    }
    // Stands after the handler, so a failed run is counted as done too and cannot keep the scan
    // waiting.
    if (alive) sourceDone();
  }

  // Prefers the broker client and falls back to the logistic one. Null when the service is not
  // registered; the sensor scan then ends at once.
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> coreClient() const {
    if (!locator_.isRegistered<ulvi::api::KarvoApiService>()) return nullptr;
    const auto service = locator_.get<ulvi::api::KarvoApiService>();
    auto client = service->broker();
    return client ? client : service->logistic();
  }

  base::async::Task<void> scanSensors() {
    auto alive = scope_.token();
    try {
      const auto client = coreClient();
      const auto organization = fleet_->currentOrganization();
      if (client && organization) {
        std::optional<std::string> label = organization->organizationLabel();
        auto answer = co_await client->adminEntitiesEnrichedRoomsGet(label);
        // The panel may have closed during the request; returning without sourceDone() is right
        // then, as that writes to its fields.
        if (!alive) co_return;
        if (answer.isSuccessful() && answer.body && answer.body->data) {
          std::deque<std::pair<std::string, std::string>> queue;
          // Takes only rooms with an online sensor and an id. The source is named by the sensor's
          // host name, else the room's label, else its id.
          for (const auto& room : answer.body->data->entities)
            if (room.sensorIsOnline == 1 && room.id)
              queue.emplace_back(*room.id, room.sensorHostname ? *room.sensorHostname
                                           : room.label        ? *room.label
                                                               : *room.id);
          // Set before the workers start, so the status line knows the total from the first answer
          // on.
          scanTotal_ = static_cast<int>(queue.size());
          updateScanLine();
          // A field, because all workers draw from this one queue.
          queue_ = std::move(queue);
          // At most this many sensors asked at once, each with its own time-out.
          const std::size_t workers = std::min(kSensorsInFlight, queue_.size());
          // With no sensor to ask there is no worker that could report the end, so it is reported
          // here.
          if (workers == 0) {
            sourceDone();
            co_return;
          }
          // The full number is set before the first worker starts, so one that finishes
          // immediately does not look like the last.
          workers_ = static_cast<int>(workers);
          for (std::size_t i = 0; i < workers; ++i) sensorWorker(client).detach();
          // The last worker reports the end; going on to the call below would count this source
          // twice.
          co_return;
        }
      }
    } catch (...) {
    }
    // Reached without a client or an organization, after an unusable answer and after an
    // exception.
    if (alive) sourceDone();
  }

  // Takes the client by value, so it lives as long as the coroutine. Workers take the next sensor
  // as they become free, so a slow one holds up only its own worker.
  base::async::Task<void> sensorWorker(std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> client) {
    auto alive = scope_.token();
    while (alive && !queue_.empty()) {
      // Not a structured binding: clang before 16 cannot capture one in the lambda below.
      const auto next = queue_.front();
      const auto& roomId = next.first;
      const auto& source = next.second;
      // Removed before the wait: other workers run during it and must find the following entry.
      queue_.pop_front();
      ++inFlight_;
      maxInFlight_ = std::max(maxInFlight_, inFlight_);
      std::string output;
      try {
        auto answer = co_await base::async::withTimeout(
            [&] {
              return client->roomRoomOidBcmdPost(
                  roomId, ulvicore::BashCommandArguments{
                              .author = "tevra_sotra_wifi_form", .command = kScanCommand, .maximumDelay = 15000});
            },
            kSensorTimeout, scheduler_);
        // Prefers stdOut, then result; if both are missing the output stays empty and the sensor
        // adds nothing.
        if (answer.isSuccessful() && answer.body && answer.body->data)
          output = answer.body->data->stdOut.value_or(answer.body->data->result.value_or(""));
      } catch (...) {
        // A sensor that fails or does not answer still counts as done.
      }
      // From here on fields are used again, so the token has to be tested first.
      if (!alive) co_return;
      --inFlight_;
      if (!output.empty()) addOutput(output, source);
      // Counted with or without output, so progress reaches the total: of 5 sensors with 2 silent
      // ones it still ends at 5.
      ++scanDone_;
      updateScanLine();
    }
    // Only the last worker to leave reports the sensor source as done.
    if (alive && --workers_ == 0) sourceDone();
  }

  // ---- save ----

  bool validate() {
    // Checks all fields instead of stopping at the first fault, so the user sees every message in
    // one go.
    bool ok = true;
    auto check = [&](const Field& f, std::optional<std::string> fault) {
      f.showFault(fault);
      if (fault) ok = false;
    };
    check(name_, requiredFault(name_.entry->get_text().raw()));
    // Checked in trimmed form because settings() saves it trimmed.
    check(ssid_, ssidFault(trimmed(ssid_.entry->get_text().raw())));
    if (security_ == WifiSecurityType::A802) {
      check(username_, requiredFault(username_.entry->get_text().raw()));
      check(password_, requiredFault(password_.entry->get_text().raw()));
    } else if (security_ == WifiSecurityType::PSK) {
      check(password_, pskFault(password_.entry->get_text().raw()));
    } else {
      // Clears a message left from an earlier check under another security type.
      password_.showFault(std::nullopt);
    }
    if (security_ != WifiSecurityType::A802) username_.showFault(std::nullopt);
    return ok;
  }

  // Reads the widgets, so submit() calls it before its first store request. Only the values that
  // belong to the chosen security are passed on; text left in a hidden entry is ignored.
  ulvi::WifiConfig settings() const {
    const std::string ssid = trimmed(ssid_.entry->get_text().raw());
    // Not trimmed, unlike the SSID and user name: a space can be part of a password.
    const std::string password = password_.entry->get_text().raw();  // exactly as typed
    switch (security_) {
      case WifiSecurityType::A802:
        return ulvi::NetworkConfigCustomization::createEnterpriseWifiConfig(
            ssid, trimmed(username_.entry->get_text().raw()), password, hidden_);
      case WifiSecurityType::Open:
        return ulvi::NetworkConfigCustomization::createOpenWifiConfig(ssid, hidden_);
      default:
        return ulvi::NetworkConfigCustomization::createWpaWifiConfig(ssid, password, hidden_);
    }
  }

  // The store's refusal of a control character names its field: shown there as well as under the form.
  void showStoreFault(const std::string& message) {
    // tolower() is undefined for negative values, so each byte goes through unsigned char first.
    const std::string lowerMessage = [&] {
      std::string s = message;
      for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return s;
    }();
    // The first match wins: a message with both "ssid" and "name" in it goes to the SSID field.
    // One that matches nothing appears only under the form.
    if (lowerMessage.find("ssid") != std::string::npos)
      ssid_.fault->set_text(message), ssid_.fault->show();
    else if (lowerMessage.find("name") != std::string::npos)
      name_.fault->set_text(message), name_.fault->show();
    else if (lowerMessage.find("identity") != std::string::npos)
      username_.fault->set_text(message), username_.fault->show();
    else if (lowerMessage.find("pass") != std::string::npos || lowerMessage.find("key") != std::string::npos)
      password_.fault->set_text(message), password_.fault->show();
  }

  base::async::Task<bool> renameOldAndCreateNew(ulvi::WifiConfig next,
                                                std::optional<ulvi::CustomizationRequest> request) {
    // Local references keep both stores alive through the requests, whether or not the panel still
    // exists.
    auto wifi = wifi_;
    auto statuses = statuses_;
    const ulvi::WifiConfiguration old = *options_.configuration;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // The superseded name is made from the local time, and localtime_r() fills this struct instead
    // of a shared one.
    std::tm local{};
    localtime_r(&now, &local);
    const std::string superseded = supersededName(old.name, tr("sotra.wifi_form.superseded_suffix"), local);
    // Locals only inside co_await: g++ 12 may destroy a temporary of the awaited call twice.
    std::string oid = old.oid, typedName = trimmed(name_.entry->get_text().raw()), formerName = old.name;
    // The old configuration is renamed first and keeps its oid and settings; the typed name goes
    // to the new one.
    if (co_await wifi->renameWifiConfiguration(oid, superseded)) {
      if (co_await wifi->createWifiConfiguration(typedName, next, request)) {
        // Done here, so submit() does not reload the statuses again on this path.
        co_await statuses->loadCustomizationStatuses(false);
        co_return true;
      }
      // Taken before the rename back, which is another request to the same store and may change
      // its error.
      const auto createError = wifi->error();
      // Undoes the first step, so that a failed attempt leaves the old configuration under its
      // former name.
      co_await wifi->renameWifiConfiguration(oid, formerName);
      setError(createError.value_or(tr("sotra.wifi_form.failed")));
      if (createError) showStoreFault(*createError);
      co_return false;
    }
    // The first rename failed, so nothing has changed and nothing has to be undone.
    setError(wifi->error().value_or(tr("sotra.wifi_form.failed")));
    co_return false;
  }

  base::async::Task<void> submit() {
    // A second press during a save has no effect. The checks come before the confirmation, so the
    // user is not asked about input that cannot be saved.
    if (busy_) co_return;
    auto alive = scope_.token();
    if (!validate()) co_return;
    // Read once: the path taken below is the one the user confirmed, even if the statuses change
    // while the question is open.
    const bool use = inUse();
    if (use) {
      auto* host = ui::OverlayHost::of(*this);
      if (!host) co_return;
      std::string title = "sotra.wifi_form.new_version.confirm.title",
                  body = "sotra.wifi_form.new_version.confirm.body";
      ui::ConfirmButtons buttons{"sotra.wifi_form.action.cancel", "sotra.wifi_form.new_version.confirm.action"};
      const bool yes = co_await ui::showConfirm(*host, title, body, buttons);
      // Nothing has been locked yet, so declining leaves the form as it was.
      if (!yes || !alive) co_return;
    }
    // Locks the input, so what is read from here on stays what the form shows until the result is
    // in.
    setBusy(true);
    setError(std::nullopt);
    const ulvi::WifiConfig next = settings();
    const auto organization = fleet_->currentOrganization();
    const std::optional<std::string> orgLabel =
        organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
    std::optional<ulvi::CustomizationRequest> request;
    const DeployScope scope = deployScope_.peek();
    // Scope "none" leaves the request empty and saves without deploying. "organization" sends the
    // label alone; "roomset" adds the care unit's id and cannot go on without one.
    if (scope != DeployScope::none) {
      request.emplace();
      request->organizationLabel = orgLabel;
      if (scope == DeployScope::roomset) {
        const auto id = roomsetId_.peek();
        if (!id || id->empty()) {
          // The form was locked above, so this early way out has to unlock it.
          setBusy(false);
          setError(tr("sotra.wifi_form.scope.roomset_required"));
          co_return;
        }
        request->roomsetId = id;
      }
    }
    auto wifi = wifi_;
    auto statuses = statuses_;
    const std::string name = trimmed(name_.entry->get_text().raw());
    bool ok = false;
    if (use) {
      ok = co_await renameOldAndCreateNew(next, request);
      if (!alive) co_return;
      // renameOldAndCreateNew() has shown its error already; only the lock is left to undo.
      if (!ok) {
        setBusy(false);
        co_return;
      }
    } else if (!isEdit()) {
      // A new configuration takes its deployment request along in the same call, unlike an update.
      ok = co_await wifi->createWifiConfiguration(name, next, request);
      if (ok) co_await statuses->loadCustomizationStatuses(false);
    } else {
      // Starts from a copy of the old configuration, so the oid and whatever the form does not
      // edit are kept.
      ulvi::WifiConfiguration changed = *options_.configuration;
      changed.name = name;
      changed.config = next;
      ok = co_await wifi->updateWifiConfiguration(changed);
      if (!ok) {
        debugLine("wifi_configuration_form: updateWifiConfiguration returned false. store.error=\"" +
                  wifi->error().value_or("") + "\"");
      } else if (request && !changed.oid.empty() && orgLabel) {
        debugLine("wifi_configuration_form: triggering InstallCustomizationUseCase customizationId=" + changed.oid +
                  " org=" + *orgLabel + " roomsetId=" + request->roomsetId.value_or(""));
        // An update does not deploy by itself, so the chosen scope is installed as a second step,
        // after the new settings are stored.
        ulvi::usecase::InstallCustomizationParams params;
        params.customizationId = changed.oid;
        params.label = options_.configuration->name;
        params.currentOrgLabel = *orgLabel;
        params.roomsetId = request->roomsetId;
        auto install = locator_.get<ulvi::usecase::InstallCustomizationUseCase>();
        const auto result = co_await install->execute(std::move(params));
        if (!alive) co_return;
        // The settings are saved at this point and only the deployment failed, so it has a message
        // of its own and the panel stays open for another try.
        if (!result.success) {
          debugLine("wifi_configuration_form: InstallCustomization failed. error=\"" + result.error.value_or("") +
                    "\"");
          setBusy(false);
          setError(result.error.value_or(tr("sotra.wifi_form.deploy_failed")));
          co_return;
        }
        co_await statuses->loadCustomizationStatuses(false);
      }
    }
    if (!alive) co_return;
    if (ok) {
      // Looked up before closing, while the panel is still inside the host. The message is shown
      // on the host because it has to outlast the panel.
      auto* host = ui::OverlayHost::of(*this);
      std::string message = tr(use        ? "sotra.wifi_form.new_version.created"
                               : isEdit() ? "sotra.wifi_form.updated"
                                          : "sotra.wifi_form.created");
      if (auto at = message.find("{name}"); at != std::string::npos) message.replace(at, 6, name);
      handle_.close(true);
      if (host) host->showSnackBarText(message, ui::SnackBarKind::success);
      co_return;
    }
    // Reached when creating or updating failed: the form is unlocked with all input kept.
    setBusy(false);
    const auto storeError = wifi->error();
    setError(storeError.value_or(tr("sotra.wifi_form.failed")));
    if (storeError) showStoreFault(*storeError);
  }

  base::async::Task<void> confirmDelete() {
    // Tests the same conditions as the button, since the statuses may have changed since it was
    // last refreshed.
    if (!isEdit() || inUse() || busy_) co_return;
    auto alive = scope_.token();
    auto* host = ui::OverlayHost::of(*this);
    if (!host) co_return;
    std::string body = tr("sotra.wifi_form.delete.body");
    // The name is put into the text here, so the question says which configuration is meant.
    if (auto at = body.find("{name}"); at != std::string::npos) body.replace(at, 6, options_.configuration->name);
    std::string title = "sotra.wifi_form.delete.title";
    ui::ConfirmButtons buttons{"sotra.wifi_form.action.cancel", "sotra.wifi_form.action.delete"};
    const bool yes = co_await ui::showConfirm(*host, title, body, buttons);
    if (!yes || !alive) co_return;
    setBusy(true);
    setError(std::nullopt);
    auto wifi = wifi_;
    auto statuses = statuses_;
    // Name and oid are copied before the request, so the waits below do not depend on the panel's
    // fields.
    const std::string name = options_.configuration->name;
    std::string oid = options_.configuration->oid;
    const bool ok = co_await wifi->deleteWifiConfiguration(oid);
    if (!alive) co_return;
    if (ok) {
      co_await statuses->loadCustomizationStatuses(false);
      // The reload is another wait, so the token is tested a second time before the panel is
      // closed.
      if (!alive) co_return;
      std::string message = tr("sotra.wifi_form.delete.success");
      if (auto at = message.find("{name}"); at != std::string::npos) message.replace(at, 6, name);
      handle_.close(true);
      host->showSnackBarText(message, ui::SnackBarKind::success);
      co_return;
    }
    setBusy(false);
    setError(wifi->error().value_or(tr("sotra.wifi_form.delete.failed")));
  }

  ulvi::di::ServiceLocator& locator_;
  ui::DialogHandle handle_;
  WifiFormOptions options_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<ulvi::WifiConfigurationStore> wifi_;
  std::shared_ptr<ulvi::CustomizationStore> statuses_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  std::shared_ptr<base::sys::ProcessRunner> processes_;
  WifiSecurityType security_ = WifiSecurityType::PSK;
  bool hidden_ = false;
  bool obscured_ = true;
  bool busy_ = false;
  // True once the user has touched the scope or the care unit; never reset.
  bool scopeChosen_ = false;
  // True only while setScope() changes the widgets; the handlers then do nothing.
  bool settingScope_ = false;
  // The deployment list holds pointers to this and the next field, so both must stay declared
  // before deployments_, which is destroyed first.
  base::rx::Observable<DeployScope> deployScope_{DeployScope::none, "_WifiConfigurationFormPanelState.scope"};
  base::rx::Observable<std::optional<std::string>> roomsetId_{std::nullopt,
                                                              "_WifiConfigurationFormPanelState.roomsetId"};
  // Scan.
  Sightings sightings_;
  bool scanning_ = false;
  // scanDone_ and scanTotal_ count sensors, the local scan is not among them. pendingSources_ goes
  // from 2 to 0 over a scan, and workers_ counts the sensor workers still running.
  int scanDone_ = 0, scanTotal_ = 0, pendingSources_ = 0, workers_ = 0, inFlight_ = 0, maxInFlight_ = 0;
  // Sensors not yet asked, as pairs of room id and source name.
  std::deque<std::pair<std::string, std::string>> queue_;
  Gtk::TreeModelColumnRecord columns_;
  Gtk::TreeModelColumn<Glib::ustring> ssidColumn_, detailColumn_;
  Glib::RefPtr<Gtk::ListStore> suggestions_;
  // Widgets.
  Gtk::Box* form_ = nullptr;
  Field name_, ssid_, username_, password_;
  Gtk::ComboBoxText* security_combo_ = nullptr;
  Gtk::CheckButton* hiddenCheck_ = nullptr;
  // Lets setScope() find the button that belongs to a scope.
  std::vector<std::pair<DeployScope, Gtk::RadioButton*>> radios_;
  Gtk::Box* roomsetBox_ = nullptr;
  Gtk::ComboBoxText* roomsetCombo_ = nullptr;
  std::unique_ptr<Gtk::Widget> deployments_;
  Gtk::Label* error_ = nullptr;
  // Null in create mode, where there is nothing to delete.
  Gtk::Button* delete_ = nullptr;
  Gtk::Box* inUseBanner_ = nullptr;
  Gtk::Button* cancel_ = nullptr;
  Gtk::Button* primary_ = nullptr;
  Gtk::Spinner* primarySpinner_ = nullptr;
  Gtk::Button* refresh_ = nullptr;
  Gtk::Spinner* scanSpinner_ = nullptr;
  Gtk::Label* scanStatus_ = nullptr;
  // Destroyed before all other members, so the reaction ends and the tokens turn false while the
  // widgets and stores still exist.
  ui::Scope scope_;  // last
};

}  // namespace

// The caller owns the panel. `locator` is kept by reference and must outlive it.
std::unique_ptr<Gtk::Widget> makeWifiConfigurationFormPanel(ulvi::di::ServiceLocator& locator, ui::DialogHandle handle,
                                                            WifiFormOptions options) {
  return std::make_unique<WifiConfigurationFormPanel>(locator, std::move(handle), std::move(options));
}

void openWifiConfigurationForm(ulvi::di::ServiceLocator& locator, ui::OverlayHost& host, WifiFormOptions options) {
  // Read before `options` is moved into the builder below.
  std::string barrier = options.configuration ? "WifiConfigEdit" : "WifiConfigCreate";
  // Captures the locator by reference and owns the options. The panel gets a copy of them, so the
  // builder remains usable after a call.
  ui::DialogBuilder builder = [&locator, o = std::move(options)](ui::DialogHandle handle) {
    return makeWifiConfigurationFormPanel(locator, std::move(handle), o);
  };
  // The card follows the stores: nothing waits for the panel's answer.
  ui::TevraDialogManager::showSlideDialog(host, std::move(builder), std::move(barrier)).detach();
}

}  // namespace tevra::admin::sotra::network
