/*
 * Checks which rooms with a detection switched on have no notification channel to report it, and
 * when. Time is a WeekMask with one bit per quarter-hour from Monday 00:00: activeSlotsOf turns a
 * schedule item into such a mask, and gapWindowsOf turns uncovered bits into windows of days and
 * minutes. The fixture builds channel records, reduces them to facts and passes them with room
 * facts to computeCoverageGaps, whose results name rooms by their position in the given list.
 * Channels pile up in the fixture, so a test that wants a single one has to clear the list first.
 */
#include "ulvi_common/core/models/coverage/notification_coverage.h"

#include <gtest/gtest.h>

#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"

namespace ulvi {
namespace {

using base::json::Json;
using Days = std::set<int>;

// Sets the bits from start up to but not including end. Minutes should be multiples of 15, because
// the division drops the rest. For {7, 1425, 1440} the only k is 95, which gives bit 6 * 96 + 95 =
// 671, the last quarter of the week.
WeekMask marks(std::initializer_list<std::tuple<int, int, int>> dayStartEnd) {  // day 1..7, minutes
  WeekMask m;
  for (auto [d, s, e] : dayStartEnd)
    for (int k = s / 15; k < e / 15; ++k) m.set((d - 1) * 96 + k);
  return m;
}

// Windows with the same start and end are joined over their days, also when the days are not
// neighbours. A difference of one quarter keeps them apart, and no window crosses midnight.
TEST(NotificationCoverageWindows, RunsPerDayMergedAndOrdered) {
  struct Case {
    const char* name;
    WeekMask uncovered;
    std::vector<GapWindow> want;
  };
  WeekMask all;
  all.set();
  // The order is by smallest day first and start second: the window of days 1 and 7 at minute 600
  // comes before that of day 3 at minute 540.
  const std::vector<Case> cases = {
      {"nothing uncovered", {}, {}},
      {"all uncovered", all, {{{1, 2, 3, 4, 5, 6, 7}, 0, 1440}}},
      {"identical days merge",
       marks({{1, 0, 480}, {1, 720, 840}, {2, 0, 480}, {2, 720, 840}, {3, 0, 1440}}),
       {{{1, 2}, 0, 480}, {{1, 2}, 720, 840}, {{3}, 0, 1440}}},
      {"smallest day before start",
       marks({{1, 600, 660}, {7, 600, 660}, {3, 540, 600}}),
       {{{1, 7}, 600, 660}, {{3}, 540, 600}}},
      {"last quarter of sunday", marks({{7, 1425, 1440}}), {{{7}, 1425, 1440}}},
      {"night splits at midnight", marks({{1, 1320, 1440}, {2, 0, 120}}), {{{1}, 1320, 1440}, {{2}, 0, 120}}},
      {"one quarter apart stays apart", marks({{1, 0, 60}, {2, 0, 75}}), {{{1}, 0, 60}, {{2}, 0, 75}}},
  };
  for (const auto& c : cases) EXPECT_EQ(gapWindowsOf(c.uncovered), c.want) << c.name;
}

// The end of the day is written 24:00 and not 00:00, so a full day does not look like an empty
// one. Minute 345 is 5 * 60 + 45, hence 05:45.
TEST(NotificationCoverageWindows, TimeLabel) {
  EXPECT_EQ((GapWindow{{1}, 1080, 1440}.timeLabel()), "18:00\u201324:00");
  EXPECT_EQ((GapWindow{{1}, 0, 1440}.timeLabel()), "00:00\u201324:00");
  EXPECT_EQ((GapWindow{{1}, 345, 480}.timeLabel()), "05:45\u201308:00");
}

// The masks stand in for testing each schedule item at each quarter-hour of the reference week.
TEST(NotificationCoverageWindows, ItemMasksMatchActivityAtTheReferenceWeek) {
  TimescheduleItem allDayNamed(false, {"saturday"}, 0, 0, 0, 0);
  allDayNamed.enabled_24hours = true;
  // The items cover the awkward shapes: a night past midnight, the same on the last day of the
  // week, times off the quarter grid, equal start and end, and both ways of being active all day.
  // For 9:07 to 9:52 the quarters that start inside are 9:15, 9:30 and 9:45.
  const std::vector<TimescheduleItem> items = {TimescheduleItem(),  // 19:00 to 08:00 every day
                                               TimescheduleItem(false, {"monday", "friday"}, 8, 0, 18, 0),
                                               TimescheduleItem(true, {}, 9, 7, 9, 52),
                                               TimescheduleItem(false, {"sunday"}, 22, 0, 2, 0),
                                               TimescheduleItem(true, {}, 10, 0, 10, 0),
                                               allDayNamed,
                                               TimescheduleItem::alwaysOn()};
  // The reference day is a Monday, so slot 0 of the mask and the first tested instant are the same
  // moment.
  const auto monday = wire::dateTimeOf({2026, 1, 5, 0, 0, 0, 0}, false);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const WeekMask mask = activeSlotsOf(items[i]);
    for (std::size_t slot = 0; slot < kWeekSlots; ++slot) {
      // Each slot is judged by its first instant. One slot is 15 * 60'000'000 = 900'000'000
      // microseconds, so the offset is computed in 64 bits.
      const wire::DateTime at{monday.micros + static_cast<std::int64_t>(slot) * 15 * 60'000'000, false};
      // ASSERT stops at the first difference, which names the item and slot instead of flooding
      // the output with up to a week of failures.
      ASSERT_EQ(mask.test(slot), items[i].isActiveAt(at)) << "item " << i << " slot " << slot;
    }
  }
}

// Returns JSON text, not an object, because the channel record carries its schedule content as a
// string.
std::string scheduleOf(std::vector<TimescheduleItem> items, bool always = false) {
  Json list = Json::array();
  for (const auto& i : items) list.push_back(i.toJson());
  return Json{{"alwaysEnabled", always}, {"items", list}}.dump();
}

struct NotificationCoverageFixture : ::testing::Test {
  // A core channel record as the syncer stores it.
  std::shared_ptr<ObservableNotificationChannel> channel(const std::string& id, Json extra) {
    // The defaults describe an enabled core channel, and extra is laid over them afterwards, so a
    // test can replace any of them, such as enabled, apiSource or even the id.
    auto c = std::make_shared<ObservableNotificationChannel>();
    Json m{{"id", id}, {"apiSource", "ulvicore"}, {"typeString", "TwilioCall"}, {"enabled", true}};
    for (const auto& [k, v] : extra.items()) m[k] = v;
    c->updateSourceDTONotificationChannel("https://core.test", m);
    channels.push_back(c);
    return c;
  }
  // The facts are taken anew at each call from the channels present at that moment.
  std::vector<CoverageGapIndexed> gaps(const std::vector<CoverageRoomFacts>& rooms) const {
    std::vector<CoverageChannelFacts> facts;
    for (const auto& c : channels) facts.push_back(CoverageChannelFacts::of(*c));
    return computeCoverageGaps(facts, rooms);
  }
  // Only fall and bed exit can be switched on here; the other two detections stay off, so they
  // cannot add gaps to a result.
  static CoverageRoomFacts room(std::string oid, std::optional<std::string> roomset, bool fall, bool bedExit = false) {
    return {std::move(oid), std::move(roomset), {fall, bedExit, false, false}};
  }
  std::vector<std::shared_ptr<ObservableNotificationChannel>> channels;
};

constexpr const char* kA = "11111111-1111-4111-8111-111111111111";
constexpr const char* kB = "22222222-2222-4222-8222-222222222222";

// The weekday channel covers minutes 480 to 1080 on days 1 to 5 for the whole roomset. That leaves
// the nights of those days and the full weekend. For r3 the second channel also takes Saturday 480
// to 495, which splits day 6 into 0 to 480 and 495 to 1440. Its keys and mode are spelled in
// another case on purpose of the check: both spellings must be read alike.
TEST_F(NotificationCoverageFixture, WeekdayFallChannelLeavesGroupedGapWindows) {
  const std::string weekdays =
      scheduleOf({TimescheduleItem(false, {"monday", "tuesday", "wednesday", "thursday", "friday"}, 8, 0, 18, 0)});
  channel(kA, Json{{"enableFallNotification", true},
                   {"roomsetScopes", Json::parse(R"([{"roomsetId":"rs-1","mode":"AllRooms"}])")},
                   {"scheduleBuilderType", ulvicore::kScheduleBuilderType},
                   {"scheduleBuilderContent", weekdays}});
  // Covers r3 alone, on Saturday 08:00-08:15.
  channel(kB, Json{{"enableFallNotification", true},
                   {"roomsetScopes", Json::parse(R"([{"RoomsetId":"rs-1","Mode":"specificrooms","RoomIds":["r3"]}])")},
                   {"scheduleBuilderType", ulvicore::kScheduleBuilderType},
                   {"scheduleBuilderContent", scheduleOf({TimescheduleItem(false, {"saturday"}, 8, 0, 8, 15)})}});

  const auto result = gaps({room("r3", "rs-1", true), room("r1", "rs-1", true), room("r2", "rs-1", true)});
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].kind, CoverageKind::fall);
  EXPECT_EQ(result[0].rooms, (std::vector<std::size_t>{1, 2}));  // identical rooms first, in list order
  EXPECT_EQ(result[0].windows,
            (std::vector<GapWindow>{{{1, 2, 3, 4, 5}, 0, 480}, {{1, 2, 3, 4, 5}, 1080, 1440}, {{6, 7}, 0, 1440}}));
  EXPECT_EQ(result[1].rooms, std::vector<std::size_t>{0});
  EXPECT_EQ(
      result[1].windows,
      (std::vector<GapWindow>{
          {{1, 2, 3, 4, 5}, 0, 480}, {{1, 2, 3, 4, 5}, 1080, 1440}, {{6}, 0, 480}, {{6}, 495, 1440}, {{7}, 0, 1440}}));
}

