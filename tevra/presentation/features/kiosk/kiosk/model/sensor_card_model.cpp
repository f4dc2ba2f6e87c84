/*
 * Turns one room into the plain values its card draws. readSensorCardInputs copies the room's
 * state into a struct, and deriveSensorCard computes the model from that struct and the page's
 * context without going back to the room. The alert status decides first; the front icon picks the
 * look only for an online sensor with a fresh state. Status texts stay translation keys here, and
 * the helpers that need finished text take `tr`. Nothing is kept between calls, so equal inputs
 * give equal models.
 */
#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"

#include <utility>

#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace tevra::kiosk {

using ulvi::AlertStatus;
using ulvi::FrontIcon;
using ulvi::SensorType;

namespace {

// An unknown age counts as fresh, so a state without one still gets its own icon and text. The
// limit is inclusive: 720 minutes is fresh, 721 is not.
bool fresh(std::optional<std::int64_t> minutes) { return !minutes || *minutes <= kStaleStateMinutes; }

// The icons whose state may carry an age. They are the same six that have their own text in
// statusTextKey, so a new icon has to be added there, here and in statusIconAsset; the default
// branches would otherwise swallow it silently.
bool stableIcon(FrontIcon icon) {
  switch (icon) {
    case FrontIcon::walking:
    case FrontIcon::sitting:
    case FrontIcon::agitateInBed:
    case FrontIcon::multiplePeople:
    case FrontIcon::sleeping:
    case FrontIcon::bedEdge:
      return true;
    default:
      return false;
  }
}

}  // namespace

// deriveSensorCard takes hasActiveAlert from here, and an active alert suppresses the burst. An
// alert status left out of this list would also lose its age line.
bool isAlertStatus(AlertStatus s) {
  return s == AlertStatus::fallAlert || s == AlertStatus::bedExit || s == AlertStatus::longTermMissing ||
         s == AlertStatus::noBedReturn;
}

// For every status but sensorOnline the first switch returns, so `icon` and `minutes` have no
// effect on an alert, offline, disabled or setup card.
std::string statusIconAsset(AlertStatus s, FrontIcon icon, std::optional<std::int64_t> minutes) {
  switch (s) {
    case AlertStatus::sensorDisabled:
      return "assets/icons/v2/icon-sensor-disabled.svg";
    case AlertStatus::sensorOffline:
      return "assets/icons/v2/sensor-offline.svg";
    case AlertStatus::sensorSetup:
      return "assets/icons/v2/sensor-setup.svg";
    case AlertStatus::fallAlert:
      return "assets/icons/v2/fall-alert-icon.svg";
    case AlertStatus::bedExit:
      return "assets/icons/v2/icon-bed-exit.svg";
    case AlertStatus::longTermMissing:
      return "assets/icons/v2/long-term-missing.svg";
    case AlertStatus::noBedReturn:
      return "assets/icons/v2/icon-no-bed-return.svg";
    case AlertStatus::sensorOnline:
      break;
  }
  if (fresh(minutes)) {
    switch (icon) {
      case FrontIcon::walking:
        return "assets/icons/v2/walking-icon.svg";
      case FrontIcon::agitateInBed:
        return "assets/icons/v2/agitated_in_bed_icon.svg";
      case FrontIcon::sleeping:
        return "assets/icons/v2/sleep_icon.svg";
      // These three share one picture; only statusTextKey tells them apart.
      case FrontIcon::sitting:
      case FrontIcon::multiplePeople:
      case FrontIcon::bedEdge:
        return "assets/icons/v2/bed-edge.svg";
      default:
        break;
    }
  }
  // Reached by an online sensor whose state is stale or whose icon is not listed above: walking at
  // 721 minutes ends here.
  return "assets/icons/v2/icon-sensor-enabled.svg";
}

// Takes its decisions in the same order as statusIconAsset, with the same freshness test, so that
// icon and text describe the same state. Change the two together.
std::string statusTextKey(AlertStatus s, FrontIcon icon, std::optional<std::int64_t> minutes) {
  switch (s) {
    case AlertStatus::fallAlert:
      return "kiosk.alert.type.fall_in_progress";
    case AlertStatus::bedExit:
      return "kiosk.alert.type.bedexit_in_progress";
    case AlertStatus::longTermMissing:
      return "kiosk.alert.type.longtermmissing_in_progress";
    case AlertStatus::noBedReturn:
      return "kiosk.alert.type.nobedreturn_in_progress";
    case AlertStatus::sensorSetup:
      return "tevra.sensor_setup";
    case AlertStatus::sensorOffline:
      return "tevra.sensor_offline";
    case AlertStatus::sensorDisabled:
      return "tevra.sensor_disabled";
    case AlertStatus::sensorOnline:
      break;
  }
  if (fresh(minutes)) {
    switch (icon) {
      case FrontIcon::walking:
        return "kiosk.state.walking";
      case FrontIcon::sitting:
        return "kiosk.state.sitting";
      case FrontIcon::agitateInBed:
        return "kiosk.state.agitated_in_bed";
      case FrontIcon::multiplePeople:
        return "kiosk.state.multiple_people";
      case FrontIcon::sleeping:
        return "kiosk.state.sleeping";
      case FrontIcon::bedEdge:
        return "kiosk.state.bed_edge";
      default:
        break;
    }
  }
  return "tevra.sensor_online";
}

