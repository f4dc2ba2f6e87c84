/*
 * Turns the settings of a detection into the texts its section shows. The summary is first chosen
 * as a translation key with fill values, and only text() looks the key up and inserts them, so the
 * choice can be compared without depending on the wording. Threshold texts are translated
 * directly.
 */
#include "tevra/presentation/features/kiosk/room_details/store/alert_section_model.h"

#include "ulvi_common/core/localization/common_app_localizations.h"
#include "ulvi_common/core/localization/localization_extension.h"

namespace tevra::kiosk {

std::string_view nameOf(AlertConfigurationSectionType type) {
  switch (type) {
    case AlertConfigurationSectionType::ltm:
      return "ltm";
    case AlertConfigurationSectionType::nbr:
      return "nbr";
    case AlertConfigurationSectionType::bedExit:
      break;
  }
  return "bedExit";
}

std::string toString(AlertConfigurationSectionType type) {
  return "AlertConfigurationSectionType." + std::string(nameOf(type));
}

std::string FilledText::text() const {
  std::string out = ulvi::tr(key);
  for (const auto& [name, value] : fill) {
    // A name of "count" replaces every "{count}". The search resumes behind the inserted value, so
    // a value that contains its own mark cannot loop for ever. Pairs are applied in order, and a
    // later one also searches the values already inserted.
    const std::string mark = "{" + name + "}";
    for (auto pos = out.find(mark); pos != std::string::npos; pos = out.find(mark, pos + value.size()))
      out.replace(pos, mark.size(), value);
  }
  return out;
}

namespace {
std::string twoDigits(int v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); }
std::string hm(int hour, int minute) { return twoDigits(hour) + ":" + twoDigits(minute); }
}  // namespace

FilledText configurationSummary(bool isAlwaysEnabled, const std::vector<ulvi::TimescheduleItem>& items) {
  // The first matching case wins: always on, no ranges, several ranges, then a single one. Two
  // ranges give only the count "2"; one daily range from 22:00 to 6:30 gives "22:00" and "06:30".
  if (isAlwaysEnabled) return {"tevra.room.detection.always_enabled", {}};
  if (items.empty()) return {"tevra.room.detection.custom_settings", {}};
  if (items.size() > 1) return {"tevra.room.detection.custom_time_settings", {{"count", std::to_string(items.size())}}};
  const auto& item = items.front();
  const std::string start = hm(item.start_hour, item.start_minute);
  const std::string end = hm(item.end_hour, item.end_minute);
  if (item.everyday) return {"tevra.room.detection.from_to_every_day", {{"start", start}, {"end", end}}};
  std::string days;
  for (const auto& day : item.days) {
    if (!days.empty()) days += ", ";
    // A day stored as "mon" is looked up as "tevra.mon_short".
    days += ulvi::tr("tevra." + day + "_short");
  }
  return {"tevra.room.detection.from_to_on_days", {{"start", start}, {"end", end}, {"days", days}}};
}

std::string thresholdText(std::int64_t minutes) {
  if (minutes == 0) return ulvi::tr("common.threshold.instant");
  // Without a table for the language, the fallback localizations give "<n> minutes" and log that they did.
  return ulvi::minutesCount(static_cast<int>(minutes));
}

std::vector<ThresholdOption> thresholdOptions() {
  std::vector<ThresholdOption> options;
  options.push_back({0, thresholdText(0)});
  options.push_back({1, thresholdText(1)});
  // With the two above this makes 14 choices, the last of them 60.
  for (std::int64_t m = 5; m <= 60; m += 5) options.push_back({m, thresholdText(m)});
  return options;
}

}  // namespace tevra::kiosk
