/*
 * Builds the display record of an alert and gives that record equality, a hash and a text form.
 * Equality and hash cover the same set of fields, so equal records hash alike and can serve as
 * keys in unordered containers. A new field that takes part in equality may be left out of the
 * hash, but one added to the hash alone would break that rule.
 */
#include "tevra/presentation/features/insights/store/alert_item_model.h"

#include <functional>
#include <tuple>

#include "ulvi_common/core/extensions/date_time_helper.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace tevra::insights {
namespace {

// std::tie gathers references, so comparing two records copies no strings; the tuple must not
// outlive `m`.
auto fields(const AlertItemModel& m) {
  return std::tie(m.iconPath, m.type, m.date, m.careUnit, m.room, m.videoCount, m.isTest, m.isReviewing, m.hasVideo);
}

// Mixing the shifted seed into each step makes the result depend on order. With a plain XOR, equal
// texts in careUnit and room would cancel each other out.
void combine(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

const char* boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

bool operator==(const AlertItemModel& a, const AlertItemModel& b) { return fields(a) == fields(b); }

std::size_t AlertItemModel::hash() const {
  std::size_t seed = 0;
  const std::hash<std::string> text;
  for (const std::string* s : {&iconPath, &type, &date, &careUnit, &room}) combine(seed, text(*s));
  combine(seed, std::hash<int>{}(videoCount));
  combine(seed, std::hash<bool>{}(isTest));
  combine(seed, std::hash<bool>{}(isReviewing));
  combine(seed, std::hash<bool>{}(hasVideo));
  return seed;
}

std::string AlertItemModel::toString() const {
  return "AlertItemModel(iconPath: " + iconPath + ", type: " + type + ", date: " + date + ", careUnit: " + careUnit +
         ", room: " + room + ", videoCount: " + std::to_string(videoCount) +
         ", canWatchVideo: " + boolText(canWatchVideo) + ", isTest: " + boolText(isTest) +
         ", isReviewing: " + boolText(isReviewing) + ", hasVideo: " + boolText(hasVideo) + ")";
}

std::string alertTypeIconPath(ulvi::AlertType type) {
  switch (type.value()) {
    case ulvi::AlertType::Value::unknown:
      return "assets/icons/v2/error_icon.svg";
    case ulvi::AlertType::Value::orientationChange:
      return "assets/icons/v2/warning_icon.svg";
    case ulvi::AlertType::Value::bedExit:
      return "assets/icons/v2/bed_exit_icon.svg";
    case ulvi::AlertType::Value::fall:
      return "assets/icons/v2/fall_alert_icon.svg";
    case ulvi::AlertType::Value::longTermMissing:
      return "assets/icons/v2/long_term_missing_icon.svg";
    case ulvi::AlertType::Value::noBedReturn:
      return "assets/icons/v2/no_bed_return_icon.svg";
  }
  // Reached only by a value outside the listed cases, which gets the same icon as `unknown`.
  return "assets/icons/v2/error_icon.svg";
}

AlertItemModel alertItemModelOf(const ulvi::ObservableAlert& alert) {
  AlertItemModel m;
  m.iconPath = alertTypeIconPath(alert.type());
  m.type = alert.type().getName();
  m.date = ulvi::DateTimeHelper::formatUtcToLocalVeryShort(alert.date());
  m.careUnit = alert.roomset();
  m.room = alert.room().value_or(std::string());
  const auto& children = alert.children();
  // The alert counts itself: a parent with three children gives 4, and a null or empty child list
  // gives 1.
  m.videoCount = 1 + static_cast<int>(children ? children->size() : 0);
  // Set for every alert built here, whatever hasVideo says further down.
  m.canWatchVideo = true;
  m.isTest = alert.isTest();
  m.isReviewing = alert.isReviewing();
  m.hasVideo = alert.hasVideo();
  return m;
}

}  // namespace tevra::insights
