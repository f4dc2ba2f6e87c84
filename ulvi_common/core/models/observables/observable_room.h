#pragma once

// The in-memory form of one room, whichever server instances report it: the identifier and the room
// record of each source. The organization and its roomsets select rooms by these.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/rx/observable.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/room.h"

namespace ulvi {

using RoomSource = std::variant<ulvicore::Room, openapi::Room>;

class ObservableRoom {
 public:
  ObservableRoom() = default;
  ObservableRoom(const ObservableRoom&) = delete;
  ObservableRoom& operator=(const ObservableRoom&) = delete;

  std::optional<std::string> oid() const { return oid_.get(); }
  void setOid(std::optional<std::string> v) { oid_.set(std::move(v)); }
  SourceMap<RoomSource>& SourceDTO_Rooms() { return sourceRooms_; }
  const SourceMap<RoomSource>& SourceDTO_Rooms() const { return sourceRooms_; }
  UcodeMap& ucode() { return ucode_; }
  std::int64_t version() const { return version_; }
  void setVersion(std::int64_t v) { version_ = v; }

  // Whether this room is named in `refs`: by its oid, or by the migration id of any of its core-server
  // records (the oid it had on the open API).
  bool matchesRefs(const std::vector<std::string>& refs) const {
    if (listed(refs, oid())) return true;
    for (const auto& [key, record] : sourceRooms_) {
      if (const auto* core = std::get_if<ulvicore::Room>(&record); core && listed(refs, core->migrationId))
        return true;
    }
    return false;
  }

 private:
  base::rx::Observable<std::optional<std::string>> oid_{std::nullopt, "_ObservableRoom.oid"};
  SourceMap<RoomSource> sourceRooms_{"_ObservableRoom.SourceDTO_Rooms"};
  UcodeMap ucode_{"_ObservableRoom.ucode"};
  std::int64_t version_ = 0;
};

}  // namespace ulvi