// Each case pairs one channel with one room, and covered means that no gap at all is left. Most
// channels here have no schedule and still cover the full week, so a missing schedule counts as
// active at all times.
TEST_F(NotificationCoverageFixture, ScopeRules) {
  struct Case {
    const char* name;
    Json channel;
    CoverageRoomFacts room;
    bool covered;
  };
  // A roomset id must match before any room list counts, and the room list then narrows it. Mode 2
  // ignores its roomIds, mode 1 depends on them. An empty roomset id does not match a room without
  // a roomset. In the last case the item alone would leave the daytime open, so only the always
  // flag can close the gap.
  const std::vector<Case> cases = {
      {"specific rooms lists the room",
       Json::parse(R"({"roomsetScopes":[{"roomsetId":"s","mode":"SPECIFICROOMS","roomIds":["r"]}]})"),
       room("r", "s", true), true},
      {"specific rooms without it",
       Json::parse(R"({"roomsetScopes":[{"roomsetId":"s","mode":"SpecificRooms","roomIds":["x"]}]})"),
       room("r", "s", true), false},
      {"integer mode 2 is all rooms", Json::parse(R"({"roomsetScopes":[{"roomsetId":"s","mode":2,"roomIds":["x"]}]})"),
       room("r", "s", true), true},
      {"integer mode 1 is specific rooms",
       Json::parse(R"({"roomsetScopes":[{"roomsetId":"s","mode":1,"roomIds":["x"]}]})"), room("r", "s", true), false},
      {"scope of another roomset", Json::parse(R"({"roomsetScopes":[{"roomsetId":"t"}]})"), room("r", "s", true),
       false},
      {"id list without the roomset", Json::parse(R"({"roomsetIdList":["t"],"onlyOnRoomList":["r"]})"),
       room("r", "s", true), false},
      {"id list, room list names it", Json::parse(R"({"roomsetIdList":["s"],"onlyOnRoomList":["r"]})"),
       room("r", "s", true), true},
      {"id list, room list without it", Json::parse(R"({"roomsetIdList":["s"],"onlyOnRoomList":["x"]})"),
       room("r", "s", true), false},
      {"room outside any roomset", Json::parse(R"({"roomsetScopes":[{"roomsetId":""}],"roomsetIdList":[""]})"),
       room("r", std::nullopt, true), false},
      {"room without identifier", Json::parse(R"({"roomsetIdList":["s"]})"), CoverageRoomFacts{{}, "s", {true}}, false},
      {"disabled channel", Json::parse(R"({"enabled":false,"roomsetIdList":["s"]})"), room("r", "s", true), false},
      {"open API user never covers", Json::parse(R"({"apiSource":"openapi","id":"u1","roomsetIdList":["s"]})"),
       room("r", "s", true), false},
      {"always enabled schedule",
       Json{{"roomsetIdList", {"s"}},
            {"scheduleBuilderType", ulvicore::kScheduleBuilderType},
            {"scheduleBuilderContent", scheduleOf({TimescheduleItem()}, true)}},
       room("r", "s", true), true},
  };
  for (const auto& c : cases) {
    // Without this the channels of earlier cases would remain and could cover the room of the
    // current one.
    channels.clear();
    Json m = c.channel;
    // Set after the copy, so each case is about fall notifications and only the scope, the state
    // or the schedule decides.
    m["enableFallNotification"] = true;
    channel(kA, m);
    EXPECT_EQ(gaps({c.room}).empty(), c.covered) << c.name;
  }
}

