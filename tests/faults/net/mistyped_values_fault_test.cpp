// The kiosk page against the demonstration server while its short-poll answers carry booleans sent as 1: one in
// the first room of the first care unit, one in the second care unit's own record. One wrong value costs its room
// (or its care unit), never the grid. No event stream runs, so every change seen came through the poll.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/faults/support/kiosk_demo_fixture.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"

namespace tevra::faults {
namespace {

using base::async::Millis;
using tevra::demo::DemoFault;
using tevra::demo::FaultKind;

class MistypedValuesFaultTest : public KioskDemoTest {
 protected:
  MistypedValuesFaultTest() { fastPolls = Millis(8'000); }

  std::set<std::string> shownOids() {
    std::set<std::string> out;
    for (const auto& group : fleet->roomsGroupedByRoomset())
      for (const auto& room : group.rooms) out.insert(room->oid().value_or(""));
    return out;
  }
  std::shared_ptr<ulvi::ObservableRoom> shownRoom(const std::string& oid) {
    for (const auto& group : fleet->roomsGroupedByRoomset())
      for (const auto& room : group.rooms)
        if (room->oid() == oid) return room;
    return nullptr;
  }
  bool inAlert(const std::string& oid) {
    const auto room = shownRoom(oid);
    return room && tevra::kiosk::isAlertStatus(room->getAlertStatus()) && cardShowsAlert(*room);
  }
  void applyMistypedValues() {
    DemoFault fault;
    fault.kind = FaultKind::mistypedValues;
    server->applyFault(fault);
  }
  std::size_t polls() { return server->brokerServer().requestsTo("/short-polling").size(); }
  bool inStore(const std::string& oid) {
    for (const auto& o : fleet->organizationList().peek())
      for (const auto& r : o->allRooms().peek())
        if (r->oid() == oid) return true;
    return false;
  }

  // The rooms the fault touches and two it leaves alone, from the server's first three care units.
  void SetUp() override {
    KioskDemoTest::SetUp();
    const auto roomsets = server->state().roomsetsOf("tilleuls");
    ASSERT_GE(roomsets.size(), 3u);
    ASSERT_GE(roomsets[0]->roomOids.size(), 2u);
    badRoom = roomsets[0]->roomOids[0];
    roomBesideIt = roomsets[0]->roomOids[1];
    badUnitRoom = roomsets[1]->roomOids.at(0);
    otherRoom = roomsets[2]->roomOids.at(0);
  }
  std::string badRoom, roomBesideIt, badUnitRoom, otherRoom;
};

// Started under the fault: every room is on the grid but the one with the wrong value and those of the care unit
// whose own value is wrong; the page is no empty state, and the syncer knows its data was at fault. Good values
// again bring what was left out within a poll.
TEST_F(MistypedValuesFaultTest, AKioskStartingUnderTheFaultShowsEveryOtherRoom) {
  applyMistypedValues();
  signInAndPoll();
  showKioskPage();
  const auto shown = shownOids();
  EXPECT_FALSE(shown.contains(badRoom));
  EXPECT_FALSE(shown.contains(badUnitRoom));
  EXPECT_TRUE(shown.contains(roomBesideIt));
  EXPECT_TRUE(shown.contains(otherRoom));
  EXPECT_TRUE(core->sp_dataFault());

  server->liftFaults();
  EXPECT_TRUE(waitVirtual([&] { return shownOids().contains(badRoom) && inStore(badUnitRoom); }, pollPeriod()));
  EXPECT_FALSE(core->sp_dataFault());
}

// The fault on a kiosk holding every room, with falls in the room with the wrong value, in a room of the care unit
// whose own value is wrong, and in a third room: through a whole cycle of polls (its full poll and cleanup
// included) the grid keeps every room, the two left out keep their held (quiet) records, and the third one's fall
// shows; good values again bring the two falls within a poll.
TEST_F(MistypedValuesFaultTest, AKioskHoldingEveryRoomKeepsWhatWasLeftOutThroughFullPolls) {
  // Each of the three detects falls (the demonstration's first room does not).
  for (const auto& oid : {badRoom, badUnitRoom, otherRoom}) server->state().room(oid)->fallDetection = true;
  signInAndPoll();
  showKioskPage();
  quietTheServer();
  const auto all = shownOids();
  ASSERT_TRUE(all.contains(badRoom) && all.contains(badUnitRoom) && all.contains(otherRoom));

  applyMistypedValues();
  for (const auto& oid : {badRoom, badUnitRoom, otherRoom})
    server->state().raiseAlert(oid, tevra::demo::Condition::fall, kDemoNow);
  const std::size_t before = polls();
  EXPECT_TRUE(waitVirtual([&] { return inAlert(otherRoom); }, pollPeriod()));
  ASSERT_TRUE(waitVirtual([&] { return polls() > before + ulvi::syncer::UlvicoreSPFleet::kMaximum; },
                          pollPeriod() * (ulvi::syncer::UlvicoreSPFleet::kMaximum + 2)));
  EXPECT_EQ(shownOids(), all);
  EXPECT_FALSE(inAlert(badRoom));
  EXPECT_FALSE(inAlert(badUnitRoom));
  EXPECT_TRUE(inAlert(otherRoom));
  EXPECT_TRUE(core->sp_dataFault());

  server->liftFaults();
  EXPECT_TRUE(waitVirtual([&] { return inAlert(badRoom) && inAlert(badUnitRoom); }, pollPeriod()));
  EXPECT_EQ(shownOids(), all);
}

}  // namespace
}  // namespace tevra::faults
