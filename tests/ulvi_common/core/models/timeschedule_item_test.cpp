/*
 * Checks weekly time windows: when they are active, how they convert to and from JSON, and how day
 * and 24-hour edits change them. The last test follows sensor settings, whose schedule is JSON
 * text inside a core record, into time ranges and from there to schedule items.
 */
#include "ulvi_common/core/models/schedules/timeschedule_item.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "ulvi_common/core/models/schedules/safe_room_sensor_settings.h"

namespace ulvi {
namespace {

wire::DateTime onDay(int day, int hour, int minute) {  // 2024-01-01 is a Monday
  return wire::dateTimeOf(wire::CivilTime{.year = 2024, .month = 1, .day = day, .hour = hour, .minute = minute}, false);
}

// Constructor arguments are the everyday flag, the day names, then start and end as hour and
// minute. The start is included and the end is not: with 9:00 to 17:00, 16:59 is active and 17:00
// is not.
TEST(TimescheduleItem, ActivityByWindowAndDay) {
  TimescheduleItem weekdays(false, {"monday", "wednesday"}, 9, 0, 17, 0);
  // For a window that crosses midnight, the day tested is that of the moment itself. Monday 03:00
  // is therefore active, while Tuesday 03:00 is not, although it follows Monday evening.
  TimescheduleItem mondayNight(false, {"monday"}, 22, 0, 6, 0);
  TimescheduleItem same(true, {}, 8, 0, 8, 0);
  // A window of 0:00 to 0:00 counts as the whole day and ignores the empty day list, whereas
  // timedNoDays is inactive without days.
  TimescheduleItem wholeNoDays(false, {}, 0, 0, 0, 0);
  TimescheduleItem timedNoDays(false, {}, 9, 0, 17, 0);
  struct Case {
    // Held by reference, so the items above must outlive the table.
    const TimescheduleItem& item;
    wire::DateTime moment;
    bool active;
  };
  const std::vector<Case> cases = {
      {weekdays, onDay(1, 9, 0), true},      {weekdays, onDay(1, 16, 59), true},  {weekdays, onDay(1, 17, 0), false},
      {weekdays, onDay(2, 12, 0), false},    {mondayNight, onDay(1, 3, 0), true}, {mondayNight, onDay(2, 3, 0), false},
      {mondayNight, onDay(1, 23, 0), true},  {same, onDay(1, 8, 0), false},       {wholeNoDays, onDay(4, 12, 0), true},
      {timedNoDays, onDay(1, 12, 0), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].item.isActiveAt(cases[i].moment), cases[i].active) << "case " << i;
  // Equal times other than midnight do not set the 24-hour flag, yet the JSON form still reports
  // alwaysEnabled.
  EXPECT_FALSE(same.enabled_24hours);
  EXPECT_TRUE(same.toJson()["alwaysEnabled"].get<bool>());
}

TEST(TimescheduleItem, JsonRoundTripAndErrors) {
  // Hours and minutes may come without leading zeros and are padded when written. Missing day
  // information means every day.
  auto item = TimescheduleItem::fromJson({{"startTime", "7:5"}, {"endTime", "22:30"}});
  EXPECT_EQ(item, TimescheduleItem(true, {}, 7, 5, 22, 30));
  EXPECT_EQ(item.toJson()["startTime"], "07:05");
  EXPECT_EQ(item.toJson()["endTime"], "22:30");
  auto always = TimescheduleItem::fromJson({{"startTime", "7:5"}, {"endTime", "22:30"}, {"alwaysEnabled", true}});
  // With alwaysEnabled set, the given end of 22:30 is dropped and the end becomes the start, 7:05.
  EXPECT_EQ(always.end_time(), (DayTime{7, 5}));
  EXPECT_EQ(TimescheduleItem::fromJson(TimescheduleItem::alwaysOn().toJson()), TimescheduleItem::alwaysOn());
  // The hour 24 wraps to 0.
  EXPECT_EQ(TimescheduleItem::fromJson({{"startTime", "24:00"}, {"endTime", "08:00"}}).start_time(), (DayTime{0, 0}));
  // Caught by hand because the message, which must quote the rejected text, is checked as well;
  // FAIL() is reached only if nothing was thrown.
  try {
    TimescheduleItem::fromJson({{"startTime", "7h30"}, {"endTime", "22:30"}});
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid time format: 7h30");
  }
}

TEST(TimescheduleItem, DayEditing) {
  // A default item holds all seven days, so removing one leaves six and clears everyday.
  TimescheduleItem item;
  item.removeDay("sunday");
  EXPECT_FALSE(item.everyday);
  EXPECT_EQ(item.days.size(), 6u);
  // Monday is already present, so adding it again must not create a duplicate.
  item.addDay("monday");
  EXPECT_EQ(item.days.size(), 6u);
  item.addDay("sunday");
  EXPECT_TRUE(item.everyday);
  item.set24hEnabled(true);
  EXPECT_TRUE(item.checkIfAlwaysOn());
  item.set24hEnabled(false);
  // Switching 24 hours off gives a window of 19:00 to 08:00. The item's own days are passed in, so
  // their order cannot affect the comparison.
  EXPECT_EQ(item, TimescheduleItem(true, item.days, 19, 0, 8, 0));
}

TEST(SafeRoomSensorSettings, BedExitRanges) {
  ulvicore::RoomSensorSettings core;
  // The items carry no minutes, which are then read as 0.
  core.bedExitScheduleDefinition =
      ulvicore::ScheduleDefinition::ofContent(R"({"items":[{"start_hour":21,"end_hour":7}]})");
  auto ranges = SafeRoomSensorSettings(core).bedExitTimeRanges();
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].startTime(), (DayTime{21, 0}));
  EXPECT_EQ(ranges[0].endTime(), (DayTime{7, 0}));
  // Empty text, text that is not JSON and an item that is not an object each give no ranges
  // instead of an error.
  for (const char* bad : {"", "not json", R"({"items":["x"]})"}) {
    core.bedExitScheduleDefinition->scheduleBuilderContent = bad;
    EXPECT_TRUE(SafeRoomSensorSettings(core).bedExitTimeRanges().empty()) << bad;
  }
  EXPECT_TRUE(SafeRoomSensorSettings(core).noBedReturnTimeRanges().empty());
  // No ranges still yields one default item, not an empty list.
  EXPECT_EQ(TimescheduleItem::fromSafeTimeRanges({}), std::vector<TimescheduleItem>{TimescheduleItem()});
}

}  // namespace
}  // namespace ulvi
