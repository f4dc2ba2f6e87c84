// The kiosk page against the demonstration server while its answers carry wrongly typed values: two flags sent as
// 1 (one in the first room of the first care unit, one in the second care unit's own record), which read as absent
// and cost nothing; a room label sent as a number, which costs its room; the third care unit's location sent as a
// text, which costs that unit and is said on the page. No event stream runs, so every change seen came through the
// poll.
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <set>
#include <string>
#include <vector>

#include "tests/faults/support/kiosk_demo_fixture.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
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
    ASSERT_GE(roomsets[0]->roomOids.size(), 3u);
    badFlagRoom = roomsets[0]->roomOids[0];
    roomBesideIt = roomsets[0]->roomOids[1];
    badRoom = roomsets[0]->roomOids[2];
    badFlagUnitRoom = roomsets[1]->roomOids.at(0);
    badUnitRoom = roomsets[2]->roomOids.at(0);
    badUnit = roomsets[2]->label;
  }
  std::string unreadBand() {
    ui::test::flush();
    const auto found = ui::test::findAll(*host->content(), "kioskUnreadCareUnits");
    if (found.size() != 1 || !found.front()->get_visible()) return {};
    return static_cast<Gtk::Label*>(found.front())->get_text();
  }
  std::string badFlagRoom, roomBesideIt, badRoom, badFlagUnitRoom, badUnitRoom, badUnit;
};

// Started under the fault: every room is on the grid but the one whose label is wrong and those of the care unit
// whose location is wrong; the rooms with a wrong flag stay, the page is no empty state and says which unit it
// could not read, and the syncer knows its data was at fault. The organization's details and its message, each
// with a wrong flag, are kept too. Good values again bring what was left out within a poll, and the band goes.
TEST_F(MistypedValuesFaultTest, AKioskStartingUnderTheFaultShowsEveryOtherRoom) {
  applyMistypedValues();
  signInAndPoll();
  showKioskPage();
  const auto shown = shownOids();
  EXPECT_TRUE(shown.contains(badFlagRoom));
  EXPECT_TRUE(shown.contains(badFlagUnitRoom));
  EXPECT_TRUE(shown.contains(roomBesideIt));
  EXPECT_FALSE(shown.contains(badRoom));
  EXPECT_FALSE(shown.contains(badUnitRoom));
  EXPECT_TRUE(core->sp_dataFault());
  EXPECT_EQ(core->sp_unreadCareUnits(), std::vector<std::string>{badUnit});
  EXPECT_EQ(unreadBand(), "tevra.kiosk.unread_care_unit");  // no tables loaded: the key stands for its text
  EXPECT_TRUE(translated("tevra.kiosk.unread_care_unit"));
  EXPECT_TRUE(waitVirtual([&] {
    for (const auto& o : fleet->organizationList().peek())
      if (o->organizationLabel() == "tilleuls" && !o->SourceDTO_ErpData().values().empty()) return true;
    return false;
  }));

  server->liftFaults();
  EXPECT_TRUE(waitVirtual([&] { return shownOids().contains(badRoom) && inStore(badUnitRoom); }, pollPeriod()));
  EXPECT_FALSE(core->sp_dataFault());
  EXPECT_EQ(unreadBand(), "");
}

// The fault on a kiosk holding every room, with falls in a room with a wrong flag, in a room of the care unit with
// a wrong flag, in the room whose label is wrong and in a room of the unit whose location is wrong: through a whole
// cycle of polls (its full poll and cleanup included) the grid keeps every room, the two left out keep their held
// (quiet) records and the two with a wrong flag show their falls; the band says nothing, since the unit's held
// rooms stay. Good values again bring the other two falls within a poll.
TEST_F(MistypedValuesFaultTest, AKioskHoldingEveryRoomKeepsWhatWasLeftOutThroughFullPolls) {
  const std::vector<std::string> falls{badFlagRoom, badFlagUnitRoom, badRoom, badUnitRoom};
  // Each detects falls (the demonstration's first room does not).
  for (const auto& oid : falls) server->state().room(oid)->fallDetection = true;
  signInAndPoll();
  showKioskPage();
  quietTheServer();
  const auto all = shownOids();
  for (const auto& oid : falls) ASSERT_TRUE(all.contains(oid)) << oid;

  applyMistypedValues();
  for (const auto& oid : falls) server->state().raiseAlert(oid, tevra::demo::Condition::fall, kDemoNow);
  const std::size_t before = polls();
  EXPECT_TRUE(waitVirtual([&] { return inAlert(badFlagRoom) && inAlert(badFlagUnitRoom); }, pollPeriod()));
  ASSERT_TRUE(waitVirtual([&] { return polls() > before + ulvi::syncer::UlvicoreSPFleet::kMaximum; },
                          pollPeriod() * (ulvi::syncer::UlvicoreSPFleet::kMaximum + 2)));
  EXPECT_EQ(shownOids(), all);
  EXPECT_FALSE(inAlert(badRoom));
  EXPECT_FALSE(inAlert(badUnitRoom));
  EXPECT_TRUE(inAlert(badFlagRoom));
  EXPECT_TRUE(core->sp_dataFault());
  EXPECT_EQ(unreadBand(), "");

  server->liftFaults();
  EXPECT_TRUE(waitVirtual([&] { return inAlert(badRoom) && inAlert(badUnitRoom); }, pollPeriod()));
  EXPECT_EQ(shownOids(), all);
}

}  // namespace
}  // namespace tevra::faults
