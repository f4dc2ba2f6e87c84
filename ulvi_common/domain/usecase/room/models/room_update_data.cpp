/*
 * Reads a room's editable fields out of its best record and copies them into the update request of
 * either server generation. One template fills both request types, because their fields share the
 * same names, and it asks targetOid for the identifier to send. Unset optionals stay unset all the
 * way through, so a caller changes only the fields it fills in. The text and JSON forms of the
 * data and of the result are built here as well.
 */
#include "ulvi_common/domain/usecase/room/models/room_update_data.h"

#include <stdexcept>
#include <variant>

#include "base/json/json.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"

namespace ulvi::usecase {

namespace {

std::string text(const std::optional<std::string>& v) { return v ? *v : "null"; }
std::string text(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "null"; }

// Each server generation has its own override type with the same four language fields. Copying by
// name keeps a language that is unset here unset in the request.
template <class Override>
Override serverOverride(const RoomUpdateMultilingualSpokenTextOverride& o) {
  Override out;
  out.fr = o.fr;
  out.nl = o.nl;
  out.en = o.en;
  out.de = o.de;
  return out;
}

// Works for any request type with these field names. The identifier comes from targetOid, so it
// may be unset when the room has neither a usable roomOid nor an oid.
template <class Request>
Request request(const RoomUpdateData& data) {
  Request r;
  r.oid = data.targetOid();
  r.dashboardPosition = data.dashboardPosition;
  r.label = data.label;
  r.externalID = data.externalID;
  // The override's concrete type is taken from the request's own optional through value_type, so
  // the template needs no second type parameter. Without an override the request's field stays
  // unset, which differs from sending one with no languages.
  if (data.spokenTextOverride) {
    r.spokenTextOverride =
        serverOverride<typename decltype(r.spokenTextOverride)::value_type>(*data.spokenTextOverride);
  }
  return r;
}

}  // namespace

base::json::Json RoomUpdateMultilingualSpokenTextOverride::toJson() const {
  base::json::Json j = base::json::Json::object();
  if (en) j["en"] = *en;
  if (fr) j["fr"] = *fr;
  if (nl) j["nl"] = *nl;
  if (de) j["de"] = *de;
  return j;
}

std::string RoomUpdateMultilingualSpokenTextOverride::toString() const {
  return "RoomUpdateMultilingualSpokenTextOverride(en: " + text(en) + ", fr: " + text(fr) + ", nl: " + text(nl) +
         ", de: " + text(de) + ")";
}

RoomUpdateData RoomUpdateData::fromObservableRoom(std::shared_ptr<ObservableRoom> room) {
  // A null room yields an empty BestRoom, so it ends in the same exception as a room that has no
  // record.
  const BestRoom best = room ? room->getBest() : BestRoom{};
  if (!best.room) throw std::runtime_error("No room data available");
  // The pointer is moved only after getBest has been called on it; from here on the parameter is
  // null and data.room holds the room.
  RoomUpdateData data{.room = std::move(room)};
  // The best record may belong to either server generation. The generic lambda is compiled for
  // each of the variant's types, so every one of them must have these fields.
  std::visit(
      [&](const auto& r) {
        data.dashboardPosition = r.dashboardPosition;
        data.label = r.label;
        data.externalID = r.externalID;
        if (r.spokenTextOverride) {
          data.spokenTextOverride = RoomUpdateMultilingualSpokenTextOverride{.en = r.spokenTextOverride->en,
                                                                             .fr = r.spokenTextOverride->fr,
                                                                             .nl = r.spokenTextOverride->nl,
                                                                             .de = r.spokenTextOverride->de};
        }
      },
      *best.room);
  return data;
}

std::optional<std::string> RoomUpdateData::targetOid() const {
  if (!room) return std::nullopt;
  const auto roomOid = room->roomOid();
  // A roomOid that is present but unusable falls through to the oid instead of being sent.
  if (roomOid && ErrorHandlingMixin::usableRoomOid(*roomOid)) return roomOid;
  return room->oid();
}

ulvicore::PostRoomUpdateRequest RoomUpdateData::toUlvicoreRequest() const {
  return request<ulvicore::PostRoomUpdateRequest>(*this);
}

openapi::PostRoomUpdateRequest RoomUpdateData::toOpenapiRequest() const {
  return request<openapi::PostRoomUpdateRequest>(*this);
}

std::string RoomUpdateData::toString() const {
  return "RoomUpdateData(room: " + (room ? text(room->oid()) : std::string("null")) +
         ", dashboardPosition: " + text(dashboardPosition) + ", label: " + text(label) +
         ", externalID: " + text(externalID) +
         ", spokenTextOverride: " + (spokenTextOverride ? spokenTextOverride->toString() : std::string("null")) + ")";
}

// The failure reason in why goes into neither the JSON nor the text; code that needs it must read
// the member.
base::json::Json RoomUpdateResult::toJson() const {
  base::json::Json j = {{"success", success}, {"message", message}};
  if (statusCode) j["statusCode"] = *statusCode;
  return j;
}

std::string RoomUpdateResult::toString() const {
  return "RoomUpdateResult(success: " + std::string(success ? "true" : "false") + ", message: " + message +
         ", statusCode: " + (statusCode ? std::to_string(*statusCode) : std::string("null")) + ", responseData: null)";
}

}  // namespace ulvi::usecase
