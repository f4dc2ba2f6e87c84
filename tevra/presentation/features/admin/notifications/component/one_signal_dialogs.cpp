/*
 * Shows and saves push notification settings, in a dialog of its own and in two cards for the
 * channel dialog. The dialog first shows a spinner while a coroutine reads the stored settings
 * into observables, then builds its cards from them; the widgets write the user's changes into
 * those observables, and saving turns them back into stored flags. The widgets' coroutines take a
 * token from the scope before they first wait and check it after each wait, since the widget may
 * be gone by then. One set of events applies to all chosen care units.
 */
#include "tevra/presentation/features/admin/notifications/component/one_signal_dialogs.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <any>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/user/section_card.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/onesignal/one_signal_service.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::notifications {

namespace {

using base::json::Json;
using ChannelOrganization = std::shared_ptr<ulvi::ObservableOrganization>;

constexpr std::uint32_t kPushTeal = 0xFF4CB3B3;

// event is the number kept in events_ and used in widget names, while flag is the key in the
// stored settings, so event 0 is stored as subscribeEvent_4. titleKey and subtitleKey are
// translation keys. A coreOnly event is offered and saved only when pushIsCore() holds for the
// organization.
struct PushEvent {
  int event;
  const char* flag;
  const char* titleKey;
  const char* subtitleKey;
  bool coreOnly;
};

// Fall and bed exit under the keys the channel dialog's push save writes too.
constexpr PushEvent kPushEvents[] = {
    {0, "subscribeEvent_4", "onesignal.event.fall", "onesignal.event.fall_subtitle", false},
    {1, "subscribeEvent_5", "onesignal.event.bed_exit", "onesignal.event.bed_exit_subtitle", false},
    {2, "subscribeEvent_6", "onesignal.event.long_term_exit", "onesignal.event.long_term_exit_subtitle", false},
    {3, "subscribeEvent_7", "onesignal.event.no_bed_return", "onesignal.event.no_bed_return_subtitle", false},
    {4, "subscribeSensorUp", "onesignal.event.sensor_up", "onesignal.event.sensor_up_subtitle", true},
    {5, "subscribeSensorDown", "onesignal.event.sensor_down", "onesignal.event.sensor_down_subtitle", true},
};

void pushLog(const std::string& line) { ulvi::Logger::instance().debug("[OneSignalSimpleDialog] " + line); }

// The text is shown as given, so callers translate it first; a line filled by a reaction starts
// empty. The label is managed and belongs to the container it is packed into.
Gtk::Label* pushTextLine(const std::string& text, const char* cls = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (cls) label->get_style_context()->add_class(cls);
  return label;
}

bool pushIsCore(const ChannelOrganization& org) { return org && org->apiInstanceType() == ulvi::ApiType::ulvicore; }

// The organization's care units that get a chip: labelled, and not hidden by a leading "_".
std::vector<std::string> pushVisibleUnits(const ChannelOrganization& org) {
  std::vector<std::string> out;
  if (!org) return out;
  if (auto list = org->roomSets())
    for (const auto& rs : *list) {
      const auto label = rs ? rs->label() : std::nullopt;
      // Labels of North, none, an empty text and _Archive give just North. Order is kept, and a
      // label found twice is listed twice.
      if (label && !label->empty() && !label->starts_with("_")) out.push_back(*label);
    }
  return out;
}

// Puts value in or takes it out, working on a copy that is handed back by one set(). Repeating a
// call leaves the same list: 2 switched on in {0, 2} gives {0, 2}, and switched off gives {0}.
template <class T>
void pushToggle(base::rx::Observable<std::vector<T>>& list, const T& value, bool on) {
  auto items = list.peek();
  auto it = std::find(items.begin(), items.end(), value);
  if (on && it == items.end()) items.push_back(value);
  if (!on && it != items.end()) items.erase(it);
  list.set(std::move(items));
}

// Lives in two stages: the constructor builds the header and spinner and starts load(), and
// showSettings() later swaps the spinner for the cards and footer. The content widgets are thus
// missing until loading has ended, while the header's close button works from the start.
class OneSignalSimpleDialog final : public Gtk::Box {
 public:
  OneSignalSimpleDialog(ui::DialogHandle handle, ui::OverlayHost& host, OneSignalSettingsServices services)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
        handle_(std::move(handle)),
        host_(host),
        services_(std::move(services)) {
    // Missing services fall back to the app-wide ones; the organization is looked up at each call,
    // and is null when no provider is registered.
    if (!services_.currentOrganization)
      services_.currentOrganization = []() -> ChannelOrganization {
        auto fleet = ulvi::di::ServiceLocator::current().tryGet<ulvi::CurrentOrganizationInterface>();
        return fleet ? fleet->currentOrganization() : nullptr;
      };
    if (!services_.service) services_.service = ulvi::OneSignalService::instance();
    set_name("oneSignalSimpleDialog");
    get_style_context()->add_class("onesignal-dialog");

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    header->get_style_context()->add_class("notification-dialog-header");
    header->pack_start(*ui::tevraSvgPicture(ui::iconAsset("notifications_icon"), 28, kPushTeal), Gtk::PACK_SHRINK);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    titles->pack_start(*pushTextLine(ui::tr("onesignal.title"), "title-medium"), Gtk::PACK_SHRINK);
    titles->pack_start(*pushTextLine(ui::tr("onesignal.subtitle"), "dim-label"), Gtk::PACK_SHRINK);
    header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
    auto* close = ui::named<Gtk::Button>("onesignal_close_button");
    close->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 20));
    close->set_relief(Gtk::RELIEF_NONE);
    close->get_accessible()->set_name(ui::tr("common.dialog.action.close"));
    header->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    auto* spinner = ui::named<Gtk::Spinner>("onesignal_loading");
    spinner->set_size_request(32, 32);
    spinner->set_vexpand(true);
    spinner->start();
    loading_ = spinner;
    pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
    show_all();

