// The core room merge shared by the short poll and the event streams.
#include "ulvi_common/api/syncer/fleet_merge_rules.h"

#include <utility>

#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer::fleet_merge {

ulvicore::Admission mergeAdmission(const ulvicore::Admission& held, const ulvicore::Admission& incoming,
                                   RoomSource source, const std::optional<std::string>& organizationLabel,
                                   const std::optional<std::string>& roomOid) {
  using A = ulvicore::Admission;
  A out = incoming;  // report: the incoming one, even when absent
  keepHeld(out, &held, &A::id, &A::inDate, &A::outDate, &A::patientExternalID, &A::closeFollowUp, &A::version,
           &A::expectingHandled, &A::expectingHandledCaptureOid, &A::expectingHandledSinceDate, &A::stableState);
  const auto heldCode = held.stableState ? held.stableState->code : std::nullopt;
  const auto incomingCode = incoming.stableState ? incoming.stableState->code : std::nullopt;
  if (heldCode != incomingCode) {
    Logger::instance().debug(std::string(source == RoomSource::poll ? "🔄 SP UlviCore [" : "🔄 SSE UlviCore [") +
                             organizationLabel.value_or("null") +
                             "] - StableState changed: " + codeText(held.stableState) + " → " +
                             codeText(incoming.stableState) + " (Room: " + roomOid.value_or("null") + ")");
  }
  if (incoming.alert && held.alert && sameAlert(*incoming.alert, *held.alert)) {
    using L = ulvicore::Alert;
    L alert = *incoming.alert;  // triggerContextImages: the incoming one, even when absent
    keepHeld(alert, &*held.alert, &L::oid, &L::id, &L::code, &L::alertType, &L::triggerImageOID, &L::createdAt,
             &L::captureOID, &L::moderation, &L::autoHandling, &L::handling, &L::handled, &L::version);
    // The poll's answer is the whole alert, so its calls are the server's now; a stream message may leave them
    // out, and the held ones stay.
    if (source != RoomSource::poll) keepHeld(alert, &*held.alert, &L::snoozed, &L::lastCallAt, &L::nextCallAt);
    out.alert = std::move(alert);
  } else if (!incoming.alert) {
    out.alert = held.alert;
  }
  // A new alert of the stay comes as the server sent it: it must not inherit the handled or snoozed state of
  // the alert before it.
  return out;
}

ulvicore::Room mergeRoom(const ulvicore::Room* held, ulvicore::Room incoming, RoomSource source,
                         const std::optional<std::string>& organizationLabel) {
  using R = ulvicore::Room;
  // The incoming record's own sub-records, taken before it becomes the result.
  std::optional<ulvicore::RoomSensor> incomingSensor = std::move(incoming.sensor).optional();
  std::optional<ulvicore::Sensor> incomingHardware = std::move(incoming.userSensor).optional();
  auto incomingAdmissions = std::move(incoming.admissionList);
  const std::optional<std::string> incomingOid = incoming.oid;
  R out = std::move(incoming);  // authorizedUserOIDList: the incoming one, even when absent
  keepHeld(out, held, &R::oid, &R::version, &R::createdAt, &R::dashboardPosition, &R::label, &R::externalID, &R::state,
           &R::lastOrientedDate, &R::lastCalibratedDate, &R::lastPreviewImage, &R::spokenTextOverride, &R::migrationId,
           &R::frontstate);
  // Who installed, oriented and calibrated the sensor, and when, is shown from the room record: a record that
  // leaves it out must not erase it.
  keepHeld(out, held, &R::lastInstalledDate, &R::lastInstalledByUserId, &R::lastInstalledByName,
           &R::lastOrientedByUserId, &R::lastOrientedByName, &R::lastCalibratedByUserId, &R::lastCalibratedByName);

  // The sensor and its settings are always built, even when neither record has a sensor.
  const ulvicore::RoomSensor* heldSensor = held ? inner(held->sensor) : nullptr;
  using S = ulvicore::RoomSensor;
  const bool incomingSettings = incomingSensor && incomingSensor->settings;
  S sensor = std::move(incomingSensor).value_or(S{});
  keepHeld(sensor, heldSensor, &S::status, &S::userOID, &S::recordingCaptureOID, &S::lastPolledAt, &S::isOnline,
           &S::isOnlineLastChangeAt, &S::lastError);
  using T = ulvicore::RoomSensorSettings;
  T settings = incomingSettings ? std::move(*sensor.settings) : T{};
  keepHeld(settings, heldSensor ? inner(heldSensor->settings) : nullptr, &T::enableFallDetection,
           &T::fallScheduleDefinition, &T::enableBedExitDetection, &T::bedExitScheduleDefinition,
           &T::enableLongTermMissingDetection, &T::longTermMissingScheduleDefinition,
           &T::longTermMissingDurationThreshold, &T::enableNoBedReturnDetection, &T::noBedReturnScheduleDefinition,
           &T::noBedReturnDurationThreshold, &T::enableWanderingDetection, &T::wanderingScheduleDefinition,
           &T::wanderingDurationThreshold, &T::enableFollowUp, &T::environmentType, &T::horizontalFlip,
           &T::continuousRecording, &T::mobile4GMode, &T::mobile4GAPN);
  sensor.settings = std::move(settings);
  out.sensor = std::move(sensor);

  using U = ulvicore::Sensor;
  U hardware = std::move(incomingHardware).value_or(U{});
  keepHeld(hardware, held ? inner(held->userSensor) : nullptr, &U::duid, &U::macAddress, &U::algoVersion,
           &U::algoTracking, &U::hardware, &U::ip, &U::ipWan, &U::macAddressWan, &U::serialNumber, &U::kernelVersion,
           &U::publicIp, &U::defaultRoutingDevice, &U::wanSsid, &U::wanSignal, &U::wanSecurity, &U::wanChannel,
           &U::wanFreq, &U::wanRate, &U::mobile4GIp, &U::mobile4GIpTamsel, &U::mobile4GStatus, &U::mobile4GICCID,
           &U::mobile4GIMSI, &U::mobile4GModemData, &U::mobile4GSimData, &U::mobile4GBearerData, &U::responseTimeLan,
           &U::responseTimeWlan, &U::responseTime4g);
  out.userSensor = std::move(hardware);

  if (source == RoomSource::kioskStream) {
    out.admissionList = std::move(incomingAdmissions);  // the kiosk's admissions, whole
    return out;
  }
  // At most one admission: the first incoming one, merged with the held one when it is the same stay; a record
  // without admission keeps the held one.
  const bool incomingHas = !incomingAdmissions.empty();
  const bool heldHas = held && !held->admissionList.empty();
  if (incomingHas && heldHas) {
    const auto& h = held->admissionList.front();
    const auto& n = incomingAdmissions.front();
    if (n.id && h.id && *n.id == *h.id) {
      out.admissionList = std::vector<ulvicore::Admission>{
          mergeAdmission(h, n, source, organizationLabel, incomingOid ? incomingOid : held->oid)};
    } else {
      out.admissionList = std::vector<ulvicore::Admission>{n};
    }
  } else if (incomingHas) {
    out.admissionList = std::vector<ulvicore::Admission>{incomingAdmissions.front()};
  } else if (heldHas) {
    out.admissionList = std::vector<ulvicore::Admission>{held->admissionList.front()};
  } else {
    out.admissionList = std::move(incomingAdmissions);
  }
  return out;
}

}  // namespace ulvi::syncer::fleet_merge
