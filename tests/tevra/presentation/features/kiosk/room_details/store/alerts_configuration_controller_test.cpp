// The detection settings against a recording loopback server on virtual time: debounced schedule saves, one
// queue per detection, the threshold and mode choices, the switch, and what closing the card sends.
#include "tevra/presentation/features/kiosk/room_details/store/alerts_configuration_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "base/json/json.h"
#include "base/rx/observable.h"
#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/usecase/room/update_detection_schedule_use_case.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"

namespace tevra::kiosk {
namespace {

using base::json::Json;
using std::chrono::milliseconds;
using tevra::test::RecordedRequest;
using tevra::test::Reply;
using Type = AlertConfigurationSectionType;

// The path is how the tests tell which detection a request belongs to.
const char* const kLtmPath = "/core/room/R/sensor/settings/long-term-missing-time-ranges";
const char* const kNbrPath = "/core/room/R/sensor/settings/no-bed-return-time-ranges";
const char* const kBedExitPath = "/core/room/R/sensor/settings/bed-exit-time-ranges";

// Drives the controller without widgets. The callbacks capture this, and the controller is the
// last member, so it is released before the use cases and the room they work with.
class AlertsConfigurationTest : public ulvi::usecase::test::UseCaseTest {
 protected:
  AlertsConfigurationTest() {
    room = coreRoom("R");
    // The sensor on, long-term missing on with a 20-minute threshold; no schedules stored yet.
    auto r = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
    r.sensor->settings->enableFallDetection = true;
    r.sensor->settings->enableLongTermMissingDetection = true;
    r.sensor->settings->longTermMissingDurationThreshold = 20;
    // The record above is a copy; set() puts the edited one into the room.
    room->SourceDTO_Rooms().set(coreUrl, r);
    // Saves succeed by default. A test that needs a failure or wants to look at the request routes
    // the same path again.
    for (const char* path : {kLtmPath, kNbrPath, kBedExitPath}) server.route("POST", path, Reply::json("{}"));
    DetectionSettingsCalls calls;
    calls.updateSettings = [this](ulvi::UpdateDetectionSettingsParams p) { return settings.execute(std::move(p)); };
    calls.updateSchedule = [this](ulvi::usecase::UpdateDetectionScheduleParams p) {
      return schedules.execute(std::move(p));
    };
    calls.organizationServedByCore = [this] { return servedByCore.get(); };
    controller = AlertsConfigurationController::create(room, popups, calls, std::make_shared<RoomDetailsStore>());
  }
  ~AlertsConfigurationTest() override {
    // A test may have disposed the controller already, so dispose() has to tolerate a second call.
    if (controller) controller->dispose();
  }

  // Every queue empty and no request left unanswered.
  void settle() {
    pumpUntil([&] {
      auto& s = controller->store();
      return !s.isBedExitOptionsSaving() && !s.isLTMOptionsSaving() && !s.isNBROptionsSaving() &&
             !s.isLTMEnabledToggling();
    });
  }
  // The schedule is a JSON string within the JSON body, hence the two parses.
  static Json contentOf(const RecordedRequest& r) {
    return Json::parse(Json::parse(r.body).at("scheduleBuilderContent").get<std::string>());
  }
  // Returns a copy, so a test can change it freely; the room learns of the change when the copy is
  // passed to scheduleEdited().
  ulvi::TimescheduleItem ltmItem(std::size_t i) const { return room->longTermMissingScheduleList().at(i); }

