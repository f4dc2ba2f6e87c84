/*
 * Posts a room's move to the target roomset's server and, only after a success status, updates the
 * local observables to match. Both execute methods look up the room's current roomset, refuse a
 * move to the same one, and send through sendMove, which hides the difference between the two
 * server generations. They differ in how they pick the identifiers and in which local records they
 * change afterwards. Exceptions are caught inside execute and come back as failure results.
 */
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;
using RoomsetPtr = std::shared_ptr<ObservableRoomset>;

// Returns the first roomset, in list order, that holds a room whose oid or roomOid equals the
// moved room's oid. Matching by identifier rather than by pointer also finds the room when the
// roomset holds another object for it. A room without an oid is never found, so the callers report
// a missing current roomset. Null room entries are skipped.
RoomsetPtr findRoomsetOfRoom(const std::vector<RoomsetPtr>& roomsets, const ObservableRoom& moved) {
  const auto oid = moved.oid();
  if (!oid) return nullptr;
  for (const auto& roomset : roomsets) {
    for (const auto& room : roomset->rooms()->toVector()) {
      if (room && (room->oid() == oid || room->roomOid() == oid)) return roomset;
    }
  }
  return nullptr;
}

// Every identifier the servers may list the room by: its oid, its roomOid and the migration ids of its
// core-server records.
std::set<std::string> identifierSet(const ObservableRoom& room) {
  std::set<std::string> ids;
  if (auto oid = room.oid()) ids.insert(*oid);
  if (auto roomOid = room.roomOid()) ids.insert(*roomOid);
  for (const auto& [key, record] : room.SourceDTO_Rooms()) {
    // Only the core server's records have a migration id; get_if gives null for the other record
    // type, which is then skipped.
    if (const auto* core = std::get_if<ulvicore::Room>(&record); core && core->migrationId)
      ids.insert(*core->migrationId);
  }
  return ids;
}

// Works on its own copy of the list, so the caller has to write the result back. With refs a, b, c
// and ids b, x the result is a, c.
std::vector<std::string> without(std::vector<std::string> refs, const std::set<std::string>& ids) {
  refs.erase(std::remove_if(refs.begin(), refs.end(), [&](const std::string& r) { return ids.count(r) > 0; }),
             refs.end());
  return refs;
}

// The room's identifier on the server under `key`.
std::string roomOidFor(const ObservableRoom& room, const std::string& key, ApiType type) {
  // A record held under this key decides the answer even when its oid is unset: the result is then
  // empty, the fallbacks below are not tried, and sendMove refuses the empty identifier.
  if (const RoomSource* held = room.SourceDTO_Rooms().get(key)) {
    return std::visit([](const auto& r) { return r.oid.value_or(""); }, *held);
  }
  // Without a record for this server, the core server gets the roomOid when there is one;
  // otherwise the general oid is used.
  if (type == ApiType::ulvicore) {
    if (auto roomOid = room.roomOid()) return *roomOid;
  }
  return room.oid().value_or("");
}

// The target roomset's identifier on the server under `key`.
std::string roomsetOidFor(const ObservableRoomset& roomset, const std::string& key, ApiType type) {
  if (const RoomsetSource* held = roomset.SourceDTO_Roomset().get(key)) {
    // The two record types that carry an optional oid are read directly. Any other type held under
    // the key falls back to the roomset's general oid.
    if (const auto* core = std::get_if<ulvicore::Roomset>(held)) return core->oid.value_or("");
    if (const auto* open = std::get_if<openapi::PutRoomsetCreateRequest>(held)) return open->oid.value_or("");
    return roomset.oid();
  }
  if (type == ApiType::ulvicore) {
    if (auto oid = roomset.roomsetOid()) return *oid;
  }
  return roomset.oid();
}

// The two clients return different response types; keeping only status and body lets the callers
// treat both server generations alike.
struct Answer {
  int status = 0;
  std::string body;
};

// Sends POST /room on the client under `key` of the target's server generation; throws when the target has
// no server type, no client is registered under the key, or an identifier is missing.
base::async::Task<Answer> sendMove(const ObservableRoomset& target, const std::string& key, std::string roomOid,
                                   std::string roomsetOid, std::optional<std::string> label) {
  // target and key are references that are used while the task runs, so the caller must keep both
  // alive until it finishes. The identifiers and the label are taken by value. All checks come
  // before the client lookup, so an incomplete move sends nothing.
  const auto type = target.apiType();
  if (!type) throw UseCaseException("target roomset has no server type");
  if (roomOid.empty()) throw UseCaseException("room has no identifier");
  if (roomsetOid.empty()) throw UseCaseException("target roomset has no identifier");
  Answer out;
  if (*type == ApiType::ulvicore) {
    auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(key);
    ulvicore::PostRoomUpdateRequest body{.oid = std::move(roomOid), .roomsetOID = std::move(roomsetOid)};
    // Unset for the plain move, which leaves the room's name out of the update.
    body.label = std::move(label);
    auto answer = co_await client->roomPost(std::move(body));
    out = {answer.statusCode(), answer.bodyString};
  } else {
    // Every server type other than ulvicore takes this branch, not just the open API one.
    auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(key);
    openapi::PostRoomUpdateRequest body{.oid = std::move(roomOid), .roomsetOID = std::move(roomsetOid)};
    body.label = std::move(label);
    auto answer = co_await client->roomPost(std::move(body));
    out = {answer.statusCode(), answer.bodyString};
  }
  co_return out;
}

