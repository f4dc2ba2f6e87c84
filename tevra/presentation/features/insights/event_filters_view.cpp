/*
 * Builds the filter controls of the insights screens: a wide row of dropdowns, a narrow button
 * with a bottom sheet, a statistics bar, and the section that joins toolbar, mode link, notice and
 * filters. A choice is written to its store at once; reactions held in a scope then read the store
 * back and update texts, marks and visibility. Rows are made inside observers, which make them
 * again when a value read tracked during the build changes, so store reads mostly sit in
 * callbacks. The range picker and the reset run as detached coroutines over the overlay host.
 */
#include "tevra/presentation/features/insights/event_filters_view.h"

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <exception>

#include "base/i18n/local_time.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/syncer/sp/alert_cache_manager.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notification/notification_events_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::insights {

namespace {

constexpr std::uint32_t kTeal = 0xFF4CB3B3;
constexpr std::uint32_t kOrange = 0xFFFF9800;

// A box that holds the scope of what it shows, so reactions end with the widgets they touch.
struct ScopedBox : Gtk::Box {
  explicit ScopedBox(Gtk::Orientation o = Gtk::ORIENTATION_HORIZONTAL, int spacing = 8) : Gtk::Box(o, spacing) {}
  // A member of the derived class goes before the Gtk::Box base is torn down, so the reactions end
  // while the child widgets still exist.
  ui::Scope scope;
};

// The same holder for a row that wraps; the statistics bar is built in it.
struct ScopedFlow : Gtk::FlowBox {
  ui::Scope scope;
};

// Depth-first search that tests the root itself first and returns null when nothing has the name.
// dropdown() uses it to reach the label inside the common button, which is looked up as the key
// plus "Label".
Gtk::Widget* findNamed(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return &root;
  if (auto* c = dynamic_cast<Gtk::Container*>(&root)) {
    for (auto* child : c->get_children()) {
      if (auto* found = findNamed(*child, name)) return found;
    }
  }
  return nullptr;
}

// An injected clock wins over the system clock, so a preset such as today can be computed for a
// fixed moment.
TimePoint nowOf(const EventFilterServices& s) { return s.now ? s.now() : base::sys::Clock::current().now(); }

// Null both without a fleet store and when the store has no current organization. Called while an
// observer builds, it also ties that build to the organization.
OrganizationPtr currentOrganization(const EventFilterServices& s) {
  return s.fleet ? s.fleet->currentOrganization() : nullptr;
}

std::string localeOf(const EventFilterServices& s, bool withCountry) { return s.locale ? s.locale(withCountry) : "en"; }

// A dropdown whose text and markers follow `model` without being rebuilt, so a multi-choice list stays open
// while its choices are written to the store. `markers`: the check icon and accent fill while active, else
// the border; otherwise always bordered.
struct Dropdown {
  std::string key{};
  std::vector<std::string> items{};
  // The alternative to `items`: a function for lists whose choices can change while the row
  // stands, such as rooms and care units.
  std::function<std::vector<std::string>()> listItems{};
  std::function<bool(const std::string&)> isSelected{};
  std::function<void(const std::string&)> onSelect{};
  std::function<DropdownModel()> model{};
  // Turns an item into its shown text where the two differ: the rooms list has ids as items and
  // shows their labels.
  std::function<std::string(const std::string&)> itemText{};
  bool markers = false;
  bool multi = false;
  bool selectAllNone = false;
  std::function<void()> onSelectAll{};
  std::function<void()> onSelectNone{};
  int width = 200;
};

// Makes the button once and leaves later changes to one reaction on the model's text and active
// flag. The reaction holds plain pointers to the button and its parts, so `scope` must not outlive
// them; callers pass the scope of the box that the button is packed into.
Gtk::Widget* dropdown(ui::Scope& scope, Dropdown d) {
  ui::CommonDropdownOptions o;
  o.items = std::move(d.items);
  o.listItems = std::move(d.listItems);
  o.itemText = std::move(d.itemText);
  o.isSelected = std::move(d.isSelected);
  o.onSelect = std::move(d.onSelect);
  o.multiSelect = d.multi;
  o.showSelectAllNone = d.selectAllNone;
  o.onSelectAll = std::move(d.onSelectAll);
  o.onSelectNone = std::move(d.onSelectNone);
  o.width = d.width;
  // With markers the border is switched by the reaction below, which swaps the "bordered" and
  // "filter-active" classes.
  o.showBorder = !d.markers;
  Gtk::Image* check = nullptr;
  if (d.markers) {
    check = ui::tevraSvgPicture("assets/icons/v2/check_icon_filled.svg", 16, kTeal);
    check->set_name(d.key + "Check");
    o.leading = check;
  }
  auto& w = ui::asWidget(*ui::commonDropdownButton(d.key, std::move(o)));
  auto* label = dynamic_cast<Gtk::Label*>(findNamed(w, d.key + "Label"));
  // The rows call show_all() once they are built, which would show the check on an inactive filter
  // too. Excluded from that, it is visible only as the reaction sets it.
  if (check) check->set_no_show_all(true);
  // `model` runs twice for one pair, so it has to be a plain read without side effects.
  scope.react([model = std::move(d.model)] { return std::pair(model().buttonText, model().active); },
              [&w, label, check, markers = d.markers](const std::pair<std::string, bool>& v) {
                if (label) label->set_text(v.first);
                w.get_accessible()->set_name(v.first);
                // Without markers `check` is null and the style stays as built, so this return
                // also guards the last line.
                if (!markers) return;
                auto style = w.get_style_context();
                if (v.second) {
                  style->remove_class("bordered");
                  style->add_class("filter-active");
                } else {
                  style->remove_class("filter-active");
                  style->add_class("bordered");
                }
                check->set_visible(v.second);
              });
  return &w;
}

// `onPressed` moves into the button's signal and lives as long as the button, so whatever it
// captures must last that long too.
Gtk::Button* clearButton(std::string_view key, std::string_view textKey, std::function<void()> onPressed) {
  auto* b = ui::named<Gtk::Button>(key);
  b->set_relief(Gtk::RELIEF_NONE);
  b->get_style_context()->add_class("filters-clear");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->pack_start(*ui::tevraSvgPicture("assets/icons/v2/close.svg", 16), Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr(textKey)), Gtk::PACK_SHRINK);
  b->add(*row);
  b->signal_clicked().connect(std::move(onPressed));
  return b;
}

// Takes the place of a filter row whose build threw. It wraps, since an exception's text can be
// longer than the row is wide.
std::unique_ptr<Gtk::Widget> errorLine(const std::string& text) {
  auto label = std::make_unique<Gtk::Label>(text);
  label->set_name("filtersError");
  label->set_xalign(0);
  label->set_line_wrap(true);
  return label;
}

