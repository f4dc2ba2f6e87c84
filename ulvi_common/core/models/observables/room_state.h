#pragma once

// The values a room's sensor card is drawn from: the front state (alert kind and icon) and the card status.

#include <optional>
#include <string>
#include <string_view>

#include "ulvi_common/core/models/observables/alert_status.h"

namespace ulvi {

enum class FrontAlertType { fall, bedexit, ltm, nbr };

// Positions 1 to 6 are tested by the kiosk screens.
enum class FrontIcon {
  nothing,
  walking,
  sitting,
  agitateInBed,
  multiplePeople,
  sleeping,
  bedEdge,
  setup,
  ready,
  locked,
  handling,
  offline,
  no_admission,
  disabled,
  fall,
  bed_exit,
  ltm,
  nbr,
};

struct FrontRoomState {
  std::optional<FrontAlertType> alertType;
  FrontIcon icon = FrontIcon::nothing;
  friend bool operator==(const FrontRoomState&, const FrontRoomState&) = default;
};

// The detection mode of a room; the record only ever reports `normal`.
enum class StateDetections { normal };

constexpr std::string_view toString(StateDetections) { return "StateDetections.normal"; }

// The schedulable detections a kiosk sensor card shows, in card order.
enum class SensorType { bedExit, longTermMissing, noBedReturn };

constexpr std::string_view toString(SensorType t) {
  switch (t) {
    case SensorType::bedExit:
      return "SensorType.bedExit";
    case SensorType::longTermMissing:
      return "SensorType.longTermMissing";
    case SensorType::noBedReturn:
      break;
  }
  return "SensorType.noBedReturn";
}

struct SpokenTextOver {
  std::string spokenTextEn;
  std::string spokenTextFr;
  std::string spokenTextNl;
  friend bool operator==(const SpokenTextOver&, const SpokenTextOver&) = default;
};

}  // namespace ulvi
