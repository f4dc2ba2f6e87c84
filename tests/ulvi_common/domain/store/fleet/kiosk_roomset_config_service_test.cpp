/*
 * Runs the kiosk roomset configuration service against a real JSON file, with a manual scheduler
 * so that loads and polls happen when a test lets them. Most tests write the file, start the
 * watch, and then compare the cached roomsets, the resolved time-outs and the two change streams
 * that ServiceWorld records. A later outside edit needs a newer modification time and is picked up
 * by the next poll. Refused files, the service's own saves and the removal of the file go through
 * the same cycle, while the file location and the minute parser are checked by static calls.
 */
#include "ulvi_common/domain/store/fleet/kiosk_roomset_config_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "fleet_fixture.h"

namespace ulvi::test {
namespace {

using base::json::Json;

// Member order matters. The service is built from the scheduler, so the scheduler comes first. The
// subscriptions come last and are therefore destroyed first, before the vector and the counter
// their callbacks write to.
struct ServiceWorld {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  KioskHome home;
  KioskRoomsetConfigService service{scheduler};
  std::vector<std::vector<std::string>> changes;
  int timeoutSignals = 0;
  // Both subscriptions exist before start(), so the very first load is recorded too. That is why a
  // test finds one time-out signal and one list right after starting.
  base::async::Subscription a = service.configChanges().listen([this](const auto& v) { changes.push_back(v); });
  base::async::Subscription b = service.sessionTimeoutChanges().listen([this](const auto&) { ++timeoutSignals; });

