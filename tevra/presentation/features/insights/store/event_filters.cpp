/*
 * Computes what the filter menus for alerts and notification events show, and writes the user's
 * choices back to their stores. Menu models are built afresh from a store on each call, with
 * `items` and `selected` filled in step. Preset dates go through rangeForPresetValue, which works
 * with days in a given zone. Alert choices are plain calls that set the range and then the option;
 * notification choices are coroutines that need an API, URL and label from the current
 * organization and do nothing without them. resetAlertCache stands apart: it clears one
 * organization's cache and then switches to that organization again.
 */
#include "tevra/presentation/features/insights/store/event_filters.h"

#include <algorithm>
#include <exception>

#include "base/i18n/local_time.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/notification/notification_events_store.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::insights {

namespace {

constexpr std::chrono::seconds kDay{86'400};

// The day is the one `t` falls on in `tz`: 23:30 UTC on 4 May is already 5 May two hours further
// east, which gives 23:59:59 on the 5th there. The result is the last whole second of the day, not
// the next midnight.
TimePoint endOfDay(TimePoint t, std::string_view tz) {
  const auto l = base::i18n::toLocal(t, tz);
  return base::i18n::fromLocal(l.year, l.month, l.day, 23, 59, 59, tz);
}

TimePoint startOfDay(TimePoint t, std::string_view tz) {
  const auto l = base::i18n::toLocal(t, tz);
  return base::i18n::fromLocal(l.year, l.month, l.day, 0, 0, 0, tz);
}

// `month` runs from 1 to 12 and is not checked before it indexes the table. Century years are leap
// years only when divisible by 400: 2000 has 29 days in February, 1900 has 28.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The number appears from 1 upwards, as in "Label (2)"; zero leaves the label alone.
std::string countText(std::string_view key, int n) {
  return ulvi::tr(key) + (n >= 1 ? " (" + std::to_string(n) + ")" : "");
}

// Keeps the wall-clock reading of `t` in `tz`, cut to whole seconds. shortRangeText later takes
// day and month from such values without being given a zone.
ulvi::wire::DateTime localWall(TimePoint t, std::string_view tz) {
  const auto l = base::i18n::toLocal(t, tz);
  return ulvi::wire::dateTimeOf({.year = l.year,
                                 .month = l.month,
                                 .day = l.day,
                                 .hour = l.hour,
                                 .minute = l.minute,
                                 .second = l.second,
                                 .micro = 0},
                                false);
}

// `value` is the identifier compared with the store's selection; `key` is the translation key of
// its display name.
struct NotificationType {
  std::string_view value;
  std::string_view key;
};
// The order here is the order in which a migrated organization is offered the types.
constexpr NotificationType kNotificationTypes[] = {
    {"Email", "insights.notification_email"},        {"Webhook", "insights.notification_webhook"},
    {"AlertScript", "insights.notification_script"}, {"OneSignal", "insights.notification_onesignal"},
    {"TwilioCall", "insights.notification_call"},    {"TwilioSMS", "insights.notification_sms"},
};

}  // namespace

// A number is a count of days back from today, a word names a calendar period that
// rangeForPresetValue knows. The list is built once and never changes, so pointers into it from
// presetForText stay valid.
const std::vector<DatePreset>& statisticsDatePresets() {
  static const std::vector<DatePreset> presets{
      {"Last 7 days", 7, "insights.time.last_7_days"},
      {"This week", std::string("thisWeek"), "insights.time.this_week"},
      {"Last week", std::string("lastWeek"), "insights.time.last_week"},
      {"Last 30 days", 30, "insights.time.last_30_days"},
      {"This month", std::string("thisMonth"), "insights.time.this_month"},
      {"Last month", std::string("lastMonth"), "insights.time.last_month"},
      {"Last 3 months", 90, "last_3_months"},
      {"Last 6 months", 180, "last_6_months"},
  };
  return presets;
}

// Holds the periods of the statistics list under other labels, plus the custom entry. "custom" has
// no range of its own: rangeForPresetValue returns nothing for it, and the dates come in through
// chooseCustomRange.
const std::vector<DatePreset>& eventDatePresets() {
  static const std::vector<DatePreset> presets{
      {"tevra.date_range.last_7_days", 7, "insights.time.last_7_days"},
      {"tevra.date_range.this_week", std::string("thisWeek"), "insights.time.this_week"},
      {"tevra.date_range.last_week", std::string("lastWeek"), "insights.time.last_week"},
      {"tevra.date_range.last_30_days", 30, "insights.time.last_30_days"},
      {"tevra.date_range.this_month", std::string("thisMonth"), "insights.time.this_month"},
      {"tevra.date_range.last_month", std::string("lastMonth"), "insights.time.last_month"},
      {"tevra.date_range.last_3_months", 90, "last_3_months"},
      {"tevra.date_range.last_6_months", 180, "last_6_months"},
      {"tevra.date_range.custom", std::string("custom"), std::string(kCustomRangeKey)},
  };
  return presets;
}

// Numbered presets count back from today's midnight and include today: 7 on 10 May runs from 3 May
// 00:00 to 10 May 23:59:59. Current periods also end tonight rather than at `now`; the "last" week
// and month end with their own last day.
std::optional<ulvi::DateRange> rangeForPresetValue(const PresetValue& value, TimePoint now, std::string_view tz) {
  const auto today = startOfDay(now, tz);
  const auto endOfToday = endOfDay(now, tz);
  if (const int* days = std::get_if<int>(&value)) {
    // Zero is allowed and means today alone; a negative count would put the start after today's
    // midnight.
    if (*days < 0) return std::nullopt;
    return ulvi::DateRange{today - *days * kDay, endOfToday};
  }
  const auto& word = std::get<std::string>(value);
  const int weekday = base::i18n::weekday(now, tz);
  // The arithmetic relies on weekdays numbered from Monday as 1 to Sunday as 7: on a Wednesday (3)
  // it steps back two days to Monday.
  if (word == "thisWeek") return ulvi::DateRange{startOfDay(today - (weekday - 1) * kDay, tz), endOfToday};
  if (word == "lastWeek") {
    // On a Wednesday this steps back three days to Sunday, and six more reach that week's Monday.
    // On a Sunday (7) it steps back a full week, so the running week is never taken for the last
    // one.
    const auto lastSunday = today - weekday * kDay;
    return ulvi::DateRange{startOfDay(lastSunday - 6 * kDay, tz), endOfDay(lastSunday, tz)};
  }
  const auto l = base::i18n::toLocal(now, tz);
  if (word == "thisMonth") return ulvi::DateRange{base::i18n::fromLocal(l.year, l.month, 1, 0, 0, 0, tz), endOfToday};
  if (word == "lastMonth") {
    // January wraps into the previous year: in January 2025 the range is 1 to 31 December 2024.
    const int year = l.month == 1 ? l.year - 1 : l.year;
    const int month = l.month == 1 ? 12 : l.month - 1;
    return ulvi::DateRange{base::i18n::fromLocal(year, month, 1, 0, 0, 0, tz),
                           base::i18n::fromLocal(year, month, daysInMonth(year, month), 23, 59, 59, tz)};
  }
  // Ends here for "custom" and for any word not handled above.
  return std::nullopt;
}

// Menus hand back the text they show, so the match is on the translation in the current language.
// If two presets translate alike, the first wins. The pointer leads into `presets` and is valid
// only as long as that vector is.
const DatePreset* presetForText(const std::vector<DatePreset>& presets, const std::string& text) {
  for (const auto& p : presets) {
    if (ulvi::tr(p.key) == text) return &p;
  }
  return nullptr;
}

// Needs `selected` to be at least as long as `items`. With duplicate items the first one decides,
// and an unknown item counts as not selected.
bool DropdownModel::isSelected(const std::string& item) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == item) return selected[i];
  }
  return false;
}

