// The card of every room of a fixture organization held by the real fleet store: what each look gives,
// and the grouping the grid shows (no "_hidden" care unit).
#include <gtest/gtest.h>

#include "tests/tevra/presentation/features/kiosk/kiosk/support/kiosk_org_fixture.h"
#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"

namespace tevra::kiosk {
namespace {

using test::Look;
using ulvi::AlertStatus;

TEST(KioskOrgCardModels, EveryLookOfTheFixture) {
  // The world keeps its rooms and looks in step: looks[i] tells which look rooms[i] was given, so
  // the loop below can pair them by index.
  test::KioskOrgWorld w;
  struct Expect {
    AlertStatus status;
    const char* icon;
    const char* text;
    std::optional<std::int64_t> duration;
    bool help, burst;
  };
  const auto expect = [](Look look) -> Expect {
    switch (look) {
      case Look::sleeping:
        return {AlertStatus::sensorOnline, "assets/icons/v2/sleep_icon.svg", "kiosk.state.sleeping", 45, false, false};
      // A stale room expects the plain online icon and text with no age, although its status is
      // the same sensorOnline as a sleeping one.
      case Look::stale:
        return {AlertStatus::sensorOnline,
                "assets/icons/v2/icon-sensor-enabled.svg",
                "tevra.sensor_online",
                std::nullopt,
                false,
                false};
      case Look::fall:
        return {AlertStatus::fallAlert,
                "assets/icons/v2/fall-alert-icon.svg",
                "kiosk.alert.type.fall_in_progress",
                3,
                false,
                false};
      case Look::bedExit:
        return {AlertStatus::bedExit,
                "assets/icons/v2/icon-bed-exit.svg",
                "kiosk.alert.type.bedexit_in_progress",
                3,
                false,
                false};
      // An unknown online state must be indistinguishable from offline on the card, question mark
      // included.
      case Look::offline:
      case Look::unknown:
        return {AlertStatus::sensorOffline,
                "assets/icons/v2/sensor-offline.svg",
                "tevra.sensor_offline",
                std::nullopt,
                true,
                false};
      case Look::disabled:
        return {AlertStatus::sensorDisabled,
                "assets/icons/v2/icon-sensor-disabled.svg",
                "tevra.sensor_disabled",
                std::nullopt,
                true,
                false};
      // Burst leaves the switch for the return below it: the card looks like a sleeping one, 45
      // minutes included, and differs only in the burst flag.
      case Look::burst:
        break;
    }
    return {AlertStatus::sensorOnline, "assets/icons/v2/sleep_icon.svg", "kiosk.state.sleeping", 45, false, true};
  };
  for (std::size_t i = 0; i < w.rooms.size(); ++i) {
    // The organization has to be set, since without it a burst offers no snooze and
    // burstAffordance would be false for the burst rooms.
    const auto m = sensorCardModel(*w.rooms[i], {.organizationSet = true});
    const auto e = expect(w.looks[i]);
    // Names the room in each failure, as all looks run through the same expectations.
    SCOPED_TRACE(*w.rooms[i]->label());
    EXPECT_EQ(m.status, e.status);
    EXPECT_EQ(m.iconAsset, e.icon);
    EXPECT_EQ(m.statusTextKey, e.text);
    EXPECT_EQ(m.durationMinutes, e.duration);
    EXPECT_EQ(m.showHelp, e.help);
    EXPECT_EQ(m.burstOngoing, e.burst);
    EXPECT_EQ(m.burstAffordance, e.burst);
    EXPECT_EQ(m.widgetKey, "sensor_card_" + *w.rooms[i]->label());
    if (e.burst) {
      EXPECT_EQ(m.burstOutline, BurstOutline::rose);
      EXPECT_FALSE(m.burstSnoozed);
      // A rose, unsnoozed burst must also carry the time of its next call, the value from which
      // the minutes left are counted.
      ASSERT_TRUE(m.burstNextCallAtMicros.has_value());
    }
  }

  const auto groups = w.store().roomsGroupedByRoomset();
  // Fatal on purpose: the lines below index both groups, which would read past the end if one were
  // absent.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].roomsetLabel, "A");
  EXPECT_EQ(groups[0].rooms.size(), 10u);
  EXPECT_EQ(groups[1].roomsetLabel, "B");
  EXPECT_EQ(groups[1].rooms.size(), 6u);
  // Ten rooms in A and six in B only check the sizes; the front room checks the order inside a
  // group as well.
  EXPECT_EQ(groups[0].rooms.front()->label(), "100");  // by dashboard position
}

}  // namespace
}  // namespace tevra::kiosk
