#pragma once

// The editable fields of a room as one update sends them (label, external identifier, spoken names,
// dashboard position), and their conversion into the POST /room body of either server generation. Only set
// fields go out; the body's "oid" is the room's identifier on its server.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/services/request_failure.h"

namespace ulvi {
class ObservableRoom;
}

namespace ulvi::usecase {

struct RoomUpdateMultilingualSpokenTextOverride {
  std::optional<std::string> en{};
  std::optional<std::string> fr{};
  std::optional<std::string> nl{};
  std::optional<std::string> de{};

  // "en", "fr", "nl", "de", each only when set.
  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const RoomUpdateMultilingualSpokenTextOverride&,
                         const RoomUpdateMultilingualSpokenTextOverride&) = default;
};

struct RoomUpdateData {
  std::shared_ptr<ObservableRoom> room{};
  std::optional<std::int64_t> dashboardPosition{};
  std::optional<std::string> label{};
  std::optional<std::string> externalID{};
  std::optional<RoomUpdateMultilingualSpokenTextOverride> spokenTextOverride{};

  // The room's current position, label, external identifier and spoken names from its best record. Throws
  // std::runtime_error("No room data available") when the room has no record.
  static RoomUpdateData fromObservableRoom(std::shared_ptr<ObservableRoom> room);

  // The room's identifier on its server: its roomOid when usable (not empty, not "wtf"), else its oid.
  std::optional<std::string> targetOid() const;
  ulvicore::PostRoomUpdateRequest toUlvicoreRequest() const;
  openapi::PostRoomUpdateRequest toOpenapiRequest() const;

  std::string toString() const;
  // The room by identity, the rest by value.
  friend bool operator==(const RoomUpdateData&, const RoomUpdateData&) = default;
};

struct RoomUpdateResult {
  bool success = false;
  std::string message;
  std::optional<int> statusCode{};
  // Set on every failure: why, for the one message of the screen.
  std::optional<RequestFailure> why{};

  static RoomUpdateResult succeeded(int status) { return {true, "Room updated successfully", status, std::nullopt}; }
  static RoomUpdateResult failure(std::string message, std::optional<int> status = {}) {
    return {false, std::move(message), status, std::nullopt};
  }
  // "success" and "message" always, "statusCode" only when set.
  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const RoomUpdateResult&, const RoomUpdateResult&) = default;
};

}  // namespace ulvi::usecase
