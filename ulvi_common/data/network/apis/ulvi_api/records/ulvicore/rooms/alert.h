#pragma once

// What happens in a room on the core server: a resident's stay (Admission) with its alert, the alert's
// moderation, automatic handling, handling and handled marks and context images, the follow-up window,
// the stable state and the room reports; the stay's version reference of the short-poll request; and the
// alert statistics query with its per-room figures. The integer codes are carried, not interpreted.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

using ulvi::wire::SharedList;

struct ContextImage {
  std::optional<std::string> oid{};
  std::optional<std::int64_t> createdAt{};  // a plain number, not a date-time text
  std::optional<std::int64_t> height{};
  std::optional<std::int64_t> width{};
  std::optional<std::int64_t> code{};
  std::optional<std::string> binary{};
  ULVI_WIRE_RECORD(ContextImage)
};

struct Moderation {
  std::optional<DateTime> createdAt{};
  std::optional<std::int64_t> code{};
  std::optional<bool> trueAlert{};
  std::optional<std::string> username{};
  std::optional<std::int64_t> viewedVideoFrames{};
  std::optional<std::int64_t> availableVideoFrames{};
  ULVI_WIRE_RECORD(Moderation)
};

struct AutoHandling {
  std::optional<DateTime> createdAt{};
  ULVI_WIRE_RECORD(AutoHandling)
};

struct Handling {
  std::optional<DateTime> createdAt{};
  std::optional<std::int64_t> code{};
  std::optional<std::string> username{};
  ULVI_WIRE_RECORD(Handling)
};

struct Handled {
  std::optional<DateTime> createdAt{};
  std::optional<std::string> username{};
  ULVI_WIRE_RECORD(Handled)
};

// The core server's alert of a stay; not the open API's namesake.
struct Alert {
  std::optional<std::string> oid{};
  std::optional<std::string> id{};  // a text here, a number in Admission
  std::optional<std::int64_t> code{};
  std::optional<std::int64_t> alertType{};
  std::optional<std::string> triggerImageOID{};
  std::optional<DateTime> createdAt{};
  std::optional<std::string> captureOID{};
  SharedList<ContextImage> triggerContextImages{};  // images carry their data: shared, never copied
  std::optional<Moderation> moderation{};
  std::optional<AutoHandling> autoHandling{};
  std::optional<Handling> handling{};
  std::optional<Handled> handled{};
  std::optional<bool> snoozed{};
  std::optional<DateTime> lastCallAt{};
  std::optional<DateTime> nextCallAt{};
  std::optional<std::int64_t> version{};
  ULVI_WIRE_RECORD(Alert)
};

// The key holding this record is also "closeFollowUp"; the times are texts, not date-times.
struct CloseFollowUp {
  std::optional<bool> closeFollowUp{};
  std::optional<bool> getOutOfBed{};
  std::optional<std::string> startTime{};
  std::optional<std::string> endTime{};
  ULVI_WIRE_RECORD(CloseFollowUp)
};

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

// One stay of a resident in a room.
struct Admission {
  std::optional<std::int64_t> id{};
  std::optional<DateTime> inDate{};
  std::optional<DateTime> outDate{};
  std::optional<std::string> patientExternalID{};
  std::optional<CloseFollowUp> closeFollowUp{};
  SharedRecord<Alert> alert{};  // present while the stay has an alert (rarely): 16 bytes instead of 632
  std::optional<StableState> stableState{};
  std::vector<RoomReport> report{};
  std::optional<std::int64_t> version{};
  std::optional<bool> expectingHandled{};
  std::optional<std::string> expectingHandledCaptureOid{};
  std::optional<DateTime> expectingHandledSinceDate{};
  ULVI_WIRE_RECORD(Admission)
};

// A stay's version reference in the short-poll request. Sent only.
struct AdmissionVersion {
  std::optional<std::int64_t> id{};
  std::optional<std::int64_t> version{};
  // The versions the server last gave for this stay.
  static AdmissionVersion of(const Admission& admission) { return {admission.id, admission.version}; }
  ULVI_WIRE_RECORD(AdmissionVersion)
};

// A duration in whole units. "Days" and "Hours" are capitalised, "minutes" and "seconds" are not.
struct TimeData {
  std::optional<std::int64_t> days{};
  std::optional<std::int64_t> hours{};
  std::optional<std::int64_t> minutes{};
  std::optional<std::int64_t> seconds{};
  ULVI_WIRE_RECORD(TimeData)
};

// The alert figures of one room in the statistics answer.
struct RoomAlerts {
  std::optional<std::string> roomOid{};
  std::optional<std::string> roomName{};
  std::optional<std::string> roomsetOid{};
  std::optional<std::string> roomsetLabel{};
  std::optional<std::int64_t> estimatedFallsCount{};
  std::optional<TimeData> fallRate{};  // a duration, not a ratio
  std::optional<std::int64_t> totalBEAlerts{};
  std::optional<std::int64_t> totalLTMAlerts{};
  std::optional<std::int64_t> totalNBRAlerts{};
  ULVI_WIRE_RECORD(RoomAlerts)
};

// Body of the statistics query. Sent only; the two filter lists are left out when unset.
struct AlertFilter {
  std::optional<bool> showFall{};
  std::optional<bool> showBedExit{};
  std::optional<bool> showLTM{};
  std::optional<bool> showNBR{};
  std::optional<bool> showFA{};
  std::optional<bool> showTD{};
  std::optional<bool> showTEST{};
  std::optional<std::vector<std::string>> roomFilterValues{};
  std::optional<std::vector<std::string>> roomSetFilterValues{};
  std::optional<std::string> org{};
  std::optional<DateTime> from{};
  std::optional<DateTime> to{};
  ULVI_WIRE_RECORD(AlertFilter)
};

}  // namespace ulvicore