    scope_.connect(close->signal_clicked(), [this] { closeUnlessSaving(); });
    // The handler is given to the dialog handle, not kept in scope_, so it checks the token in
    // case it is called after this widget is gone.
    handle_.onPopAttempt([this, alive = scope_.token()] {
      if (alive) closeUnlessSaving();
    });
    // Runs last, because showSettings() at the end of load() removes the spinner that loading_
    // points to.
    load().detach();
  }

 private:
  // Serves the close button, the cancel button and the pop attempt alike. While a save is running
  // it does nothing, so the dialog stays to show the result. This close() carries no value, unlike
  // the one that ends save().
  void closeUnlessSaving() {
    if (!saving_.peek()) handle_.close();
  }

  // Reads the stored settings into enabled_, events_ and units_, then builds the form. A failure
  // in either request still leads to the form, with push off and nothing chosen.
  base::async::Task<void> load() {
    auto alive = scope_.token();
    const ChannelOrganization org = base::rx::untracked([&] { return services_.currentOrganization(); });
    if (!org) {
      pushLog("No current organization: the settings stay unread");
      co_return;
    }
    const std::string label = base::rx::untracked([&] { return org->organizationLabel(); });
    bool enabled = false;
    std::vector<int> events;
    std::vector<std::string> units;
    try {
      auto enabledStatus = services_.service->getOrganizationEnabledStatus(label);
      enabled = co_await enabledStatus;
      if (!alive) co_return;
      auto loading = services_.service->loadNotificationSettings();
      const Json settings = co_await loading;
      if (!alive) co_return;
      pushLog("Settings loaded, enabled=" + std::string(enabled ? "true" : "false"));
      // The stored shape is organization label, then care unit, then flags, as in {"Oak House":
      // {"North": {"subscribeEvent_4": true}}}. When this organization has no entry, events and
      // units stay empty.
      const Json byOrg = settings.value("event_settings_by_org_and_roomset", Json::object());
      if (byOrg.is_object() && byOrg.contains(label) && byOrg[label].is_object()) {
        // The events of the units are merged. With fall set in North and bed exit in South, events
        // becomes {0, 1} and units {North, South}. A unit whose flags are all false is still
        // chosen.
        for (const auto& [unit, flags] : byOrg[label].items()) {
          if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
          for (const auto& e : kPushEvents)
            if (flags.is_object() && flags.value(e.flag, false) &&
                std::find(events.begin(), events.end(), e.event) == events.end())
              events.push_back(e.event);
        }
      }
    } catch (const std::exception& e) {
      if (!alive) co_return;
      pushLog(std::string("❌ Error loading existing settings: ") + e.what());
      // The lists may be half filled when the error comes, so they are reset together with
      // enabled.
      enabled = false;
      events.clear();
      units.clear();
    }
    base::rx::Batch batch;
    enabled_.set(enabled);
    events_.set(std::move(events));
    units_.set(std::move(units));
    showSettings(org);
  }

  void showSettings(const ChannelOrganization& org) {
    // Taking the managed spinner out of the box releases it, so the pointer must not be used
    // again.
    remove(*loading_);
    loading_ = nullptr;
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
    cards->set_margin_top(24);
    cards->set_margin_bottom(24);
    cards->set_margin_start(24);
    cards->set_margin_end(24);
    cards->pack_start(*statusCard(), Gtk::PACK_SHRINK);
    cards->pack_start(*eventsCard(pushIsCore(org)), Gtk::PACK_SHRINK);
    cards->pack_start(*scopeCard(org), Gtk::PACK_SHRINK);
    scroll->add(*cards);
    // Set before the reaction on saving_ below, which uses it.
    content_ = scroll;
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    footer->get_style_context()->add_class("notification-dialog-footer");
    footer->set_halign(Gtk::ALIGN_END);
    auto* cancel = ui::named<Gtk::Button>("onesignal_cancel_button", ui::tr("tevra.cancel"));
    auto* saveButton = ui::named<Gtk::Button>("onesignal_save_button", ui::tr("tevra.save"));
    saveButton->get_style_context()->add_class("suggested-action");
    footer->pack_start(*cancel, Gtk::PACK_SHRINK);
    footer->pack_start(*saveButton, Gtk::PACK_SHRINK);
    pack_start(*footer, Gtk::PACK_SHRINK);
    // Lines marked no_show_all stay out of this call and are shown by their own reactions.
    show_all();

    scope_.connect(cancel->signal_clicked(), [this] { closeUnlessSaving(); });
    scope_.connect(saveButton->signal_clicked(), [this] { save().detach(); });
    // While a save runs the form is locked, so the user cannot change the values that save() reads
    // before and after its waits.
    scope_.react([this] { return saving_.get(); },
                 [this, cancel, saveButton](bool saving) {
                   cancel->set_sensitive(!saving);
                   saveButton->set_sensitive(!saving);
                   content_->set_sensitive(!saving);
                 });
  }

  // The switch writes enabled_, and the reaction updates the texts, the style and the switch from
  // it, so enabled_ remains the one source of the state.
  Gtk::Widget* statusCard() {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    box->get_style_context()->add_class("onesignal-status");
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = pushTextLine("", "title-small");
    auto* description = pushTextLine("", "dim-label");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    texts->pack_start(*description, Gtk::PACK_SHRINK);
    box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* toggle =
        ui::customSwitcher("onesignal_enabled_switch", enabled_.peek(), [this](bool on) { enabled_.set(on); });
    box->pack_end(ui::asWidget(*toggle), Gtk::PACK_SHRINK);
    body->pack_start(*box, Gtk::PACK_SHRINK);
    auto* note = pushTextLine(ui::tr("onesignal.permission_note"), "dim-label");
    note->set_no_show_all(true);
    body->pack_start(*note, Gtk::PACK_SHRINK);
    scope_.react(
        [this] { return enabled_.get(); },
        [box, title, description, toggle, note](bool on) {
          title->set_text(ui::tr(on ? "admin.channel.status.enabled_title" : "admin.channel.status.disabled_title"));
          description->set_text(
              ui::tr(on ? "admin.channel.status.enabled_description" : "admin.channel.status.disabled_description"));
          ui::setSwitcherValue(*toggle, on);
          note->set_visible(on);
          auto style = box->get_style_context();
          if (on)
            style->add_class("enabled");
          else
            style->remove_class("enabled");
        });
    return admin::user::sectionCard("onesignal_status_card", ui::tr("onesignal.status_card"), std::nullopt, *body);
  }

  // An event hidden here may still be in events_ from the stored settings; save() filters by the
  // same rule.
  Gtk::Widget* eventsCard(bool core) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    for (const auto& e : kPushEvents) {
      if (e.coreOnly && !core) continue;
      auto* item = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      item->get_style_context()->add_class("onesignal-event");
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(*pushTextLine(ui::tr(e.titleKey)), Gtk::PACK_SHRINK);
      texts->pack_start(*pushTextLine(ui::tr(e.subtitleKey), "dim-label"), Gtk::PACK_SHRINK);
      item->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      auto* check = ui::named<Gtk::CheckButton>("onesignal_event:" + std::to_string(e.event));
      check->get_accessible()->set_name(ui::tr(e.titleKey));
      item->pack_end(*check, Gtk::PACK_SHRINK);
      const int event = e.event;
      // bindActive() joins the box to events_ both ways: membership in the list decides the tick,
      // and a click adds or removes the number.
      ui::bindActive(
          scope_, *check,
          [this, event] {
            const auto& chosen = events_.get();
            return std::find(chosen.begin(), chosen.end(), event) != chosen.end();
          },
          [this, event](bool on) { pushToggle(events_, event, on); });
      scope_.react(
          [this, event] {
            const auto& chosen = events_.get();
            return std::find(chosen.begin(), chosen.end(), event) != chosen.end();
          },
          [item](bool on) {
            if (on)
              item->get_style_context()->add_class("selected");
            else
              item->get_style_context()->remove_class("selected");
          });
      body->pack_start(*item, Gtk::PACK_SHRINK);
    }
    return admin::user::sectionCard("onesignal_events_card", ui::tr("onesignal.events_card"), std::nullopt, *body);
  }

  // The chips are rebuilt when the care units change, while units_ keeps the choice by label, so a
  // unit that goes and comes back under the same label is still chosen.
  Gtk::Widget* scopeCard(const ChannelOrganization& org) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* all = ui::named<Gtk::Button>("onesignal_select_all", ui::tr("tevra.select_all"));
    auto* none = ui::named<Gtk::Button>("onesignal_clear", ui::tr("tevra.clear_selection"));
    for (auto* b : {all, none}) {
      b->set_relief(Gtk::RELIEF_NONE);
      actions->pack_start(*b, Gtk::PACK_SHRINK);
    }
    body->pack_start(*actions, Gtk::PACK_SHRINK);
    body->pack_start(*pushTextLine(ui::tr("onesignal.care_units"), "notification-form-caption"), Gtk::PACK_SHRINK);
    // The chips follow the organization's care units; what is chosen is kept apart from them.
    chips_ = std::make_unique<ui::Observer>([this, org]() -> std::unique_ptr<Gtk::Widget> {
      // Reading the room sets inside the observer's builder is what makes it run again when they
      // change.
      const auto labels = pushVisibleUnits(org);
      if (labels.empty()) {
        auto empty = std::make_unique<Gtk::Label>(ui::tr("onesignal.no_care_unit"));
        empty->set_xalign(0);
        empty->show();
        return empty;
      }
      auto flow = std::make_unique<Gtk::FlowBox>();
      flow->set_selection_mode(Gtk::SELECTION_NONE);
      flow->set_row_spacing(8);
      flow->set_column_spacing(8);
      flow->set_max_children_per_line(8);
      // Replacing the scope ends the bindings of the chips built before, whose buttons are being
      // replaced.
      chipScope_ = std::make_unique<ui::Scope>();
      for (const auto& label : labels) {
        auto* chip = ui::named<Gtk::ToggleButton>("onesignal_unit:" + label, label);
        chip->get_style_context()->add_class("notification-tab");
        ui::bindActive(
            *chipScope_, *chip,
            [this, label] {
              const auto& chosen = units_.get();
              return std::find(chosen.begin(), chosen.end(), label) != chosen.end();
            },
            [this, label](bool on) { pushToggle(units_, label, on); });
        flow->add(*chip);
      }
      flow->show_all();
      return flow;
    });
    body->pack_start(*chips_, Gtk::PACK_SHRINK);
    auto* warning = pushTextLine(ui::tr("admin.channel.validation.select_at_least_one_roomset"), "onesignal-warning");
    warning->set_name("onesignal_scope_warning");
    warning->set_no_show_all(true);
    body->pack_start(*warning, Gtk::PACK_SHRINK);
    scope_.react([this] { return units_.get().empty(); }, [warning](bool empty) { warning->set_visible(empty); });
    // Reads the units at the click, so it takes in those added since the dialog opened. It
    // replaces the list, which drops chosen labels that have no chip.
    scope_.connect(all->signal_clicked(), [this, org] { units_.set(pushVisibleUnits(org)); });
    scope_.connect(none->signal_clicked(), [this] { units_.set({}); });
    return admin::user::sectionCard("onesignal_scope_card", ui::tr("onesignal.scope_card"), std::nullopt, *body);
  }

  // Checks the choice, asks for permission when push is on, then writes the settings and closes
  // with the enabled value. From saving_.set(true) on, a path that leaves the dialog open sets
  // saving_ back to false, or the form would stay locked.
  base::async::Task<void> save() {
    if (saving_.peek()) co_return;
    // With push off an empty choice is accepted, so it can be switched off without picking a unit.
    if (enabled_.peek() && units_.peek().empty()) {
      host_.showSnackBar("admin.channel.validation.select_at_least_one_roomset", ui::SnackBarKind::warning);
      co_return;
    }
    auto alive = scope_.token();
    saving_.set(true);
    try {
      if (enabled_.peek()) {
        auto asking = services_.service->requestNotificationPermission();
        const bool granted = co_await asking;
        if (!alive) co_return;
        if (!granted) {
          host_.showSnackBar("onesignal.permission_denied", ui::SnackBarKind::error);
          saving_.set(false);
          co_return;
        }
      }
      const ChannelOrganization org = base::rx::untracked([&] { return services_.currentOrganization(); });
      if (!org) {
        host_.showSnackBar("onesignal.no_organization", ui::SnackBarKind::error);
        saving_.set(false);
        co_return;
      }
      ulvi::OneSignalNotificationSettings settings;
      settings.enabled = enabled_.peek();
      const std::string label = base::rx::untracked([&] { return org->organizationLabel(); });
      settings.notificationOrganizations = {label};
      const bool core = base::rx::untracked([&] { return pushIsCore(org); });
      Json byUnit = Json::object();
      for (const auto& unit : units_.peek()) {
        // The care unit of that label, else the organization's first one.
        std::string key;
        // The full list is searched here, so a unit whose label starts with _ is still matched
        // although it has no chip.
        base::rx::untracked([&] {
          if (auto list = org->roomSets()) {
            for (const auto& rs : *list)
              if (rs && rs->label() == unit) key = unit;
            // With North first in the list, a stored unit Old that no longer exists is saved under
            // North. If North is chosen too, the second write to that key holds the same flags. A
            // first room set without a label is keyed by its oid.
            if (key.empty() && !list->empty() && list->peek().front())
              key = list->peek().front()->label().value_or(list->peek().front()->oid());
          }
        });
        // The key is still empty when there is no room set to fall back on; the unit is then
        // skipped.
        if (key.empty()) continue;
        Json flags = Json::object();
        // Only true flags are written, as load() reads a missing one as false. Events {0, 4} give
        // subscribeEvent_4 and subscribeSensorUp on a core organization, and subscribeEvent_4
        // alone elsewhere.
        for (const auto& e : kPushEvents)
          if ((!e.coreOnly || core) &&
              std::find(events_.peek().begin(), events_.peek().end(), e.event) != events_.peek().end())
            flags[e.flag] = true;
        if (!flags.empty()) byUnit[key] = flags;
      }
      if (!byUnit.empty()) settings.eventSettingsByOrgAndRoomset[label] = byUnit;
      auto saving = services_.service->saveNotificationSettings(std::move(settings));
      co_await saving;
      if (!alive) co_return;
      host_.showSnackBar("onesignal.saved", ui::SnackBarKind::success);
      saving_.set(false);
      // The value closing the dialog is what showOneSignalSimpleDialog() returns, true or false by
      // the switch.
      handle_.close(enabled_.peek());
    } catch (const std::exception& e) {
      if (!alive) co_return;
      // The message is already translated and joined to the error's own words, so it goes through
      // the call that takes a text, not a key.
      host_.showSnackBarText(ui::tr("onesignal.save_error") + " " + e.what(), ui::SnackBarKind::error);
      saving_.set(false);
    }
  }

  ui::DialogHandle handle_;
  // Kept by reference: the host has to outlive the dialog.
  ui::OverlayHost& host_;
  OneSignalSettingsServices services_;
  base::rx::Observable<bool> enabled_{false, "_OneSignalSimpleDialogState.enabled"};
  // Numbers from PushEvent::event, one choice shared by the chosen units.
  base::rx::Observable<std::vector<int>> events_{{}, "_OneSignalSimpleDialogState.selectedEvents"};
  // Care unit labels. It can hold labels without a chip, since load() takes the units named in the
  // stored settings.
  base::rx::Observable<std::vector<std::string>> units_{{}, "_OneSignalSimpleDialogState.selectedCareUnits"};
  // True while save() runs; it blocks closing, a second save and editing.
  base::rx::Observable<bool> saving_{false, "_OneSignalSimpleDialogState.saving"};
  Gtk::Widget* loading_ = nullptr;
  Gtk::Widget* content_ = nullptr;
  // Bindings of the chips now shown, kept apart from scope_ because chips are rebuilt during the
  // dialog's life.
  std::unique_ptr<ui::Scope> chipScope_;
  std::unique_ptr<ui::Observer> chips_;
  // Destroyed first, as members go in reverse order, so reactions and connections end before the
  // observables and widgets they use.
  ui::Scope scope_;  // last
};

