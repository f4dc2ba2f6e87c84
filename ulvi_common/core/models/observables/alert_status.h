#pragma once

// AlertStatus: the status of a room as its sensor card shows it, shared by the room's front state and the
// alert records; the last four are alert states.

#include <string>

namespace ulvi {

enum class AlertStatus {
  sensorOnline,
  sensorDisabled,
  sensorOffline,
  sensorSetup,
  fallAlert,
  bedExit,
  longTermMissing,
  noBedReturn,
};

// "AlertStatus." and the enumerator's name ("AlertStatus.fallAlert"); in observable_alert.cpp.
std::string toString(AlertStatus s);

}  // namespace ulvi
