#pragma once

// The insights filters without GTK: the date presets of the statistics bar and of the events screen, how a
// preset's value becomes a date range, one model per dropdown (its items, which are checked, the button's
// text and whether it wears the active marker) over AlertFilterStore and NotificationEventsStore, the
// actions the dropdowns call, the narrow layout's active count, and the reset of the alert cache.
// Loop thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/core/extensions/date_range_extension.h"

namespace ulvi {
class AlertFilterStore;
class NotificationEventsStore;
class ObservableOrganization;
class ObservableRoomset;
struct NotificationEventsDateRange;
}  // namespace ulvi

namespace tevra::insights {

using TimePoint = std::chrono::system_clock::time_point;
using OrganizationPtr = std::shared_ptr<ulvi::ObservableOrganization>;

// A whole number of days, or a period word ("thisWeek", "lastWeek", "thisMonth", "lastMonth", "custom").
using PresetValue = std::variant<int, std::string>;

struct DatePreset {
  std::string label;  // statistics: the English name convertToRange matches; events: carried, unused
  PresetValue value;
  std::string key;  // the translation key shown, and the stored date option
};

inline constexpr std::string_view kCustomRangeKey = "tevra.custom_range";

// The statistics bar's eight presets and the events screen's nine (the ninth is the custom range).
const std::vector<DatePreset>& statisticsDatePresets();
const std::vector<DatePreset>& eventDatePresets();

// The range of a preset value at `now` in the zone `tzId` (empty: the machine's). Days are 86,400 s of
// elapsed time; ends are 23:59:59. None for -1, "custom" and anything else unknown.
std::optional<ulvi::DateRange> rangeForPresetValue(const PresetValue& value, TimePoint now, std::string_view tzId = "");

// The first preset whose translated key is `text`; null when none.
const DatePreset* presetForText(const std::vector<DatePreset>& presets, const std::string& text);

// What one dropdown shows.
struct DropdownModel {
  std::vector<std::string> items;
  std::vector<bool> selected;  // one per item
  std::string buttonText;
  bool active = false;  // the filled check and the accent fill
  bool isSelected(const std::string& item) const;
};

// The alert types offered: bed exit and fall, then long-term missing and no bed return when migrated.
std::vector<ulvi::AlertType> offeredAlertTypes(const ulvi::ObservableOrganization* organization);
// The organization's care-unit labels without unlabelled and "_" ones, in character-code order.
std::vector<std::string> careUnitLabels(const ulvi::ObservableOrganization* organization);

// How the alert-type and care-unit buttons count: the statistics bar appends " (n)" to its title, the
// events screen uses the plural count texts.
enum class CountStyle { statistics, events };

ulvi::DateRange wholeDays(ulvi::DateRange range, std::string_view tzId = "");

// ---- alert filters (AlertFilterStore) ----
class AlertFilterModels {
 public:
  AlertFilterModels(ulvi::AlertFilterStore& filters, std::function<OrganizationPtr()> organization);

  // Tracked reads: called inside a reaction they rebuild it on change.
  // A custom range's button names its days in `tzId` (empty: the machine's zone).
  DropdownModel date(const std::vector<DatePreset>& presets, std::string_view tzId = "") const;
  DropdownModel alertTypes(CountStyle style) const;
  DropdownModel careUnits(CountStyle style) const;
  DropdownModel rooms() const;
  // Selected types + selected care units + selected rooms + 1 when a date option is set.
  int activeCount() const;
  // Whether the statistics bar's clear button shows.
  bool anyStatisticsFilter() const;

  // The events screen's preset choice (not the custom one): the range computed now, then the key.
  void choosePreset(const DatePreset& preset, TimePoint now, std::string_view tzId = "");
  // The statistics bar's: the range from `rangeForLabel` (also none), then the key.
  void choosePreset(const DatePreset& preset,
                    const std::function<std::optional<ulvi::DateRange>(std::string)>& rangeFor);
  void chooseCustomRange(ulvi::DateRange range);
  // The alert type whose translated name is `text`.
  void toggleAlertTypeText(const std::string& text);

  ulvi::AlertFilterStore& store() const { return filters_; }
  OrganizationPtr organization() const { return organization_ ? organization_() : nullptr; }

 private:
  ulvi::AlertFilterStore& filters_;
  std::function<OrganizationPtr()> organization_;
};

// ---- notification-event filters (NotificationEventsStore) ----
// The offered types: six when migrated, else calls and SMS only.
std::vector<std::string> offeredNotificationTypes(bool migrated);
// The type's shown name: the translation of its key, or the raw value for a type this list does not know.
std::string notificationTypeName(const std::string& type);
// "d/m - d/m" of a range, without leading zeros or year.
std::string shortRangeText(const ulvi::NotificationEventsDateRange& range);
ulvi::NotificationEventsDateRange notificationRangeOf(ulvi::DateRange range, std::string_view tzId = "");

class NotificationFilterModels {
 public:
  NotificationFilterModels(std::shared_ptr<ulvi::NotificationEventsStore> events,
                           std::function<OrganizationPtr()> organization);

  DropdownModel date(const std::vector<DatePreset>& presets) const;
  DropdownModel types() const;
  std::vector<std::string> offeredTypes() const;

  // Each starts the store's reload and gives its task; an empty task (already done) when the organization,
  // its api or its URL is missing.
  base::async::Task<void> choosePreset(const std::string& text, const std::vector<DatePreset>& presets, TimePoint now,
                                       std::string_view tzId = "");
  base::async::Task<void> chooseCustomRange(ulvi::DateRange range, std::string_view tzId = "");
  // A second tap on the selected type clears the type filter.
  base::async::Task<void> tapType(std::size_t index);
  base::async::Task<void> submitSearch(std::string term);
  base::async::Task<void> reset();

  ulvi::NotificationEventsStore& store() const { return *events_; }

 private:
  struct Target;
  std::optional<Target> target() const;

  std::shared_ptr<ulvi::NotificationEventsStore> events_;
  std::function<OrganizationPtr()> organization_;
};

// The compact-mode notice: every "{0}" of `text` replaced by `skipped`.
std::string compactModeText(std::string text, long long skipped);

// ---- the reset of the alert cache (the reload button's dialog) ----
enum class ResetMessageKind { warning, error };

struct ResetCacheServices {
  std::function<OrganizationPtr()> current;
  std::function<base::async::Task<void>(std::string label)> clearCache;
  std::function<void(OrganizationPtr)> switchTo;
  std::function<void(std::string text, ResetMessageKind kind)> message;
  std::function<void()> closeDialog;
};

// Clears the current organization's remembered sync dates, says so, closes the dialog and switches to the
// organization again so its alerts load afresh. Without a label only the switch (when there is an
// organization) and the "store cleared" message. A failure gives the red "Erreur lors du reset: <what>".
base::async::Task<void> resetAlertCache(ResetCacheServices services);

}  // namespace tevra::insights
