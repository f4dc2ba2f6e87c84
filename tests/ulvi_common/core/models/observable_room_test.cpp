/*
 * Checks how an ObservableRoom turns the records that several servers report about one room into
 * single answers, such as its label, alert status, schedules and care unit. Tests write records
 * into SourceDTO_Rooms() under a server key and then read the computed values, either directly or
 * inside a reaction that collects what it saw. Time is under the tests' control: a manual
 * scheduler ends the optimistic marks, a fake clock sets the age of alerts, and a fake context
 * supplies the current minute. Where a test needs one of these, it is installed before the room is
 * read.
 */
#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "base/sys/environment.h"
#include "tests/ulvi_common/core/models/model_fakes.h"
#include "ulvi_common/core/models/interfaces/room_context_interface.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

using wire::DateTime;

// The day parameter lets a case step past midnight, as at(7, 59, 2) does for the morning after.
DateTime at(int hour, int minute, int day = 1) {  // 2024-01-01 is a Monday
  return wire::dateTimeOf(wire::CivilTime{.year = 2024, .month = 1, .day = day, .hour = hour, .minute = minute}, false);
}

// `minute` is observable, so readers can follow it. `org` is a plain pointer, so replacing it
// notifies nobody: set it before a reaction reads the room. It starts as null, which means no
// current organization.
struct FakeRoomContext : RoomContextInterface {
  base::rx::Observable<DateTime> minute{at(12, 0)};
  std::shared_ptr<ObservableOrganization> org;
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return org; }
  DateTime currentMinute() const override { return minute.get(); }
};

// A sensor is set in any case, but `online` may be nullopt for a sensor of unknown state. Without
// `changedMicros` the change time stays absent and does not become zero.
ulvicore::Room coreRoom(std::string label, std::optional<std::int64_t> online,
                        std::optional<std::int64_t> changedMicros = {}) {
  ulvicore::Room r;
  r.label = std::move(label);
  r.sensor = ulvicore::RoomSensor{};
  r.sensor->isOnline = online;
  if (changedMicros) r.sensor->isOnlineLastChangeAt = DateTime{*changedMicros};
  return r;
}
// The same shape in the other record type, so that one room can hold a mix of both.
openapi::Room openRoom(std::string label, std::optional<std::int64_t> online,
                       std::optional<std::int64_t> changedMicros = {}) {
  openapi::Room r;
  r.label = std::move(label);
  r.sensor = openapi::RoomSensor{};
  r.sensor->isOnline = online;
  if (changedMicros) r.sensor->isOnlineLastChangeAt = DateTime{*changedMicros};
  return r;
}

// An absent online code competes on the level of -1: with "a" at code -1 and time 100, and "b"
// without a code at time 200, neither wins by code and the later time picks "b". Code 0 is a known
// state and wins over -1 even when only the other record has a change time.
TEST(ObservableRoomBest, ChoosesByOnlineCodeThenChangeTimeThenLastChanged) {
  openapi::Room noSensor;
  noSensor.label = "bare";
  struct Case {
    const char* name;
    std::vector<RoomSource> records;
    std::optional<std::string> label;
  };
  // Records are written from left to right, so "written last" is the rightmost one. "wtf" is the
  // label of a room with no chosen record, so a lone record with code -2 counts as no record at
  // all.
  const std::vector<Case> cases = {
      {"higher code wins whatever the order", {openRoom("a", 0), coreRoom("b", 1)}, "b"},
      {"equal codes: the record written last", {openRoom("a", 1), coreRoom("b", 1)}, "b"},
      {"code 0 beats an unknown state with a time", {openRoom("a", -1, 100), coreRoom("b", 0)}, "b"},
      {"later change time wins", {openRoom("a", -1, 100), coreRoom("b", std::nullopt, 200)}, "b"},
      {"equal change times: the record written last", {openRoom("a", -1, 100), coreRoom("b", -1, 100)}, "b"},
      {"an earlier change time loses though written last", {openRoom("a", -1, 200), coreRoom("b", -1, 100)}, "a"},
      {"a change time beats an earlier bare record", {noSensor, coreRoom("b", -1, 100)}, "b"},
      {"a bare record never beats a change time", {coreRoom("b", -1, 100), noSensor}, "b"},
      {"a code below -1 is never chosen", {coreRoom("a", -2)}, "wtf"},
      {"a code below -1 leaves the rest", {coreRoom("a", -2), openRoom("b", -1)}, "b"},
  };
  for (const auto& c : cases) {
    ObservableRoom room;
    int i = 0;
    // Distinct keys k0, k1 and so on keep the records side by side; under one key the second would
    // replace the first.
    for (const auto& r : c.records) room.SourceDTO_Rooms().set("k" + std::to_string(i++), r);
    EXPECT_EQ(room.label(), c.label) << c.name;
  }
}

