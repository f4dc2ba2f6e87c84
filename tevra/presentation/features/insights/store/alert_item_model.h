#pragma once

// The display record of one alert (or one group of alerts under its parent) that every alert row, card and
// video header reads.

#include <cstddef>
#include <string>

#include "ulvi_common/constants/alert_type.h"

namespace ulvi {
class ObservableAlert;
}

namespace tevra::insights {

struct AlertItemModel {
  std::string iconPath;
  std::string type;
  std::string date;  // local, "yyyy-MM-dd HH:mm:ss"
  std::string careUnit;
  std::string room;  // empty when the alert has none
  int videoCount = 1;
  bool canWatchVideo = true;
  bool isTest = false;
  bool isReviewing = false;
  bool hasVideo = false;

  // Every field but canWatchVideo.
  friend bool operator==(const AlertItemModel& a, const AlertItemModel& b);
  std::size_t hash() const;
  // "AlertItemModel(iconPath: …, type: …, …, hasVideo: false)", every field in order.
  std::string toString() const;
};

// The icon of an alert type ("assets/icons/v2/…_icon.svg").
std::string alertTypeIconPath(ulvi::AlertType type);

// The record of `alert` as the events screen builds it: translated type name, local date, the alert's care
// unit and room, 1 + its grouped alerts.
AlertItemModel alertItemModelOf(const ulvi::ObservableAlert& alert);

}  // namespace tevra::insights

template <>
struct std::hash<tevra::insights::AlertItemModel> {
  std::size_t operator()(const tevra::insights::AlertItemModel& m) const noexcept { return m.hash(); }
};