// The custom range of the alert filters: the picker, then the range and its key; nothing when dismissed.
base::async::Task<void> pickAlertRange(Gtk::Widget& context, EventFilterServices s, bool withCountry) {
  // `s` is a copy in the coroutine's frame: the caller runs this detached and returns while the
  // picker is still open, so a reference to its services could be gone by the time the range
  // arrives.
  const auto initial = s.filters->dateRange();
  auto filters = s.filters;
  std::optional<ulvi::DateRange> picked;
  // An injected picker replaces the built-in dialog. It gets the stored range and the locale, but
  // neither the time nor the zone.
  if (s.pickRange) {
    picked = co_await s.pickRange(context, initial, localeOf(s, withCountry));
  } else {
    picked = co_await pickDateRange(context, initial, localeOf(s, withCountry), nowOf(s), s.timeZone);
  }
  if (!picked) co_return;
  // `{}` leaves the model without an organization source; it is made here just to hand the range
  // to the store.
  AlertFilterModels(*filters, {}).chooseCustomRange(*picked);
}

base::async::Task<void> pickNotificationRange(Gtk::Widget& context, EventFilterServices s) {
  std::optional<ulvi::DateRange> initial;
  // The stored ends are read as civil fields and turned into instants by taking them as local time
  // in `timeZone`, which is what the picker works with. At two hours ahead of UTC, 5 March 00:00
  // becomes 4 March 22:00 UTC. With no stored range `initial` stays empty, and the built-in picker
  // opens both calendars on today.
  if (const auto& r = s.notificationEvents->dateRange()) {
    const auto a = ulvi::wire::civilTimeOf(r->start);
    const auto b = ulvi::wire::civilTimeOf(r->end);
    initial = ulvi::DateRange{
        base::i18n::fromLocal(static_cast<int>(a.year), a.month, a.day, a.hour, a.minute, a.second, s.timeZone),
        base::i18n::fromLocal(static_cast<int>(b.year), b.month, b.day, b.hour, b.minute, b.second, s.timeZone)};
  }
  std::optional<ulvi::DateRange> picked;
  if (s.pickRange) {
    picked = co_await s.pickRange(context, initial, localeOf(s, true));
  } else {
    picked = co_await pickDateRange(context, initial, localeOf(s, true), nowOf(s), s.timeZone);
  }
  if (!picked) co_return;
  // The model is a local of this coroutine, so it stays alive until the awaited choice has
  // finished.
  NotificationFilterModels models(s.notificationEvents,
                                  [fleet = s.fleet] { return fleet ? fleet->currentOrganization() : nullptr; });
  co_await models.chooseCustomRange(*picked, s.timeZone);
}

// The events screen's date choice on the alert filters.
void chooseAlertDate(Gtk::Widget& context, const EventFilterServices& s, const std::vector<DatePreset>& presets,
                     const std::string& text, bool withCountry) {
  // Items arrive as translated text, so the custom entry is recognised by its translation and must
  // be tested before the presets are searched. It opens the picker and changes nothing yet; the
  // filter moves once a range is applied.
  if (text == ui::tr(kCustomRangeKey)) {
    pickAlertRange(context, s, withCountry).detach();
    return;
  }
  // A text that matches no preset leaves the filter as it is.
  if (const auto* preset = presetForText(presets, text)) {
    AlertFilterModels(*s.filters, {}).choosePreset(*preset, nowOf(s), s.timeZone);
  }
}

int itemWidth(double rowWidth, int count) {
  // Items shrink evenly when the row is too narrow; the clear button keeps about 160 px.
  const double room = rowWidth - 160 - 8.0 * count - 32;
  // For four items, a row of 1000 px leaves 1000 - 160 - 32 - 32 = 776 and gives 194 each. At 1200
  // px the share of 244 is cut to 200, and at 500 px the share of 69 is raised to 80. The inner
  // max() keeps a count of 0 from dividing by zero.
  return std::clamp(static_cast<int>(room / std::max(1, count)), 80, 200);
}

// ---- the wide row ----