// Two instances report the room alike; the one whose record changed last is believed, whatever came first, and
// an observer of the room follows at once. A write of an equal record is no news.
TEST(ObservableRoomBest, BetweenEqualRanksTheRecordThatChangedLastWins) {
  ObservableRoom room;
  auto& records = room.SourceDTO_Rooms();
  records.set("logistic", coreRoom("fall in progress", 1));
  records.set("broker", coreRoom("fall in progress", 1));
  std::vector<std::optional<std::string>> seen;
  auto watching = base::rx::autorun([&] { seen.push_back(room.label()); });

  // Both records have code 1 and no change time, so only the order of changes can decide between
  // them.
  records.set("broker", coreRoom("handled", 1));
  EXPECT_EQ(room.label(), "handled");
  EXPECT_EQ(room.getBest().key, "broker");
  records.set("logistic", coreRoom("fall in progress", 1));  // the same record again
  EXPECT_EQ(room.getBest().key, "broker");
  // An edit through update counts as a change just as set does, so the newest stamp moves to
  // logistic.
  records.update("logistic", [](RoomSource& r) { std::get<ulvicore::Room>(r).label = "newer fall"; });
  EXPECT_EQ(room.getBest().key, "logistic");
  // A higher rank still beats a later change.
  records.set("broker", coreRoom("offline", -1));
  records.set("logistic", coreRoom("newer fall", 0));
  EXPECT_EQ(room.label(), "newer fall");
  records.erase("logistic");
  EXPECT_EQ(room.label(), "offline");
  // There are fewer entries than writes because the observer runs when the label changes, not when
  // the map does. Writing "offline" to broker leaves logistic the best, and logistic's drop to
  // code 0 keeps its label, so neither adds an entry.
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"fall in progress", "handled", "newer fall", "offline"}));
  // An erased record's stamp goes with it: written again, it is the latest.
  records.set("broker", coreRoom("broker", 1));
  // A key without a record has the order 0, below the stamp of a record that is present.
  EXPECT_EQ(records.changeOrder("logistic"), 0u);
  records.set("logistic", coreRoom("back", 1));
  EXPECT_GT(records.changeOrder("logistic"), records.changeOrder("broker"));
  EXPECT_EQ(room.label(), "back");
}

// Both core servers usually send a room alike: the map holds that record once, and a server whose record then
// differs gets its own without touching the other's.
TEST(ObservableRoomRecords, AnEqualRecordOfAnotherServerIsHeldOnce) {
  ObservableRoom room;
  auto& records = room.SourceDTO_Rooms();
  // For core records under a present key only: the result of get is dereferenced without a check,
  // and std::get throws on the other record type.
  auto labelOf = [&](const std::string& key) { return std::get<ulvicore::Room>(*records.get(key)).label; };
  records.set("logistic", coreRoom("fall", 1));
  records.set("broker", coreRoom("fall", 1));
  // This compares what get returns, not the contents behind it, so it holds only while both keys
  // share one record.
  EXPECT_EQ(records.get("broker"), records.get("logistic"));

  records.set("broker", coreRoom("handled", 1));
  EXPECT_NE(records.get("broker"), records.get("logistic"));
  EXPECT_EQ(labelOf("logistic"), "fall");
  EXPECT_EQ(labelOf("broker"), "handled");

  records.set("logistic", coreRoom("handled", 1));  // now alike again, the other way round
  EXPECT_EQ(records.get("logistic"), records.get("broker"));
  // The callback writes through a reference, so a shared record has to be split before the edit.
  // Otherwise broker would read "newer" as well.
  records.update("logistic", [](RoomSource& r) { std::get<ulvicore::Room>(r).label = "newer"; });
  EXPECT_NE(records.get("logistic"), records.get("broker"));
  EXPECT_EQ(labelOf("logistic"), "newer");
  EXPECT_EQ(labelOf("broker"), "handled");
  // An edit that ends up equal to the other record joins it again, so sharing is restored after
  // update as well as after set.
  records.update("logistic", [](RoomSource& r) { std::get<ulvicore::Room>(r).label = "handled"; });
  EXPECT_EQ(records.get("logistic"), records.get("broker"));

  // The twins of both generations are distinct types: an open API record is never a core one.
  records.set("open", openRoom("handled", 1));
  records.set("core", coreRoom("handled", 1));
  EXPECT_NE(records.get("open"), records.get("core"));
  std::vector<std::string> keys;
  for (const auto& [key, record] : records) keys.push_back(key + ":" + (holding<ulvicore::Room>(&record) ? "c" : "o"));
  // Iteration follows the order in which the keys were first written; the rewrites and the changes
  // in sharing above did not move logistic or broker.
  EXPECT_EQ(keys, (std::vector<std::string>{"logistic:c", "broker:c", "open:o", "core:c"}));
}

// Sharing is no news: readers of one server's record hear only of that record's changes, an equal write stamps
// nothing, and a write that comes to share another's record is a change like any other.
TEST(ObservableRoomRecords, SharingChangesNoNotificationOrStamp) {
  ObservableRoom room;
  auto& records = room.SourceDTO_Rooms();
  records.set("logistic", coreRoom("fall", 1));
  records.set("broker", coreRoom("other", 1));
  // Counts the runs of an observer that reads one key. The counter is shared and the key is copied
  // into the inner lambda because that lambda outlives this call; `records` belongs to the test
  // and can be taken by reference.
  auto runsOf = [&](const std::string& key) {
    auto runs = std::make_shared<int>(0);
    auto stop = base::rx::autorun([&records, key, runs] {
      (void)records.get(key);
      ++*runs;
    });
    return std::pair(runs, std::move(stop));
  };
  auto [logisticRuns, stopLogistic] = runsOf("logistic");
  auto [brokerRuns, stopBroker] = runsOf("broker");
  // Iterating depends on the map as a whole, so this observer also runs when only broker changes.
  auto [wholeRuns, stopWhole] = [&] {
    auto runs = std::make_shared<int>(0);
    auto stop = base::rx::autorun([&records, runs] {
      for (const auto& entry : records) (void)entry;
      ++*runs;
    });
    return std::pair(runs, std::move(stop));
  }();
  const auto logisticOrder = records.changeOrder("logistic");

  EXPECT_TRUE(records.set("broker", coreRoom("fall", 1)));  // takes logistic's record
  // Each observer ran once on creation, so 1 means undisturbed. broker went from "other" to
  // "fall", which adds a run for its reader and for the whole map; logistic's reader stays at 1
  // although its record now serves two keys.
  EXPECT_EQ(std::tuple(*logisticRuns, *brokerRuns, *wholeRuns), std::tuple(1, 2, 2));
  const auto brokerOrder = records.changeOrder("broker");
  EXPECT_GT(brokerOrder, logisticOrder);

  // set returns whether the key's record changed. Both writes equal what their key already holds,
  // so no observer runs and no stamp moves.
  EXPECT_FALSE(records.set("logistic", coreRoom("fall", 1)));
  EXPECT_FALSE(records.set("broker", coreRoom("fall", 1)));
  EXPECT_EQ(std::tuple(*logisticRuns, *brokerRuns, *wholeRuns), std::tuple(1, 2, 2));
  EXPECT_EQ(std::pair(records.changeOrder("logistic"), records.changeOrder("broker")),
            std::pair(logisticOrder, brokerOrder));

  records.update("broker", [](RoomSource& r) { std::get<ulvicore::Room>(r).label = "handled"; });
  // broker leaves the shared record with this edit. Its reader and the whole-map reader go from 2
  // to 3, while logistic keeps both its single run and its stamp.
  EXPECT_EQ(std::tuple(*logisticRuns, *brokerRuns, *wholeRuns), std::tuple(1, 3, 3));
  EXPECT_GT(records.changeOrder("broker"), brokerOrder);
  EXPECT_EQ(records.changeOrder("logistic"), logisticOrder);
}