  ulvi::usecase::UpdateDetectionSettingsUseCase settings;
  ulvi::usecase::UpdateDetectionScheduleUseCase schedules;
  base::rx::Observable<bool> servedByCore{true};
  ulvi::PopupStore popups{scheduler};
  std::shared_ptr<ulvi::ObservableRoom> room;
  std::shared_ptr<AlertsConfigurationController> controller;
};

TEST_F(AlertsConfigurationTest, DayEditsWithinOneSecondMakeOnePostOfTheLastState) {
  for (const char* day : {"monday", "sunday"}) {
    // Read again on each turn, so the second edit builds on the first. This works because
    // scheduleEdited() updates the room at once and delays just the request.
    auto item = ltmItem(0);
    item.removeDay(day);
    controller->scheduleEdited(Type::ltm, 0, item);
    scheduler.advance(milliseconds(400));
  }
  auto item = ltmItem(0);
  item.addDay("monday");
  // The edits fall at 0, 400 and 800 ms, and each restarts the wait. The request is therefore due
  // at 1800 ms, not at 1000 ms: nothing has left at 1799 ms, and one more millisecond sends it.
  controller->scheduleEdited(Type::ltm, 0, item);
  EXPECT_EQ(controller->pendingSections(), std::vector<Type>{Type::ltm});
  scheduler.advance(milliseconds(999));
  EXPECT_TRUE(server.requests().empty());
  scheduler.advance(milliseconds(1));
  settle();

  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].path, kLtmPath);
  EXPECT_EQ(Json::parse(server.requests()[0].body).at("longTermMissingDurationThreshold"), 20);
  // With no schedule stored, the room offers one default range from 19:00 to 08:00 on all days.
  // Monday was removed and added back, so it stands last, and Sunday is missing, which makes
  // enableAllDays false. The times are sent both as text and as separate numbers.
  const Json expected = Json::parse(R"({"alwaysEnabled":false,"items":[{"enableAllDays":false,
      "enabledDays":["tuesday","wednesday","thursday","friday","saturday","monday"],"startTime":"19:00",
      "endTime":"08:00","start_hour":19,"start_minute":0,"end_hour":8,"end_minute":0,"alwaysEnabled":false}]})");
  EXPECT_EQ(contentOf(server.requests()[0]), expected);
  EXPECT_EQ(popups.message(), "tevra.configuration_updated_successfully");
  EXPECT_FALSE(controller->hasPendingChanges());
}

TEST_F(AlertsConfigurationTest, TwoDetectionsEditedTogetherAreSentOneAfterTheOther) {
  bool ltmAnsweredFirst = false;
  server.route("POST", kBedExitPath, [&](const RecordedRequest&) {
    // The long-term-missing answer was handled before this request left.
    ltmAnsweredFirst = server.requests().size() == 2 && !controller->store().isLTMOptionsSaving();
    return Reply::json("{}");
  });
  auto ltm = ltmItem(0);
  ltm.removeDay("friday");
  controller->scheduleEdited(Type::ltm, 0, ltm);
  auto bed = room->bedExitScheduleList().at(0);
  bed.updateEndTime({7, 30});
  // Both edits are made at the same moment, so both waits end in the same advance and the order of
  // the edits decides which goes first.
  controller->scheduleEdited(Type::bedExit, 0, bed);
  scheduler.advance(milliseconds(1000));
  settle();
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].path, kLtmPath);
  EXPECT_EQ(server.requests()[1].path, kBedExitPath);
  EXPECT_TRUE(ltmAnsweredFirst);
  // The hour is padded to two digits.
  EXPECT_EQ(contentOf(server.requests()[1]).at("items").at(0).at("endTime"), "07:30");
}

TEST_F(AlertsConfigurationTest, OneRequestInFlightPerDetectionAndLaterEditsGoOnceAfterIt) {
  std::vector<bool> savingWhenAsked;
  int calls = 0;
  server.route("POST", kLtmPath, [&](const RecordedRequest&) {
    savingWhenAsked.push_back(controller->store().isLTMOptionsSaving());
    // Limited to the first request, since otherwise every answer would start new changes and the
    // queue would not empty.
    if (++calls == 1) {
      // While the instant threshold is on its way: another threshold, a removal and a day edit.
      controller->thresholdChanged(Type::ltm, 15).detach();
      controller->addTimeRange(Type::ltm);
      // The list had one range, the addition makes two and the removal leaves one. The three
      // changes made during the request are covered by one more request.
      controller->removeTimeRange(Type::ltm, 0);
    }
    return Reply::json("{}");
  });
  // The task is detached because nothing here awaits its result; settle() waits for the saving
  // flag instead.
  controller->thresholdChanged(Type::ltm, 0).detach();
  settle();
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(Json::parse(server.requests()[0].body).at("longTermMissingDurationThreshold"), 0);
  // The second request carries the latest state: the last threshold and the list after the removal.
  EXPECT_EQ(Json::parse(server.requests()[1].body).at("longTermMissingDurationThreshold"), 15);
  EXPECT_EQ(contentOf(server.requests()[1]).at("items").size(), 1u);
  // Two entries match the two requests, and the flag was up during both.
  EXPECT_EQ(savingWhenAsked, (std::vector<bool>{true, true}));
  EXPECT_FALSE(controller->store().isLTMOptionsSaving());
  EXPECT_EQ(room->longTermMissingDurationThresholdValue(), 15);
}

