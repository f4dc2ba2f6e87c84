// Detection switches, detection schedules and close follow-up of a room against a loopback server.
#include <gtest/gtest.h>

#include <chrono>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/room/update_detection_schedule_use_case.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"
#include "ulvi_common/domain/usecase/room/update_follow_up_enabled_use_case.h"

namespace ulvi::usecase {
namespace {

using base::json::Json;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

class RoomDetectionTest : public test::UseCaseTest {
 protected:
  UpdateDetectionSettingsUseCase settings;
  UpdateDetectionScheduleUseCase schedules;
  UpdateFollowUpEnabledUseCase followUp;
};

TEST_F(RoomDetectionTest, OpenApiBedExitOnSendsItsBodyAndMarksTheRoomFor25Seconds) {
  auto room = openRoom("R");
  server.route("POST", "/open/room/R/sensor/settings/enable-bed-exit-detection-on", Reply::json("{}"));
  UpdateDetectionSettingsParams params{.room = room, .alertType = AlertType::bedExit, .enable = true};
  auto result = run(settings.execute(params));
  EXPECT_TRUE(result.success);
  EXPECT_TRUE(result.isEnabled);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(Json::parse(server.requests()[0].body), Json({{"bedExitDetectionType", 1}}));
  EXPECT_EQ(std::get<openapi::Room>(*room->SourceDTO_Rooms().get(openUrl)).sensor->settings->enableBedExitDetection,
            true);

  // A poll that still brings the old switch: the mark holds until 25 s have passed.
  openapi::Room stale = std::get<openapi::Room>(*room->SourceDTO_Rooms().get(openUrl));
  stale.sensor->settings->enableBedExitDetection = false;
  room->SourceDTO_Rooms().set(openUrl, stale);
  EXPECT_TRUE(room->bedexit_enabled());
  scheduler.advance(std::chrono::milliseconds(24'999));
  EXPECT_TRUE(room->bedexit_enabled());
  scheduler.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(room->bedexit_enabled());
}

TEST_F(RoomDetectionTest, SwitchFailuresKeepTheRoomsState) {
  auto open = openRoom("R");
  UpdateDetectionSettingsParams ltm{.room = open, .alertType = AlertType::longTermMissing, .enable = true};
  EXPECT_EQ(run(settings.execute(ltm)).error, "Alert type not supported for OpenAPI");

  auto core = coreRoom("R");
  server.route("POST", "/core/room/R/sensor/settings/enabled-on", Reply::json(R"({"code":2001})", 400));
  UpdateDetectionSettingsParams fall{.room = core, .alertType = AlertType::fall, .enable = true};
  auto failed = run(settings.execute(fall));
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.error, "Failed to update detection settings (HTTP 400)");
  EXPECT_FALSE(failed.isEnabled);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(shownPopup(), "");  // the caller shows the error
}

TEST_F(RoomDetectionTest, ARoomReleasedDuringItsRequestIsNotWritten) {
  auto room = coreRoom("R");
  std::weak_ptr<ObservableRoom> watch = room;
  // The server drops the room (as a logout or a poll would) before it answers.
  auto release = [&](const RecordedRequest&) {
    room.reset();
    return Reply::json(R"({"data":true})");
  };
  server.route("POST", "/core/room/R/sensor/settings/enable-bed-exit-detection-on", release);
  UpdateDetectionSettingsParams params{.room = room, .alertType = AlertType::bedExit, .enable = true};
  auto result = run(settings.execute(params));
  EXPECT_TRUE(result.success);  // the server did switch
  EXPECT_TRUE(watch.expired());

  room = coreRoom("R");
  watch = room;
  server.route("POST", "/core/room/R/sensor/settings/enable-follow-up-on", release);
  UpdateFollowUpEnabledParams follow{.roomOid = "R",
                                     .apiType = ApiType::ulvicore,
                                     .cache = std::shared_ptr<SourceMap<RoomSource>>(room, &room->SourceDTO_Rooms()),
                                     .cacheKey = coreUrl,
                                     .apiInstanceUrl = coreUrl,
                                     .enabled = true};
  EXPECT_TRUE(run(followUp.execute(follow)));
  EXPECT_TRUE(watch.expired());
}

TEST_F(RoomDetectionTest, FollowUpWritesTheBestRecordAndFailuresAnswerFalse) {
  auto room = coreRoom("R");
  server.route("POST", "/core/room/R/sensor/settings/enable-follow-up-on", Reply::json(R"({"data":true})"));
  UpdateFollowUpEnabledParams params{.roomOid = "R",
                                     .apiType = ApiType::ulvicore,
                                     .cache = std::shared_ptr<SourceMap<RoomSource>>(room, &room->SourceDTO_Rooms()),
                                     .cacheKey = coreUrl,
                                     .apiInstanceUrl = coreUrl,
                                     .enabled = true};
  EXPECT_TRUE(run(followUp.execute(params)));
  EXPECT_TRUE(room->followup_enabled());

  // No client under the URL, and a server that cannot be reached: false, nothing thrown.
  params.apiInstanceUrl = "http://127.0.0.1:1/none";
  EXPECT_FALSE(run(followUp.execute(params)));
  locator.registerSingleton<ulvi_api::SwaggerUlvicore>(
      ulvi_api::SwaggerUlvicore::create("http://127.0.0.1:1", std::make_shared<base::net::SoupHttpClient>(), {}),
      "http://127.0.0.1:1");
  params.apiInstanceUrl = "http://127.0.0.1:1";
  EXPECT_FALSE(run(followUp.execute(params)));
}

TEST_F(RoomDetectionTest, CoreLongTermMissingScheduleBodyAndItsStatuses) {
  auto room = coreRoom("R");
  server.route("POST", "/core/room/R/sensor/settings/long-term-missing-time-ranges", Reply::json("{}", 201));
  TimescheduleItem night;  // every day, 19:00 to 08:00
  UpdateDetectionScheduleParams params{
      .room = room, .alertType = AlertType::longTermMissing, .schedule = {night}, .threshold = 45};
  auto created = run(schedules.execute(params));
  EXPECT_EQ(created, UpdateDetectionScheduleResult::failure("Failed to update LTM schedule: 201"));
  ASSERT_EQ(server.requests().size(), 1u);
  const Json body = Json::parse(server.requests()[0].body);
  EXPECT_EQ(body.at("longTermMissingDurationThreshold"), 45);
  EXPECT_EQ(body.at("scheduleBuilderType"), ulvicore::kScheduleBuilderType);
  Json items = Json::array({night.toJson()});
  EXPECT_EQ(body.at("scheduleBuilderContent"), Json({{"alwaysEnabled", false}, {"items", items}}).dump());

  server.route("POST", "/core/room/R/sensor/settings/long-term-missing-time-ranges", Reply::text("", 204));
  EXPECT_TRUE(run(schedules.execute(params)).success);

  // Always on: items null, whatever else the schedule holds. Without a threshold nothing is sent.
  params.schedule = {night, TimescheduleItem::alwaysOn()};
  EXPECT_EQ(scheduleContent(params.schedule), R"({"alwaysEnabled":true,"items":null})");
  EXPECT_EQ(scheduleContent({}), R"({"alwaysEnabled":false,"items":[]})");
  params.threshold.reset();
  server.clearRequests();
  EXPECT_EQ(run(schedules.execute(params)).error, "Threshold is required for LTM");
  params.alertType = AlertType::fall;
  EXPECT_EQ(run(schedules.execute(params)).error, "Alert type not supported for UlviCore");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(RoomDetectionTest, OpenApiBedExitScheduleSendsEveryDayRangesAndRefusesDayLimitedOnes) {
  auto room = openRoom("R");
  server.route("POST", "/open/room/R/sensor/settings/bed-exit-time-ranges", Reply::json("{}"));
  TimescheduleItem night;
  UpdateDetectionScheduleParams params{.room = room, .alertType = AlertType::bedExit, .schedule = {night}};
  EXPECT_TRUE(run(schedules.execute(params)).success);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body,
            R"({"bedExitTimeRanges":[{"startHourLocalTime":19,"startMinuteLocalTime":0,"endHourLocalTime":8,)"
            R"("endMinuteLocalTime":0}]})");

  // Saturdays only cannot be told to that server: refused rather than widened to every day.
  TimescheduleItem saturday(false, {"saturday"}, 9, 0, 12, 0);
  params.schedule = {night, saturday};
  server.clearRequests();
  auto refused = run(schedules.execute(params));
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.error, "Bed exit schedules limited to some days are not supported by OpenAPI");
  params.alertType = AlertType::noBedReturn;
  EXPECT_EQ(run(schedules.execute(params)).error, "Alert type not supported for OpenAPI");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ulvi::usecase