std::unique_ptr<Gtk::Widget> alertFiltersRow(std::vector<DatePreset> presets, EventFilterServices s, double width) {
  // Runs inside WebBody's observer, so a tracked read made directly in this body is a reason to
  // build the whole row again. Store values are therefore read in the callbacks and in the
  // dropdowns' own reactions.
  auto row = std::make_unique<ScopedBox>();
  row->set_name("alertFiltersRow");
  auto& scope = row->scope;
  auto filters = s.filters;
  // Read tracked: the row is made again for another organization, and only then.
  (void)currentOrganization(s);
  // A function instead of a pointer: the organization is looked up at each call, so a list opened
  // later sees the one that is current then.
  auto orgFn = [fleet = s.fleet] { return fleet ? fleet->currentOrganization() : nullptr; };
  // Shared, because the callbacks below copy the pointer and go on using the model after this
  // function has returned.
  auto models = std::make_shared<AlertFilterModels>(*filters, orgFn);
  const int w = itemWidth(width, 4);

  std::vector<std::string> dateItems;
  for (const auto& p : presets) dateItems.push_back(ui::tr(p.key));
  // The handlers of the row's own children need the box as context for the overlay, but `row`
  // itself is moved out to the caller. A plain pointer is enough, as the children do not outlive
  // their box.
  Gtk::Box* raw = row.get();
  row->pack_start(
      *dropdown(scope,
                {.key = "filterDate",
                 .items = dateItems,
                 .isSelected =
                     [models, presets](const std::string& t) {
                       // Untracked, so that asking for an entry's mark does not subscribe whoever
                       // draws the list to the date filter.
                       return base::rx::untracked([&] { return models->date(presets).isSelected(t); });
                     },
                 .onSelect = [raw, s, presets](const std::string& t) { chooseAlertDate(*raw, s, presets, t, true); },
                 .model = [models, presets, tz = s.timeZone] { return models->date(presets, tz); },
                 .markers = true,
                 .width = w}),
      Gtk::PACK_SHRINK);

  // The lists below are read as they open: a fleet poll or a care unit's choice that changes the rooms or units
  // leaves the row as it stands (made again, it took 20-44 ms of the loop at 2,000 rooms).
  row->pack_start(*dropdown(scope, {.key = "filterAlertTypes",
                                    .listItems =
                                        [orgFn] {
                                          std::vector<std::string> items;
                                          for (const auto& t : offeredAlertTypes(orgFn().get()))
                                            items.push_back(t.getName());
                                          return items;
                                        },
                                    .isSelected =
                                        [filters](const std::string& t) {
                                          // The list shows translated names while the store keeps
                                          // untranslated ones, so the text is first turned back
                                          // into its type and the type's name is looked up.
                                          const auto type = ulvi::AlertType::fromTranslatedString(t);
                                          return filters->selectedAlertTypes().contains(std::string(type.name()));
                                        },
                                    .onSelect = [models](const std::string& t) { models->toggleAlertTypeText(t); },
                                    .model = [models] { return models->alertTypes(CountStyle::events); },
                                    .multi = true,
                                    .width = w}),
                  Gtk::PACK_SHRINK);

  // A care unit is selected by its label, so the same string serves as list item, shown text and
  // key in the store.
  row->pack_start(
      *dropdown(scope,
                {.key = "filterCareUnits",
                 .listItems = [orgFn] { return careUnitLabels(orgFn().get()); },
                 .isSelected = [filters](const std::string& l) { return filters->selectedRoomsets().contains(l); },
                 .onSelect = [filters](const std::string& l) { filters->toggleRoomset(l); },
                 .model = [models] { return models->careUnits(CountStyle::events); },
                 .multi = true,
                 .width = w}),
      Gtk::PACK_SHRINK);

  // Here the items are room ids, and `itemText` supplies the labels. Selecting by id keeps two
  // rooms apart even if their labels are equal.
  row->pack_start(
      *dropdown(scope, {.key = "filterRooms",
                        .listItems = [filters] { return filters->allRooms().values(); },
                        .isSelected = [filters](const std::string& l) { return filters->selectedRooms().contains(l); },
                        .onSelect = [filters](const std::string& l) { filters->toggleRoom(l); },
                        .model = [models] { return models->rooms(); },
                        .itemText = [filters](const std::string& id) { return filters->roomLabel(id); },
                        .multi = true,
                        .selectAllNone = true,
                        .onSelectAll = [filters] { filters->selectAllRooms(); },
                        .onSelectNone = [filters] { filters->selectNoRooms(); },
                        .width = w}),
      Gtk::PACK_SHRINK);
  // This goes back to the default filters, whereas the statistics bar's button calls
  // clearFilters().
  row->pack_start(*clearButton("filtersClear", "tevra.clear_filters", [filters] { filters->resetDefaultFilters(); }),
                  Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// The notification events' counterpart of the row above, with two dropdowns on a different store.
// Its choices end in coroutines that are started and detached, so the handlers return before the
// choice is complete.
std::unique_ptr<Gtk::Widget> notificationDropdownsRow(std::vector<DatePreset> presets, EventFilterServices s,
                                                      double width) {
  auto row = std::make_unique<ScopedBox>();
  auto& scope = row->scope;
  auto orgFn = [fleet = s.fleet] { return fleet ? fleet->currentOrganization() : nullptr; };
  auto models = std::make_shared<NotificationFilterModels>(s.notificationEvents, orgFn);
  // Three shares for two dropdowns, which leaves room for the search field that WebBody packs
  // after this row. At 800 px that is (800 - 160 - 24 - 32) / 3, so 194 each.
  const int w = itemWidth(width, 3);
  std::vector<std::string> dateItems;
  for (const auto& p : presets) dateItems.push_back(ui::tr(p.key));
  Gtk::Box* raw = row.get();
  row->pack_start(
      *dropdown(scope,
                {.key = "notifFilterDate",
                 .items = dateItems,
                 .isSelected = [models](const std::string& t) { return models->store().selectedDateOption() == t; },
                 .onSelect =
                     [raw, s, presets, models](const std::string& t) {
                       // The custom entry goes to the picker, which writes nothing if dismissed;
                       // other texts go to the model together with the presets they are looked up
                       // in.
                       if (t == ui::tr(kCustomRangeKey)) {
                         pickNotificationRange(*raw, s).detach();
                       } else {
                         models->choosePreset(t, presets, nowOf(s), s.timeZone).detach();
                       }
                     },
                 .model = [models, presets] { return models->date(presets); },
                 .markers = true,
                 .width = w}),
      Gtk::PACK_SHRINK);
  // Two parallel lists: the text at index i names offered[i]. The callbacks turn a text back into
  // its index, so tapping the third entry passes 2 to tapType(). Both lists are copied into the
  // callbacks, since they must keep the same order and length for as long as the dropdown shows
  // them.
  const auto offered = models->offeredTypes();
  std::vector<std::string> typeItems;
  for (const auto& t : offered) typeItems.push_back(notificationTypeName(t));
  row->pack_start(*dropdown(scope, {.key = "notifFilterType",
                                    .items = typeItems,
                                    .isSelected =
                                        [models, offered, typeItems](const std::string& t) {
                                          const auto at = std::find(typeItems.begin(), typeItems.end(), t);
                                          if (at == typeItems.end()) return false;
                                          return models->store().selectedNotificationType() ==
                                                 offered[static_cast<std::size_t>(at - typeItems.begin())];
                                        },
                                    .onSelect =
                                        [models, typeItems](const std::string& t) {
                                          const auto at = std::find(typeItems.begin(), typeItems.end(), t);
                                          // A text that is not in the list is ignored, which also
                                          // keeps the index below in range.
                                          if (at == typeItems.end()) return;
                                          models->tapType(static_cast<std::size_t>(at - typeItems.begin())).detach();
                                        },
                                    .model = [models] { return models->types(); },
                                    .markers = true,
                                    .width = w}),
                  Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// Holds both filter sets in one box and switches between them by visibility. The dropdowns of each
// set sit in an observer of their own, so making one set again touches neither the other set nor
// the search field.
class WebBody final : public Gtk::Box {
 public:
  WebBody(std::vector<DatePreset> presets, std::function<EventsViewMode()> viewMode, EventFilterServices s)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), s_(std::move(s)) {
    set_name("eventFiltersWeb");
    const double width = s_.width;
    alerts_ = std::make_unique<ui::Observer>([presets, s = s_, width]() -> std::unique_ptr<Gtk::Widget> {
      // A build that throws is logged and leaves an error line in the row's place, so the
      // exception does not leave the observer and the rest of the screen still stands.
      try {
        return alertFiltersRow(presets, s, width);
      } catch (const std::exception& e) {
        ulvi::Logger::instance().uiError("Error in dropdowns section", e);
        return errorLine(e.what());
      }
    });
    pack_start(*alerts_, Gtk::PACK_SHRINK);

    notifications_.set_name("notificationFiltersRow");
    pack_start(notifications_, Gtk::PACK_SHRINK);
    show_all();
    // The order matters: show_all() does nothing on a widget with this flag, so the contents are
    // shown first. From here on a parent's show_all(), such as the one in Section, can no longer
    // bring up both rows at once; the reaction below decides.
    alerts_->set_no_show_all(true);
    notifications_.set_no_show_all(true);
    // The notification events' filters are made when that mode is first shown: the screen opens on the alerts,
    // and their dropdowns and search field were half of the head's turn.
    scope_.react([viewMode] { return viewMode ? viewMode() : EventsViewMode::alerts; },
                 [this, presets](EventsViewMode mode) {
                   // Without a notification events store that mode falls back to the alert
                   // filters, so the code that builds the other row can rely on the store.
                   const bool notif = mode == EventsViewMode::notificationEvents && s_.notificationEvents;
                   if (notif) buildNotifications(presets);
                   alerts_->set_visible(!notif);
                   notifications_.set_visible(notif);
                 });
  }

 private:
  NotificationFilterModels models() const {
    return NotificationFilterModels(s_.notificationEvents,
                                    [fleet = s_.fleet] { return fleet ? fleet->currentOrganization() : nullptr; });
  }

  void buildNotifications(const std::vector<DatePreset>& presets) {
    // A later switch back to this mode finds the row made and keeps it.
    if (notifDropdowns_) return;
    const double width = s_.width;
    notifDropdowns_ = std::make_unique<ui::Observer>([presets, s = s_, width]() -> std::unique_ptr<Gtk::Widget> {
      try {
        return notificationDropdownsRow(presets, s, width);
      } catch (const std::exception& e) {
        ulvi::Logger::instance().uiError("Error in notification events filters", e);
        return errorLine(e.what());
      }
    });
    notifications_.pack_start(*notifDropdowns_, Gtk::PACK_SHRINK);
    // `notifications_` is excluded from show_all() by now, and calling it there would do nothing.
    // What is added to it has to be shown piece by piece.
    notifDropdowns_->show_all();
    buildSearch();
    auto* clear = clearButton("notifFiltersClear", "tevra.clear_filters", [this] { models().reset().detach(); });
    notifications_.pack_start(*clear, Gtk::PACK_SHRINK);
    clear->show_all();
  }

  // The field keeps its text across mode switches: it lives with the row, outside what rebuilds.
  void buildSearch() {
    search_.set_name("notifSearchBox");
    search_.get_style_context()->add_class("notification-search");
    search_.set_size_request(200, -1);
    entry_ = ui::named<Gtk::Entry>("notifSearch");
    entry_->set_has_frame(false);
    entry_->set_placeholder_text(ui::tr("insights.notification_search_placeholder"));
    entry_->set_icon_from_pixbuf(ui::tevraSvgPicture("assets/icons/v2/search.svg", 16)->get_pixbuf(),
                                 Gtk::ENTRY_ICON_PRIMARY);
    entry_->get_accessible()->set_name(ui::tr("insights.notification_search_placeholder"));
    // The term is sent on Enter, not while typing. The connection is held by the scope, because
    // the handler uses `this`.
    scope_.connect(entry_->signal_activate(), [this] { models().submitSearch(entry_->get_text()).detach(); });
    clear_ = ui::named<Gtk::Button>("notifSearchClear");
    clear_->set_relief(Gtk::RELIEF_NONE);
    clear_->add(*ui::tevraSvgPicture("assets/icons/v2/close.svg", 16, kTeal));
    clear_->get_accessible()->set_name(ui::tr("tevra.clear_filters"));
    scope_.connect(clear_->signal_clicked(), [this] {
      // Setting the text does not emit `activate`, so the empty term has to be submitted as well;
      // without that the field would be empty while the store still filtered.
      entry_->set_text("");
      models().submitSearch("").detach();
    });
    search_.pack_start(*entry_, Gtk::PACK_EXPAND_WIDGET);
    search_.pack_end(*clear_, Gtk::PACK_SHRINK);
    notifications_.pack_start(search_, Gtk::PACK_SHRINK);
    search_.show_all();
    // Set after the search box has been shown, so that the reaction below alone decides on the
    // button.
    clear_->set_no_show_all(true);
    // Follows the term in the store, not the text in the field: typing without Enter brings up
    // neither the button nor the accent.
    scope_.react([events = s_.notificationEvents] { return !events->searchTerm().empty(); },
                 [this](bool term) {
                   clear_->set_visible(term);
                   auto style = search_.get_style_context();
                   term ? style->add_class("filter-active") : style->remove_class("filter-active");
                 });
  }

  EventFilterServices s_;
  // Packed unmanaged: this object owns the observers, and the container does not delete them.
  std::unique_ptr<ui::Observer> alerts_;
  std::unique_ptr<ui::Observer> notifDropdowns_;
  Gtk::Box notifications_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box search_{Gtk::ORIENTATION_HORIZONTAL, 0};
  Gtk::Entry* entry_ = nullptr;
  Gtk::Button* clear_ = nullptr;
  // Declared last and so destroyed first: the reactions and connections use `this`, and end before
  // the members they touch.
  ui::Scope scope_;
};

// ---- the narrow row and its sheet ----

// One check row bound to the store by itself.
Gtk::CheckButton* checkRow(ui::Scope& scope, std::string key, std::string text, std::function<bool()> checked,
                           std::function<void()> toggle) {
  auto* b = ui::named<Gtk::CheckButton>(key, text);
  // set_active() emits `toggled` just as a click does. Without the flag a change coming from the
  // store would be toggled straight back: selecting all rooms would tick a row, and its handler
  // would then take that room out again.
  auto updating = std::make_shared<bool>(false);
  scope.react(std::move(checked), [b, updating](bool on) {
    *updating = true;
    b->set_active(on);
    *updating = false;
  });
  b->signal_toggled().connect([updating, toggle = std::move(toggle)] {
    // On a click the button has changed already, and toggle() writes the change to the store. The
    // reaction then sets the state the button has, which emits nothing further.
    if (!*updating) toggle();
  });
  return b;
}

// Adds a title and an empty column below it to `into`, and returns the column for the caller to
// fill. Both are managed and belong to `into`.
Gtk::Box* section(Gtk::Box& into, std::string_view titleKey) {
  auto* title = Gtk::make_managed<Gtk::Label>(ui::tr(titleKey));
  title->set_xalign(0);
  title->get_style_context()->add_class("sheet-section-title");
  into.pack_start(*title, Gtk::PACK_SHRINK);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  box->get_style_context()->add_class("sheet-check-box");
  into.pack_start(*box, Gtk::PACK_SHRINK);
  return box;
}

std::unique_ptr<Gtk::Widget> sheetContent(std::vector<DatePreset> presets, EventFilterServices s,
                                          ui::LayerHandle handle) {
  // The sheet's lists are read once, as they stand when it is built: a room that appears later has
  // no row until the sheet is opened again. The ticks do follow the store, through one reaction
  // per row in this box's scope.
  auto root = std::make_unique<ScopedBox>(Gtk::ORIENTATION_VERTICAL, 12);
  root->set_name("filtersSheet");
  root->set_margin_start(16);
  root->set_margin_end(16);
  root->set_margin_bottom(16);
  auto& scope = root->scope;
  auto filters = s.filters;
  auto title = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.filters"));
  title->get_style_context()->add_class("sheet-title");
  root->pack_start(*title, Gtk::PACK_SHRINK);

  // Date: spans the width; shows the stored option.
  auto* dateTitle = Gtk::make_managed<Gtk::Label>(ui::tr("common.date"));
  dateTitle->set_xalign(0);
  dateTitle->get_style_context()->add_class("sheet-section-title");
  root->pack_start(*dateTitle, Gtk::PACK_SHRINK);
  std::vector<std::string> dateItems;
  for (const auto& p : presets) dateItems.push_back(ui::tr(p.key));
  // Made without an organization source, since the sheet asks this model for the date alone.
  auto models = std::make_shared<AlertFilterModels>(*filters, nullptr);
  Gtk::Box* raw = root.get();
  // Without `markers` the button keeps its border whether or not the filter is active. Choosing
  // the custom range here asks for the bare language code, where the wide row asks for the code
  // with a country.
  auto* date = dropdown(
      scope, {.key = "sheetDate",
              .items = dateItems,
              .isSelected =
                  [models, presets](const std::string& t) {
                    return base::rx::untracked([&] { return models->date(presets).isSelected(t); });
                  },
              .onSelect = [raw, s, presets](const std::string& t) { chooseAlertDate(*raw, s, presets, t, false); },
              .model = [models, presets, tz = s.timeZone] { return models->date(presets, tz); },
              .width = 240});
  date->set_hexpand(true);
  root->pack_start(*date, Gtk::PACK_SHRINK);

  // Held for the whole function, so the raw pointer passed below stays valid even if the fleet
  // store changes its organization.
  const auto org = currentOrganization(s);
  auto* types = section(*root, "insights.filter.alert_type");
  for (const auto& t : offeredAlertTypes(org.get())) {
    // Copied, because the row's callbacks outlive `t`. The untranslated name is the key in the
    // store and in the widget's name; getName() gives the text to read.
    const std::string name(t.name());
    types->pack_start(*checkRow(
                          scope, "sheetType:" + name, t.getName(),
                          [filters, name] { return filters->selectedAlertTypes().contains(name); },
                          [filters, name] { filters->toggleAlertType(name); }),
                      Gtk::PACK_SHRINK);
  }

  auto* units = section(*root, "admin.care_unit.title");
  // Without a fleet store the section keeps its title over an empty column.
  if (s.fleet) {
    for (const auto& rs : s.fleet->selectedRoomsets().values()) {
      // The list can hold null entries, and the label below needs a room set to read.
      if (!rs) continue;
      const std::string text = ulvi::AlertFilterStore::roomsetLabelOf(*rs);
      units->pack_start(*checkRow(
                            scope, "sheetCareUnit:" + text, text,
                            [filters, text] { return filters->selectedRoomsets().contains(text); },
                            [filters, text] { filters->toggleRoomset(text); }),
                        Gtk::PACK_SHRINK);
    }
  }

  auto* roomsTitle = Gtk::make_managed<Gtk::Label>(ui::tr("admin.room"));
  roomsTitle->set_xalign(0);
  roomsTitle->get_style_context()->add_class("sheet-section-title");
  root->pack_start(*roomsTitle, Gtk::PACK_SHRINK);
  auto* allNone = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  allNone->set_homogeneous(true);
  auto* all = ui::named<Gtk::Button>("sheetSelectAll", ui::tr("common.select_all"));
  auto* none = ui::named<Gtk::Button>("sheetSelectNone", ui::tr("common.select_none"));
  all->set_relief(Gtk::RELIEF_NONE);
  none->set_relief(Gtk::RELIEF_NONE);
  // Both buttons write to the store alone; the room rows below then change their ticks through
  // their own reactions.
  all->signal_clicked().connect([filters] { filters->selectAllRooms(); });
  none->signal_clicked().connect([filters] { filters->selectNoRooms(); });
  allNone->pack_start(*all);
  allNone->pack_start(*none);
  root->pack_start(*allNone, Gtk::PACK_SHRINK);
  auto* rooms = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  rooms->get_style_context()->add_class("sheet-check-box");
  // The id goes into the store and the widget's name, and the label is what the reader sees. The
  // label is taken once, at the build.
  for (const auto& id : filters->allRooms().values()) {
    rooms->pack_start(*checkRow(
                          scope, "sheetRoom:" + id, filters->roomLabel(id),
                          [filters, id] { return filters->selectedRooms().contains(id); },
                          [filters, id] { filters->toggleRoom(id); }),
                      Gtk::PACK_SHRINK);
  }
  root->pack_start(*rooms, Gtk::PACK_SHRINK);

  // The footer: a reset that keeps the sheet open, and the button that closes it (all is written already).
  auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  footer->set_homogeneous(true);
  auto* clear = ui::named<Gtk::Button>("sheetClear", ui::tr("tevra.clear_filters"));
  clear->get_style_context()->add_class("outlined");
  clear->signal_clicked().connect([filters] { filters->resetDefaultFilters(); });
  auto* apply = ui::named<Gtk::Button>("sheetApply", ui::tr("common.apply"));
  apply->get_style_context()->add_class("primary");
  apply->signal_clicked().connect([handle] { handle.close(); });
  footer->pack_start(*clear);
  footer->pack_start(*apply);
  root->pack_start(*footer, Gtk::PACK_SHRINK);
  root->show_all();
  return root;
}

// The narrow form: one button that opens the filters as a bottom sheet, and a reset beside it
// while filters are active. It keeps the presets and services, because the sheet's content is
// built anew at each opening.
class MobileBody final : public Gtk::Box {
 public:
  MobileBody(std::vector<DatePreset> presets, EventFilterServices s)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), presets_(std::move(presets)), s_(std::move(s)) {
    set_name("eventFiltersMobile");
    button_ = ui::named<Gtk::Button>("filtersButton");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    row->pack_start(*ui::tevraSvgPicture("assets/icons/v2/filter_list.svg", 18), Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("tevra.filters")), Gtk::PACK_SHRINK);
    button_->add(*row);
    button_->get_style_context()->add_class("filters-button");
    scope_.connect(button_->signal_clicked(), [this] { openSheet(); });
    pack_start(*button_, Gtk::PACK_SHRINK);
    reset_ = ui::named<Gtk::Button>("filtersReset");
    reset_->set_relief(Gtk::RELIEF_NONE);
    reset_->add(*ui::tevraSvgPicture("assets/icons/v2/close.svg", 18));
    reset_->set_tooltip_text(ui::tr("tevra.clear_filters"));
    reset_->get_accessible()->set_name(ui::tr("tevra.clear_filters"));
    scope_.connect(reset_->signal_clicked(), [filters = s_.filters] { filters->resetDefaultFilters(); });
    pack_start(*reset_, Gtk::PACK_SHRINK);
    show_all();
    // The reset button starts out of show_all()'s reach, so that a parent showing its children
    // does not reveal it while no filter is active.
    reset_->set_no_show_all(true);
    // One count drives both marks, the reset button's visibility and the filter button's accent,
    // so the two cannot disagree.
    scope_.react([filters = s_.filters] { return AlertFilterModels(*filters, nullptr).activeCount(); },
                 [this](int count) {
                   reset_->set_visible(count > 0);
                   auto style = button_->get_style_context();
                   count > 0 ? style->add_class("filter-active") : style->remove_class("filter-active");
                 });
  }

  // The sheet is opened on the overlay host, not inside this box, so it would not go away with the
  // box by itself.
  ~MobileBody() override { sheet_.close(); }

 private:
  void openSheet() {
    auto* host = ui::OverlayHost::of(*this);
    // One sheet at a time: a second click while it is open does nothing, and neither does a click
    // when no overlay host is found.
    if (host == nullptr || sheet_.isOpen()) return;
    ui::BottomSheetOptions o;
    // Passed as a function, so the height can be asked for again as the keyboard comes and goes. A
    // hidden keyboard counts as 0, whatever size it reports.
    o.keyboardHeight = s_.keyboardHeight ? s_.keyboardHeight : [] {
      auto& keyboard = ulvi::VirtualKeyboardService::instance();
      return keyboard.isVisible() ? keyboard.size().height : 0.0;
    };
    // The builder holds copies of the presets and services, so the sheet's content does not depend
    // on this box. The kept handle is what openSheet() and the destructor check and close.
    sheet_ = host->openBottomSheet(
        [presets = presets_, s = s_](ui::LayerHandle h) { return sheetContent(presets, s, std::move(h)); },
        std::move(o));
  }

  std::vector<DatePreset> presets_;
  EventFilterServices s_;
  Gtk::Button* button_ = nullptr;
  Gtk::Button* reset_ = nullptr;
  ui::LayerHandle sheet_;
  ui::Scope scope_;
};

// ---- the statistics bar ----

std::unique_ptr<Gtk::Widget> statisticsBar(const InsightsFiltersBarOptions& o, const EventFilterServices& s) {
  // Runs inside an observer, as the wide row does, but in a box that wraps. Its handlers write to
  // the store first and then tell the owner through `changed`.
  auto flow = std::make_unique<ScopedFlow>();
  flow->set_name("insightsFiltersBar");
  flow->set_selection_mode(Gtk::SELECTION_NONE);
  flow->set_column_spacing(8);
  flow->set_row_spacing(8);
  flow->set_homogeneous(false);
  // The bar has four children, so this limit is not reached and the width alone decides where it
  // wraps.
  flow->set_max_children_per_line(8);
  auto& scope = flow->scope;
  auto filters = s.filters;
  auto orgFn = [fleet = s.fleet] { return fleet ? fleet->currentOrganization() : nullptr; };
  auto models = std::make_shared<AlertFilterModels>(*filters, orgFn);
  const auto presets = o.datePresets;
  // An empty function replaces a missing callback, so the handlers can call it without a test.
  const auto changed = o.onFiltersChanged ? o.onFiltersChanged : [] {};
  const auto rangeFor = o.rangeForLabel;
  auto org = orgFn();

  std::vector<std::string> dateItems;
  for (const auto& p : presets) dateItems.push_back(ui::tr(p.key));
  // The flow box lays its children out in cells; aligned to the start, a control keeps its own
  // width instead of filling the cell.
  auto add = [&flow](Gtk::Widget* w) {
    w->set_halign(Gtk::ALIGN_START);
    flow->add(*w);
  };
  add(dropdown(scope, {.key = "statsFilterDate",
                       .items = dateItems,
                       .isSelected =
                           [models, presets](const std::string& t) {
                             return base::rx::untracked([&] { return models->date(presets).isSelected(t); });
                           },
                       .onSelect =
                           [models, presets, rangeFor, changed](const std::string& t) {
                             // The range comes from the caller's `rangeForLabel`, not from the
                             // clock and zone as on the events screen. A text that matches no
                             // preset changes nothing, and the owner is not told.
                             if (const auto* p = presetForText(presets, t)) {
                               models->choosePreset(*p, rangeFor);
                               changed();
                             }
                           },
                       .model = [models, presets, tz = s.timeZone] { return models->date(presets, tz); },
                       .markers = true}));
  std::vector<std::string> typeItems;
  // These are the store's default types, read as the bar is built; the events row reads the
  // organization's offered types as its list opens.
  for (const auto& t : filters->defaultAlertTypes()) typeItems.push_back(t.getName());
  add(dropdown(scope, {.key = "statsFilterAlertTypes",
                       .items = typeItems,
                       .isSelected =
                           [filters](const std::string& t) {
                             const auto type = ulvi::AlertType::fromTranslatedString(t);
                             return filters->selectedAlertTypes().contains(std::string(type.name()));
                           },
                       .onSelect =
                           [models, changed](const std::string& t) {
                             // The store is written before `changed` runs, so an owner that reads
                             // the filters in its callback sees the new choice. The care units and
                             // the clear button keep the same order.
                             models->toggleAlertTypeText(t);
                             changed();
                           },
                       .model = [models] { return models->alertTypes(CountStyle::statistics); },
                       .markers = true,
                       .multi = true}));
  add(dropdown(scope,
               {.key = "statsFilterCareUnits",
                .listItems = [orgFn] { return careUnitLabels(orgFn().get()); },
                .isSelected = [filters](const std::string& l) { return filters->selectedRoomsets().contains(l); },
                .onSelect =
                    [filters, changed](const std::string& l) {
                      filters->toggleRoomset(l);
                      changed();
                    },
                .model = [models] { return models->careUnits(CountStyle::statistics); },
                .markers = true,
                .multi = true}));
  auto* clear = clearButton("insightsFiltersClear", "insights.filter.clear", [filters, changed] {
    filters->clearFilters();
    changed();
  });
  add(clear);
  flow->show_all();
  // The FlowBox wraps each child in a FlowBoxChild: hide that one so no gap is left.
  auto* slot = clear->get_parent();
  // The earlier show_all() has shown the button inside, so showing or hiding the slot is enough
  // from here on.
  slot->set_no_show_all(true);
  scope.react([models] { return models->anyStatisticsFilter(); }, [slot](bool shown) { slot->set_visible(shown); });
  return flow;
}

// ---- the section ----

void showResetDialog(Gtk::Widget& context, std::function<base::async::Task<void>(std::string)> clearCache,
                     std::shared_ptr<ulvi::FleetStore> fleet) {
  // Asks before the alert cache is cleared. Cancelling just closes the dialog; confirming gathers
  // the callbacks that resetAlertCache() works through and starts it. Without an overlay host
  // nothing is shown and nothing is cleared.
  auto* host = ui::OverlayHost::of(context);
  if (host == nullptr) return;
  auto build = [host, clearCache, fleet](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    box->set_name("resetCacheDialog");
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.reset_cache_title"));
    title->get_style_context()->add_class("dialog-title");
    auto* text = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.reset_cache_confirm"));
    text->set_line_wrap(true);
    text->set_max_width_chars(48);
    box->pack_start(*title, Gtk::PACK_SHRINK);
    box->pack_start(*text, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    auto* cancel = ui::named<Gtk::Button>("resetCacheCancel", ui::tr("tevra.cancel"));
    auto* reset = ui::named<Gtk::Button>("resetCacheConfirm", ui::tr("tevra.reset"));
    reset->get_style_context()->add_class("primary");
    cancel->signal_clicked().connect([handle] { handle.close(); });
    reset->signal_clicked().connect([host, handle, clearCache, fleet] {
      ResetCacheServices s;
      // A function, so the reset reads the organization when it asks for it, and not as it was
      // when the dialog opened.
      s.current = [fleet] { return fleet ? fleet->currentOrganization() : nullptr; };
      s.clearCache = clearCache;
      s.switchTo = [fleet](OrganizationPtr org) {
        // Without a fleet store the switch is skipped, in keeping with `current`, which then
        // returns null.
        if (fleet) fleet->setCurrentOrganization(std::move(org));
      };
      // The host outlives the page; the snack bars go there even once the dialog is gone.
      s.message = [host](std::string text, ResetMessageKind kind) {
        // Already in the reader's language, with the organization in it: shown as it is.
        host->showSnackBarText(text,
                               kind == ResetMessageKind::error ? ui::SnackBarKind::error : ui::SnackBarKind::warning);
      };
      // The confirm button does not close the dialog itself; the closing is handed over, and the
      // reset routine decides when it happens.
      s.closeDialog = [handle] { handle.close(); };
      // Detached, so the reset does not end with the click handler. Its services are moved in, as
      // the handler's local `s` is gone after this line.
      resetAlertCache(std::move(s)).detach();
    });
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    buttons->pack_start(*reset, Gtk::PACK_SHRINK);
    box->pack_start(*buttons, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  };
  // The host and the builder are parameters, not captures: a coroutine copies its parameters into
  // its frame, but captures stay in the lambda object, which is a temporary here and gone once
  // this statement ends. The builder is then moved on from the frame.
  [](ui::OverlayHost& h, ui::DialogBuilder b) -> base::async::Task<void> {
    co_await ui::TevraDialogManager::showAlertDialog(h, std::move(b), "ResetCache");
  }(*host, build)
                                                     .detach();
}

// Stacks the toolbar, the mode link, the compact-mode notice and the filters. The width is read in
// the constructor alone, so a change between narrow and wide needs a new section.
class Section final : public Gtk::Box {
 public:
  Section(DropdownsSectionOptions o, EventFilterServices s)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), o_(std::move(o)), s_(std::move(s)) {
    set_name("dropdownsSection");
    toolbar_ = makeEventsToolbar(o_.toolbar);
    // The extra buttons are appended to the toolbar's own box; a toolbar of another kind is packed
    // without them.
    if (auto* bar = dynamic_cast<Gtk::Box*>(toolbar_.get())) {
      auto* reload = ui::named<Gtk::Button>("eventsReloadButton");
      reload->set_relief(Gtk::RELIEF_NONE);
      reload->add(*ui::tevraSvgPicture("assets/icons/v2/refresh.svg", 20));
      reload->set_tooltip_text(ui::tr("tevra.reload_events"));
      reload->get_accessible()->set_name(ui::tr("tevra.reload_events"));
      auto clearCache = o_.clearCache ? o_.clearCache : [](std::string label) {
        return ulvi::sp::AlertCacheManager().clearCache(std::move(label));
      };
      scope_.connect(reload->signal_clicked(), [this, clearCache] { showResetDialog(*this, clearCache, s_.fleet); });
      bar->pack_start(*reload, Gtk::PACK_SHRINK);
      if (o_.onEditCuration) {
        auto* curation = ui::named<Gtk::Button>("eventsCurationButton");
        curation->set_relief(Gtk::RELIEF_NONE);
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
        row->pack_start(*ui::tevraSvgPicture("assets/icons/v2/checklist.svg", 18), Gtk::PACK_SHRINK);
        row->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("tevra.curation.edit")), Gtk::PACK_SHRINK);
        curation->add(*row);
        scope_.connect(curation->signal_clicked(), [cb = o_.onEditCuration] { cb(); });
        bar->pack_start(*curation, Gtk::PACK_SHRINK);
      }
    }
    pack_start(*toolbar_, Gtk::PACK_SHRINK);

    // The view-mode link, at the right end.
    link_.set_name("viewModeLink");
    link_.set_halign(Gtk::ALIGN_END);
    link_.set_relief(Gtk::RELIEF_NONE);
    link_.get_style_context()->add_class("view-mode-link");
    auto* linkRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    linkIcon_ = Gtk::make_managed<Gtk::Box>();
    linkText_ = ui::named<Gtk::Label>("viewModeLinkText");
    linkRow->pack_start(*linkIcon_, Gtk::PACK_SHRINK);
    linkRow->pack_start(*linkText_, Gtk::PACK_SHRINK);
    link_.add(*linkRow);
    scope_.connect(link_.signal_clicked(), [this] {
      // The link asks the owner for the other mode and changes nothing here. The owner's new mode
      // comes back through `viewMode`, and the reaction on mode() then redraws the link. Without a
      // `viewMode` function the mode stays at alerts, so the link asks for the notification events
      // each time.
      if (!o_.onViewModeChanged) return;
      o_.onViewModeChanged(mode() == EventsViewMode::alerts ? EventsViewMode::notificationEvents
                                                            : EventsViewMode::alerts);
    });
    pack_start(link_, Gtk::PACK_SHRINK);

    // The compact-mode notice.
    notice_.set_name("compactModeNotice");
    notice_.get_style_context()->add_class("compact-mode-notice");
    notice_.pack_start(*ui::tevraSvgPicture("assets/icons/v2/info-outline.svg", 18, kOrange), Gtk::PACK_SHRINK);
    noticeText_ = ui::named<Gtk::Label>("compactModeNoticeText");
    noticeText_->set_xalign(0);
    noticeText_->set_line_wrap(true);
    // The limit works only together with wrapping and ellipsizing: a longer notice ends in an
    // ellipsis on its fourth line.
    noticeText_->set_lines(4);
    noticeText_->set_ellipsize(Pango::ELLIPSIZE_END);
    notice_.pack_start(*noticeText_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(notice_, Gtk::PACK_SHRINK);

    // The filters: narrow below 600 px, wide from there, whatever the mode.
    if (ui::widthClass(o_.width) == ui::WidthClass::sizeM) {
      filters_ = makeDropdownsSectionBodyMobile(eventDatePresets(), s_);
    } else {
      // A copy, so that the width can be set for the wide body without changing the section's own
      // services.
      auto s = s_;
      s.width = o_.width;
      filters_ = makeDropdownsSectionBodyWeb(eventDatePresets(), o_.viewMode, s);
    }
    pack_start(*filters_, Gtk::PACK_SHRINK);
    show_all();
    // After show_all(), so that the contents are shown but the notice itself waits for the code
    // below.
    notice_.set_no_show_all(true);

    // The wide body follows `viewMode` with a reaction of its own, so this one has just the link
    // to update.
    scope_.react([this] { return mode(); }, [this](EventsViewMode m) { showMode(m); });
    if (o_.alerts) {
      scope_.react(
          [alerts = o_.alerts] {
            return std::pair(alerts->compactModeEnabled(), static_cast<long long>(alerts->compactSkippedCount()));
          },
          [this](const std::pair<bool, long long>& v) {
            notice_.set_visible(v.first);
            // The text is set even while the notice is hidden, so it is up to date when the mode
            // is switched on.
            noticeText_->set_text(compactModeText(ui::tr("insights.compact_mode_message"), v.second));
          });
    } else {
      // With no alert store to follow, the notice stays hidden.
      notice_.set_visible(false);
    }
  }

 private:
  EventsViewMode mode() const { return o_.viewMode ? o_.viewMode() : EventsViewMode::alerts; }

  void showMode(EventsViewMode m) {
    // get_children() returns a list of its own, so removing while going through it is sound. The
    // old icon is expected to be managed and goes when the box lets go of it.
    for (auto* c : linkIcon_->get_children()) linkIcon_->remove(*c);
    const bool alerts = m == EventsViewMode::alerts;
    auto* icon = ui::tevraSvgPicture(
        alerts ? "assets/icons/v2/notifications_icon.svg" : "assets/icons/v2/events_icon.svg", 18, kTeal);
    linkIcon_->pack_start(*icon, Gtk::PACK_SHRINK);
    // Added after the constructor's show_all(), so it has to be shown here.
    icon->show();
    // The link names the mode it leads to, not the current one: while the alerts are shown it
    // offers the notification events.
    const std::string text = ui::tr(alerts ? "tevra.view_notification_events" : "tevra.view_events");
    // The text is escaped because a translation may contain & or <, which would break the markup.
    // The accessible name takes the plain text, without the underline tags.
    linkText_->set_markup("<u>" + Glib::Markup::escape_text(text) + "</u>");
    link_.get_accessible()->set_name(text);
  }

  DropdownsSectionOptions o_;
  EventFilterServices s_;
  std::unique_ptr<Gtk::Widget> toolbar_;
  Gtk::Button link_;
  Gtk::Box* linkIcon_ = nullptr;
  Gtk::Label* linkText_ = nullptr;
  Gtk::Box notice_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label* noticeText_ = nullptr;
  std::unique_ptr<Gtk::Widget> filters_;
  ui::Scope scope_;
};

}  // namespace