TEST_F(AlertsConfigurationTest, AlwaysOnRewritesTheItemsAndSavesOneSecondLater) {
  // The default list holds one range, so this makes two and shows that the whole list is
  // rewritten, not just its first item.
  room->longTermMissingAddTimeSchedule();  // two ranges
  controller->selectAlwaysEnabled(Type::ltm);
  for (const auto& item : room->longTermMissingScheduleList()) {
    EXPECT_TRUE(item.everyday);
    EXPECT_EQ(item.start_time(), (ulvi::DayTime{0, 0}));
    EXPECT_EQ(item.end_time(), (ulvi::DayTime{0, 0}));
  }
  EXPECT_TRUE(controller->section(Type::ltm).isAlwaysEnabled);
  // The summary needs no ranges when the detection is always on.
  EXPECT_EQ(configurationSummary(true, {}).key, "tevra.room.detection.always_enabled");
  scheduler.advance(milliseconds(999));
  EXPECT_TRUE(server.requests().empty());
  scheduler.advance(milliseconds(1));
  settle();
  ASSERT_EQ(server.requests().size(), 1u);
  // The room still holds two rewritten items, but they are sent as null because alwaysEnabled
  // replaces them.
  EXPECT_EQ(contentOf(server.requests()[0]), Json::parse(R"({"alwaysEnabled":true,"items":null})"));
  EXPECT_TRUE(room->longTermMissingAlwaysEnabled());

  // Time ranges again: every item every day, 19:00 to 08:00.
  controller->selectCustomSchedule(Type::ltm);
  EXPECT_FALSE(room->longTermMissingAlwaysEnabled());
  for (const auto& item : room->longTermMissingScheduleList()) {
    EXPECT_TRUE(item.everyday);
    EXPECT_EQ(item.start_time(), (ulvi::DayTime{19, 0}));
    EXPECT_EQ(item.end_time(), (ulvi::DayTime{8, 0}));
  }
}

TEST_F(AlertsConfigurationTest, ClosingSendsTheWaitingEditsAndShowsNothing) {
  auto item = ltmItem(0);
  item.removeDay("monday");
  controller->scheduleEdited(Type::ltm, 0, item);
  // A second range is added first so that one is left after the removal, which the size check
  // below relies on.
  room->bedExitAddTimeSchedule();
  controller->removeTimeRange(Type::bedExit, 0);  // an edit like the others
  // Half of the one-second wait, so closing has to send what is still waiting.
  scheduler.advance(milliseconds(500));
  // Emptied so that the check for an empty message below proves that the saves made by closing
  // show nothing, although a save normally reports success.
  popups.reset();
  controller->dispose();
  // The controller is disposed but still held, so its store can be asked for the saving flags.
  settle();
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].path, kLtmPath);
  EXPECT_EQ(server.requests()[1].path, kBedExitPath);
  EXPECT_EQ(contentOf(server.requests()[1]).at("items").size(), 1u);
  EXPECT_EQ(popups.message(), "");
  scheduler.advance(milliseconds(2000));  // the debounce is gone: nothing more
  settle();
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(AlertsConfigurationTest, FailuresClearTheFlagsAndKeepTheServersValues) {
  server.route("POST", kLtmPath, Reply::json(R"({"code":2001})", 500));
  server.route("POST", "/core/room/R/sensor/settings/enable-long-term-missing-detection-off",
               Reply::json(R"({"code":2001})", 500));
  // The refused 5 must not stay in the room, which keeps the server's 20.
  controller->thresholdChanged(Type::ltm, 5).detach();
  settle();
  EXPECT_EQ(room->longTermMissingDurationThresholdValue(), 20);
  EXPECT_EQ(popups.message(), "tevra.something_went_wrong");

  controller->toggle(Type::ltm).detach();
  // Both flags are up as soon as toggle() returns, before any answer is handled, so the section
  // shows as busy right away.
  EXPECT_TRUE(controller->section(Type::ltm).isToggling);
  EXPECT_TRUE(controller->section(Type::ltm).isSaving);
  settle();
  // The switch keeps its old position because the server refused to turn it off.
  EXPECT_TRUE(room->longtermmissing_enabled());
  EXPECT_FALSE(controller->section(Type::ltm).isSaving);
  EXPECT_EQ(popups.message(), "tevra.something_went_wrong");

  // A later save sends the server's threshold, not the refused one.
  server.route("POST", kLtmPath, Reply::json("{}"));
  // Drops the failed attempts from the record so that the count below covers just the new save.
  server.clearRequests();
  controller->addTimeRange(Type::ltm);
  // Removing the range just added leaves the list as it was, yet a save is still made, and a
  // single one for both steps.
  controller->removeTimeRange(Type::ltm, 1);
  settle();
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(Json::parse(server.requests()[0].body).at("longTermMissingDurationThreshold"), 20);
}

