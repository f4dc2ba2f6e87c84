#pragma once

// What one room's sensor card shows, derived from the room and a few facts of the page (the user, the
// organization, the room's messages). Plain values: the card widget only draws them, so every rule of the
// card is decided and tested here without a display.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/alert_status.h"
#include "ulvi_common/core/models/observables/room_state.h"

namespace ulvi {
class ObservableRoom;
}

namespace tevra::kiosk {

// Past this age a stable state is stale: the card falls back to the plain online look and hides the age.
inline constexpr std::int64_t kStaleStateMinutes = 720;

// Outline of a card whose call burst runs, by the alert type of the room's last alert.
enum class BurstOutline { none, amber, rose };

// What the card reads of its room, gathered in one place so the rules below are pure.
struct SensorCardInputs {
  ulvi::AlertStatus alertStatus = ulvi::AlertStatus::sensorOffline;
  ulvi::FrontRoomState frontState;
  std::optional<std::int64_t> stateMinutesAgo;
  std::optional<std::string> label;
  std::optional<std::int64_t> isOnline;
  ulvi::ApiType apiType = ulvi::ApiType::openAPI;
  bool burstOngoing = false;
  bool alertHandledMark = false;
  bool burstSnoozed = false;
  std::optional<std::int64_t> burstNextCallAtMicros;
  std::optional<std::int64_t> burstAlertType;
  bool followUpEnabled = false;
  bool followUpWindowOpen = false;
  bool bedExitEnabled = false;
  bool noBedReturnEnabled = false;
  bool longTermMissingEnabled = false;
  bool bedExitActive = false;
  bool noBedReturnActive = false;
  bool longTermMissingActive = false;
  // Care-unit features; a room without a care unit has none of the follow-up and all of bed exit.
  bool hasCareUnit = false;
  bool careUnitFollowUp = false;
  bool careUnitBedExit = true;
};

// Facts of the page, the same for every card.
struct SensorCardContext {
  bool adminLoggedIn = false;     // a logged-in user of the admin role never gets the follow-up
  bool organizationSet = false;   // snoozing needs an organization: the current one or the room's own
  std::int64_t messageCount = 0;  // active messages scoped to this room
};

struct SensorCardModel {
  ulvi::AlertStatus status = ulvi::AlertStatus::sensorOffline;
  std::string iconAsset;
  std::string tintClass;  // CSS class of the status area
  std::string statusTextKey;
  std::optional<std::int64_t> durationMinutes;  // set only when the age line is shown
  bool showHelp = false;                        // the question mark of a disabled or offline sensor
  bool hasActiveAlert = false;
  bool burstOngoing = false;
  bool burstAffordance = false;  // the burst can be snoozed and resumed from the card
  bool burstSnoozed = false;
  std::optional<std::int64_t> burstNextCallAtMicros;
  BurstOutline burstOutline = BurstOutline::none;
  std::string roomName;                  // empty text without a label
  std::optional<std::string> widgetKey;  // "sensor_card_<label>", none without a label
  std::vector<ulvi::SensorType> enabledSensors;
  std::map<ulvi::SensorType, bool> activeSensors;
  bool followUpEnabled = false;
  bool followUpOffered = false;
  std::int64_t messageCount = 0;

  friend bool operator==(const SensorCardModel&, const SensorCardModel&) = default;
};

SensorCardModel deriveSensorCard(const SensorCardInputs& in, const SensorCardContext& ctx);
// Reads the room (inside a reaction, so the card follows it).
SensorCardInputs readSensorCardInputs(const ulvi::ObservableRoom& room);
inline SensorCardModel sensorCardModel(const ulvi::ObservableRoom& room, const SensorCardContext& ctx) {
  return deriveSensorCard(readSensorCardInputs(room), ctx);
}

// The pieces of the rules, each usable on its own.
bool isAlertStatus(ulvi::AlertStatus s);
std::string statusIconAsset(ulvi::AlertStatus s, ulvi::FrontIcon icon, std::optional<std::int64_t> minutes);
std::string statusTextKey(ulvi::AlertStatus s, ulvi::FrontIcon icon, std::optional<std::int64_t> minutes);
bool shouldShowDuration(ulvi::AlertStatus s, ulvi::FrontIcon icon, std::optional<std::int64_t> minutes);
BurstOutline burstOutlineFor(std::optional<std::int64_t> alertType);
std::string sensorTypeNameKey(ulvi::SensorType t);

// "kiosk.state.for_minutes" below an hour, else hours with the hour suffix and any rest with the minute
// suffix; `tr` turns a key into its text.
std::string humanizeDuration(std::int64_t minutes, const std::function<std::string(const std::string&)>& tr);

// What a screen reader hears of a card's take-in-charge action: the action, the alert and the room ("Take in
// charge: fall, Chambre 202"), so that one room's button is told from another's; the plain action without an
// alert in progress. `tr` turns a key into its text.
std::string acknowledgeActionName(const SensorCardModel& model,
                                  const std::function<std::string(const std::string&)>& tr);

// The burst ring: whole minutes to the next call (0 once passed) and the share of the current minute left.
std::optional<std::int64_t> burstMinutesLeft(std::optional<std::int64_t> nextCallAtMicros, std::int64_t nowMicros);
std::optional<double> burstMinuteFraction(std::optional<std::int64_t> nextCallAtMicros, std::int64_t nowMicros);

}  // namespace tevra::kiosk
