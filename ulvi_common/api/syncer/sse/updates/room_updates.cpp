// Room messages. The streams never create rooms (fleet polling does); a message for a room the fleet store
// does not hold changes nothing.
#include <stdexcept>
#include <string>
#include <variant>

#include "base/json/json.h"
#include "ulvi_common/api/syncer/fleet_merge_rules.h"
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/shared_source_records.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;
using updates_detail::textMember;

namespace {

// popt is tried before ucode, and a null counts as absent: popt null with ucode 7 gives 7. A value
// of another kind throws at once without trying the next key, so popt "3" with ucode 7 throws.
std::int64_t updateCodeOf(const Json& message) {
  for (const char* key : {"popt", "ucode"}) {
    const auto it = message.find(key);
    if (it == message.end() || it->is_null()) continue;
    if (!it->is_number_integer()) throw std::invalid_argument(std::string(key) + " is not an integer");
    return it->get<std::int64_t>();
  }
  throw std::invalid_argument("the room message has neither popt nor ucode");
}

// Keeps each added oid single: a list of a and b stays untouched when given b, and becomes a, b, c
// when given c. The longer list is a copy stored back through set.
void addRef(RefMap& refs, const std::string& key, const std::string& oid) {
  // Nearly always listed already: look before copying an organization's whole list.
  if (const auto* held = refs.get(key); held && listed(*held, oid)) return;
  auto list = refsOf(refs, key);
  list.push_back(oid);
  refs.set(key, std::move(list));
}

// Separates a null, which is a legal value and gives none, from a value of the wrong kind, which
// throws and so keeps applyKioskReplace from storing anything.
std::optional<bool> flagOrNull(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_boolean()) throw std::invalid_argument("the value is not a boolean");
  return value.get<bool>();
}

std::optional<std::int64_t> integerOrNull(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_number_integer()) throw std::invalid_argument("the value is not an integer");
  return value.get<std::int64_t>();
}

}  // namespace

// Whatever ProcessRoom throws, for a malformed message or a missing update code, ends here as a
// log entry and does not reach the caller.
void StreamUpdates::ProcessRooms(const Json& message) {
  Logger::instance().sse("SSE - ULVICORE - ProcessRooms");
  try {
    ProcessRoom(message);
  } catch (...) {
    Logger::instance().sseError("SSE - ULVICORE - ProcessRooms error", std::current_exception());
  }
}

// A room matches only through the record it holds from this stream's own server, so one known only
// from another source is not found. The kiosk side walks the current organization's roomsets; the
// core side asks the index, for the current organization first and then for those in the fleet
// list.
std::shared_ptr<ObservableRoom> StreamUpdates::findRoom(const Json& message,
                                                        const std::shared_ptr<ObservableOrganization>& current) const {
  const auto oid = textMember(message, "oid");
  if (!oid) return nullptr;
  // oid is known to be set here, so a record without an oid can never match.
  auto matches = [&](const std::shared_ptr<ObservableRoom>& room) {
    const auto* record = holding<ulvicore::Room>(room->SourceDTO_Rooms().get(sourceKey_));
    return record && record->oid == oid;
  };
  auto firstIn = [&](const auto& rooms) -> std::shared_ptr<ObservableRoom> {
    for (const auto& room : rooms)
      if (room && matches(room)) return room;
    return nullptr;
  };
  if (side_ == StreamSide::Kiosk) {
    // For the kiosk a missing current organization is an error that ProcessRooms logs, while an
    // organization without roomsets simply holds no such room.
    if (!current) throw std::runtime_error("no current organization");
    const auto roomsets = current->roomSets();
    if (!roomsets) return nullptr;
    for (const auto& roomset : *roomsets) {
      const auto rooms = roomset ? roomset->rooms() : nullptr;
      if (!rooms) continue;
      if (auto room = firstIn(*rooms)) return room;
    }
    return nullptr;
  }
  const auto label = textMember(message, "organizationLabel");
  // A message without a label fits every organization, so the current one gets the first say if
  // two hold the same oid. With label "A" while the current one is "B", this step is passed over
  // and the loop below looks only in organizations labelled "A".
  if (current && (!label || *label == current->organizationLabel())) {
    if (auto room = roomIndex_.find(current, *oid)) return room;
  }
  for (const auto& organization : fleet()->organizationList()) {
    if (!organization || (label && organization->organizationLabel() != *label)) continue;
    if (auto room = roomIndex_.find(organization, *oid)) return room;
  }
  return nullptr;
}

