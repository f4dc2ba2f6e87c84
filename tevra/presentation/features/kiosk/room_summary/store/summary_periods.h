#pragma once

// The periods the room summary offers, and their ranges. Unlike the statistics screen's presets, a period
// here ends at the last second of its last day (23:59:59 local time).

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ulvi_common/core/extensions/date_range_extension.h"

namespace tevra::kiosk::summary {

using TimePoint = std::chrono::system_clock::time_point;

struct SummaryPeriod {
  std::string_view label;
  // A number of days counted back from today's midnight, or a named period.
  std::variant<int, std::string_view> value;
  std::string_view key;
};

// The eight periods, in the order the chooser lists them.
const std::array<SummaryPeriod, 8>& summaryPeriods();
// The period labelled `label`, or null.
const SummaryPeriod* periodByLabel(std::string_view label);

// The range of the period labelled `label` at `now` in the zone `tz` (empty: the machine's); none for a label
// that names no period.
std::optional<ulvi::DateRange> convertToRange(std::string_view label, TimePoint now, std::string_view tz = "");

// The translation key shown for a period given by its key or its label: "common.date" for nothing or an
// unknown label, a dotted text as it is, else the key of the period with that label.
std::string translationKeyFromLabel(const std::optional<std::string>& keyOrLabel);

}  // namespace tevra::kiosk::summary