// Gives a value only for a JSON object. An empty body, text that does not parse, and other JSON
// such as true or [1] all give nullopt, so an odd answer body cannot turn a successful move into a
// failure.
std::optional<Json> jsonObject(const std::string& text) {
  if (text.empty()) return std::nullopt;
  auto parsed = base::json::tryParseJsonLenient(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

std::string inQuotes(const std::optional<std::string>& v) { return "\"" + v.value_or("null") + "\""; }

// Takes the room out of the source roomset and files it in the target, in the room lists and in
// the references under the given server key. Call it only after the server has accepted the move,
// as nothing here can be rolled back.
void moveLocally(const std::shared_ptr<ObservableRoom>& room, ObservableRoomset& from, ObservableRoomset& to,
                 const std::string& key) {
  base::rx::action("MoveRoomToRoomsetUseCase._updateLocalCache", [&] {
    const auto oid = room->oid();
    auto& fromRooms = from.dtoRooms();
    for (std::size_t i = 0; i < fromRooms.peek().size(); ++i) {
      if (fromRooms.peek()[i]->oid() == oid) {
        fromRooms.removeAt(i);
        // Removing shifts the later indexes, so the loop stops at the first match instead of going
        // on.
        break;
      }
    }
    // The references are stored per server key, so without a key only the room lists change. All
    // identifiers of the room are removed, since a server may list it under any of them.
    if (!key.empty())
      from.SourceDTO_RoomRefs().set(key, without(refsOf(from.SourceDTO_RoomRefs(), key), identifierSet(*room)));
    for (const auto& held : to.dtoRooms().peek()) {
      // This leaves the whole action body: when the target already holds this very object, its
      // references are not touched either. The comparison is by pointer, unlike the removal above,
      // which compares oids.
      if (held == room) return;
    }
    to.dtoRooms().push_back(room);
    if (!key.empty() && oid && !oid->empty()) {
      auto refs = refsOf(to.SourceDTO_RoomRefs(), key);
      // The oid is added only when it is not listed yet, so the reference list gets no duplicate.
      if (std::find(refs.begin(), refs.end(), *oid) == refs.end()) {
        refs.push_back(*oid);
        to.SourceDTO_RoomRefs().set(key, std::move(refs));
      }
    }
  });
}

// Writes the list back only when it has grown; an oid that is already listed causes no set call.
void appendOnce(RefMap& refs, const std::string& key, const std::string& oid) {
  auto list = refsOf(refs, key);
  if (std::find(list.begin(), list.end(), oid) != list.end()) return;
  list.push_back(oid);
  refs.set(key, std::move(list));
}

// Re-files the room's references under every server key that either roomset knows, adds them to
// the organization and relabels the cached record. Unlike moveLocally it leaves the dtoRooms lists
// alone.
void moveAndRenameLocally(const std::shared_ptr<ObservableRoom>& room, ObservableRoomset& from, ObservableRoomset& to,
                          ObservableOrganization& org, const std::string& label) {
  // The keys are collected before anything is written, because the loop below sets entries in the
  // same maps it would otherwise be iterating. Keys a, b in the source and b, c in the target give
  // a, b, c.
  std::vector<std::string> keys;
  auto addKeys = [&](const RefMap& refs) {
    for (const auto& [key, list] : refs)
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  };
  addKeys(from.SourceDTO_RoomRefs());
  addKeys(to.SourceDTO_RoomRefs());
  const auto ids = identifierSet(*room);
  const auto oid = room->oid();
  for (const auto& key : keys) {
    from.SourceDTO_RoomRefs().set(key, without(refsOf(from.SourceDTO_RoomRefs(), key), ids));
    auto target = refsOf(to.SourceDTO_RoomRefs(), key);
    if (oid && !oid->empty() && std::find(target.begin(), target.end(), *oid) == target.end()) target.push_back(*oid);
    // Written for every collected key, so the target also gets an entry under a key that only the
    // source had.
    to.SourceDTO_RoomRefs().set(key, std::move(target));
  }
  if (oid && !oid->empty()) {
    // The room stays in the same organization, so its references are only added to here and never
    // removed.
    for (const auto& key : keys) appendOnce(org.SourceDTO_RoomRefs(), key, *oid);
  }
  const BestRoom best = room->getBest();
  // Only the best record gets the new label; records held under other keys keep theirs. Without a
  // record or a key there is nothing to relabel.
  if (best.room && best.key) {
    RoomSource renamed =
        std::visit([&](const auto& r) -> RoomSource { return r.copyWith({.label = label}); }, *best.room);
    room->SourceDTO_Rooms().set(*best.key, std::move(renamed));
  }
}

}  // namespace

// The parameters are held by value in the coroutine, which keeps the room, the target and the
// organization alive across the request. The reference to the target relies on that.
base::async::Task<MoveRoomToRoomsetResult> MoveRoomToRoomsetUseCase::execute(MoveRoomToRoomsetParameters params) {
  std::string error;
  std::exception_ptr failure;
  try {
    if (!params.room || !params.targetRoomset || !params.currentOrganization)
      throw UseCaseException("room, target roomset and organization are required");
    auto& target = *params.targetRoomset;
    // The shared pointer also keeps the source roomset alive while the request is under way, so it
    // can still be edited afterwards.
    auto current = findRoomsetOfRoom(params.currentOrganization->roomSets()->toVector(), *params.room);
    if (!current) {
      ErrorHandlingMixin::showApiError(8001);
      co_return MoveRoomToRoomsetResult::failure("Current roomset not found for room: " +
                                                 params.room->oid().value_or(""));
    }
    if (current->oid() == target.oid()) {
      ErrorHandlingMixin::showApiError(5001);
      co_return MoveRoomToRoomsetResult::failure("Room is already in the target roomset");
    }
    // Read once and used again after the answer, so the local references change under the same key
    // the request was sent with.
    const std::string key = target.getBestKey();
    // The fallback value only steers the identifier lookup; sendMove reads the type again itself
    // and throws when it is missing.
    const ApiType type = target.apiType().value_or(ApiType::unknown);
    Answer answer;
    try {
      answer = co_await sendMove(target, key, roomOidFor(*params.room, key, type), roomsetOidFor(target, key, type),
                                 std::nullopt);
    } catch (...) {
      ErrorHandlingMixin::showFailure(std::current_exception());
      throw;
    }
    if (ErrorHandlingMixin::isSuccessStatus(answer.status)) {
      moveLocally(params.room, *current, target, key);
      co_return MoveRoomToRoomsetResult::succeeded(
          "Room moved successfully from " + inQuotes(current->label()) + " to " + inQuotes(target.label()),
          jsonObject(answer.body));
    }
    // The popup text and the result's message come from the same call, and the answer's JSON is
    // kept for failures as well.
    co_return MoveRoomToRoomsetResult::failure(ErrorHandlingMixin::reportFailedAnswer(answer.status, answer.body),
                                               jsonObject(answer.body));
  } catch (...) {
    error = ErrorHandlingMixin::exceptionText(std::current_exception());
    failure = std::current_exception();
  }
  ErrorHandlingMixin::showFailure(failure);
  co_return MoveRoomToRoomsetResult::failure("Error moving room: " + error);
}

base::async::Task<MoveAndRenameRoomToRoomsetResult> MoveAndRenameRoomToRoomsetUseCase::execute(
    MoveAndRenameRoomToRoomsetParameters params) {
  std::string error;
  try {
    if (!params.room || !params.targetRoomset || !params.currentOrganization)
      throw UseCaseException("room, target roomset and organization are required");
    auto& target = *params.targetRoomset;
    auto current = findRoomsetOfRoom(params.currentOrganization->dtoRoomsets().toVector(), *params.room);
    if (!current) {
      co_return MoveAndRenameRoomToRoomsetResult::failure("Current roomset not found for room: " +
                                                          params.room->oid().value_or(""));
    }
    if (current->oid() == target.oid()) {
      co_return MoveAndRenameRoomToRoomsetResult::failure("Room is already in the target roomset");
    }
    // Here the roomOid comes first, without looking at the record held for the target's server. A
    // room with oid r1 and roomOid r2 sends r2, one without a roomOid sends r1, and one with
    // neither sends an empty text that sendMove refuses.
    const std::string roomOid = params.room->roomOid().value_or(params.room->oid().value_or(""));
    const std::string roomsetOid = target.roomsetOid().value_or(target.oid());
    // The temporary key lives until the end of this full expression, which includes the await, so
    // the reference inside sendMove stays valid.
    const Answer answer = co_await sendMove(target, target.getBestKey(), roomOid, roomsetOid, params.newRoomLabel);
    if (!ErrorHandlingMixin::isSuccessStatus(answer.status)) {
      // Only the status reaches the caller; the answer's body is dropped.
      co_return MoveAndRenameRoomToRoomsetResult::failure("API returned status " + std::to_string(answer.status));
    }
    moveAndRenameLocally(params.room, *current, target, *params.currentOrganization, params.newRoomLabel);
    co_return MoveAndRenameRoomToRoomsetResult::succeeded(
        "Room moved and renamed successfully from " + inQuotes(current->label()) + " to " + inQuotes(target.label()) +
        " with new name " + inQuotes(params.newRoomLabel));
  } catch (...) {
    // Missing parameters and failed requests both end up here, and the text becomes part of the
    // failure message.
    error = ErrorHandlingMixin::exceptionText(std::current_exception());
  }
  co_return MoveAndRenameRoomToRoomsetResult::failure("Error moving and renaming room: " + error);
}

}  // namespace ulvi::usecase