// The channel reports bed exits only, for roomset s. The fall detections of r2 and r3 therefore
// stay open, as does the bed exit of r4 in roomset t, while r1 has no gap. The fall gap comes
// before the bed exit gap.
TEST_F(NotificationCoverageFixture, KindsComeInOrderAndAnUncoveredRoomIsNeverCovered) {
  channel(kA, Json{{"enableBedExitNotification", true}, {"roomsetIdList", {"s"}}});
  auto result = gaps({room("r1", "s", false, true), room("r2", "s", true, true), room("r3", "s", true, false),
                      room("r4", "t", false, true)});
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].kind, CoverageKind::fall);
  EXPECT_EQ(result[0].rooms, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(result[1].kind, CoverageKind::bedExit);
  EXPECT_EQ(result[1].rooms, std::vector<std::size_t>{3});

  // Through the records: a room with fall detection on and no channel is never covered.
  auto r = std::make_shared<ObservableRoom>();
  ulvicore::Room record;
  record.sensor = ulvicore::RoomSensor{};
  record.sensor->settings = ulvicore::RoomSensorSettings{};
  record.sensor->settings->enableFallDetection = true;
  r->SourceDTO_Rooms().set("https://core.test", record);
  // Checked first, so that a missing gap below points to the coverage computation and not to a
  // record that was never taken over.
  ASSERT_TRUE(r->enabled());
  auto gapsOfRecords = computeCoverageGaps({}, {r});
  ASSERT_EQ(gapsOfRecords.size(), 1u);
  // This overload takes the room records themselves and gives the same shared objects back, where
  // the one used by gaps() gives positions.
  EXPECT_EQ(gapsOfRecords[0].rooms[0], r);
  EXPECT_TRUE(gapsOfRecords[0].isNeverCovered());
  EXPECT_EQ(toString(gapsOfRecords[0].kind), "CoverageKind.fall");
}

}  // namespace
}  // namespace ulvi