// Tells two kinds of absence apart: a room without a record answers with fixed fallbacks, while a
// field that is missing from the chosen record stays absent.
TEST(ObservableRoomBest, EmptyRecordGivesFallbacksAndOwnFieldsStayAbsent) {
  ObservableRoom room;
  EXPECT_EQ(room.label(), "wtf");
  EXPECT_EQ(room.serial(), "wtf");
  EXPECT_EQ(room.apiInstance(), "wtf");
  EXPECT_EQ(room.apiInstanceType(), ApiType::unknown);
  EXPECT_EQ(room.apiInstanceUrl(), std::nullopt);
  EXPECT_EQ(room.currentVersion(), 0);
  EXPECT_EQ(room.algoVersion(), "???");
  EXPECT_EQ(room.hardware(), "unkown");
  EXPECT_EQ(room.spokenTextOverrides(), SpokenTextOver{});

  // The record exists but has no label, so label() must pass on nullopt and not "wtf". Callers can
  // thereby tell a server that sent no label from a room nobody reported.
  auto core = coreRoom("x", 1);
  core.label.reset();
  room.SourceDTO_Rooms().set("core", core);
  EXPECT_EQ(room.label(), std::nullopt);
  EXPECT_EQ(room.serial(), std::nullopt);
  EXPECT_EQ(room.algoVersion(), std::nullopt);
  EXPECT_EQ(room.apiInstanceUrl(), "core");
  EXPECT_EQ(room.apiInstanceType(), ApiType::ulvicore);
  // This getter does not pass absence on: the record holds no network data, and the answer is
  // still a number.
  EXPECT_EQ(room.lan_responseTime(), -1);
}

TEST(ObservableRoomState, FrontStateAndAlertStatus) {
  // Starts with online code 1 and a fall switch that is on unless told otherwise, so a case varies
  // only what it is about.
  auto coreWith = [](std::string label, ulvicore::FrontState code, bool fallOn = true) {
    auto r = coreRoom(std::move(label), 1);
    r.frontstate = code;
    r.sensor->settings = ulvicore::RoomSensorSettings{.enableFallDetection = fallOn};
    return r;
  };
  using FS = ulvicore::FrontState;
  struct Case {
    const char* name;
    RoomSource record;
    FrontRoomState front;
    AlertStatus status;
  };
  // An alert with these fields and no handling reads as a live fall.
  openapi::Admission liveFall;
  liveFall.alert = openapi::Alert{};
  liveFall.alert->alertType = 5;
  liveFall.alert->createdAt = DateTime{1};
  liveFall.alert->moderation = openapi::Moderation{};
  liveFall.alert->moderation->trueAlert = true;
  auto openFall = openRoom("o", 1);
  openFall.sensor->settings = openapi::RoomSensorSettings{.enabled = true};
  openFall.admissionList = std::vector<openapi::Admission>{liveFall};
  // A copy, so that openFall keeps its switch on. The live alert stays in it, which shows that a
  // disabled sensor hides even a running fall.
  auto openOff = openFall;
  openOff.sensor->settings->enabled = false;
  // These two replace the code 1 that coreWith sets. An absent code makes the status offline while
  // the front state still shows its own icon; code 0 does not count as offline, so the alert comes
  // through.
  auto absentCode = coreWith("c", FS::value_6);
  absentCode.sensor->isOnline.reset();
  auto zeroCode = coreWith("c", FS::value_13);
  zeroCode.sensor->isOnline = 0;

  // Front state and alert status are judged separately: with fall detection off, the front state
  // still names the fall while the status says disabled. The labels that begin with an underscore
  // are the setup cases; a fall there is reported as an alert, and only the icon stays on setup.
  const std::vector<Case> cases = {
      {"setup label, ready", coreWith("_c", FS::value_11), {std::nullopt, FrontIcon::ready}, AlertStatus::sensorOnline},
      {"setup label keeps icon on fall",
       coreWith("_c", FS::value_2),
       {FrontAlertType::fall, FrontIcon::setup},
       AlertStatus::fallAlert},
      {"online replaces setup",
       coreWith("_c", FS::value_1),
       {std::nullopt, FrontIcon::nothing},
       AlertStatus::sensorOnline},
      {"no admission keeps nothing", coreWith("c", FS::value_minus_1), {}, AlertStatus::sensorOnline},
      {"bed exit", coreWith("c", FS::value_9), {FrontAlertType::bedexit, FrontIcon::nothing}, AlertStatus::bedExit},
      {"no bed return", coreWith("c", FS::value_14), {FrontAlertType::nbr, FrontIcon::nbr}, AlertStatus::noBedReturn},
      {"online code 0 is not offline", zeroCode, {FrontAlertType::ltm, FrontIcon::ltm}, AlertStatus::longTermMissing},
      {"absent online code is offline", absentCode, {std::nullopt, FrontIcon::sleeping}, AlertStatus::sensorOffline},
      {"fall detection off",
       coreWith("c", FS::value_2, false),
       {FrontAlertType::fall, FrontIcon::nothing},
       AlertStatus::sensorDisabled},
      {"open live fall", openFall, {FrontAlertType::fall, FrontIcon::fall}, AlertStatus::fallAlert},
      {"open disabled", openOff, {std::nullopt, FrontIcon::disabled}, AlertStatus::sensorDisabled},
      {"open offline", openRoom("o", -1), {std::nullopt, FrontIcon::offline}, AlertStatus::sensorOffline},
  };
  for (const auto& c : cases) {
    // A new room for each case, so no record is carried over to the next.
    ObservableRoom room;
    room.SourceDTO_Rooms().set("k", c.record);
    EXPECT_EQ(room.frontState(), c.front) << c.name;
    EXPECT_EQ(room.getAlertStatus(), c.status) << c.name;
  }
}

