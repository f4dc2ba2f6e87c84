#pragma once

// A resident's stay in an open API room (Admission) with its current alert, the latest stable state
// (posture) and its report entries; the alert with its context images and handling chain; and the detail
// of one alert in the open API's event video answer (AlertDetails). The capture identifier is spelt
// differently in each record: "captureOID" (Alert), "expectingHandledCaptureOid" (Admission), "captureId"
// (RoomReport).
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/alert_handling.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

// createdAt is the text the server sent, never parsed: a number there fails the read, any text is kept.
struct ContextImage {
  std::optional<std::string> oid{};
  std::optional<std::string> createdAt{};
  std::optional<std::int64_t> height{};
  std::optional<std::int64_t> width{};
  std::optional<std::int64_t> code{};
  ULVI_WIRE_RECORD(ContextImage)
};

// code is one of the open API's stable-state codes (10 walking, 30 laid in bed, ...); 0 shows the room
// offline.
struct StableState {
  std::optional<DateTime> createdAt{};
  std::optional<std::int64_t> code{};
  ULVI_WIRE_RECORD(StableState)
};

struct RoomReport {
  std::optional<DateTime> createdAt{};
  std::optional<std::string> validation{};
  std::optional<std::int64_t> type{};
  std::optional<std::string> captureId{};
  ULVI_WIRE_RECORD(RoomReport)
};

// The open API's alert of a stay; alertType is 5 for a fall and 4 for a bed exit.
struct Alert {
  std::optional<std::int64_t> version{};
  std::optional<std::string> oid{};
  std::optional<std::int64_t> code{};
  std::optional<std::int64_t> alertType{};
  std::optional<std::string> triggerImageOID{};
  std::optional<DateTime> createdAt{};
  std::optional<std::string> captureOID{};
  SharedList<ContextImage> triggerContextImages{};  // shared by copies and merges, never copied
  std::optional<Moderation> moderation{};
  std::optional<AutoHandling> autoHandling{};
  std::optional<Handling> handling{};
  std::optional<Handled> handled{};

  // Confirmed by its moderation (trueAlert true), raised (createdAt), and neither handled by a user nor
  // automatically (no createdAt in handling or autoHandling): only such an alert shows in the room's state.
  bool isActive() const;
  ULVI_WIRE_RECORD(Alert)
};

// One stay of a resident in a room; the last stay of a room's admissionList carries its current alert.
struct Admission {
  std::optional<std::int64_t> id{};
  std::optional<DateTime> inDate{};
  std::optional<DateTime> outDate{};
  std::optional<std::string> patientExternalID{};
  std::optional<CloseFollowUp> closeFollowUp{};
  std::optional<Alert> alert{};
  std::optional<StableState> stableState{};
  std::vector<RoomReport> report{};
  std::optional<std::int64_t> version{};
  std::optional<bool> expectingHandled{};
  std::optional<std::string> expectingHandledCaptureOid{};
  std::optional<DateTime> expectingHandledSinceDate{};
  ULVI_WIRE_RECORD(Admission)
};

// The detail of one alert in the open API's event video answer. Nine members are required (a plain type
// below): an answer without any of them fails to read. "moderation" is a text here, not the Moderation
// record; twilioList holds the call and message notification records as received (objects, texts or
// numbers, never null); tags is any JSON value; children are details of the same kind.
struct AlertDetails {
  std::string id{};
  DateTime date{};
  std::int64_t type{};
  std::optional<std::string> room{};
  std::string roomset{};
  std::optional<std::string> roomOID{};
  std::optional<std::string> externalID{};
  std::string organizationLabel{};
  std::string validation{};
  std::optional<std::string> r{};
  std::string moderation{};
  std::optional<std::string> t{};
  std::optional<std::string> n{};
  std::optional<std::int64_t> moderation_code{};
  std::optional<std::string> moderation_code_str{};
  std::optional<bool> moderation_result{};
  std::optional<std::string> moderation_user{};
  std::vector<JsonValue> twilioList{};
  bool hasvideo{};
  std::optional<bool> fallinvideo{};
  std::optional<bool> requalify_as_fall{};
  std::optional<std::string> algo_version{};
  std::optional<std::string> vorpen_version{};
  std::optional<JsonValue> tags{};
  std::optional<std::string> sensor{};
  std::optional<std::string> roomset_oid{};
  std::optional<std::string> alert_trigger_image_oid{};
  std::string detection{};
  std::optional<DateTime> moderation_date{};
  std::optional<DateTime> handled_date{};
  std::optional<std::string> fallId{};
  std::vector<AlertDetails> children{};
  ULVI_WIRE_RECORD(AlertDetails)
};

}  // namespace openapi
