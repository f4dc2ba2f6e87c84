#pragma once

// Moving a room into another roomset (care unit) of its organization: POST /room with the room's and the
// target's identifiers on the target's server, then the room re-filed locally.
//
// MoveRoomToRoomsetUseCase keeps the room's name, shows popups, and moves the room between the roomsets'
// dtoRooms and references in one action. MoveAndRenameRoomToRoomsetUseCase also sends a new label, shows
// no popup, and moves only the references (and the label of the cached record). Neither throws; a failure
// leaves every local record unchanged. A room or target without identifier or server sends nothing.

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/room/models/move_room_models.h"

namespace ulvi::usecase {

class MoveRoomToRoomsetUseCase : public BaseUseCase<MoveRoomToRoomsetResult, MoveRoomToRoomsetParameters> {
 public:
  base::async::Task<MoveRoomToRoomsetResult> execute(MoveRoomToRoomsetParameters params) override;
};

class MoveAndRenameRoomToRoomsetUseCase
    : public BaseUseCase<MoveAndRenameRoomToRoomsetResult, MoveAndRenameRoomToRoomsetParameters> {
 public:
  base::async::Task<MoveAndRenameRoomToRoomsetResult> execute(MoveAndRenameRoomToRoomsetParameters params) override;
};

}  // namespace ulvi::usecase