// ---- the channel dialog's push sections ----

class OneSignalPropertiesSection final : public Gtk::Box {
 public:
  // A null service means the shared instance. onValid is called with true a single time, since the
  // section has no field that could be wrong.
  OneSignalPropertiesSection(std::function<void(bool)> onValid, std::shared_ptr<ulvi::OneSignalService> service)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
        service_(service ? std::move(service) : ulvi::OneSignalService::instance()) {
    pack_start(*pushTextLine(ui::tr("admin.channel.type"), "notification-form-caption"), Gtk::PACK_SHRINK);
    auto* type = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    type->get_style_context()->add_class("onesignal-type");
    type->pack_start(*ui::tevraSvgPicture(ui::iconAsset("phone"), 24, kPushTeal), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*pushTextLine(ui::tr("notifications.push_mobile")), Gtk::PACK_SHRINK);
    texts->pack_start(*pushTextLine(ui::tr("notifications.push_mobile_description"), "dim-label"), Gtk::PACK_SHRINK);
    type->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*type, Gtk::PACK_SHRINK);
    pack_start(*pushTextLine(ui::tr("notifications.permission_status"), "notification-form-caption"), Gtk::PACK_SHRINK);
    status_ = std::make_unique<ui::Observer>([this] { return statusBox(); });
    pack_start(*status_, Gtk::PACK_SHRINK);
    pack_start(*pushTextLine(ui::tr("notifications.onesignal_info"), "onesignal-note"), Gtk::PACK_SHRINK);
    show_all();
    checkPermission();
    if (onValid) onValid(true);
  }

 private:
  // Four states: checking, unknown, granted and refused. granted_ is an optional, so an empty one
  // is tested before its value is read; the refused state alone offers a button to ask.
  std::unique_ptr<Gtk::Widget> statusBox() {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    box->set_name("onesignal_permission_status");
    if (checking_.get()) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      box->pack_start(*spinner, Gtk::PACK_SHRINK);
      box->pack_start(*pushTextLine(ui::tr("notifications.checking_permission")), Gtk::PACK_SHRINK);
    } else if (!granted_.get()) {
      box->pack_start(*ui::tevraSvgPicture(ui::iconAsset("info-outline"), 18), Gtk::PACK_SHRINK);
      box->pack_start(*pushTextLine(ui::tr("notifications.permission_unknown"), "dim-label"), Gtk::PACK_SHRINK);
    } else if (*granted_.get()) {
      box->pack_start(*ui::tevraSvgPicture(ui::iconAsset("check-circle-outline"), 18), Gtk::PACK_SHRINK);
      box->pack_start(*pushTextLine(ui::tr("notifications.permission_granted")), Gtk::PACK_SHRINK);
    } else {
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      line->pack_start(*ui::tevraSvgPicture(ui::iconAsset("warning-outline"), 18), Gtk::PACK_SHRINK);
      line->pack_start(*pushTextLine(ui::tr("notifications.permission_denied")), Gtk::PACK_SHRINK);
      column->pack_start(*line, Gtk::PACK_SHRINK);
      auto* ask = ui::named<Gtk::Button>("onesignal_request_permission", ui::tr("notifications.request_permission"));
      // Not kept in scope_: the connection belongs to the button, which is replaced with the box.
      ask->signal_clicked().connect([this] { requestPermission().detach(); });
      column->pack_start(*ask, Gtk::PACK_SHRINK);
      box->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
    }
    box->show_all();
    return box;
  }

  // This platform has no query of the permission: the check fails and the status stays unknown.
  void checkPermission() {
    checking_.set(true);
    checking_.set(false);
  }

  // Asks the service and tells the answer in a snack bar: a refusal is a warning, while a request
  // that throws is an error.
  base::async::Task<void> requestPermission() {
    auto alive = scope_.token();
    try {
      auto asking = service_->requestNotificationPermission();
      const bool granted = co_await asking;
      if (!alive) co_return;
      checkPermission();
      // The host is searched from the widget after the wait, and without one the answer goes
      // unshown.
      if (auto* host = ui::OverlayHost::of(*this))
        host->showSnackBar(granted ? "notifications.permission_granted" : "notifications.permission_denied",
                           granted ? ui::SnackBarKind::success : ui::SnackBarKind::warning);
    } catch (const std::exception&) {
      if (!alive) co_return;
      if (auto* host = ui::OverlayHost::of(*this))
        host->showSnackBar("notifications.permission_error", ui::SnackBarKind::error);
    }
  }

  std::shared_ptr<ulvi::OneSignalService> service_;
  base::rx::Observable<bool> checking_{true, "_OneSignalPropertiesSectionState.checking"};
  base::rx::Observable<std::optional<bool>> granted_{std::nullopt, "_OneSignalPropertiesSectionState.status"};
  std::unique_ptr<ui::Observer> status_;
  ui::Scope scope_;  // last
};

}  // namespace