// The room is resolved before anything is written. A delete then takes only the update code, a
// patch edits the held record, and every other operation, a missing one included, is read as a
// whole record. The patch and whole-record paths both go on to the update code and the reference
// lists.
void StreamUpdates::ProcessRoom(const Json& message) {
  if (!message.is_object()) throw std::invalid_argument("the room message is not an object");
  const auto current = fleet()->currentOrganization();
  const auto room = findRoom(message, current);
  if (!room) return;
  const auto oid = textMember(message, "oid");
  const auto operation = textMember(message, "operation");

  if (operation == "delete") {
    // Removals reach the fleet through polling; the record stays until then.
    Logger::instance().sse("SSE - ULVICORE - ProcessRoom - delete of room " + oid.value_or("null") +
                           " left to fleet polling");
    room->ucode().set(sourceKey_, updateCodeOf(message));
    return;
  }

  if (operation == "patch") {
    _applyJsonPatch(*room, message);
  } else {
    auto incoming = ulvicore::Room::fromJson(message);
    if (const auto* entry = room->SourceDTO_Rooms().get(sourceKey_)) {
      const auto label = side_ == StreamSide::Core ? textMember(message, "organizationLabel") : std::nullopt;
      // The merge reads the held record through entry, so it has to finish before set replaces
      // what that pointer refers to. Sharing comes in between because it needs merged while it
      // still has its contents, before the move.
      auto merged = MergeRoom(std::get_if<ulvicore::Room>(entry), incoming, side_, label);
      shareWithOtherSources(*room, sourceKey_, merged);
      room->SourceDTO_Rooms().set(sourceKey_, std::move(merged));
    } else {
      if (side_ == StreamSide::Core) {
        const auto* sensor = syncer::fleet_merge::inner(incoming.sensor);
        const auto* settings = sensor ? syncer::fleet_merge::inner(sensor->settings) : nullptr;
        const auto bedExit = settings ? settings->enableBedExitDetection : std::nullopt;
        Logger::instance().syncer("🔄 SSE - Première fois pour room " + oid.value_or("null") +
                                  " - Bed Exit: " + (bedExit ? (*bedExit ? "true" : "false") : "null"));
      }
      shareWithOtherSources(*room, sourceKey_, incoming);
      room->SourceDTO_Rooms().set(sourceKey_, std::move(incoming));
    }
  }

  // Stored per server, after the record. A message with no usable code throws here, which leaves
  // the record as stored above and skips the reference lists below.
  room->ucode().set(sourceKey_, updateCodeOf(message));

  // Only the core stream maintains reference lists; a kiosk message ends here.
  if (side_ != StreamSide::Core || !oid) return;
  if (const auto roomset = room->roomset()) addRef(roomset->SourceDTO_RoomRefs(), sourceKey_, *oid);
  if (current) addRef(current->SourceDTO_RoomRefs(), sourceKey_, *oid);
}

// The side only selects which source the shared fleet merge rules are told about, so the rules
// themselves stay in one place.
ulvicore::Room StreamUpdates::MergeRoom(const ulvicore::Room* held, const ulvicore::Room& incoming, StreamSide side,
                                        const std::optional<std::string>& organizationLabel) {
  using syncer::fleet_merge::RoomSource;
  return syncer::fleet_merge::mergeRoom(
      held, incoming, side == StreamSide::Kiosk ? RoomSource::kioskStream : RoomSource::coreStream, organizationLabel);
}

