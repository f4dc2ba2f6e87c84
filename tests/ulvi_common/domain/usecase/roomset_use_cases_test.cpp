// Roomset creation, update and deletion against the loopback server, over the fleet world.
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/services/request_failure.h"

namespace ulvi::usecase {
namespace {

using base::json::Json;
using tevra::test::Reply;

class RoomsetTest : public test::FleetUseCaseTest {
 protected:
  CreateRoomSetUseCase create{fleet, clients};
  UpdateRoomsetUseCase update{fleet, clients};
  DeleteRoomSetUseCase remove{fleet, clients};

  RoomsetCreateData newUnit() {
    return {.label = "Unit 3",
            .featureBedexitEnabled = true,
            .featureCloseFollowUpAlways = false,
            .timezone = "Europe/Brussels",
            .organizationLabel = "org"};
  }
};

TEST_F(RoomsetTest, CreationOnACoreOrganizationAddsTheRoomsetAndItsReference) {
  auto org = coreOrg("org");
  server.route("PUT", "/core/roomset", Reply::json(R"({"data":{"oid":"RS9","label":"Unit 3"}})"));
  auto result = run(create.execute(newUnit()));
  ASSERT_TRUE(result.success) << result.toString();
  ASSERT_TRUE(result.roomset);
  EXPECT_EQ(result.roomset->oid(), "RS9");
  EXPECT_EQ(Json::parse(server.requests()[0].body),
            Json::parse(R"({"label":"Unit 3","featureBedexitEnabled":true,"featureCloseFollowUpAlways":false,
                            "timezone":"Europe/Brussels","organizationLabel":"org"})"));
  EXPECT_TRUE(org->dtoRoomsets().contains(result.roomset));
  EXPECT_EQ(refsOf(org->SourceDTO_RoomsetRefs(), coreUrl), std::vector<std::string>{"RS9"});
  EXPECT_TRUE(result.roomset->SourceDTO_Roomset().contains(coreUrl));

  // Created again under a known oid: listed once more, the references unchanged.
  auto again = run(create.execute(newUnit()));
  ASSERT_TRUE(again.success);
  EXPECT_EQ(org->dtoRoomsets().size(), 2u);
  EXPECT_EQ(refsOf(org->SourceDTO_RoomsetRefs(), coreUrl), std::vector<std::string>{"RS9"});
}

TEST_F(RoomsetTest, ACoreAnswerWithoutOidGoesThroughItsJsonAndAnOpenOneToTheConfiguredClient) {
  auto org = coreOrg("org");
  server.route("PUT", "/core/roomset", Reply::json(R"({"data":{"label":"Unit 3"}})"));
  auto result = run(create.execute(newUnit()));
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.roomset->oid(), "");
  EXPECT_EQ(org->dtoRoomsets().size(), 1u);
  EXPECT_TRUE(refsOf(org->SourceDTO_RoomsetRefs(), coreUrl).empty());

  // An open API organization: the configured open API, which never gets the follow-up "always".
  auto open = openOrg("open-org");
  server.route("PUT", "/open/roomset", Reply::json(R"({"oid":"O1"})"));
  auto opened = run(create.execute(newUnit()));
  ASSERT_TRUE(opened.success) << opened.toString();
  EXPECT_EQ(opened.roomset->oid(), "O1");
  const auto sent = Json::parse(server.requestsTo("/open/roomset").at(0).body);
  EXPECT_FALSE(sent.contains("featureCloseFollowUpAlways"));
  EXPECT_EQ(refsOf(open->SourceDTO_RoomsetRefs(), openUrl), std::vector<std::string>{"O1"});
}

TEST_F(RoomsetTest, CreationChecksItsInputsAndReportsRefusals) {
  auto empty = newUnit();
  empty.label = "";
  EXPECT_EQ(run(create.execute(empty)).message, "Roomset label is required");
  EXPECT_EQ(run(create.execute(newUnit())).message, "No current organization selected");
  EXPECT_TRUE(server.requests().empty());

  coreOrg("org");
  server.route("PUT", "/core/roomset", Reply::json(R"({"code":5001})", 400));
  auto refused = run(create.execute(newUnit()));
  EXPECT_EQ(refused.message, "API returned status 400");
  EXPECT_EQ(refused.responseData, R"({"code":5001})");
}

struct DeleteCase {
  int status;
  bool success;
  bool removed;
  std::optional<std::string> message;
};

TEST_F(RoomsetTest, DeletionCountsGoneAsDoneAndOtherSuccessesAsFailures) {
  const DeleteCase cases[] = {
      {200, true, true, std::nullopt},
      {204, true, true, std::nullopt},
      {404, true, true, std::nullopt},
      {202, false, false, "API returned status 202"},
      {500, false, false, "API returned status 500"},
      {409, false, false, "API returned status 409"},  // still holds rooms: the screen says so, no popup
  };
  auto org = coreOrg("org");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ErrorDisplayService::resetForTesting();
    auto unit = roomsetOf(org, "RS1", "Unit 1");
    server.route("DELETE", "/core/roomset/RS1", Reply::json(c.status == 204 ? "" : R"({"data":true})", c.status));
    auto result = run(remove.execute("RS1"));
    EXPECT_EQ(result.success, c.success);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.holdsRooms, c.status == 409);
    EXPECT_EQ(org->dtoRoomsets().contains(unit), !c.removed);
    EXPECT_EQ(listed(refsOf(org->SourceDTO_RoomsetRefs(), coreUrl), "RS1"), !c.removed);
    // Only a refusal shows a popup; an unexpected success is quiet.
    EXPECT_EQ(shownPopup().empty(), c.status != 500);
    org->dtoRoomsets().clear();
    org->SourceDTO_RoomsetRefs().clear();
  }
}

