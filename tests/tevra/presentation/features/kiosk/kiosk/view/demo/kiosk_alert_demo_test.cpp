// The kiosk page over the real fleet store and fleet poller, against the demonstration server: a room that
// falls on the server turns red on its card and starts the alert sound; the carer takes it in charge from the
// card, the server records it, and the sound stops.
#include <gtest/gtest.h>

#include "tests/faults/support/kiosk_demo_fixture.h"
#include "tests/support/demo/demo_server.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/services/kiosk/alert_monitor_service.h"

namespace tevra::faults {
namespace {

using ulvi::AlertMonitorService;
using ulvi::AlertStatus;

using KioskAlertDemoTest = KioskDemoTest;

TEST_F(KioskAlertDemoTest, AFallOnTheServerSoundsOnTheKioskAndATakeInChargeTheServerRecordsSilencesIt) {
  signInAndPoll();
  showKioskPage();
  // Rooms already in alert in the fixture sound at once; they are taken in charge on the server first, so the
  // fall below is the only open alert.
  quietTheServer();
  const int startsBefore = sound.starts;

  const auto room = quietShownRoom();
  ASSERT_TRUE(room);
  const std::string oid = *room->oid();
  const auto& alert = server->state().raiseAlert(oid, tevra::demo::Condition::fall, kDemoNow);
  const std::string alertId = alert.id;
  ASSERT_TRUE(waitVirtual([&] { return room->getAlertStatus() == AlertStatus::fallAlert; }));
  EXPECT_TRUE(monitor->activeAlertRooms().count(AlertMonitorService::roomKey(*room)));
  EXPECT_TRUE(cardShowsAlert(*room));
  pumpUntil([&] { return sound.starts > startsBefore && sound.isPlaying(); });

  takeInChargeFromCard(*room);
  // The server records who took it in charge; the sound stops at once on the optimistic mark.
  pumpUntil([&] { return server->state().alert(alertId)->handledAt.has_value(); });
  pumpUntil([&] { return !sound.wantsSound() && !sound.isPlaying(); });
  EXPECT_GE(sound.stops, 1);
  // After the mark lapses, the server's own state keeps the room out of alert.
  passVirtual(base::async::Millis(30'000));
  EXPECT_NE(room->getAlertStatus(), AlertStatus::fallAlert);
  EXPECT_FALSE(sound.wantsSound());
}

}  // namespace
}  // namespace tevra::faults