void StreamUpdates::_applyJsonPatch(ObservableRoom& room, const Json& message) {
  if (!room.SourceDTO_Rooms().get(sourceKey_)) {
    Logger::instance().sse("Cannot apply patch: room not found in cache for " + sourceKey_);
    return;
  }
  // The patches of one message are applied one at a time, and each reads the held record afresh. A
  // second patch therefore builds on the result of the first.
  walkPatchList(message, "No patches found in data", "Error applying JSON patch",
                [&](const std::string& path, const Json& value) { _applyReplacePatch(room, path, value); });
}

void StreamUpdates::_applyReplacePatch(ObservableRoom& room, const std::string& path, const Json& value) {
  if (side_ == StreamSide::Kiosk) {
    applyKioskReplace(room, path, value);
    return;
  }
  // A path without segments would name the whole record, and a patch may only change something
  // inside it.
  if (pathSegments(path).empty()) return;
  const auto* held = holding<ulvicore::Room>(room.SourceDTO_Rooms().get(sourceKey_));
  if (!held) return;
  // The record goes to JSON, is changed at the path and is read back into a new Room. If the
  // patched object cannot be read, the throw comes before set, so the held record stays as it was.
  // The catch covers this one patch only and does not throw on to the patch walk.
  try {
    Json object = held->toJson();
    patchJsonAtPath(object, path, value);
    auto patched = ulvicore::Room::fromJson(object);
    shareWithOtherSources(room, sourceKey_, patched);
    room.SourceDTO_Rooms().set(sourceKey_, std::move(patched));
    Logger::instance().sse("SSE - ULVICORE - Applied room patch: " + path + " = " + patchValueText(path, value));
  } catch (...) {
    Logger::instance().sseError("Error applying replace patch for path: " + path, std::current_exception());
  }
}

// Unlike the core side, this accepts a fixed set of paths and writes the typed members directly.
// For the segments sensor, settings, enableFallDetection and the value true, the copy gets that
// one flag and replaces the held record. A path that stops at sensor, or at settings when the room
// has them, throws and is logged.
void StreamUpdates::applyKioskReplace(ObservableRoom& room, const std::string& path, const Json& value) {
  const auto segments = pathSegments(path);
  if (segments.empty()) return;
  const auto* held = holding<ulvicore::Room>(room.SourceDTO_Rooms().get(sourceKey_));
  if (!held) return;
  try {
    ulvicore::Room next = *held;
    if (segments[0] == "sensor") {
      if (segments.size() < 2) throw std::invalid_argument("the path ends at sensor");
      // Settings are never created from a patch: when the held room has no sensor or no settings,
      // a path below them changes nothing.
      if (segments[1] == "settings" && next.sensor && next.sensor->settings) {
        if (segments.size() < 3) throw std::invalid_argument("the path ends at settings");
        auto& settings = *next.sensor->settings;
        const auto& member = segments[2];
        // A null keeps the current value.
        auto setFlag = [&](std::optional<bool>& flag) {
          // A value that is neither null nor a boolean throws from flagOrNull, which skips the set
          // at the end.
          if (auto v = flagOrNull(value)) flag = v;
        };
        if (member == "enableFallDetection") {
          setFlag(settings.enableFallDetection);
        } else if (member == "enableBedExitDetection") {
          setFlag(settings.enableBedExitDetection);
        } else if (member == "enableLongTermMissingDetection") {
          setFlag(settings.enableLongTermMissingDetection);
        } else if (member == "enableNoBedReturnDetection") {
          setFlag(settings.enableNoBedReturnDetection);
        } else if (member == "enableWanderingDetection") {
          setFlag(settings.enableWanderingDetection);
        } else if (member == "enableFollowUp") {
          setFlag(settings.enableFollowUp);
        } else if (member == "version") {
          if (auto v = integerOrNull(value)) next.version = v;
        }
      }
    } else if (segments[0] == "version") {
      if (auto v = integerOrNull(value)) next.version = v;
    }
    // Paths with an unknown member reach this line as well and store a copy equal to the held
    // record.
    room.SourceDTO_Rooms().set(sourceKey_, std::move(next));
  } catch (...) {
    Logger::instance().sseError("Error applying replace patch for path: " + path, std::current_exception());
  }
}

}  // namespace ulvi::sse
