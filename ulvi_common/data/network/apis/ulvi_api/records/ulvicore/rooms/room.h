#pragma once

// The core server's room with its last preview image and front-state code, the room's version reference of
// the short-poll request, and the bodies that update or move a room and ask for a fresh preview. Writer and
// reader agree key for key: event-stream patches are applied to the written room and read back.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room_sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// The room's state code; each member's wire value is the number in its name, value_minus_1 (text form
// "FrontState.$value_1") carries -1. The shared STATES table gives the meanings (OFFLINE .. WANDERING,
// NO_ADMISSION). Any other value, a text of digits included, reads as absent.
enum class FrontState {
  swaggerGeneratedUnknown,
  value_0,
  value_1,
  value_2,
  value_3,
  value_4,
  value_5,
  value_6,
  value_7,
  value_8,
  value_9,
  value_10,
  value_11,
  value_12,
  value_13,
  value_14,
  value_15,
  value_minus_1,
};
ULVI_WIRE_ENUM(FrontState, frontState)

struct PreviewData {
  std::optional<std::string> image{};
  std::optional<DateTime> date{};
  ULVI_WIRE_RECORD(PreviewData)
};

// "externalID" has a capital ID; "frontstate" is all lower case.
struct Room {
  std::optional<DateTime> createdAt{};
  std::optional<std::int64_t> dashboardPosition{};
  std::optional<std::string> label{};
  std::optional<std::string> externalID{};
  std::optional<std::int64_t> state{};
  std::optional<DateTime> lastOrientedDate{};
  std::optional<DateTime> lastCalibratedDate{};
  std::optional<DateTime> lastInstalledDate{};
  std::optional<std::string> lastInstalledByUserId{};
  std::optional<std::string> lastInstalledByName{};
  std::optional<std::string> lastOrientedByUserId{};
  std::optional<std::string> lastOrientedByName{};
  std::optional<std::string> lastCalibratedByUserId{};
  std::optional<std::string> lastCalibratedByName{};
  std::vector<std::string> authorizedUserOIDList{};
  SharedList<Admission> admissionList{};  // shared by copies and merges, never copied
  // The sub-records are held behind a pointer, once by the copies of a room: the sensor link and hardware record
  // (some 0.7 and 1 KB, present in every room) also once by the two core servers' equal records
  // (shareWithOtherSources); the preview and spoken names, rarely present, take 16 bytes instead of 72 and 288.
  SharedRecord<PreviewData> lastPreviewImage{};
  SharedRecord<RoomSensor> sensor{};
  SharedRecord<Sensor> userSensor{};
  SharedRecord<MultilingualText> spokenTextOverride{};
  std::optional<std::string> migrationId{};
  std::optional<FrontState> frontstate{};
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};

  // What a local change may set; an unset member keeps the current value, so nothing is cleared.
  struct Changes {
    std::optional<std::int64_t> dashboardPosition{};
    std::optional<std::string> externalID{};
    std::optional<std::string> label{};
    std::optional<RoomSensor> sensor{};
    std::optional<MultilingualText> spokenTextOverride{};
    std::optional<std::int64_t> version{};
  };
  Room copyWith(Changes changes) const;
  ULVI_WIRE_RECORD(Room)
};

// A room's version reference in the short-poll request. Sent only.
struct RoomVersion {
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  std::vector<AdmissionVersion> admissionList{};
  // The held room's identifier and version, with its stays' versions in their order.
  static RoomVersion of(const Room& room);
  ULVI_WIRE_RECORD(RoomVersion)
};

// Spoken names of a room; written French, Dutch, English, German. Sent only.
struct RoomUpdateMultilingualSpokenTextOverride {
  std::optional<std::string> fr{};
  std::optional<std::string> nl{};
  std::optional<std::string> en{};
  std::optional<std::string> de{};
  ULVI_WIRE_RECORD(RoomUpdateMultilingualSpokenTextOverride)
};

// Body of POST /room: an update (oid, position, label, external identifier, spoken names) or a move (oid
// and the target "roomsetOID"). Sent only.
struct PostRoomUpdateRequest {
  std::optional<std::string> oid{};
  std::optional<std::string> roomsetOID{};
  std::optional<std::int64_t> dashboardPosition{};
  std::optional<std::string> label{};
  std::optional<std::string> externalID{};
  std::optional<RoomUpdateMultilingualSpokenTextOverride> spokenTextOverride{};
  ULVI_WIRE_RECORD(PostRoomUpdateRequest)
};

// Body of POST /room/{id}/sync-preview: always {}.
struct AskPreviewEvaluationData {
  ULVI_WIRE_RECORD(AskPreviewEvaluationData)
};

using ULVIResponseRoom = Envelope<std::optional<Room>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in room.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::Room>>;