// Sleeping at 720 minutes shows its age; at 721 or at 0 it does not. The limit holds for alerts
// too, which then keep their icon and text but lose the age line. Without minutes the answer rests
// on status and icon alone, so a caller must still check that there is a value to show.
bool shouldShowDuration(AlertStatus s, FrontIcon icon, std::optional<std::int64_t> minutes) {
  // Below one minute covers a start in the future (clock skew) too.
  if (minutes && (*minutes > kStaleStateMinutes || *minutes < 1)) return false;
  if (isAlertStatus(s)) return true;
  return s == AlertStatus::sensorOnline && stableIcon(icon);
}

// A missing or unlisted type gives no outline. The burst itself does not depend on it:
// burstOngoing stays set in the model.
BurstOutline burstOutlineFor(std::optional<std::int64_t> alertType) {
  if (!alertType) return BurstOutline::none;
  switch (*alertType) {
    case 4:
      return BurstOutline::amber;
    case 5:
    case 7:
    case 11:
      return BurstOutline::rose;
    default:
      return BurstOutline::none;
  }
}

std::string sensorTypeNameKey(SensorType t) {
  switch (t) {
    case SensorType::bedExit:
      return "common.alert.type.bedexit";
    case SensorType::longTermMissing:
      return "common.alert.type.longtermmissing";
    // Leaves the switch for the return below, which thus also serves a value outside the enum.
    case SensorType::noBedReturn:
      break;
  }
  return "common.alert.type.nobedreturn";
}

// A status that is no alert leaves `kind` null and yields the plain button text, without the room.
std::string acknowledgeActionName(const SensorCardModel& m, const std::function<std::string(const std::string&)>& tr) {
  const char* kind = nullptr;
  switch (m.status) {
    case AlertStatus::fallAlert:
      kind = "kiosk.alert.kind.fall";
      break;
    case AlertStatus::bedExit:
      kind = "kiosk.alert.kind.bed_exit";
      break;
    case AlertStatus::longTermMissing:
      kind = "kiosk.alert.kind.long_term_missing";
      break;
    case AlertStatus::noBedReturn:
      kind = "kiosk.alert.kind.no_bed_return";
      break;
    default:
      break;
  }
  if (!kind) return tr("kiosk.alert.acknowledge.button");
  std::string text = tr("kiosk.alert.acknowledge.named");
  // Only the first occurrence of each token is replaced, and a translation without the token stays
  // as it is. An empty room name simply removes "{room}".
  for (const auto& [token, value] : {std::pair<std::string, std::string>{"{alert}", tr(kind)}, {"{room}", m.roomName}})
    if (const auto at = text.find(token); at != std::string::npos) text.replace(at, token.size(), value);
  return text;
}

// 59 uses the minutes text, 60 gives 1 with the hour suffix, and 125 gives 2 hours and 5 minutes.
// Number and suffix are joined directly, so any space between them has to come from the
// translation.
std::string humanizeDuration(std::int64_t m, const std::function<std::string(const std::string&)>& tr) {
  if (m < 60) {
    std::string text = tr("kiosk.state.for_minutes");
    const std::string token = "{minutes}", value = std::to_string(m);
    // Replaces every occurrence, going on behind the digits just inserted.
    for (auto pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos + value.size())) {
      text.replace(pos, token.size(), value);
    }
    return text;
  }
  const auto h = m / 60, r = m % 60;
  std::string text = std::to_string(h) + tr("kiosk.duration.hour");
  if (r != 0) text += " " + std::to_string(r) + tr("kiosk.duration.minute");
  return text;
}

// Times are in microseconds and the result is rounded down: 90 seconds left gives 1, 59 seconds
// gives 0, the same as a call whose time has passed. Without a next call there is no value.
std::optional<std::int64_t> burstMinutesLeft(std::optional<std::int64_t> next, std::int64_t now) {
  if (!next) return std::nullopt;
  if (*next <= now) return 0;
  return (*next - now) / 60'000'000;
}