// Two types are offered to everyone, also when there is no organization; the other two need a
// migrated one.
std::vector<ulvi::AlertType> offeredAlertTypes(const ulvi::ObservableOrganization* organization) {
  std::vector<ulvi::AlertType> types{ulvi::AlertType::bedExit, ulvi::AlertType::fall};
  if (organization != nullptr && organization->orgIsMigrated()) {
    types.push_back(ulvi::AlertType::longTermMissing);
    types.push_back(ulvi::AlertType::noBedReturn);
  }
  return types;
}

std::vector<std::string> careUnitLabels(const ulvi::ObservableOrganization* organization) {
  std::vector<std::string> labels;
  if (organization == nullptr) return labels;
  const auto roomsets = organization->roomSets();
  if (!roomsets) return labels;
  for (const auto& rs : roomsets->peek()) {
    if (!rs) continue;
    const auto label = rs->label();
    // Care units without a label, or with one that starts with an underscore, are not offered.
    if (!label || label->empty() || label->front() == '_') continue;
    labels.push_back(*label);
  }
  // Plain string order compares bytes, so "Zone" sorts before "aile".
  std::sort(labels.begin(), labels.end());
  return labels;
}

// Widens both ends to full days in `tz`: a range from 14:00 to 15:00 on 3 May becomes 00:00 to
// 23:59:59 of that day.
ulvi::DateRange wholeDays(ulvi::DateRange range, std::string_view tz) {
  const auto r = ulvi::DateRange::between(range.start, range.end);
  return {startOfDay(r.start, tz), endOfDay(r.end, tz)};
}

