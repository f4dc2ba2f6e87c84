/*
 * Converts between times, their "HH:MM" texts and positions in the option list, without touching a
 * widget. The list is built once, through formatDayTime(), and currentTimeIndex() searches it with
 * the same format, so a change of format keeps both in step; parseDayTime() has to follow by hand.
 */
#include "ulvi_common/presentation/widgets/time_schedule/time_options.h"

#include <algorithm>

namespace ulvi::schedule {

std::vector<std::string> allWeekdays() { return {kWeekdays.begin(), kWeekdays.end()}; }

std::string dayChipLabelKey(std::string_view day, bool compact) {
  if (!compact) return std::string(day);
  std::string key(day.substr(0, 2));
  if (!key.empty()) key[0] = static_cast<char>(key[0] - 'a' + 'A');
  return key;
}

std::string formatDayTime(DayTime t) {
  auto two = [](int v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); };
  return two(t.hour) + ":" + two(t.minute);
}

const std::vector<std::string>& timeOptions() {
  static const std::vector<std::string> options = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 48; ++i) out.push_back(formatDayTime({i / 2, i % 2 == 0 ? 0 : 30}));
    out.push_back("00:00");
    return out;
  }();
  return options;
}

std::size_t currentTimeIndex(DayTime t) {
  const auto& options = timeOptions();
  auto it = std::find(options.begin(), options.end(), formatDayTime(t));
  return it == options.end() ? 0 : static_cast<std::size_t>(it - options.begin());
}

// Centres the row, then clamps to the list. With the defaults and 49 rows the furthest offset is
// 2352 - 200 = 2152: index 24 gives 1076, index 1 gives -28 and so 0, index 48 gives 2228 and so
// 2152.
double initialScrollOffset(std::size_t index, std::size_t count, double row, double visible) {
  const double wanted = std::max(static_cast<double>(index) * row - visible / 2 + row / 2, 0.0);
  return std::min(wanted, std::max(static_cast<double>(count) * row - visible, 0.0));
}

std::optional<DayTime> parseDayTime(std::string_view text) {
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  if (!digit(0) || !digit(1) || !digit(3) || !digit(4)) return std::nullopt;
  return DayTime{(text[0] - '0') * 10 + (text[1] - '0'), (text[3] - '0') * 10 + (text[4] - '0')};
}

}  // namespace ulvi::schedule