// Fills in the stores and the locale from the current locator and leaves the other fields at their
// defaults. The fleet, notification and language stores may be missing; the code that uses them
// tests for null.
EventFilterServices EventFilterServices::fromLocator() {
  auto& locator = ulvi::di::ServiceLocator::current();
  EventFilterServices s;
  s.filters = locator.tryGet<ulvi::AlertFilterStore>();
  s.fleet = locator.tryGet<ulvi::FleetStore>();
  s.notificationEvents = locator.tryGet<ulvi::NotificationEventsStore>();
  auto languages = locator.tryGet<ulvi::LanguageStore>();
  // Looked up at each call, so it follows a change of language. With `withCountry`, a code "de"
  // whose entry has the flag code "DE" gives "de_DE". A language without an entry or without a
  // flag code takes that of the first supported language, and if that is empty too the bare code
  // is returned.
  s.locale = [languages](bool withCountry) -> std::string {
    if (!languages) return "en";
    const std::string code = languages->locale();
    if (!withCountry) return code;
    const auto supported = languages->supportedLanguages();
    std::string country;
    for (const auto& l : supported) {
      if (l.code == code) {
        country = l.flagCode;
        break;
      }
    }
    if (country.empty() && !supported.empty()) country = supported.front().flagCode;
    return country.empty() ? code : code + "_" + country;
  };
  return s;
}