// ---- alert filters ----

AlertFilterModels::AlertFilterModels(ulvi::AlertFilterStore& filters, std::function<OrganizationPtr()> organization)
    : filters_(filters), organization_(std::move(organization)) {}

// The alert store keeps the option as a translation key, so the comparison is key against key.
// `active` follows the option, not the range.
DropdownModel AlertFilterModels::date(const std::vector<DatePreset>& presets, std::string_view tzId) const {
  DropdownModel m;
  const auto option = filters_.selectedDateOption();
  for (const auto& p : presets) {
    m.items.push_back(ulvi::tr(p.key));
    // Looked up by translated text, so presets that share a translation also share the selected
    // state of the first of them.
    const DatePreset* found = presetForText(presets, m.items.back());
    if (found == nullptr && !presets.empty()) found = &presets.front();
    m.selected.push_back(found != nullptr && option && found->key == *option);
  }
  m.buttonText = ulvi::tr(option ? *option : std::string("common.date"));
  // A custom range says which days it holds, not "Custom range".
  if (option && *option == kCustomRangeKey) {
    // Without a stored range the button keeps the translated name of the custom entry set above.
    if (const auto range = filters_.dateRange()) {
      const auto from = base::i18n::toLocal(range->start, tzId);
      const auto to = base::i18n::toLocal(range->end, tzId);
      m.buttonText = std::to_string(from.day) + "/" + std::to_string(from.month) + " - " + std::to_string(to.day) +
                     "/" + std::to_string(to.month);
    }
  }
  m.active = option.has_value();
  return m;
}

