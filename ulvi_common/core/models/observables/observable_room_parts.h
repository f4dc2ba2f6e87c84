#pragma once

// What the room's source files share to read the best record. Internal to the room's files.

#include <optional>
#include <string>
#include <variant>

#include "base/rx/computed.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace ulvi {

struct ObservableRoom::Records {
  explicit Records(ObservableRoom& room);

  SourceMap<RoomSource> sourceRooms{"_ObservableRoom.SourceDTO_Rooms"};
  C<std::optional<std::string>> apiInstanceUrl;
  C<ApiType> apiInstanceType;
  C<std::string> apiInstance;
  C<std::optional<std::string>> label, roomOid, hostname, serial;
  C<std::optional<std::int64_t>> dashboardPosition;
  C<std::int64_t> currentVersion;
  C<std::optional<wire::DateTime>> createdAt;
  C<std::optional<SpokenTextSource>> spokenTextOverride;
  C<SpokenTextOver> spokenTextOverrides;
  C<std::shared_ptr<ObservableRoomset>> roomset;
  C<std::optional<std::int64_t>> isOnline;
  C<FrontRoomState> frontState;
  C<std::optional<std::int64_t>> currentStateMinutesAgo;
  C<std::string> stateIcon;
  C<StateDetections> stateDetection;
  // Whether the sensor detects at all: the alert monitor reads it for every room, so it is kept here rather
  // than with the detection values built on first read.
  C<bool> enabled;
};

}  // namespace ulvi

namespace ulvi::room_parts {

using CoreSettings = ulvicore::RoomSensorSettings;

inline std::string nameOf(const char* member) { return std::string("_ObservableRoom.") + member; }

inline const ulvicore::Room* core(const BestRoom& b) {
  return b.room ? std::get_if<ulvicore::Room>(&*b.room) : nullptr;
}
inline const openapi::Room* open(const BestRoom& b) { return b.room ? std::get_if<openapi::Room>(&*b.room) : nullptr; }

inline const CoreSettings* coreSettings(const BestRoom& b) {
  const auto* r = core(b);
  return r && r->sensor && r->sensor->settings ? &*r->sensor->settings : nullptr;
}
inline const openapi::RoomSensorSettings* openSettings(const BestRoom& b) {
  const auto* r = open(b);
  return r && r->sensor && r->sensor->settings ? &*r->sensor->settings : nullptr;
}

template <class F>
auto withRoom(const BestRoom& b, F f) {
  return std::visit([&](const auto& room) { return f(room); }, *b.room);
}

}  // namespace ulvi::room_parts
