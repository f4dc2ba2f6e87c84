#pragma once

// The room details against the loopback server: a core organization "org" with the care units "A", "B" and
// the stock unit "_stock", the room R1 ("Room 1", spoken texts "one", "un", "een") in "A", every room
// knowing its care unit through the fleet, and POST /core/room answered as the test sets `roomAnswer`.

#include <memory>
#include <string>

#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "ulvi_common/core/models/interfaces/room_context_interface.h"

namespace tevra::kiosk::details::test {

class RoomDetailsTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  RoomDetailsTest();

  // The record of `room` under "/core".
  const ulvicore::Room& held(const std::shared_ptr<ulvi::ObservableRoom>& room) const;
  // The JSON bodies sent to POST /core/room, in order.
  std::vector<base::json::Json> roomPosts() const;

  struct Context;
  std::shared_ptr<Context> context_;
  std::shared_ptr<ulvi::ObservableOrganization> org;
  std::shared_ptr<ulvi::ObservableRoomset> unitA, unitB, stock;
  std::shared_ptr<ulvi::ObservableRoom> room;
  tevra::test::Reply roomAnswer = tevra::test::Reply::json(R"({"data":null})");
};

}  // namespace tevra::kiosk::details::test