// The two styles differ in more than the text: statistics lists the store's default types and sets
// `active`, the other lists what the organization is offered and leaves `active` as it was
// initialized.
DropdownModel AlertFilterModels::alertTypes(CountStyle style) const {
  DropdownModel m;
  const auto org = organization();
  const auto types = style == CountStyle::statistics ? filters_.defaultAlertTypes() : offeredAlertTypes(org.get());
  const auto& selected = filters_.selectedAlertTypes();
  int count = 0;
  for (const auto& t : types) {
    m.items.push_back(t.getName());
    // Goes back from the displayed name to the internal one, the same way toggleAlertTypeText
    // does, so that a tapped item and its tick refer to the same entry.
    const auto found = ulvi::AlertType::fromTranslatedString(m.items.back());
    m.selected.push_back(selected.contains(std::string(found.name())));
  }
  // Counts the whole selection, including selected types that the list above does not offer.
  count = static_cast<int>(selected.size());
  if (style == CountStyle::statistics) {
    m.buttonText = countText("insights.filter.alert_type", count);
    m.active = count > 0;
  } else {
    m.buttonText = count > 0 ? ulvi::alertTypeCount(count) : ulvi::tr("insights.filter.alert_type");
  }
  return m;
}

// The ticks cover only the labels on offer, while the count covers the whole selection. A selected
// unit that is no longer listed therefore still shows up in the number.
DropdownModel AlertFilterModels::careUnits(CountStyle style) const {
  DropdownModel m;
  const auto org = organization();
  m.items = careUnitLabels(org.get());
  const auto& selected = filters_.selectedRoomsets();
  for (const auto& label : m.items) m.selected.push_back(selected.contains(label));
  const int count = static_cast<int>(selected.size());
  if (style == CountStyle::statistics) {
    m.buttonText = countText("insights.filter.care_unit", count);
    m.active = count > 0;
  } else {
    m.buttonText = count > 0 ? ulvi::roomsetCount(count) : ulvi::tr("admin.care_unit.title");
  }
  return m;
}

// The choices come from the store's own room list, not from the organization as care units do.
DropdownModel AlertFilterModels::rooms() const {
  DropdownModel m;
  m.items = filters_.allRooms().values();
  const auto& selected = filters_.selectedRooms();
  for (const auto& label : m.items) m.selected.push_back(selected.contains(label));
  const int count = static_cast<int>(selected.size());
  m.buttonText = count > 0 ? ulvi::roomCount(count) : ulvi::tr("admin.room");
  return m;
}

// Every selected entry counts, but the date only once: two types, one care unit and a date give 4.
int AlertFilterModels::activeCount() const {
  return static_cast<int>(filters_.selectedAlertTypes().size() + filters_.selectedRoomsets().size() +
                          filters_.selectedRooms().size()) +
         (filters_.selectedDateOption() ? 1 : 0);
}

// Selected rooms do not count here, unlike in activeCount.
bool AlertFilterModels::anyStatisticsFilter() const {
  return filters_.selectedDateOption().has_value() || !filters_.selectedAlertTypes().empty() ||
         !filters_.selectedRoomsets().empty();
}

// A preset without a range, such as the custom one, still becomes the option but clears the stored
// range.
void AlertFilterModels::choosePreset(const DatePreset& preset, TimePoint now, std::string_view tz) {
  filters_.setDateRange(rangeForPresetValue(preset.value, now, tz));
  filters_.setDateOption(preset.key);
}

// The callback gets the preset's label, not its value or key, so it has to know the labels of the
// list in use. An empty callback clears the range.
void AlertFilterModels::choosePreset(const DatePreset& preset,
                                     const std::function<std::optional<ulvi::DateRange>(std::string)>& rangeFor) {
  filters_.setDateRange(rangeFor ? rangeFor(preset.label) : std::nullopt);
  filters_.setDateOption(preset.key);
}

void AlertFilterModels::chooseCustomRange(ulvi::DateRange range) {
  filters_.setDateRange(ulvi::DateRange::between(range.start, range.end));
  filters_.setDateOption(std::string(kCustomRangeKey));
}

// `text` must be an item as alertTypes() shows it, in the current language.
void AlertFilterModels::toggleAlertTypeText(const std::string& text) {
  const auto type = ulvi::AlertType::fromTranslatedString(text);
  filters_.toggleAlertType(std::string(type.name()));
}

// ---- notification-event filters ----

