#pragma once

// The open API's room with its sensor link, stays and spoken names, the building and level of a roomset,
// and the body of POST /room that edits or moves a room. Rooms only come in, inside roomsets of the fleet
// short polling and of the event stream, or alone in the stream's room messages.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/sensor.h"

namespace openapi {

// A text in several languages; "sp" is the server's key for Spanish.
struct MultilingualText {
  std::optional<std::string> fr{};
  std::optional<std::string> nl{};
  std::optional<std::string> en{};
  std::optional<std::string> ar{};
  std::optional<std::string> de{};
  std::optional<std::string> sp{};
  std::optional<std::string> pt{};
  ULVI_WIRE_RECORD(MultilingualText)
};

// The building and level of a roomset.
struct Location {
  std::optional<std::string> building{};
  std::optional<std::string> level{};
  ULVI_WIRE_RECORD(Location)
};

// "externalID" has a capital ID; the room's sensor link is "sensor", the sensor's own facts "userSensor".
struct Room {
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  std::optional<std::int64_t> dashboardPosition{};
  std::optional<std::string> label{};
  std::optional<std::string> externalID{};
  std::vector<std::string> authorizedUserOIDList{};
  SharedList<Admission> admissionList{};  // shared by copies and merges, never copied
  std::optional<PreviewData> lastPreviewImage{};
  // Behind a pointer, held once by the room's copies: the rooms' records of both servers are held in one variant,
  // whose size is that of its largest record.
  SharedRecord<RoomSensor> sensor{};
  SharedRecord<Sensor> userSensor{};
  std::optional<MultilingualText> spokenTextOverride{};

  // What a local change may set; an unset member keeps the current value, so nothing is cleared. A new
  // spokenTextOverride replaces the old one whole.
  struct Changes {
    std::optional<std::int64_t> dashboardPosition{};
    std::optional<std::string> externalID{};
    std::optional<std::string> label{};
    std::optional<RoomSensor> sensor{};
    std::optional<MultilingualText> spokenTextOverride{};
  };
  Room copyWith(Changes changes) const;

  // A detection change of the held room: the settings copied with `changes`, the sensor link with those
  // settings, the room with that link. A room without a sensor link, or whose link has no settings, comes
  // back unchanged.
  Room copyWithSensorSettings(RoomSensorSettings::Changes changes) const;
  ULVI_WIRE_RECORD(Room)
};

// Spoken names of a room; written French, Dutch, English, German. Sent only.
struct RoomUpdateMultilingualSpokenTextOverride {
  std::optional<std::string> fr{};
  std::optional<std::string> nl{};
  std::optional<std::string> en{};
  std::optional<std::string> de{};
  ULVI_WIRE_RECORD(RoomUpdateMultilingualSpokenTextOverride)
};

// Body of POST /room: an update (oid with any of position, label, external identifier, spoken names), a
// move (oid and the target "roomsetOID") or a move and rename (plus label). Sent only; unset keys are left
// out.
struct PostRoomUpdateRequest {
  std::optional<std::string> oid{};
  std::optional<std::string> roomsetOID{};
  std::optional<std::int64_t> dashboardPosition{};
  std::optional<std::string> label{};
  std::optional<std::string> externalID{};
  std::optional<RoomUpdateMultilingualSpokenTextOverride> spokenTextOverride{};
  ULVI_WIRE_RECORD(PostRoomUpdateRequest)
};

}  // namespace openapi
