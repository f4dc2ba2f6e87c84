#pragma once

// What the room's source files share to read the best record. Internal to the room's files.

#include <optional>
#include <string>
#include <variant>

#include "ulvi_common/core/models/observables/observable_room.h"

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
