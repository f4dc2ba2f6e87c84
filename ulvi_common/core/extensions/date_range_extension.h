#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <variant>

namespace ulvi {

using TimePoint = std::chrono::system_clock::time_point;

// A period between two local date-times. Built through `between`, whose arguments may come in any order.
struct DateRange {
  TimePoint start;
  TimePoint end;

  // A range whose end is before its start is swapped rather than refused.
  static DateRange between(TimePoint a, TimePoint b) { return b < a ? DateRange{b, a} : DateRange{a, b}; }
  bool operator==(const DateRange&) const = default;
};

// A period the statistics screen offers: its label (what convertToRange matches), the translation key
// shown for it, and its value: a number of days (-1: none) or a named period.
struct PeriodPreset {
  std::string_view label;
  std::string_view labelKey;
  std::variant<int, std::string_view> value;
};

// The ten presets, in the order they are offered.
const std::array<PeriodPreset, 10>& periodPresets();

class DateRangeExtension {
 public:
  // The range of the preset labelled `label` around `now`, in the local zone `tzId` (empty: the machine's);
  // none for "None", "Custom" and any label that is not a preset. Every end is a date at 00:00.
  static std::optional<DateRange> convertToRange(std::string_view label, TimePoint now, std::string_view tzId = "");
  // The same for the wall clock's now.
  static std::optional<DateRange> convertToRange(std::string_view label);
};

}  // namespace ulvi
