// The roomset update record's forms: what each server generation is sent, what a success writes into the held
// record, and its JSON and text forms (logged), from one update with every member set.
#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"

namespace ulvi::usecase {
namespace {

using base::json::Json;
using tevra::test::Reply;

RoomsetUpdateData everyMember() {
  return {.oid = "RS1",
          .label = "Aile Nord",
          .location = LocationData{.building = "B", .level = "2"},
          .featureFallEnabled = true,
          .featureBedexitEnabled = false,
          .featureLongTermMissingEnabled = true,
          .featureNoBedReturnEnabled = false,
          .featureWanderingEnabled = true,
          .featureCloseFollowUpEnabled = false,
          .featureCloseFollowUpAlways = true,
          .featureCloseFollowUpWindowMinutes = 25,
          .featureWeeklyReportEnabled = true,
          .featureMonthlyReportEnabled = false,
          .featureYearlyReportEnabled = true,
          .weeklyReportDayOfWeek = 3,
          .timezone = "Europe/Brussels",
          .organizationLabel = "home",
          .authorizedUserOIDList = std::vector<std::string>{"u1", "u2"},
          .migrationId = "m1",
          .isReadyForMigration = true};
}

TEST(RoomsetUpdateDataTest, EachGenerationIsSentTheMembersItsRequestHas) {
  const RoomsetUpdateData d = everyMember();
  // The core server has no migration flag, the open API no follow-up "always", window or migration identifier.
  EXPECT_EQ(
      d.toUlvicoreRequest().toJson().dump(),
      R"({"label":"Aile Nord","location":{"building":"B","level":"2"},"featureFallEnabled":true,"featureBedexitEnabled":false,"featureLongTermMissingEnabled":true,"featureNoBedReturnEnabled":false,"featureWanderingEnabled":true,"featureCloseFollowUpEnabled":false,"featureCloseFollowUpAlways":true,"featureCloseFollowUpWindowMinutes":25,"featureWeeklyReportEnabled":true,"featureMonthlyReportEnabled":false,"featureYearlyReportEnabled":true,"weeklyReportDayOfWeek":3,"timezone":"Europe/Brussels","organizationLabel":"home","authorizedUserOIDList":["u1","u2"],"migrationId":"m1","oid":"RS1"})");
  EXPECT_EQ(
      d.toOpenapiRequest().toJson().dump(),
      R"({"oid":"RS1","label":"Aile Nord","location":{"building":"B","level":"2"},"featureFallEnabled":true,"featureBedexitEnabled":false,"featureLongTermMissingEnabled":true,"featureNoBedReturnEnabled":false,"featureWanderingEnabled":true,"featureCloseFollowUpEnabled":false,"featureWeeklyReportEnabled":true,"featureMonthlyReportEnabled":false,"featureYearlyReportEnabled":true,"weeklyReportDayOfWeek":3,"timezone":"Europe/Brussels","organizationLabel":"home","authorizedUserOIDList":["u1","u2"],"isReadyForMigration":true})");
  EXPECT_EQ(
      d.toJson().dump(),
      R"({"oid":"RS1","label":"Aile Nord","location":{"building":"B","level":"2"},"featureFallEnabled":true,"featureBedexitEnabled":false,"featureLongTermMissingEnabled":true,"featureNoBedReturnEnabled":false,"featureWanderingEnabled":true,"featureCloseFollowUpEnabled":false,"featureCloseFollowUpAlways":true,"featureCloseFollowUpWindowMinutes":25,"featureWeeklyReportEnabled":true,"featureMonthlyReportEnabled":false,"featureYearlyReportEnabled":true,"weeklyReportDayOfWeek":3,"timezone":"Europe/Brussels","organizationLabel":"home","authorizedUserOIDList":["u1","u2"],"migrationId":"m1","isReadyForMigration":true})");
  EXPECT_EQ(
      d.toString(),
      R"(RoomsetUpdateData(oid: RS1, label: Aile Nord, location: LocationData(building: B, level: 2), featureFallEnabled: true, featureBedexitEnabled: false, featureLongTermMissingEnabled: true, featureNoBedReturnEnabled: false, featureWanderingEnabled: true, featureCloseFollowUpEnabled: false, featureCloseFollowUpAlways: true, featureCloseFollowUpWindowMinutes: 25, featureWeeklyReportEnabled: true, featureMonthlyReportEnabled: false, featureYearlyReportEnabled: true, weeklyReportDayOfWeek: 3, timezone: Europe/Brussels, organizationLabel: home, authorizedUserOIDList: ["u1","u2"], roomList: null, migrationId: m1, isReadyForMigration: true))");
}

class RoomsetUpdateCacheTest : public test::FleetUseCaseTest {
 protected:
  UpdateRoomsetUseCase update{fleet, clients};
};

// Everything but the identifier and the follow-up "always" and window, which the held record keeps.
TEST_F(RoomsetUpdateCacheTest, ASuccessWritesTheSettingsIntoTheHeldRecord) {
  const RoomsetUpdateData d = everyMember();
  auto unit = roomsetOf(coreOrg("org"), "RS1", "x");
  unit->SourceDTO_Roomset().set(
      coreUrl, ulvicore::PutRoomsetCreateRequest{.createdAt = ulvi::wire::parseDateTime("2024-01-02T03:04:05Z"),
                                                 .label = "Old",
                                                 .featureCloseFollowUpAlways = false,
                                                 .featureCloseFollowUpWindowMinutes = 10,
                                                 .oid = "RS1",
                                                 .version = 4});
  server.route("POST", "/core/roomset", Reply::json(R"({"data":{"oid":"RS1"}})"));
  ASSERT_TRUE(run(update.execute(d)).success);
  EXPECT_EQ(
      std::get<ulvicore::PutRoomsetCreateRequest>(*unit->SourceDTO_Roomset().get(coreUrl)).toJson().dump(),
      R"({"createdAt":"2024-01-02T03:04:05.000Z","label":"Aile Nord","location":{"building":"B","level":"2"},"featureFallEnabled":true,"featureBedexitEnabled":false,"featureLongTermMissingEnabled":true,"featureNoBedReturnEnabled":false,"featureWanderingEnabled":true,"featureCloseFollowUpEnabled":false,"featureCloseFollowUpAlways":false,"featureCloseFollowUpWindowMinutes":10,"featureWeeklyReportEnabled":true,"featureMonthlyReportEnabled":false,"featureYearlyReportEnabled":true,"weeklyReportDayOfWeek":3,"timezone":"Europe/Brussels","organizationLabel":"home","authorizedUserOIDList":["u1","u2"],"migrationId":"m1","oid":"RS1","version":4})");

  auto openUnit = roomsetOf(openOrg("open"), "RS1", "y");
  openUnit->SourceDTO_Roomset().set(openUrl,
                                    openapi::PutRoomsetCreateRequest{.oid = "RS1", .version = 4, .label = "Old"});
  server.route("POST", "/open/roomset", Reply::json(R"({"oid":"RS1"})"));
  ASSERT_TRUE(run(update.execute(d)).success);
  EXPECT_EQ(
      std::get<openapi::PutRoomsetCreateRequest>(*openUnit->SourceDTO_Roomset().get(openUrl)).toJson().dump(),
      R"({"oid":"RS1","version":4,"label":"Aile Nord","location":{"building":"B","level":"2"},"featureFallEnabled":true,"featureBedexitEnabled":false,"featureLongTermMissingEnabled":true,"featureNoBedReturnEnabled":false,"featureWanderingEnabled":true,"featureCloseFollowUpEnabled":false,"featureWeeklyReportEnabled":true,"featureMonthlyReportEnabled":false,"featureYearlyReportEnabled":true,"weeklyReportDayOfWeek":3,"timezone":"Europe/Brussels","organizationLabel":"home","authorizedUserOIDList":["u1","u2"],"isReadyForMigration":true})");
}

// Each member read from a best record that has it; the follow-up "always" and window from the unit's own reading.
TEST_F(RoomsetUpdateCacheTest, ReadsBackWhatEachGenerationWasSent) {
  const RoomsetUpdateData d = everyMember();
  RoomsetUpdateData core = d;
  core.isReadyForMigration.reset();
  auto unit = roomsetOf(coreOrg("org"), "RS1", "x");
  unit->SourceDTO_Roomset().set(coreUrl, d.toUlvicoreRequest());
  EXPECT_EQ(RoomsetUpdateData::fromObservableRoomset(*unit), core);
  unit->SourceDTO_Roomset().set(coreUrl, ulvicore::Roomset::fromJson(d.toUlvicoreRequest().toJson()));
  EXPECT_EQ(RoomsetUpdateData::fromObservableRoomset(*unit), core);

  RoomsetUpdateData open = d;
  open.migrationId.reset();
  open.featureCloseFollowUpWindowMinutes = 10;
  auto openUnit = roomsetOf(openOrg("open"), "RS2", "y");
  openUnit->SourceDTO_Roomset().set(openUrl, d.toOpenapiRequest());
  EXPECT_EQ(RoomsetUpdateData::fromObservableRoomset(*openUnit), open);
}

}  // namespace
}  // namespace ulvi::usecase