  void start() {
    // Nothing awaits the watch, so the task is detached; running the scheduler until idle lets the
    // first load finish before a test looks at the result.
    service.startWatching().detach();
    scheduler.runUntilIdle();
  }
  void poll() {
    // One interval brings the next look at the file; the second call lets the reload that this
    // starts run to its end.
    scheduler.advance(KioskRoomsetConfigService::kPollInterval);
    scheduler.runUntilIdle();
  }
  // An outside edit, dated after whatever the service saw last.
  void edit(const Json& content) {
    // The old time is read before the write replaces it. Two seconds on top keep the stamps apart
    // even when both writes fall into the same tick of the file system's clock; with equal stamps
    // the poll could miss the edit. After a removal there is no old time, so the present one
    // serves.
    const auto before = std::filesystem::exists(home.file()) ? std::filesystem::last_write_time(home.file())
                                                             : std::filesystem::file_time_type::clock::now();
    home.write(content);
    std::filesystem::last_write_time(home.file(), before + std::chrono::seconds(2));
  }
};

TEST(KioskRoomsetConfigService, FileInHomeOrInRoot) {
  KioskHome home;
  EXPECT_EQ(KioskRoomsetConfigService::configFilePath(), home.root / "home/kiosk/visibleRoomsets.json");
  // An empty HOME counts like an unset one: both lead to the root folder and not to a path
  // relative to nothing.
  home.environment.set("HOME", "");
  EXPECT_EQ(KioskRoomsetConfigService::configFilePath(), home.root / "root/visibleRoomsets.json");
  home.environment.unset("HOME");
  EXPECT_EQ(KioskRoomsetConfigService::configFilePath(), home.root / "root/visibleRoomsets.json");
}

TEST(KioskRoomsetConfigService, PositiveMinutes) {
  // Numbers are rounded to the nearest whole minute, so 15.4 gives 15 and 15.5 gives 16. Text is
  // trimmed but has to be a whole number, so "15.4" gives nothing although the number 15.4 is
  // accepted. A boolean is not read as 1, and zero or less gives nothing.
  const std::vector<std::pair<Json, std::optional<std::int64_t>>> cases = {
      {15, 15},
      {15.4, 15},
      {"15", 15},
      {" 15 ", 15},
      {15.5, 16},
      {0, std::nullopt},
      {-3, std::nullopt},
      {"abc", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
      {"15.4", std::nullopt},
      {-15.5, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(KioskRoomsetConfigService::_positiveMinutes(value), expected);
  }
}

TEST(KioskRoomsetConfigService, LoadsEntriesAndTimeOuts) {
  ServiceWorld w;
  // The first roomset leaves out label and visibility and so shows the defaults, "Unknown" and
  // true. Of the three user entries one survives: its key is trimmed and lower-cased, while the
  // empty key and the zero minutes are dropped.
  w.home.write(
      {{"organizationLabel", "care"},
       {"initialCreatedAt", "2026-03-01T08:00:00.000"},
       {"roomsets", Json::array({Json{{"openapi_id", "o1"}},
                                 Json{{"openapi_id", "o2"}, {"ulvicore_id", "c2"}, {"label", "B"}, {"visible", false}},
                                 Json{{"ulvicore_id", "c3"}, {"label", "C"}, {"visible", true}}})},
       {"sessionTimeoutMinutes", "20"},
       {"userSessionTimeouts", {{"  Anna.B ", 10}, {"", 5}, {"bob", 0}}}});
  w.start();
  ASSERT_TRUE(w.service.getCachedRoomsets());
  EXPECT_EQ(w.service.getCachedRoomsets()->front(), (KioskRoomsetConfig{"o1", std::nullopt, "Unknown", true}));
  EXPECT_EQ(w.service.organizationLabel(), std::optional<std::string>("care"));
  // A roomset with two ids is entered under both, so hiding the second one gives false for o2 and
  // for c2.
  EXPECT_EQ(w.service.getCachedRoomsetVisibilityMap(),
            (std::optional<std::map<std::string, bool>>({{"o1", true}, {"o2", false}, {"c2", false}, {"c3", true}})));
  // The published list holds one id for each visible roomset: the openapi_id where there is one,
  // otherwise the ulvicore_id, hence c3 for the third entry.
  EXPECT_EQ(w.changes, (std::vector<std::vector<std::string>>{{"o1", "c3"}}));
  EXPECT_EQ(w.timeoutSignals, 1);
  EXPECT_EQ(w.service.userSessionTimeoutMinutes(), (std::map<std::string, std::int64_t>{{"anna.b", 10}}));
  EXPECT_EQ(w.service.resolveSessionTimeout(" ANNA.b"), std::chrono::minutes(10));
  // A user without an own entry gets the machine's value, here written as the text "20" in the
  // file.
  EXPECT_EQ(w.service.resolveSessionTimeout("carl"), std::chrono::minutes(20));

  // Only a user's time-out changes: one time-out signal, one list.
  auto changed = w.home.read();
  // This replaces the whole object, so the earlier blank and zero entries are gone from the file
  // as well.
  changed["userSessionTimeouts"] = {{"anna.b", 12}};
  w.edit(changed);
  w.poll();
  EXPECT_EQ(w.timeoutSignals, 2);
  // The reload publishes the list although it is still o1 and c3, so a listener must be able to
  // take the same list twice.
  EXPECT_EQ(w.changes.size(), 2u);
  // Only a visibility changes: no time-out signal.
  changed["roomsets"][0]["visible"] = false;
  w.edit(changed);
  w.poll();
  // The signal depends on the time-outs having changed, not on the reload, so the count stays at
  // 2.
  EXPECT_EQ(w.timeoutSignals, 2);
  EXPECT_EQ(w.changes.back(), std::vector<std::string>{"c3"});
}

// The order of choice is the user's own entry, then the machine's value, then no time-out at all.
// The key is trimmed and lower-cased before the lookup, and a blank or missing key goes straight
// to the machine's value.
TEST(KioskRoomsetConfigService, ResolveSessionTimeoutTable) {
  struct Case {
    Json machine;  // sessionTimeoutMinutes as the file holds it; null: absent
    std::optional<std::string> key;
    std::optional<std::chrono::minutes> expected;
  };
  const Json users = {{"night.nurse", 45}, {"zero", 0}, {"minus", -5}};
  const std::vector<Case> cases = {
      {15, std::string(" Night.Nurse "), std::chrono::minutes(45)},
      {15, std::string("zero"), std::chrono::minutes(15)},  // dropped entries fall back to the machine
      {15, std::string("minus"), std::chrono::minutes(15)},
      {15, std::string("  "), std::chrono::minutes(15)},
      {15, std::nullopt, std::chrono::minutes(15)},
      {"abc", std::string("carl"), std::nullopt},  // not a positive whole number: ignored
      {-3, std::string("carl"), std::nullopt},
      {nullptr, std::string("night.nurse"), std::chrono::minutes(45)},
      {nullptr, std::string("carl"), std::nullopt},
  };
  for (const auto& c : cases) {
    ServiceWorld w;
    Json file = {{"organizationLabel", "care"}, {"roomsets", Json::array()}, {"userSessionTimeouts", users}};
    // A null in the table leaves the key out of the file, so the case covers an absent setting and
    // not a JSON null.
    if (!c.machine.is_null()) file["sessionTimeoutMinutes"] = c.machine;
    w.home.write(file);
    w.start();
    EXPECT_EQ(w.service.resolveSessionTimeout(c.key), c.expected) << c.machine.dump() << " " << c.key.value_or("-");
  }
  // No file at all.
  ServiceWorld none;
  none.start();
  EXPECT_EQ(none.service.resolveSessionTimeout("night.nurse"), std::nullopt);
  EXPECT_TRUE(none.service.userSessionTimeoutMinutes().empty());
}

TEST(KioskRoomsetConfigService, BrokenFileHoldsNothingAndIsNotReloadedUntilItChanges) {
  // All four are valid JSON of the wrong shape: a bare string, a roomset that is a number, a
  // visibility that is text, and roomsets that are not an array. One bad entry is enough to refuse
  // the whole file.
  for (const auto& text : {Json("not an object"), Json{{"roomsets", Json::array({1})}},
                           Json{{"roomsets", Json::array({Json{{"visible", "yes"}}})}}, Json{{"roomsets", 3}}}) {
    SCOPED_TRACE(text.dump());
    ServiceWorld w;
    // The capture has to exist before start(), because the error is logged during the first load.
    Capture capture;
    w.home.write(text);
    w.start();
    EXPECT_FALSE(w.service.getCachedRoomsets());
    EXPECT_TRUE(w.changes.empty());
    EXPECT_TRUE(capture.has("❌ KioskRoomsetConfigService: Error loading configuration"));
    // The file is unchanged since the failed load, so the poll must leave it alone; otherwise the
    // same error would come back at each interval.
    w.poll();
    EXPECT_FALSE(capture.has("🔄 KioskRoomsetConfigService: Config file modified, reloading..."));
  }
}

// A time-out nested far past the JSON bound once crashed every start (its text form recursed to the end of
// the stack): the file is refused as a whole, like any other unreadable one.
TEST(KioskRoomsetConfigService, AFileNestedPastTheBoundIsRefusedNotACrash) {
  ServiceWorld w;
  Capture capture;
  const std::size_t depth = 200000;
  // The stream below creates the file but no missing folders, so they are made first.
  std::filesystem::create_directories(w.home.file().parent_path());
  // The brackets are balanced, which leaves the depth as the reason for the refusal. Raw text also
  // spares the test from building a Json value nested that deep.
  std::ofstream(w.home.file(), std::ios::trunc) << R"({"organizationLabel":"care","sessionTimeoutMinutes":)"
                                                << std::string(depth, '[') << std::string(depth, ']') << "}";
  w.start();
  EXPECT_FALSE(w.service.getCachedRoomsets());
  EXPECT_EQ(w.service.sessionTimeoutMinutes(), std::nullopt);
  EXPECT_TRUE(capture.has("❌ KioskRoomsetConfigService: Error loading configuration"));
}

TEST(KioskRoomsetConfigService, SaveKeepsTimeOutsAndCreationTimeAndIsNotReloaded) {
  ServiceWorld w;
  w.home.write({{"organizationLabel", "care"},
                {"initialCreatedAt", "2026-03-01T08:00:00.000"},
                {"roomsets", Json::array()},
                {"sessionTimeoutMinutes", 25},
                {"userSessionTimeouts", {{"anna", 10}}}});
  w.start();
  Capture capture;
  // The caller passes a label and roomsets, no time-outs and no creation time. Those have to be
  // carried over from what was there, or a save would wipe them.
  base::async::Task<void> save = w.service.saveConfiguration(
      "care", {KioskRoomsetConfig{"o1", "c1", "A", true}, {std::nullopt, "c2", "B", false}});
  // The save does its work on the scheduler, so that has to run before the result is taken.
  w.scheduler.runUntilIdle();
  save.get();
  const auto file = w.home.read();
  EXPECT_EQ(file["initialCreatedAt"], "2026-03-01T08:00:00.000");
  EXPECT_EQ(file["sessionTimeoutMinutes"], 25);
  EXPECT_EQ(file["userSessionTimeouts"], (Json{{"anna", 10}}));
  // A missing id is written as null and not left out, so each saved roomset has the same four
  // keys.
  EXPECT_EQ(file["roomsets"][1],
            (Json{{"openapi_id", nullptr}, {"ulvicore_id", "c2"}, {"label", "B"}, {"visible", false}}));
  // The save publishes the list itself, without waiting for a poll; c2 is hidden, which leaves o1.
  EXPECT_EQ(w.changes.back(), std::vector<std::string>{"o1"});
  EXPECT_EQ(w.service.resolveSessionTimeout("anna"), std::chrono::minutes(10));

  // The save has changed the file on disk, yet the poll must recognise that state as already known
  // and not load it again.
  w.poll();
  EXPECT_FALSE(capture.has("🔄 KioskRoomsetConfigService: Config file modified, reloading..."));
}

TEST(KioskRoomsetConfigService, FirstSaveCreatesTheFolderAndRemovalIsNoticed) {
  ServiceWorld w;
  w.start();
  EXPECT_FALSE(w.service.getCachedRoomsets());
  base::async::Task<void> save =
      w.service.saveConfiguration("care", {KioskRoomsetConfig{"o1", std::nullopt, "A", true}});
  w.scheduler.runUntilIdle();
  save.get();
  ASSERT_TRUE(w.home.exists());
  EXPECT_TRUE(w.home.read()["initialCreatedAt"].is_string());
  // With no time-out known, the save leaves the key out instead of writing a null or a default.
  EXPECT_FALSE(w.home.read().contains("sessionTimeoutMinutes"));

  std::filesystem::remove(w.home.file());
  // Earlier steps may have signalled already, so the test counts from here and expects exactly one
  // more.
  const int signals = w.timeoutSignals;
  w.poll();
  EXPECT_FALSE(w.service.getCachedRoomsets());
  // Removal is published as an empty list, so listeners drop what they showed before; the cache
  // itself goes back to holding nothing.
  EXPECT_EQ(w.changes.back(), std::vector<std::string>{});
  EXPECT_EQ(w.timeoutSignals, signals + 1);

  // The new roomset names no visibility and is listed all the same, because a missing value counts
  // as visible.
  w.edit({{"organizationLabel", "care"}, {"roomsets", Json::array({Json{{"openapi_id", "o9"}}})}});
  w.poll();
  EXPECT_EQ(w.changes.back(), std::vector<std::string>{"o9"});
}

}  // namespace
}  // namespace ulvi::test
