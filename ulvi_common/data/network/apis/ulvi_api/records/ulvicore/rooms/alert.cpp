#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/alert.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(ContextImage, {"oid", &ContextImage::oid}, {"createdAt", &ContextImage::createdAt},
                 {"height", &ContextImage::height}, {"width", &ContextImage::width}, {"code", &ContextImage::code},
                 {"binary", &ContextImage::binary})

ULVI_WIRE_FIELDS(Moderation, {"createdAt", &Moderation::createdAt}, {"code", &Moderation::code},
                 {"trueAlert", &Moderation::trueAlert}, {"username", &Moderation::username},
                 {"viewedVideoFrames", &Moderation::viewedVideoFrames},
                 {"availableVideoFrames", &Moderation::availableVideoFrames})

ULVI_WIRE_FIELDS(AutoHandling, {"createdAt", &AutoHandling::createdAt})

ULVI_WIRE_FIELDS(Handling, {"createdAt", &Handling::createdAt}, {"code", &Handling::code},
                 {"username", &Handling::username})

ULVI_WIRE_FIELDS(Handled, {"createdAt", &Handled::createdAt}, {"username", &Handled::username})

ULVI_WIRE_FIELDS(Alert, {"oid", &Alert::oid}, {"id", &Alert::id}, {"code", &Alert::code},
                 {"alertType", &Alert::alertType}, {"triggerImageOID", &Alert::triggerImageOID},
                 {"createdAt", &Alert::createdAt}, {"captureOID", &Alert::captureOID},
                 {"triggerContextImages", &Alert::triggerContextImages}, {"moderation", &Alert::moderation},
                 {"autoHandling", &Alert::autoHandling}, {"handling", &Alert::handling}, {"handled", &Alert::handled},
                 {"snoozed", &Alert::snoozed}, {"lastCallAt", &Alert::lastCallAt}, {"nextCallAt", &Alert::nextCallAt},
                 {"version", &Alert::version})

ULVI_WIRE_FIELDS(CloseFollowUp, {"closeFollowUp", &CloseFollowUp::closeFollowUp},
                 {"getOutOfBed", &CloseFollowUp::getOutOfBed}, {"startTime", &CloseFollowUp::startTime},
                 {"endTime", &CloseFollowUp::endTime})

ULVI_WIRE_FIELDS(StableState, {"createdAt", &StableState::createdAt}, {"code", &StableState::code})

ULVI_WIRE_FIELDS(RoomReport, {"createdAt", &RoomReport::createdAt}, {"validation", &RoomReport::validation},
                 {"type", &RoomReport::type}, {"captureId", &RoomReport::captureId})

ULVI_WIRE_FIELDS(Admission, {"id", &Admission::id}, {"inDate", &Admission::inDate}, {"outDate", &Admission::outDate},
                 {"patientExternalID", &Admission::patientExternalID}, {"closeFollowUp", &Admission::closeFollowUp},
                 {"alert", &Admission::alert}, {"stableState", &Admission::stableState}, {"report", &Admission::report},
                 {"version", &Admission::version}, {"expectingHandled", &Admission::expectingHandled},
                 {"expectingHandledCaptureOid", &Admission::expectingHandledCaptureOid},
                 {"expectingHandledSinceDate", &Admission::expectingHandledSinceDate})

ULVI_WIRE_FIELDS(AdmissionVersion, {"id", &AdmissionVersion::id}, {"version", &AdmissionVersion::version})

ULVI_WIRE_FIELDS(TimeData, {"Days", &TimeData::days}, {"Hours", &TimeData::hours}, {"minutes", &TimeData::minutes},
                 {"seconds", &TimeData::seconds})

ULVI_WIRE_FIELDS(RoomAlerts, {"roomOid", &RoomAlerts::roomOid}, {"roomName", &RoomAlerts::roomName},
                 {"roomsetOid", &RoomAlerts::roomsetOid}, {"roomsetLabel", &RoomAlerts::roomsetLabel},
                 {"estimatedFallsCount", &RoomAlerts::estimatedFallsCount}, {"fallRate", &RoomAlerts::fallRate},
                 {"totalBEAlerts", &RoomAlerts::totalBEAlerts}, {"totalLTMAlerts", &RoomAlerts::totalLTMAlerts},
                 {"totalNBRAlerts", &RoomAlerts::totalNBRAlerts})

ULVI_WIRE_FIELDS(AlertFilter, {"showFall", &AlertFilter::showFall}, {"showBedExit", &AlertFilter::showBedExit},
                 {"showLTM", &AlertFilter::showLTM}, {"showNBR", &AlertFilter::showNBR},
                 {"showFA", &AlertFilter::showFA}, {"showTD", &AlertFilter::showTD},
                 {"showTEST", &AlertFilter::showTEST},
                 {"roomFilterValues", &AlertFilter::roomFilterValues, ulvi::wire::keepAbsent},
                 {"roomSetFilterValues", &AlertFilter::roomSetFilterValues, ulvi::wire::keepAbsent},
                 {"org", &AlertFilter::org}, {"from", &AlertFilter::from}, {"to", &AlertFilter::to})

}  // namespace ulvicore