// The options and services move into the observer's builder and stay there, since it runs again
// for each rebuild. A build that throws shows its message in place of the bar.
std::unique_ptr<Gtk::Widget> makeInsightsFiltersBar(InsightsFiltersBarOptions options, EventFilterServices services) {
  return std::make_unique<ui::Observer>(
      [o = std::move(options), s = std::move(services)]() -> std::unique_ptr<Gtk::Widget> {
        try {
          return statisticsBar(o, s);
        } catch (const std::exception& e) {
          return errorLine(std::string("Error: ") + e.what());
        }
      });
}

// The dropdowns take their width from `services.width`, so the caller has to set it. At 0 they all
// come out at the minimum of 80 px.
std::unique_ptr<Gtk::Widget> makeDropdownsSectionBodyWeb(std::vector<DatePreset> presets,
                                                         std::function<EventsViewMode()> viewMode,
                                                         EventFilterServices services) {
  return std::make_unique<WebBody>(std::move(presets), std::move(viewMode), std::move(services));
}

// `services.width` is not read here: the sheet's date button has a fixed width and the rest
// follows its container.
std::unique_ptr<Gtk::Widget> makeDropdownsSectionBodyMobile(std::vector<DatePreset> presets,
                                                            EventFilterServices services) {
  return std::make_unique<MobileBody>(std::move(presets), std::move(services));
}

// The width to set is the one in `options`: it picks the narrow or wide body and replaces
// `services.width` for the wide one.
std::unique_ptr<Gtk::Widget> makeDropdownsSection(DropdownsSectionOptions options, EventFilterServices services) {
  return std::make_unique<Section>(std::move(options), std::move(services));
}

}  // namespace tevra::insights