// Gives the saved on or off state, or nothing when the dialog was closed without saving. The host
// is captured as a pointer and has to last until the dialog has closed.
base::async::Task<std::optional<bool>> showOneSignalSimpleDialog(ui::OverlayHost& host,
                                                                 OneSignalSettingsServices services) {
  ui::OverlayHost* where = &host;
  ui::DialogBuilder build = [where, services](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<OneSignalSimpleDialog>(std::move(handle), *where, services);
  };
  auto shown = ui::TevraDialogManager::showSlideDialog(host, std::move(build), "OneSignalSettings");
  const std::any result = co_await shown;
  // The cast by pointer gives null instead of throwing when the result holds no bool, which is how
  // a plain close() is told from a saved false.
  if (const bool* enabled = std::any_cast<bool>(&result)) co_return *enabled;
  co_return std::nullopt;
}

Gtk::Widget* oneSignalPropertiesSection(std::function<void(bool)> onValid,
                                        std::shared_ptr<ulvi::OneSignalService> service) {
  auto* section = Gtk::make_managed<OneSignalPropertiesSection>(std::move(onValid), std::move(service));
  return admin::user::sectionCard("notification_channel_properties_section", ui::tr("admin.channel.properties"),
                                  std::nullopt, *section);
}

// Fixed texts only: nothing here is bound or editable, so it takes neither a store nor a scope.
Gtk::Widget* oneSignalGeneralPropertiesSection() {
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  body->pack_start(*pushTextLine(ui::tr("admin.channel.name"), "notification-form-caption"), Gtk::PACK_SHRINK);
  auto* name = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  name->get_style_context()->add_class("onesignal-type");
  name->pack_start(*ui::tevraSvgPicture(ui::iconAsset("phone"), 24, kPushTeal), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = pushTextLine(ui::tr("onesignal.title"));
  title->set_name("onesignal_channel_name");
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  texts->pack_start(*pushTextLine(ui::tr("onesignal.subtitle"), "dim-label"), Gtk::PACK_SHRINK);
  name->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* badge = pushTextLine(ui::tr("onesignal.read_only"), "badge");
  badge->set_valign(Gtk::ALIGN_CENTER);
  name->pack_end(*badge, Gtk::PACK_SHRINK);
  body->pack_start(*name, Gtk::PACK_SHRINK);
  body->pack_start(*pushTextLine(ui::tr("onesignal.name_note"), "onesignal-note"), Gtk::PACK_SHRINK);
  return admin::user::sectionCard("notification_general_section", ui::tr("admin.general.properties"), std::nullopt,
                                  *body);
}

}  // namespace tevra::admin::notifications
