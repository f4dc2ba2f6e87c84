#pragma once

// The insights filters on screen: the statistics screen's filter bar (InsightsFiltersBar), the events
// screen's head (DropdownsSection) with its wide filter row (DropdownsSectionBodyWeb) and its narrow
// filters button and sheet (DropdownsSectionBodyMobile), and the custom date-range picker they share.
// Every choice is written to the stores at once; the rows follow the stores by themselves.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "tevra/presentation/features/insights/alert_excel_downloader.h"
#include "tevra/presentation/features/insights/store/event_filters.h"
#include "tevra/presentation/features/insights/store/events_view_mode.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class AlertFilterStore;
class FleetStore;
class NotificationEventsStore;
class AlertStore;
}  // namespace ulvi

namespace tevra::insights {

// The custom range picker: a centred dialog on the page's overlay with a calendar for the first and one for
// the last day, days from 1 January 2020 to today. Ends with whole days (the first at 00:00, the last at
// 23:59:59, swapped when given backwards) or none when dismissed. Named "dateRangePicker", its calendars
// "dateRangeStart"/"dateRangeEnd", its buttons "dateRangeApply"/"dateRangeCancel".
base::async::Task<std::optional<ulvi::DateRange>> pickDateRange(Gtk::Widget& context,
                                                                std::optional<ulvi::DateRange> initial,
                                                                std::string locale, TimePoint now,
                                                                std::string timeZone = "");

struct EventFilterServices {
  std::shared_ptr<ulvi::AlertFilterStore> filters;
  std::shared_ptr<ulvi::FleetStore> fleet;
  std::shared_ptr<ulvi::NotificationEventsStore> notificationEvents;  // the wide row's second mode
  // The picker's locale: "fr_BE" for the wide row, the language alone for the sheet. None: "en".
  std::function<std::string(bool withCountry)> locale;
  // The picker; none: pickDateRange.
  std::function<base::async::Task<std::optional<ulvi::DateRange>>(Gtk::Widget&, std::optional<ulvi::DateRange>,
                                                                  std::string locale)>
      pickRange;
  std::function<TimePoint()> now;  // none: base::sys::Clock
  std::string timeZone;            // empty: the machine's
  double width = 1280;             // the window's width: the wide row's items shrink to fit it
  // The sheet's lift (the on-screen keyboard's height while it shows); none: the shell's keyboard.
  std::function<double()> keyboardHeight;

  static EventFilterServices fromLocator();
};

// The statistics bar, named "insightsFiltersBar": date, alert types, care units, and the clear button
// ("insightsFiltersClear") while a filter is set; wraps onto further lines.
struct InsightsFiltersBarOptions {
  std::vector<DatePreset> datePresets;
  std::function<std::optional<ulvi::DateRange>(std::string label)> rangeForLabel;
  std::function<void()> onFiltersChanged;
};
std::unique_ptr<Gtk::Widget> makeInsightsFiltersBar(InsightsFiltersBarOptions options, EventFilterServices services);

// The wide row ("eventFiltersWeb"): in alerts mode "filterDate", "filterAlertTypes", "filterCareUnits",
// "filterRooms", "filtersClear"; in notification mode "notifFilterDate", "notifFilterType", "notifSearch"
// (its clear icon "notifSearchClear"), "notifFiltersClear". `viewMode` is read in a reaction.
std::unique_ptr<Gtk::Widget> makeDropdownsSectionBodyWeb(std::vector<DatePreset> presets,
                                                         std::function<EventsViewMode()> viewMode,
                                                         EventFilterServices services);
// The narrow row ("eventFiltersMobile"): "filtersButton" opens the sheet; "filtersReset" while any filter
// counts. In the sheet: "sheetDate", "sheetType:<name>", "sheetCareUnit:<label>", "sheetRoom:<label>",
// "sheetSelectAll", "sheetSelectNone", "sheetClear", "sheetApply".
std::unique_ptr<Gtk::Widget> makeDropdownsSectionBodyMobile(std::vector<DatePreset> presets,
                                                            EventFilterServices services);

struct DropdownsSectionOptions {
  std::function<EventsViewMode()> viewMode;  // read in a reaction
  std::function<void(EventsViewMode)> onViewModeChanged;
  std::function<void()> onEditCuration;  // none: no curation button
  double width = 1280;                   // the window's width: below 600 the narrow filters
  EventsToolbarServices toolbar;
  std::shared_ptr<ulvi::AlertStore> alerts;  // the compact-mode notice
  // The reset's cache clearing; none: sp::AlertCacheManager.
  std::function<base::async::Task<void>(std::string label)> clearCache;
};

// The events screen's head ("dropdownsSection"): toolbar (chip, "eventsReloadButton",
// "eventsCurationButton", download), "viewModeLink", "compactModeNotice", then the filters.
std::unique_ptr<Gtk::Widget> makeDropdownsSection(DropdownsSectionOptions options, EventFilterServices services);

}  // namespace tevra::insights
