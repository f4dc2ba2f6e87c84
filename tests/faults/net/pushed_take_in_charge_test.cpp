// A take-in-charge the server pushes over the event stream silences the kiosk without waiting for a poll: the
// alert monitor lets the room go and the sound stops, and the room stays out of alert once the kiosk's own
// optimistic mark has lapsed, also when a poll the server answered before the take-in-charge lands after the
// push. Polls are 40 s apart here: none starts between the push and the checks, and a held poll ends before the
// event stream's keep-alive time-out would make it reconnect through the held server.
#include <gtest/gtest.h>

#include <string>

#include "tests/faults/support/kiosk_demo_fixture.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/core/models/observables/alert_status.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/services/kiosk/alert_monitor_service.h"

namespace tevra::faults {
namespace {

using base::async::Millis;
using ulvi::AlertMonitorService;
using ulvi::AlertStatus;

struct PushRow {
  const char* name;
  // Taken in charge from the kiosk's card (the server's route pushes it), else by another carer on the server.
  bool fromCard;
  // A poll is out when the take-in-charge happens: the server answered it with the room still in alert, and
  // the answer comes back after the push.
  bool pollInFlight;
};

void PrintTo(const PushRow& row, std::ostream* os) { *os << row.name; }

const PushRow kPushRows[] = {
    {"ByAnotherCarer", false, false},
    {"FromTheCard", true, false},
    {"ByAnotherCarerWhileAPollIsOut", false, true},
    {"FromTheCardWhileAPollIsOut", true, true},
};

class PushedTakeInChargeTest : public KioskDemoTest, public testing::WithParamInterface<PushRow> {
 protected:
  PushedTakeInChargeTest() { fastPolls = Millis(40'000); }

  std::size_t polls() { return server->brokerServer().requestsTo("/short-polling").size(); }
  bool inAlert(const ulvi::ObservableRoom& room) {
    return monitor->activeAlertRooms().count(AlertMonitorService::roomKey(room)) > 0;
  }
};

TEST_P(PushedTakeInChargeTest, TheMonitorLetsTheRoomGoOnThePushAlone) {
  const PushRow& row = GetParam();
  signInAndPoll();
  startEventStream();
  showKioskPage();
  quietTheServer();
  // Just after a poll: the next one is a whole period away.
  std::size_t before = polls();
  ASSERT_TRUE(waitVirtual([&] { return polls() > before && !core->sp_loading(); }, pollPeriod()));

  const auto room = quietShownRoom();
  ASSERT_TRUE(room);
  const std::string oid = *room->oid();
  const std::string alertId = server->state().raiseAlert(oid, tevra::demo::Condition::fall, kDemoNow).id;
  server->publishRoom(oid);
  pumpUntil([&] { return inAlert(*room) && sound.isPlaying(); });
  ASSERT_EQ(room->getAlertStatus(), AlertStatus::fallAlert);
  ASSERT_TRUE(cardShowsAlert(*room));

  if (row.pollInFlight) {
    // The next poll's answer, made now with the room in alert, waits on the server until the fault is lifted.
    tevra::demo::DemoFault hold;
    hold.kind = tevra::demo::FaultKind::holdHeads;
    hold.hold = Millis(120'000);
    hold.server = "broker";
    server->applyFault(hold);
    before = polls();
    ASSERT_TRUE(waitVirtual([&] { return polls() > before; }, pollPeriod()));
    ASSERT_TRUE(core->sp_loading());
  }
  const std::size_t pollsAtTakeInCharge = polls();

  const int stopsBefore = sound.stops;
  if (row.fromCard) {
    takeInChargeFromCard(*room);
    pumpUntil([&] { return server->state().alert(alertId)->handledAt.has_value(); });
  } else {
    ASSERT_TRUE(server->state().takeInCharge(oid, "night@tilleuls.demo.example", kDemoNow));
    server->publishRoom(oid);
  }
  pumpUntil([&] { return !inAlert(*room) && !sound.wantsSound() && !sound.isPlaying(); });
  EXPECT_GT(sound.stops, stopsBefore);

  if (row.pollInFlight) {
    server->liftFaults();
    pumpUntil([&] { return !core->sp_loading(); });
    EXPECT_FALSE(inAlert(*room)) << "the older poll answer put the room back in alert";
  }

  // Past the optimistic mark's lifetime, still short of the next poll: the pushed state alone holds.
  passVirtual(ulvi::ObservableRoom::kMarkLifetime + Millis(5'000));
  EXPECT_EQ(polls(), pollsAtTakeInCharge) << "a poll ran in between: the test proves nothing";
  EXPECT_FALSE(inAlert(*room));
  EXPECT_FALSE(sound.wantsSound());
  EXPECT_NE(room->getAlertStatus(), AlertStatus::fallAlert);
  EXPECT_FALSE(cardShowsAlert(*room));

  // The room is not left out of the polls: a fall the stream does not carry comes with the next one.
  server->state().raiseAlert(oid, tevra::demo::Condition::fall, kDemoNow);
  EXPECT_TRUE(waitVirtual([&] { return inAlert(*room); }, pollPeriod()));
}

INSTANTIATE_TEST_SUITE_P(Pushed, PushedTakeInChargeTest, testing::ValuesIn(kPushRows),
                         [](const testing::TestParamInfo<PushRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tevra::faults
