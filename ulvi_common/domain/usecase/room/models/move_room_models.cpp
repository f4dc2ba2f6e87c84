/*
 * Turns the move parameters and results into readable text and, for the results, JSON. The text
 * helpers print a missing pointer as null, so a partly filled parameter set can still be printed.
 * The plain move's result also carries the answer's JSON, which the move-and-rename result does
 * not have.
 */
#include "ulvi_common/domain/usecase/room/models/move_room_models.h"

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace ulvi::usecase {

namespace {
// A room's oid is optional too, so "null" can mean either no room or a room without an oid.
std::string roomText(const std::shared_ptr<ObservableRoom>& r) { return r ? r->oid().value_or("null") : "null"; }
std::string roomsetText(const std::shared_ptr<ObservableRoomset>& r) { return r ? r->oid() : "null"; }
std::string orgText(const std::shared_ptr<ObservableOrganization>& o) { return o ? o->organizationLabel() : "null"; }
}  // namespace

std::string MoveRoomToRoomsetParameters::toString() const {
  return "MoveRoomToRoomsetParameters(room: " + roomText(room) + ", targetRoomset: " + roomsetText(targetRoomset) +
         ", currentOrganization: " + orgText(currentOrganization) + ")";
}

std::string MoveAndRenameRoomToRoomsetParameters::toString() const {
  return "MoveAndRenameRoomToRoomsetParameters(room: " + roomText(room) +
         ", targetRoomset: " + roomsetText(targetRoomset) + ", currentOrganization: " + orgText(currentOrganization) +
         ", newRoomLabel: " + newRoomLabel + ")";
}

base::json::Json MoveRoomToRoomsetResult::toJson() const {
  base::json::Json j = {{"success", success}, {"message", message}};
  // The key is left out when there is no data, while toString prints null in the same case.
  if (responseData) j["responseData"] = *responseData;
  return j;
}

std::string MoveRoomToRoomsetResult::toString() const {
  return "MoveRoomToRoomsetResult(success: " + std::string(success ? "true" : "false") + ", message: " + message +
         ", responseData: " + (responseData ? responseData->dump() : std::string("null")) + ")";
}

base::json::Json MoveAndRenameRoomToRoomsetResult::toJson() const {
  return {{"success", success}, {"message", message}};
}

std::string MoveAndRenameRoomToRoomsetResult::toString() const {
  // This result has no data member, so the text ends in a fixed null and keeps the same layout as
  // MoveRoomToRoomsetResult::toString.
  return "MoveAndRenameRoomToRoomsetResult(success: " + std::string(success ? "true" : "false") +
         ", message: " + message + ", responseData: null)";
}

}  // namespace ulvi::usecase
