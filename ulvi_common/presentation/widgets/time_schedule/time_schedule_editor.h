#pragma once

// The editor of a list of time schedule items: days, an every-day switch and start and end times per item.
// It knows nothing of what the schedule is for. Items are values: an edit reports the changed item (or the
// chosen time) through the caller's callbacks, and the caller stores it and builds the editor again from
// what it stored; saving is the caller's business. No validation: an end before the start runs over
// midnight, a start equal to the end is the whole day, and days may be empty.
// Every factory gives a managed widget; `width` is the width of the window it shows in (its layout).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/core/models/schedules/timeschedule_item.h"

namespace Gtk {
class Widget;
}

namespace ulvi::schedule {

// CustomRadioTile: one radio choice with an already translated title; inert without `onTap`.
struct CustomRadioTileOptions {
  bool isSelected = false;
  std::string title;
  std::function<void()> onTap{};
};
Gtk::Widget* customRadioTile(std::string_view key, CustomRadioTileOptions options);

// TimeDropdownField: a read-only time field; a tap opens the list of the 49 half-hour times ("<key>Option:<i>").
// The field's text is "<key>Text".
struct TimeDropdownFieldOptions {
  std::string label;  // already translated
  DayTime value;
  std::function<void(DayTime)> onChanged{};
};
Gtk::Widget* timeDropdownField(std::string_view key, TimeDropdownFieldOptions options);
// For tests and the gallery: whether the field's list is open, opening or closing it, and its rows.
bool isTimeListOpen(Gtk::Widget& field);
void toggleTimeList(Gtk::Widget& field);
Gtk::Widget* timeListContent(Gtk::Widget& field);

// TimeScheduleWidget: the editor of one item ("timeScheduleWidget"): the day chips (named by day, "monday"
// ...), the every-day switch ("everydaySwitch") and the two time fields ("timeFrom", "timeTo").
struct TimeScheduleWidgetOptions {
  TimescheduleItem item;
  bool showDays = true;
  bool everyday = true;
  double width = 0;
  std::function<void(const std::string& day)> onDayAdded{};
  std::function<void(const std::string& day)> onDayRemoved{};
  std::function<void(bool)> onEverydayChanged{};
  // The item with its new time; onTimeEdited is called right after onTimeChanged.
  std::function<void(const TimescheduleItem&)> onTimeChanged{};
  std::function<void(const TimescheduleItem&)> onTimeEdited{};
};
Gtk::Widget* timeScheduleWidget(TimeScheduleWidgetOptions options);

// TimeSettingsRadioTile ("timeSettingsRadioTile"): the time-ranges choice; when selected, one editor per item
// ("timeScheduleWidget:<i>") with its delete button ("timeScheduleDelete:<i>"), and the add button
// ("timeScheduleAdd"). Its header is "timeSettingsHeader".
struct TimeSettingsRadioTileOptions {
  bool singleRangeOnly = false;  // at most one item, no days, no delete button
  bool isSelected = false;
  bool isSaving = false;  // add and delete are inert
  double width = 0;
  std::function<void()> onSelect{};
  std::vector<TimescheduleItem> items{};
  std::function<void()> onAddItem{};
  std::function<void(std::size_t index, const TimescheduleItem&)> onDeleteItem{};
  // The item at `index` after a change of its days, every-day switch or times.
  std::function<void(std::size_t index, const TimescheduleItem&)> onItemChanged{};
  // After onItemChanged, when the change was a time.
  std::function<void(std::size_t index, const TimescheduleItem&)> onTimeEdited{};
};
Gtk::Widget* timeSettingsRadioTile(TimeSettingsRadioTileOptions options);

}  // namespace ulvi::schedule
