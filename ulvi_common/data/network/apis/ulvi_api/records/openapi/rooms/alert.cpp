#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/alert.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

ULVI_WIRE_FIELDS(ContextImage, {"oid", &ContextImage::oid}, {"createdAt", &ContextImage::createdAt},
                 {"height", &ContextImage::height}, {"width", &ContextImage::width}, {"code", &ContextImage::code})

ULVI_WIRE_FIELDS(StableState, {"createdAt", &StableState::createdAt}, {"code", &StableState::code})

ULVI_WIRE_FIELDS(RoomReport, {"createdAt", &RoomReport::createdAt}, {"validation", &RoomReport::validation},
                 {"type", &RoomReport::type}, {"captureId", &RoomReport::captureId})

ULVI_WIRE_FIELDS(Alert, {"version", &Alert::version}, {"oid", &Alert::oid}, {"code", &Alert::code},
                 {"alertType", &Alert::alertType}, {"triggerImageOID", &Alert::triggerImageOID},
                 {"createdAt", &Alert::createdAt}, {"captureOID", &Alert::captureOID},
                 {"triggerContextImages", &Alert::triggerContextImages}, {"moderation", &Alert::moderation},
                 {"autoHandling", &Alert::autoHandling}, {"handling", &Alert::handling}, {"handled", &Alert::handled})

ULVI_WIRE_FIELDS(Admission, {"id", &Admission::id}, {"inDate", &Admission::inDate}, {"outDate", &Admission::outDate},
                 {"patientExternalID", &Admission::patientExternalID}, {"closeFollowUp", &Admission::closeFollowUp},
                 {"alert", &Admission::alert}, {"stableState", &Admission::stableState}, {"report", &Admission::report},
                 {"version", &Admission::version}, {"expectingHandled", &Admission::expectingHandled},
                 {"expectingHandledCaptureOid", &Admission::expectingHandledCaptureOid},
                 {"expectingHandledSinceDate", &Admission::expectingHandledSinceDate})

ULVI_WIRE_FIELDS(AlertDetails, {"id", &AlertDetails::id}, {"date", &AlertDetails::date}, {"type", &AlertDetails::type},
                 {"room", &AlertDetails::room}, {"roomset", &AlertDetails::roomset},
                 {"roomOID", &AlertDetails::roomOID}, {"externalID", &AlertDetails::externalID},
                 {"organizationLabel", &AlertDetails::organizationLabel}, {"validation", &AlertDetails::validation},
                 {"r", &AlertDetails::r}, {"moderation", &AlertDetails::moderation}, {"t", &AlertDetails::t},
                 {"n", &AlertDetails::n}, {"moderation_code", &AlertDetails::moderation_code},
                 {"moderation_code_str", &AlertDetails::moderation_code_str},
                 {"moderation_result", &AlertDetails::moderation_result},
                 {"moderation_user", &AlertDetails::moderation_user}, {"twilioList", &AlertDetails::twilioList},
                 {"hasvideo", &AlertDetails::hasvideo}, {"fallinvideo", &AlertDetails::fallinvideo},
                 {"requalify_as_fall", &AlertDetails::requalify_as_fall}, {"algo_version", &AlertDetails::algo_version},
                 {"vorpen_version", &AlertDetails::vorpen_version}, {"tags", &AlertDetails::tags},
                 {"sensor", &AlertDetails::sensor}, {"roomset_oid", &AlertDetails::roomset_oid},
                 {"alert_trigger_image_oid", &AlertDetails::alert_trigger_image_oid},
                 {"detection", &AlertDetails::detection}, {"moderation_date", &AlertDetails::moderation_date},
                 {"handled_date", &AlertDetails::handled_date}, {"fallId", &AlertDetails::fallId},
                 {"children", &AlertDetails::children})

bool Alert::isActive() const {
  const bool confirmed = moderation && moderation->trueAlert == true;
  const bool handledByUser = handling && handling->createdAt;
  const bool handledAutomatically = autoHandling && autoHandling->createdAt;
  return confirmed && createdAt && !handledByUser && !handledAutomatically;
}

}  // namespace openapi