TEST_F(AlertsConfigurationTest, SwitchingOpensOrClosesTheOptions) {
  server.route("POST", "/core/room/R/sensor/settings/enable-bed-exit-detection-on", Reply::json(R"({"data":true})"));
  server.route("POST", "/core/room/R/sensor/settings/enable-bed-exit-detection-off", Reply::json(R"({"data":true})"));
  // Bed exit starts switched off, so the first call asks for the "-on" path and the second for
  // "-off". The direction comes from the room's current state, not from the caller.
  controller->toggle(Type::bedExit).detach();
  settle();
  EXPECT_TRUE(room->bedexit_enabled());
  // The options follow the switch: they open once it is on and close once it is off.
  EXPECT_TRUE(controller->section(Type::bedExit).optionsVisible);
  EXPECT_EQ(popups.message(), "Configuration enabled successfully");
  controller->toggle(Type::bedExit).detach();
  settle();
  EXPECT_FALSE(room->bedexit_enabled());
  EXPECT_FALSE(controller->section(Type::bedExit).optionsVisible);
  EXPECT_EQ(popups.message(), "Configuration disabled successfully");
}

TEST_F(AlertsConfigurationTest, WhatTheSectionsAreGiven) {
  EXPECT_EQ(controller->sections(), (std::vector<Type>{Type::bedExit, Type::ltm, Type::nbr}));
  servedByCore.set(false);
  // Without the core server just bed exit is listed. The other sections can still be asked for by
  // type, as the checks below do.
  EXPECT_EQ(controller->sections(), std::vector<Type>{Type::bedExit});

  auto ltm = controller->section(Type::ltm);
  EXPECT_FALSE(ltm.isDisabled);
  EXPECT_TRUE(ltm.hasThreshold);
  EXPECT_EQ(ltm.threshold, 20);
  EXPECT_EQ(ltm.titleKey, "common.alert.type.longtermmissing");
  // The threshold belongs to long-term missing; bed exit has none to offer.
  EXPECT_FALSE(controller->section(Type::bedExit).hasThreshold);

  // The sensor off: every section refuses, with the sensor's reason.
  auto r = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
  // The controller takes the sensor to be on or off from enableFallDetection.
  r.sensor->settings->enableFallDetection = false;
  room->SourceDTO_Rooms().set(coreUrl, r);
  // The reason is the same for all three, although long-term missing itself is still switched on
  // in the record.
  for (Type t : {Type::bedExit, Type::ltm, Type::nbr}) {
    const auto s = controller->section(t);
    EXPECT_TRUE(s.isDisabled);
    EXPECT_EQ(s.refusalKey(), "common.dialog.sensor_must_be_enabled");
  }
}

}  // namespace
}  // namespace tevra::kiosk