std::vector<std::string> offeredNotificationTypes(bool migrated) {
  if (!migrated) return {"TwilioCall", "TwilioSMS"};
  std::vector<std::string> all;
  for (const auto& t : kNotificationTypes) all.emplace_back(t.value);
  return all;
}

// A type missing from the table is shown under its raw identifier rather than as an empty text.
std::string notificationTypeName(const std::string& type) {
  for (const auto& t : kNotificationTypes) {
    if (t.value == type) return ulvi::tr(t.key);
  }
  return type;
}

// The year is left out: 20 December to 3 January reads "20/12 - 3/1".
std::string shortRangeText(const ulvi::NotificationEventsDateRange& range) {
  const auto s = ulvi::wire::civilTimeOf(range.start);
  const auto e = ulvi::wire::civilTimeOf(range.end);
  return std::to_string(s.day) + "/" + std::to_string(s.month) + " - " + std::to_string(e.day) + "/" +
         std::to_string(e.month);
}

ulvi::NotificationEventsDateRange notificationRangeOf(ulvi::DateRange range, std::string_view tz) {
  return {localWall(range.start, tz), localWall(range.end, tz)};
}

// What every request to the notification store needs besides the filter value. The members are
// copies, so they stay the same across a co_await even if the current organization changes.
struct NotificationFilterModels::Target {
  ulvi::ApiType api;
  std::string url;
  std::string label;
};

NotificationFilterModels::NotificationFilterModels(std::shared_ptr<ulvi::NotificationEventsStore> events,
                                                   std::function<OrganizationPtr()> organization)
    : events_(std::move(events)), organization_(std::move(organization)) {}

// All or nothing: a missing organization, API or URL gives no target, and the callers then return
// without touching the store.
std::optional<NotificationFilterModels::Target> NotificationFilterModels::target() const {
  const auto org = organization_ ? organization_() : nullptr;
  if (!org) return std::nullopt;
  const auto api = org->api();
  const auto url = org->apiInstanceUrl();
  if (!api || !url) return std::nullopt;
  return Target{*api, *url, org->organizationLabel()};
}

std::vector<std::string> NotificationFilterModels::offeredTypes() const {
  const auto org = organization_ ? organization_() : nullptr;
  return offeredNotificationTypes(org && org->orgIsMigrated());
}

// This store holds the option as the translated text, where the alert filters hold the key, so
// items are compared by what they show. `active` follows the range here, not the option.
DropdownModel NotificationFilterModels::date(const std::vector<DatePreset>& presets) const {
  DropdownModel m;
  const auto& option = events_->selectedDateOption();
  const auto& range = events_->dateRange();
  for (const auto& p : presets) {
    m.items.push_back(ulvi::tr(p.key));
    m.selected.push_back(option && *option == m.items.back());
  }
  // A stored option is shown by name, except the custom one once it has a range, which is shown as
  // days. A range without any option is also shown as days.
  if (option && !(range && *option == ulvi::tr(kCustomRangeKey))) {
    m.buttonText = *option;
  } else if (range) {  // a custom range says which days it holds
    m.buttonText = shortRangeText(*range);
  } else {
    m.buttonText = ulvi::tr("common.date");
  }
  m.active = range.has_value();
  return m;
}

// At most one type is selected at a time. The button names it even when the organization is not
// offered that type and no item is ticked.
DropdownModel NotificationFilterModels::types() const {
  DropdownModel m;
  const auto& selected = events_->selectedNotificationType();
  for (const auto& t : offeredTypes()) {
    m.items.push_back(notificationTypeName(t));
    m.selected.push_back(selected && *selected == t);
  }
  m.buttonText = selected ? notificationTypeName(*selected) : ulvi::tr("insights.notification_type");
  m.active = selected.has_value();
  return m;
}

