#pragma once

// Saves a room's editable fields on the server of its best record (POST /room with the set fields only),
// then writes the same fields into that cached record and re-announces the room list of the room's care
// unit so that every screen listing it rebuilds. Never throws; a failure leaves the cache unchanged.

#include <memory>

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/room/models/room_update_data.h"

namespace ulvi {
class CurrentOrganizationInterface;
}

namespace ulvi::usecase {

class UpdateRoomUseCase : public BaseUseCase<RoomUpdateResult, RoomUpdateData> {
 public:
  // The fleet store (its current organization names the care unit to re-announce); may be null.
  explicit UpdateRoomUseCase(std::shared_ptr<CurrentOrganizationInterface> fleet) : fleet_(std::move(fleet)) {}
  // attempt, then the error display's popup of a failure's cause.
  base::async::Task<RoomUpdateResult> execute(RoomUpdateData data) override;
  // The same without any popup: the result's failure says why, for a screen that shows its own message.
  base::async::Task<RoomUpdateResult> attempt(RoomUpdateData data);

 private:
  std::shared_ptr<CurrentOrganizationInterface> fleet_;
};

}  // namespace ulvi::usecase
