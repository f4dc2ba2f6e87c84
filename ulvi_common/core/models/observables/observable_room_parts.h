#pragma once

// What the room's source files share to read the best record. Internal to the room's files.

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/rx/computed.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace ulvi {

// One computed value of a room, built on its first read. Built with the room, the 20 values were about 6 KB
// a room (each computed is a graph node of about 300 bytes), and most rooms never have most of them read: a
// kiosk reads a few for every room (its views' order, filters and alert state) and the rest for the cards
// near the screen. Until then the value is one null pointer: its derivation and member name are given by the
// accessor that reads it (they were 16 bytes more for each value of each room).
template <class T>
class LazyRoomValue {
 public:
  template <class Derive>
  T get(const ObservableRoom& room, const char* member, Derive derive) const {
    static_assert(std::is_empty_v<Derive>, "a derivation reads the room alone");
    if (!value_)
      value_ = std::make_unique<base::rx::Computed<T>>([&room, derive] { return derive(room); },
                                                       std::string("_ObservableRoom.") + member);
    return value_->get();
  }

 private:
  mutable std::unique_ptr<base::rx::Computed<T>> value_;
};

struct ObservableRoom::Records {
  Records();

  template <class T>
  using V = LazyRoomValue<T>;

  SourceMap<RoomSource> sourceRooms{"_ObservableRoom.SourceDTO_Rooms"};
  // The migration ids of the core records, in map order: what `matchesRefs` reads besides the oid, so that
  // the rooms views that match every room against reference lists do not depend on the whole records (a
  // live record change would rescan all rooms). Read for every room by those views, so built with the room.
  C<std::vector<std::string>> migrationIds;
  V<std::optional<std::string>> apiInstanceUrl;
  V<ApiType> apiInstanceType;
  V<std::string> apiInstance;
  V<std::optional<std::string>> label, roomOid, hostname, serial;
  V<std::optional<std::int64_t>> dashboardPosition;
  V<std::int64_t> currentVersion;
  V<std::optional<wire::DateTime>> createdAt;
  V<std::optional<SpokenTextSource>> spokenTextOverride;
  V<SpokenTextOver> spokenTextOverrides;
  V<std::shared_ptr<ObservableRoomset>> roomset;
  V<std::optional<std::int64_t>> isOnline;
  V<FrontRoomState> frontState;
  V<std::optional<std::int64_t>> currentStateMinutesAgo;
  V<std::string> stateIcon;
  V<StateDetections> stateDetection;
  // Whether the sensor detects at all: the alert monitor reads it for every room, so it is kept here rather
  // than with the detection values built on first read.
  V<bool> enabled;
  // Cached for the alert monitor, which reads it for every room: a change of posture changes the front state
  // but seldom the status, and must not make the monitor scan all rooms again.
  V<AlertStatus> alertStatus;
};

struct ObservableRoom::Marks {
  base::rx::Observable<bool> alertHandled{false, "_ObservableRoom._alertHandledMark"};
  Mark snoozed{std::nullopt, "_ObservableRoom._snoozedMark"};
  Mark bedExit{std::nullopt, "_ObservableRoom._bedExitEnabledMark"};
  Mark ltm{std::nullopt, "_ObservableRoom._longTermMissingEnabledMark"};
  Mark nbr{std::nullopt, "_ObservableRoom._noBedReturnEnabledMark"};
  base::async::TimerHandle alertHandledTimer, snoozedTimer, bedExitTimer, ltmTimer, nbrTimer;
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