TEST_F(RoomsetTest, UpdatePatchesACreationRecordButKeepsItsFollowUpWindow) {
  auto org = coreOrg("org");
  auto unit = roomsetOf(org, "RS1", "Unit 1");
  unit->SourceDTO_Roomset().set(
      coreUrl, ulvicore::PutRoomsetCreateRequest{.label = "Unit 1",
                                                 .featureCloseFollowUpWindowMinutes = 10,
                                                 .authorizedUserOIDList = std::vector<std::string>{"u1"},
                                                 .oid = "RS1"});
  server.route("POST", "/core/roomset", Reply::json(R"({"data":{"oid":"RS1","label":"Renamed"}})"));
  auto data = RoomsetUpdateData::fromObservableRoomset(*unit);
  EXPECT_EQ(data.featureCloseFollowUpWindowMinutes, 10);
  data.label = "Renamed";
  data.featureCloseFollowUpWindowMinutes = 30;
  auto result = run(update.execute(data));
  ASSERT_TRUE(result.success) << result.toString();
  EXPECT_EQ(result.message, "Roomset updated successfully");
  EXPECT_EQ(Json::parse(server.requests()[0].body).at("featureCloseFollowUpWindowMinutes"), 30);
  const auto& held = std::get<ulvicore::PutRoomsetCreateRequest>(*unit->SourceDTO_Roomset().get(coreUrl));
  EXPECT_EQ(held.label, "Renamed");
  EXPECT_EQ(held.featureCloseFollowUpWindowMinutes, 10);
  EXPECT_EQ(held.authorizedUserOIDList, std::vector<std::string>{"u1"});

  EXPECT_THROW(RoomsetUpdateData::fromObservableRoomset(ObservableRoomset(fleet)), std::runtime_error);
}

// Every failed update carries its cause and leaves the live record as it was; a 2xx answer without the roomset it
// should return is no success (the server may hold the change, nothing says it does). attempt shows nothing,
// execute the cause's message once.
TEST_F(RoomsetTest, AFailedUpdateSaysWhyAndLeavesTheLiveRecord) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    FailureCause cause;
  };
  const Case cases[] = {
      {"empty 2xx", 200, "", FailureCause::unreadable},
      {"2xx without data", 200, R"({"status":200})", FailureCause::unreadable},
      {"half a body", 200, R"({"data":{"oid":"RS1","lab)", FailureCause::unreadable},
      {"session ended", 401, R"({"code":401})", FailureCause::signedOut},
      {"refused", 403, R"({"message":"not allowed to change this roomset"})", FailureCause::refused},
      {"server error", 500, R"({"status":500})", FailureCause::refused},
  };
  auto org = coreOrg("org");
  auto unit = roomsetOf(org, "RS1", "Unit 1");
  unit->SourceDTO_Roomset().set(coreUrl, ulvicore::PutRoomsetCreateRequest{.label = "Unit 1", .oid = "RS1"});
  auto data = RoomsetUpdateData::fromObservableRoomset(*unit);
  data.label = "Renamed";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ErrorDisplayService::resetForTesting();
    server.route("POST", "/core/roomset", Reply::json(c.body, c.status));
    auto quiet = run(update.attempt(data));
    EXPECT_FALSE(quiet.success);
    ASSERT_TRUE(quiet.why);
    EXPECT_EQ(quiet.why->cause, c.cause);
    EXPECT_EQ(shownPopup(), "");
    auto told = run(update.execute(data));
    EXPECT_FALSE(told.success);
    EXPECT_EQ(shownPopup(), told.why->message({}));
    const auto& held = std::get<ulvicore::PutRoomsetCreateRequest>(*unit->SourceDTO_Roomset().get(coreUrl));
    EXPECT_EQ(held.label, "Unit 1");
  }

  // Nothing listens: the servers do not answer.
  server.stopListening();
  auto unreachable = run(update.attempt(data));
  ASSERT_TRUE(unreachable.why);
  EXPECT_EQ(unreachable.why->cause, FailureCause::unreachable);
}

}  // namespace
}  // namespace ulvi::usecase