// Goes with burstMinutesLeft: 90 seconds left is 90,000 ms, of which 30,000 remain after the whole
// minute, so 0.5. The result stays below 1.0; exactly one minute left gives 1 whole minute and a
// fraction of 0.0.
std::optional<double> burstMinuteFraction(std::optional<std::int64_t> next, std::int64_t now) {
  if (!next) return std::nullopt;
  if (*next <= now) return 0.0;
  const auto ms = (*next - now) / 1000;
  return static_cast<double>(ms % 60'000) / 60'000.0;
}

// The order of the steps matters: hasActiveAlert must be set before burstOngoing, which the
// affordance and the outline then read from the model.
SensorCardModel deriveSensorCard(const SensorCardInputs& in, const SensorCardContext& ctx) {
  SensorCardModel m;
  const auto icon = in.frontState.icon;
  m.status = in.alertStatus;
  m.iconAsset = statusIconAsset(in.alertStatus, icon, in.stateMinutesAgo);
  switch (in.alertStatus) {
    case AlertStatus::fallAlert:
    case AlertStatus::longTermMissing:
    case AlertStatus::noBedReturn:
      m.tintClass = "status-alert";
      break;
    case AlertStatus::bedExit:
      m.tintClass = "status-bed-exit";
      break;
    // Online, offline, disabled and setup all get the calm tint.
    default:
      m.tintClass = "status-calm";
  }
  m.statusTextKey = statusTextKey(in.alertStatus, icon, in.stateMinutesAgo);
  // The check for a value is needed besides the rule, because shouldShowDuration accepts an alert
  // without minutes.
  if (in.stateMinutesAgo && shouldShowDuration(in.alertStatus, icon, in.stateMinutesAgo)) {
    m.durationMinutes = in.stateMinutesAgo;
  }
  m.showHelp = in.alertStatus == AlertStatus::sensorDisabled || in.alertStatus == AlertStatus::sensorOffline;
  m.hasActiveAlert = isAlertStatus(in.alertStatus);
  // An active alert hides the burst. The handled mark counts like a running burst, so the card
  // shows the burst look even before burstOngoing is set.
  m.burstOngoing =
      !m.hasActiveAlert && in.apiType == ulvi::ApiType::ulvicore && (in.burstOngoing || in.alertHandledMark);
  m.burstAffordance = m.burstOngoing && ctx.organizationSet;
  m.burstSnoozed = in.burstSnoozed;
  m.burstNextCallAtMicros = in.burstNextCallAtMicros;
  m.burstOutline = m.burstOngoing ? burstOutlineFor(in.burstAlertType) : BurstOutline::none;
  m.roomName = in.label.value_or("");
  // An empty label is treated like none, so that unlabelled cards do not all end up with the bare
  // prefix as their key.
  if (in.label && !in.label->empty()) m.widgetKey = "sensor_card_" + *in.label;

  // Bed exit needs both the room's switch and the care unit's; the other two depend on the room
  // alone. The order of the pushes is the order of the list, and it counts when models are
  // compared.
  if (in.bedExitEnabled && in.careUnitBedExit) m.enabledSensors.push_back(SensorType::bedExit);
  if (in.noBedReturnEnabled) m.enabledSensors.push_back(SensorType::noBedReturn);
  if (in.longTermMissingEnabled) m.enabledSensors.push_back(SensorType::longTermMissing);
  // All three types get an entry, also those that are not enabled, so enabledSensors has to be
  // consulted for which ones apply.
  m.activeSensors = {{SensorType::bedExit, in.bedExitActive},
                     {SensorType::longTermMissing, in.longTermMissingActive},
                     {SensorType::noBedReturn, in.noBedReturnActive}};

  m.followUpEnabled = in.followUpEnabled;
  // An unknown online state and the value -1 both withhold the offer; the test for a value also
  // guards the dereference. followUpEnabled plays no part here.
  m.followUpOffered = !ctx.adminLoggedIn && in.hasCareUnit && in.careUnitFollowUp && in.isOnline &&
                      *in.isOnline != -1 && in.followUpWindowOpen;
  m.messageCount = ctx.messageCount;
  return m;
}

// Reads everything whatever the status is, so a reaction around this call follows each of these
// values and not just those that matter at the moment.
SensorCardInputs readSensorCardInputs(const ulvi::ObservableRoom& room) {
  SensorCardInputs in;
  in.alertStatus = room.getAlertStatus();
  in.frontState = room.frontState();
  in.stateMinutesAgo = room.currentStateMinutesAgo();
  in.label = room.label();
  in.isOnline = room.isOnline();
  in.apiType = room.apiInstanceType();
  in.burstOngoing = room.burstOngoing();
  in.alertHandledMark = room.alertHandledOptimistically();
  in.burstSnoozed = room.burstSnoozed();
  if (auto next = room.burstNextCallAt()) in.burstNextCallAtMicros = next->micros;
  in.burstAlertType = room.burstAlertType();
  in.followUpEnabled = room.followup_enabled();
  in.followUpWindowOpen = room.followUpWindowOpen();
  in.bedExitEnabled = room.bedexit_enabled();
  in.noBedReturnEnabled = room.nobedreturn_enabled();
  in.longTermMissingEnabled = room.longtermmissing_enabled();
  in.bedExitActive = room.bedExit_currentlyActive();
  in.noBedReturnActive = room.noBedReturn_currentlyActive();
  in.longTermMissingActive = room.longTermMissing_currentlyActive();
  // Without a care unit the three fields keep the defaults of the struct.
  if (auto unit = room.roomset()) {
    in.hasCareUnit = true;
    in.careUnitFollowUp = unit->featFollowUpEnabled();
    in.careUnitBedExit = unit->featBedExitEnabled();
  }
  return in;
}

}  // namespace tevra::kiosk