base::async::Task<void> NotificationFilterModels::choosePreset(const std::string& text,
                                                               const std::vector<DatePreset>& presets, TimePoint now,
                                                               std::string_view tz) {
  const auto t = target();
  const DatePreset* preset = presetForText(presets, text);
  // Ends silently without a target or for a text that is no preset; the next check does the same
  // for a preset without a range, such as the custom one.
  if (!t || preset == nullptr) co_return;
  const auto range = rangeForPresetValue(preset->value, now, tz);
  if (!range) co_return;
  // `text` is stored as the option, which is what lets date() tick the matching item afterwards.
  co_await events_->setDateRange(notificationRangeOf(*range, tz), t->api, text, t->url, t->label);
}

base::async::Task<void> NotificationFilterModels::chooseCustomRange(ulvi::DateRange range, std::string_view tz) {
  const auto t = target();
  if (!t) co_return;
  const auto r = ulvi::DateRange::between(range.start, range.end);
  co_await events_->setDateRange(notificationRangeOf(r, tz), t->api, ulvi::tr(kCustomRangeKey), t->url, t->label);
}

// `index` counts in offeredTypes(), which is worked out again here; it matches the menu as long as
// the organization's migration state has not changed since types() built it.
base::async::Task<void> NotificationFilterModels::tapType(std::size_t index) {
  const auto t = target();
  const auto offered = offeredTypes();
  if (!t || index >= offered.size()) co_return;
  std::optional<std::string> type = offered[index];
  // Tapping the selected type again clears the filter.
  if (events_->selectedNotificationType() == type) type.reset();
  co_await events_->setNotificationType(std::move(type), t->api, t->url, t->label);
}

base::async::Task<void> NotificationFilterModels::submitSearch(std::string term) {
  const auto t = target();
  if (!t) co_return;
  co_await events_->setSearchTerm(std::move(term), t->api, t->url, t->label);
}

base::async::Task<void> NotificationFilterModels::reset() {
  const auto t = target();
  if (!t) co_return;
  co_await events_->resetToDefaults(t->api, ulvi::tr("insights.time.last_3_months"), t->url, t->label);
}

std::string compactModeText(std::string text, long long skipped) {
  const std::string count = std::to_string(skipped);
  // The search resumes after the inserted number, so each "{0}" in the text is replaced once.
  for (auto at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + count.size())) {
    text.replace(at, 3, count);
  }
  return text;
}

// ---- reset of the alert cache ----

base::async::Task<void> resetAlertCache(ResetCacheServices s) {
  // Only `current` may be empty; the other callbacks are called without a check and must be set.
  std::optional<std::string> failure;
  try {
    const auto org = s.current ? s.current() : nullptr;
    const std::string label = org ? org->organizationLabel() : std::string();
    // Without a label there is no cache to name, so nothing is cleared: the user gets the message,
    // the dialog closes, and the switch happens only if there is an organization.
    if (label.empty()) {
      s.message(ulvi::tr("tevra.store_cleared_message"), ResetMessageKind::warning);
      s.closeDialog();
      if (org) s.switchTo(org);
      co_return;
    }
    // Has to finish before switchTo below, or the forced reload could still meet the old entries.
    co_await s.clearCache(label);
    std::string text = ulvi::tr("tevra.cache_cleared_message");
    static constexpr std::string_view kPlaceholder = "{organization}";
    // Continues behind the inserted label; starting over would never end for a label that itself
    // contains the placeholder.
    for (auto at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at + label.size())) {
      text.replace(at, kPlaceholder.size(), label);
    }
    s.message(text, ResetMessageKind::warning);
    s.closeDialog();
    ulvi::Logger::instance().debug("🔄 RELOAD BUTTON: Simulating org switch to force reload");
    s.switchTo(org);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // An exception from switchTo arrives here after the dialog was already closed, so closeDialog
  // can run twice in one reset and has to tolerate that.
  if (failure) {
    s.message(ulvi::tr("insights.reset_failed") + ": " + *failure, ResetMessageKind::error);
    s.closeDialog();
  }
}

}  // namespace tevra::insights