// Marks end by timer, and with this scheduler time passes only when a test calls advance. The
// scheduler is declared first because `scoped` refers to it.
struct MarkFixture : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
};

TEST_F(MarkFixture, HandledMarkMasksAlertsOnlyAndLapsesAfter25Seconds) {
  ObservableRoom room;
  auto r = coreRoom("c", 1);
  r.frontstate = ulvicore::FrontState::value_2;
  r.sensor->settings = ulvicore::RoomSensorSettings{.enableFallDetection = true};
  room.SourceDTO_Rooms().set("k", r);
  room.markAlertHandledOptimistically();
  // The mark hides the alert from getAlertStatus only. computeAlertStatus ignores marks and still
  // gives the fall that the record reports.
  EXPECT_EQ(room.getAlertStatus(), AlertStatus::sensorOnline);
  EXPECT_EQ(room.computeAlertStatus(), AlertStatus::fallAlert);
  // Both sides of the limit: the mark holds at 24,999 ms and is gone at 25,000 ms, when the
  // unchanged record shows through again.
  scheduler.advance(std::chrono::milliseconds(24'999));
  EXPECT_EQ(room.getAlertStatus(), AlertStatus::sensorOnline);
  scheduler.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(room.getAlertStatus(), AlertStatus::fallAlert);

  // The first mark has lapsed, so a new one is set below. It may turn an alert into sensorOnline
  // but must leave sensorDisabled visible, or a room with its detection off would look monitored.
  r.sensor->settings->enableFallDetection = false;
  room.SourceDTO_Rooms().set("k", r);
  room.markAlertHandledOptimistically();
  EXPECT_EQ(room.getAlertStatus(), AlertStatus::sensorDisabled);
}

// An observer that read the status before the room had any mark follows the first mark and its lapse.
TEST_F(MarkFixture, ObserversBeforeTheFirstMarkFollowIt) {
  ObservableRoom room;
  auto r = coreRoom("c", 1);
  r.frontstate = ulvicore::FrontState::value_2;
  r.sensor->settings = ulvicore::RoomSensorSettings{.enableFallDetection = true};
  room.SourceDTO_Rooms().set("k", r);
  std::vector<AlertStatus> seen;
  std::vector<bool> snoozed;
  // Both observers run once while the room has no mark, so the first mark must also reach readers
  // that found none. Otherwise each list would stop at its first entry.
  auto status = base::rx::autorun([&] { seen.push_back(room.getAlertStatus()); });
  auto snooze = base::rx::autorun([&] { snoozed.push_back(room.burstSnoozed()); });
  room.markSnoozedOptimistically(true);
  // The two marks are of different kinds and do not replace each other. One advance by the full
  // lifetime ends both, and each observer sees its value change and come back.
  room.markAlertHandledOptimistically();
  scheduler.advance(ObservableRoom::kMarkLifetime);
  EXPECT_EQ(seen,
            (std::vector<AlertStatus>{AlertStatus::fallAlert, AlertStatus::sensorOnline, AlertStatus::fallAlert}));
  EXPECT_EQ(snoozed, (std::vector<bool>{false, true, false}));
}

TEST_F(MarkFixture, NewMarkReplacesTheOldTimer) {
  ObservableRoom room;
  auto r = coreRoom("c", 1);
  r.sensor->settings = ulvicore::RoomSensorSettings{.enableBedExitDetection = true};
  room.SourceDTO_Rooms().set("k", r);
  room.markDetectionEnabledOptimistically(AlertType::bedExit, false);
  EXPECT_FALSE(room.bedexit_enabled());
  scheduler.advance(std::chrono::seconds(10));
  // At 10 s two more marks follow at once. Each replaces the one before, so only the last counts,
  // and it runs until 10 + 25 = 35 s.
  room.markDetectionEnabledOptimistically(AlertType::bedExit, true);
  room.markDetectionEnabledOptimistically(AlertType::bedExit, false);
  scheduler.advance(std::chrono::seconds(20));  // 30 s: the first timer would have fired
  EXPECT_FALSE(room.bedexit_enabled());
  // 10 + 20 + 5 = 35 s: the last mark lapses and the record's own value, true, shows again.
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_TRUE(room.bedexit_enabled());

  room.markDetectionEnabledOptimistically(AlertType::fall, false);
  // A mark for the fall detection starts no timer here, and the replaced marks left none behind.
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  room.markSnoozedOptimistically(true);
  EXPECT_TRUE(room.burstSnoozed());
  scheduler.advance(std::chrono::seconds(25));
  EXPECT_FALSE(room.burstSnoozed());
}

// Writes the same content into the no-bed-return and the bed-exit schedule, so one record can show
// where the two readers treat the same text differently.
ulvicore::Room scheduledRoom(const std::string& content, bool nbrOn = true) {
  auto r = coreRoom("c", 1);
  r.sensor->settings = ulvicore::RoomSensorSettings{};
  r.sensor->settings->enableNoBedReturnDetection = nbrOn;
  r.sensor->settings->enableBedExitDetection = true;
  r.sensor->settings->noBedReturnScheduleDefinition = ulvicore::ScheduleDefinition::ofContent(content);
  r.sensor->settings->bedExitScheduleDefinition = ulvicore::ScheduleDefinition::ofContent(content);
  return r;
}

TEST(ObservableRoomSchedule, DefaultItemIsActiveFromSevenPmAcrossMidnight) {
  auto context = std::make_shared<FakeRoomContext>();
  ObservableRoom room(context);
  room.SourceDTO_Rooms().set("k", scheduledRoom(R"({"alwaysEnabled":false,"items":[]})"));
  // The server sent an empty list and nothing was parsed before, so the room shows the default
  // item in its place.
  ASSERT_EQ(room.noBedReturnScheduleList(), std::vector<TimescheduleItem>{TimescheduleItem()});
  // The default item runs from 19:00 to 08:00 the next day, with the end left out: 18:59 is
  // outside, 19:00 inside, 07:59 on the 2nd still inside, 08:00 outside.
  const std::vector<std::pair<DateTime, bool>> minutes = {
      {at(8, 0), false},   {at(18, 59), false},  {at(19, 0), true},   {at(23, 59), true},
      {at(0, 0, 2), true}, {at(7, 59, 2), true}, {at(8, 0, 2), false}};
  for (const auto& [minute, active] : minutes) {
    // The room takes the minute from its context, so moving it is enough; the record stays as it
    // is.
    context->minute.set(minute);
    EXPECT_EQ(room.noBedReturn_currentlyActive(), active) << wire::formatDateTime(minute);
  }
  room.SourceDTO_Rooms().set("k", scheduledRoom(R"({"alwaysEnabled":false,"items":[]})", false));
  EXPECT_FALSE(room.noBedReturn_currentlyActive());
}

// The list shown comes from the first source that works: the always-on flag, the items in the
// content, the list this room parsed last, and then the default item.
TEST(ObservableRoomSchedule, ParsingCacheFallbackAndAlwaysOn) {
  std::vector<std::string> printed;
  // Collects console lines, so the test can prove both what is logged and that nothing is.
  ScopedConsoleSink sink([&](std::string_view line) { printed.emplace_back(line); });
  base::sys::FakeEnvironment env;
  base::sys::ScopedEnvironment scopedEnv(env);
  TimescheduleItem a(true, {}, 9, 0, 10, 0), b(true, {}, 13, 0, 14, 30);
  std::string two = base::json::Json{{"alwaysEnabled", false}, {"items", {a.toJson(), b.toJson()}}}.dump();
  {
    // Every switch off: the server's schedule content is never written.
    Logger quiet;
    // The quiet logger and its room end with this block. The list parsed here does not help the
    // room below, since each room remembers its own.
    ScopedLogger scopedQuiet(quiet);
    ObservableRoom room;
    room.SourceDTO_Rooms().set("k", scheduledRoom(two));
    EXPECT_EQ(room.noBedReturnScheduleList(), (std::vector<TimescheduleItem>{a, b}));
    EXPECT_EQ(printed, std::vector<std::string>{});
  }
  // From here on the log lines tell which path produced a list; the list itself looks the same
  // whether it was parsed or taken from the cache.
  env.set("ENABLE_LOG_DEBUG", "true");
  Logger traced;
  ScopedLogger scopedTraced(traced);
  ObservableRoom room;
  room.SourceDTO_Rooms().set("k", scheduledRoom(two));
  EXPECT_EQ(room.noBedReturnScheduleList(), (std::vector<TimescheduleItem>{a, b}));
  // Empty content from the server shows the last parsed list.
  printed.clear();
  room.SourceDTO_Rooms().set("k", scheduledRoom(R"({"alwaysEnabled":false,"items":[]})"));
  EXPECT_EQ(room.noBedReturnScheduleList(), (std::vector<TimescheduleItem>{a, b}));
  ASSERT_FALSE(printed.empty());
  // The number in brackets matches the two remembered items, a and b.
  EXPECT_EQ(printed.back(), "[SCHED_DEBUG] cache (2)");
  // A content that does not read shows the cached list too.
  room.SourceDTO_Rooms().set(
      "k", scheduledRoom(R"({"alwaysEnabled":false,"items":[{"startTime":"seven","endTime":"08:00"}]})"));
  EXPECT_EQ(room.noBedReturnScheduleList(), (std::vector<TimescheduleItem>{a, b}));
  EXPECT_EQ(printed.back(), "[SCHED_DEBUG] parse error: Invalid time format: seven -> cache (2)");

  // alwaysEnabled settles the matter before the items are looked at, so a null list is no error
  // here and the cache is not used.
  room.SourceDTO_Rooms().set("k", scheduledRoom(R"({"alwaysEnabled":true,"items":null})"));
  EXPECT_EQ(room.noBedReturnScheduleList(), std::vector<TimescheduleItem>{TimescheduleItem::alwaysOn()});
  EXPECT_TRUE(room.noBedReturnAlwaysEnabled());

  // A room that has parsed nothing yet, so content it cannot use leads to the default item. The
  // changed builder type makes the content unusable as a whole, and even its alwaysEnabled flag is
  // ignored.
  ObservableRoom fresh;
  auto other = scheduledRoom(R"({"alwaysEnabled":true,"items":null})");
  other.sensor->settings->noBedReturnScheduleDefinition->scheduleBuilderType = "other";
  fresh.SourceDTO_Rooms().set("k", other);
  EXPECT_EQ(fresh.noBedReturnScheduleList(), std::vector<TimescheduleItem>{TimescheduleItem()});
  EXPECT_FALSE(fresh.noBedReturnAlwaysEnabled());
  fresh.SourceDTO_Rooms().set("k", scheduledRoom("not json"));
  EXPECT_EQ(fresh.noBedReturnScheduleList(), std::vector<TimescheduleItem>{TimescheduleItem()});
  // Items that are not schedule items: bed exit falls back to their hours as every-day ranges.
  fresh.SourceDTO_Rooms().set("k",
                              scheduledRoom(R"({"alwaysEnabled":false,"items":[{"start_hour":21,"end_hour":7}]})"));
  // start_hour 21 and end_hour 7 become one item from 21:00 to 07:00. The no-bed-return reader
  // does not take this form and, with nothing remembered, shows the default item for the same
  // text.
  EXPECT_EQ(fresh.bedExitScheduleList(), std::vector<TimescheduleItem>{TimescheduleItem(true, {}, 21, 0, 7, 0)});
  EXPECT_EQ(fresh.noBedReturnScheduleList(), std::vector<TimescheduleItem>{TimescheduleItem()});
}

TEST(ObservableRoomSchedule, RemovingTheLastItemShowsTheDefaultNotTheRemovedList) {
  ObservableRoom room;
  TimescheduleItem a(true, {}, 9, 0, 10, 0);
  room.SourceDTO_Rooms().set("k",
                             scheduledRoom(base::json::Json{{"alwaysEnabled", false}, {"items", {a.toJson()}}}.dump()));
  ASSERT_EQ(room.noBedReturnScheduleList(), std::vector<TimescheduleItem>{a});
  // The removal must also drop the remembered list. Empty content normally brings that list back,
  // so the item just removed would otherwise reappear.
  room.noBedReturnRemoveTimeSchedule(0);
  const auto& stored = std::get<ulvicore::Room>(*room.SourceDTO_Rooms().get("k"));
  // The removal is written into the stored record as schedule content with an empty list, the same
  // text a server would send.
  EXPECT_EQ(stored.sensor->settings->noBedReturnScheduleDefinition->scheduleBuilderContent,
            R"({"alwaysEnabled":false,"items":[]})");
  EXPECT_EQ(room.noBedReturnScheduleList(), std::vector<TimescheduleItem>{TimescheduleItem()});
  // The bed-exit list holds one item, so index 5 is out of range and throws; it is not ignored.
  EXPECT_THROW(room.bedExitRemoveTimeSchedule(5), std::out_of_range);

  room.noBedReturnAddTimeSchedule();
  // Adding works on the list as shown, not on the empty one stored: the default item plus the new
  // one makes 2.
  EXPECT_EQ(room.noBedReturnScheduleList().size(), 2u);
  EXPECT_EQ(room.noBedReturnDurationThresholdValue(), 20);
}

// The two update methods differ on an open API record: the long-term-missing one leaves it
// untouched, the bed-exit one writes into it.
TEST(ObservableRoomSchedule, LongTermMissingRewriteOnOpenApiOnlyLogs) {
  ObservableRoom room;
  auto open = openRoom("o", 1);
  open.sensor->settings = openapi::RoomSensorSettings{.enableBedExitDetection = false};
  room.SourceDTO_Rooms().set("k", open);
  room.updateLongTermMissingSettings({TimescheduleItem()}, 30);
  EXPECT_EQ(std::get<openapi::Room>(*room.SourceDTO_Rooms().get("k")), open);
  EXPECT_FALSE(room.longtermmissing_enabled());

  // The switch was false in the record, so saving a bed-exit schedule also turns the detection on.
  room.updateBedExitSettings({TimescheduleItem(true, {}, 22, 0, 6, 30)});
  // Fetched after the write, because a write may put a new record behind the key.
  const auto& stored = std::get<openapi::Room>(*room.SourceDTO_Rooms().get("k"));
  EXPECT_TRUE(stored.sensor->settings->enableBedExitDetection);
  EXPECT_EQ(room.bedExitScheduleList(), std::vector<TimescheduleItem>{TimescheduleItem(true, {}, 22, 0, 6, 30)});
}

TEST(ObservableRoomSensor, NetworkTextsAndThresholds) {
  ObservableRoom room;
  auto r = coreRoom("c", 1);
  r.userSensor = ulvicore::Sensor{};
  // An empty text is a value and comes back as it is; the LAN address, which the record lacks,
  // reads "unkown".
  r.userSensor->ipWan = "";
  // The security getter treats this word as no value and answers nullopt.
  r.userSensor->wanSecurity = "unkown";
  r.userSensor->wanSignal = -60;
  r.sensor->settings = ulvicore::RoomSensorSettings{};
  r.sensor->settings->noBedReturnDurationThreshold = 0;
  r.sensor->settings->longTermMissingDurationThreshold = 0;
  room.SourceDTO_Rooms().set("k", r);
  EXPECT_EQ(room.wlan_ip(), "");
  EXPECT_EQ(room.lan_ip(), "unkown");
  EXPECT_EQ(room.wlan_security(), std::nullopt);
  EXPECT_EQ(room.wlan_signal(), -60);
  // A stored 0 means "not set" for the no-bed-return threshold, which then reads 20. The
  // long-term-missing threshold below takes the same 0 literally.
  EXPECT_EQ(room.noBedReturnDurationThresholdValue(), 20);
  EXPECT_EQ(room.longTermMissingDurationThresholdValue(), 0);
  // The settings hold no fall switch, and an absent switch reads as off.
  EXPECT_FALSE(room.getAlertEnabled(AlertType::fall));
}

// Counts back from the fake clock's start, not from its current time, so moving the clock changes
// the age of what was made here.
DateTime utcMinutesBeforeClockStart(int minutes) {
  using namespace std::chrono;
  const auto start = duration_cast<microseconds>(base::sys::FakeClock::defaultStart().time_since_epoch()).count();
  // The LL suffix keeps the product in 64 bits: 42 minutes are 2,520,000,000 microseconds, more
  // than a 32-bit int can hold.
  return DateTime{start - minutes * 60'000'000LL, true};
}

TEST(ObservableRoomState, MinutesInCurrentStateCountFromLiveAlertElseStableState) {
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock(clock);
  openapi::Admission stay;
  stay.stableState = openapi::StableState{};
  // The stay has both a stable state 42 minutes old and a live alert 7 minutes old, so the result
  // shows which one was counted from.
  stay.stableState->code = 10;
  stay.stableState->createdAt = utcMinutesBeforeClockStart(42);
  stay.alert = openapi::Alert{};
  stay.alert->alertType = 5;
  stay.alert->createdAt = utcMinutesBeforeClockStart(7);
  stay.alert->moderation = openapi::Moderation{};
  stay.alert->moderation->trueAlert = true;
  auto r = openRoom("o", 1);
  r.admissionList = std::vector<openapi::Admission>{stay};

  ObservableRoom room;
  room.SourceDTO_Rooms().set("k", r);
  EXPECT_EQ(room.currentStateMinutesAgo(), 7);
  EXPECT_EQ(room.state_icon(), "assets/images/states/alert_fall.png");

  // A handling ends the alert, so the count goes back to the stable state's 42 minutes. The
  // handling's own time, 1 minute ago, is not used.
  stay.alert->handling = openapi::Handling{};
  stay.alert->handling->createdAt = utcMinutesBeforeClockStart(1);
  // The list holds a copy of the stay, so the changed stay has to be put in again and the record
  // written anew.
  r.admissionList = std::vector<openapi::Admission>{stay};
  room.SourceDTO_Rooms().set("k", r);
  EXPECT_EQ(room.currentStateMinutesAgo(), 42);
  EXPECT_EQ(room.frontState().icon, FrontIcon::walking);
  EXPECT_EQ(room.state_icon(), "assets/images/states/sleep.svg");

  r.admissionList = std::vector<openapi::Admission>{};
  room.SourceDTO_Rooms().set("k", r);
  // Without an admission there is nothing to count from, and the answer is absent and not 0.
  EXPECT_EQ(room.currentStateMinutesAgo(), std::nullopt);
}

// The care unit supplies the length of the window and the last alert supplies its start, so the
// test first links organization, unit and room and then moves the clock.
TEST(ObservableRoomState, FollowUpWindowFollowsTheCareUnitAndTheLastAlert) {
  test::ModelWorld world;
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock(clock);
  auto org = std::make_shared<ObservableOrganization>();
  org->setOrganizationLabel("org");
  org->SourceDTO_ErpData().set(test::kLogistic, ulvicore::Organization{.readyToMigrate = true});
  world.fleet->orgs.push_back(org);
  world.userStore->users.set(test::kLogistic, world.user(5, {}));
  auto unit = std::make_shared<ObservableRoomset>();
  unit->setOid("rs");
  unit->setOrganizationLabel("org");
  ulvicore::Roomset record{.label = "Unit", .oid = "rs"};
  // With "always" off, the 10 minutes set next decide.
  record.featureCloseFollowUpAlways = false;
  record.featureCloseFollowUpWindowMinutes = 10;
  unit->SourceDTO_Roomset().set(test::kLogistic, record);
  org->dtoRoomsets().push_back(unit);
  org->SourceDTO_RoomsetRefs().set(test::kLogistic, {"rs"});
  unit->SourceDTO_RoomRefs().set(test::kLogistic, {"open-r1"});  // listed by the open API id only

  auto context = std::make_shared<FakeRoomContext>();
  ObservableRoom room(context);
  // The unit does not list r1. The room is found through its record's migrationId, "open-r1".
  room.setOid("r1");
  auto r = coreRoom("c", 1);
  r.migrationId = "open-r1";
  ulvicore::Admission stay;
  stay.alert = ulvicore::Alert{};
  stay.alert->createdAt = utcMinutesBeforeClockStart(10);
  r.admissionList = std::vector<ulvicore::Admission>{stay};
  room.SourceDTO_Rooms().set(test::kLogistic, r);

  EXPECT_TRUE(room.followUpWindowOpen());  // no current organization: no care unit
  context->org = org;
  ASSERT_EQ(room.roomset(), unit);
  EXPECT_FALSE(room.followUpWindowOpen());  // exactly the window's length
  // One minute back makes the alert 9 minutes old, inside the 10-minute window. At exactly 10 it
  // was closed, so the end is left out.
  clock.set(clock.now() - std::chrono::minutes(1));
  EXPECT_TRUE(room.followUpWindowOpen());

  // Without a creation time the alert has no age, and the window counts as closed, while a missing
  // care unit above counted as open.
  stay.alert->createdAt.reset();
  r.admissionList = std::vector<ulvicore::Admission>{stay};
  room.SourceDTO_Rooms().set(test::kLogistic, r);
  EXPECT_FALSE(room.followUpWindowOpen());
}

// A room's care unit is the first roomset that names it (by its oid or a record's migration id), whether it is
// read alone or inside a reaction (which reads the organization's index), and follows the roomsets' lists.
TEST(ObservableRoomState, RoomsetIsTheFirstThatNamesTheRoomReadAloneOrObserved) {
  test::ModelWorld world;
  auto org = std::make_shared<ObservableOrganization>();
  org->setOrganizationLabel("org");
  org->SourceDTO_ErpData().set(test::kLogistic, ulvicore::Organization{.readyToMigrate = true});
  world.fleet->orgs.push_back(org);
  world.userStore->users.set(test::kLogistic, world.user(5, {}));
  std::vector<std::shared_ptr<ObservableRoomset>> units;
  for (const std::string oid : {"a", "b"}) {
    auto unit = std::make_shared<ObservableRoomset>();
    unit->setOid(oid);
    unit->setOrganizationLabel("org");
    unit->SourceDTO_Roomset().set(test::kLogistic, ulvicore::Roomset{.label = "Unit " + oid, .oid = oid});
    // "a" comes before "b" here and in the references set below, which is the order that "first"
    // refers to.
    org->dtoRoomsets().push_back(unit);
    units.push_back(unit);
  }
  org->SourceDTO_RoomsetRefs().set(test::kLogistic, {"a", "b"});
  units[0]->SourceDTO_RoomRefs().set(test::kLogistic, {"x", "open-r2"});
  units[1]->SourceDTO_RoomRefs().set(test::kLogistic, {"r1", "r2"});
  auto context = std::make_shared<FakeRoomContext>();
  context->org = org;
  std::vector<std::unique_ptr<ObservableRoom>> rooms;
  for (const std::string oid : {"r1", "r2", "r3"}) {
    // Held by pointer, so a room keeps its address while the vector grows.
    auto& room = *rooms.emplace_back(std::make_unique<ObservableRoom>(context));
    room.setOid(oid);
    auto r = coreRoom(oid, 1);
    r.migrationId = "open-" + oid;
    room.SourceDTO_Rooms().set(test::kLogistic, r);
  }
  using Units = std::vector<std::shared_ptr<ObservableRoomset>>;
  // One function serves both ways of reading: called directly, and as the tracked part of the
  // reaction below. Both must give the same units.
  auto alone = [&] {
    Units out;
    for (const auto& r : rooms) out.push_back(r->roomset());
    return out;
  };
  // r1 by its oid in b; r2 by its migration id in a, before b's oid; r3 named by none.
  const Units expected{units[1], units[0], nullptr};
  ASSERT_EQ(alone(), expected);
  Units seen;
  // Without fireImmediately, `seen` would stay empty until something changed.
  auto stop = base::rx::reaction(alone, [&](const Units& u) { seen = u; }, {.fireImmediately = true});
  EXPECT_EQ(seen, expected);

  // r2 loses its match in a and is found by its oid in b. The next write adds r3 to b by its
  // migration id, so all three rooms end up in b.
  units[0]->SourceDTO_RoomRefs().set(test::kLogistic, {"x"});
  units[1]->SourceDTO_RoomRefs().set(test::kLogistic, {"r1", "r2", "open-r3"});
  EXPECT_EQ(seen, (Units{units[1], units[1], units[1]}));
  EXPECT_EQ(alone(), seen);
  stop.dispose();
}

TEST(ObservableRoomText, OneLinePerMemberInOrder) {
  ObservableRoom room;
  const std::string text = room.toString();
  ASSERT_TRUE(text.ends_with("\n    "));
  std::vector<std::string> names;
  std::size_t from = 0;
  // Cuts off the closing newline and four spaces, 5 characters, which would otherwise stick to the
  // last line.
  const std::string body = text.substr(0, text.size() - 5);
  // For the last line `to` is the body's size, so `from` ends up 2 past it and the loop stops. A
  // value that itself contained a comma and a line break would be split here and raise the count.
  while (from <= body.size()) {
    auto to = body.find(",\n", from);
    if (to == std::string::npos) to = body.size();
    const auto line = body.substr(from, to - from);
    names.push_back(line.substr(0, line.find(": ")));
    from = to + 2;
  }
  ASSERT_EQ(names.size(), 69u);  // five members and the 64 computed values
  EXPECT_EQ(names[0], "oid");
  EXPECT_EQ(names[3], "SourceDTO_Rooms");
  EXPECT_EQ(names[5], "apiInstance");
  EXPECT_EQ(names[68], "wanderingScheduleList");
  EXPECT_TRUE(text.starts_with("oid: null,\nBTDevice: null,\n")) << text;
  EXPECT_NE(text.find("label: wtf,\n"), std::string::npos);
}

}  // namespace
}  // namespace ulvi
