// Room updates and room moves against the loopback server, over a core organization of the fleet world.
#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"

namespace ulvi::usecase {
namespace {

using base::json::Json;
using tevra::test::Reply;

class RoomUpdateTest : public test::FleetUseCaseTest {
 protected:
  std::shared_ptr<ObservableOrganization> org = coreOrg("org");
  std::shared_ptr<ObservableRoomset> unit = roomsetOf(org, "RS1", "Unit 1");
  UpdateRoomUseCase update{fleet};

  const ulvicore::Room& held(const std::shared_ptr<ObservableRoom>& room) {
    return std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
  }
};

struct BodyCase {
  const char* name;
  RoomUpdateData data;
  const char* body;
};

TEST_F(RoomUpdateTest, SendsOnlyTheFieldsThatAreSet) {
  const BodyCase cases[] = {
      {"position only", {.dashboardPosition = 3}, R"({"oid":"R1","dashboardPosition":3})"},
      {"label only", {.label = "Chambre 12"}, R"({"oid":"R1","label":"Chambre 12"})"},
      {"French override only",
       {.spokenTextOverride = RoomUpdateMultilingualSpokenTextOverride{.fr = "douze"}},
       R"({"oid":"R1","spokenTextOverride":{"fr":"douze"}})"},
      {"German is sent too",
       {.spokenTextOverride = RoomUpdateMultilingualSpokenTextOverride{.en = "twelve", .de = "zwölf"}},
       R"({"oid":"R1","spokenTextOverride":{"en":"twelve","de":"zwölf"}})"},
  };
  server.route("POST", "/core/room", Reply::json(R"({"data":null})"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    auto room = roomIn(org, unit, "R1");
    RoomUpdateData data = c.data;
    data.room = room;
    auto result = run(update.execute(data));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "Room updated successfully");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(Json::parse(server.requests()[0].body), Json::parse(c.body));
  }
}

TEST_F(RoomUpdateTest, ASuccessRewritesTheCachedRecord) {
  auto room = roomIn(org, unit, "R1");
  server.route("POST", "/core/room", Reply::json("{}"));
  auto data = RoomUpdateData::fromObservableRoom(room);
  data.label = "Chambre 12";
  data.spokenTextOverride = RoomUpdateMultilingualSpokenTextOverride{.nl = "twaalf"};
  EXPECT_TRUE(run(update.execute(data)).success);
  EXPECT_EQ(held(room).label, "Chambre 12");
  EXPECT_EQ(held(room).spokenTextOverride->nl, "twaalf");
  EXPECT_EQ(room->label(), "Chambre 12");
}

TEST_F(RoomUpdateTest, FailuresLeaveTheCacheAndSayWhy) {
  auto room = roomIn(org, unit, "R1");
  server.route("POST", "/core/room", Reply::json(R"({"code":2001})", 404));
  auto refused = run(update.execute({.room = room, .label = "New"}));
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.message, "API returned status 404");
  EXPECT_EQ(refused.statusCode, 404);
  EXPECT_NE(shownPopup(), "");
  EXPECT_FALSE(held(room).label.has_value());

  // A room no server reports: nothing is sent.
  server.clearRequests();
  auto bare = std::make_shared<ObservableRoom>();
  bare->setOid("X");
  auto unsent = run(update.execute({.room = bare, .label = "New"}));
  EXPECT_FALSE(unsent.success);
  EXPECT_TRUE(unsent.message.starts_with("Error updating room: "));
  EXPECT_FALSE(unsent.statusCode);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(RoomUpdateTest, FromObservableRoomRepeatsTheRecordAndNeedsOne) {
  auto room = roomIn(org, unit, "R1");
  auto r = held(room);
  r.label = "Chambre 1";
  r.externalID = "EXT-1";
  r.dashboardPosition = 4;
  room->SourceDTO_Rooms().set(coreUrl, r);
  const auto data = RoomUpdateData::fromObservableRoom(room);
  EXPECT_EQ(Json::parse(data.toUlvicoreRequest().toJson().dump()),
            Json::parse(R"({"oid":"R1","dashboardPosition":4,"label":"Chambre 1","externalID":"EXT-1"})"));
  EXPECT_THROW(RoomUpdateData::fromObservableRoom(std::make_shared<ObservableRoom>()), std::runtime_error);
}

class RoomMoveTest : public test::FleetUseCaseTest {
 protected:
  std::shared_ptr<ObservableOrganization> org = coreOrg("org");
  std::shared_ptr<ObservableRoomset> from = roomsetOf(org, "RS1", "Unit 1");
  std::shared_ptr<ObservableRoomset> to = roomsetOf(org, "RS2", "Unit 2");
  MoveRoomToRoomsetUseCase move;
};

TEST_F(RoomMoveTest, SendsBothIdentifiersAndRefilesEveryIdentifierOfTheRoom) {
  auto room = roomIn(org, from, "R1");
  auto record = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
  record.migrationId = "old-R1";
  room->SourceDTO_Rooms().set(coreUrl, record);
  from->SourceDTO_RoomRefs().set(coreUrl, {"R1", "old-R1", "R9"});
  server.route("POST", "/core/room", Reply::json(R"({"data":{"oid":"R1"}})"));

  auto result = run(move.execute({.room = room, .targetRoomset = to, .currentOrganization = org}));
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.message, R"(Room moved successfully from "Unit 1" to "Unit 2")");
  EXPECT_EQ(result.responseData, Json::parse(R"({"data":{"oid":"R1"}})"));
  ASSERT_EQ(server.requestsTo("/core/room").size(), 1u);
  EXPECT_EQ(Json::parse(server.requests()[0].body), Json::parse(R"({"oid":"R1","roomsetOID":"RS2"})"));
  EXPECT_EQ(refsOf(from->SourceDTO_RoomRefs(), coreUrl), std::vector<std::string>{"R9"});
  EXPECT_EQ(refsOf(to->SourceDTO_RoomRefs(), coreUrl), std::vector<std::string>{"R1"});
  EXPECT_FALSE(from->dtoRooms().contains(room));
  EXPECT_EQ(to->dtoRooms().size(), 1u);
}

TEST_F(RoomMoveTest, NothingIsSentForTheSameRoomsetAnUnlistedRoomOrAServerlessTarget) {
  auto room = roomIn(org, from, "R1");
  auto same = run(move.execute({.room = room, .targetRoomset = from, .currentOrganization = org}));
  EXPECT_EQ(same.message, "Room is already in the target roomset");

  auto stray = coreRoom("R7");
  stray->setOid("R7");
  auto unlisted = run(move.execute({.room = stray, .targetRoomset = to, .currentOrganization = org}));
  EXPECT_EQ(unlisted.message, "Current roomset not found for room: R7");

  // A target whose organization the fleet does not know has no server key.
  auto orphan = std::make_shared<ObservableRoomset>(fleet);
  orphan->setOid("RS3");
  auto serverless = run(move.execute({.room = room, .targetRoomset = orphan, .currentOrganization = org}));
  EXPECT_FALSE(serverless.success);
  EXPECT_TRUE(serverless.message.starts_with("Error moving room: ")) << serverless.message;
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(from->dtoRooms().contains(room));
}

TEST_F(RoomMoveTest, MoveAndRenameFilesTheRoomUnderEveryKeyAndRenamesIt) {
  auto room = roomIn(org, from, "R1");
  to->SourceDTO_RoomRefs().set(brokerUrl, {"R5"});
  server.route("POST", "/core/room", Reply::json("{}"));
  MoveAndRenameRoomToRoomsetUseCase rename;
  auto result =
      run(rename.execute({.room = room, .targetRoomset = to, .currentOrganization = org, .newRoomLabel = "Chambre 3"}));
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Json::parse(server.requests()[0].body),
            Json::parse(R"({"oid":"R1","roomsetOID":"RS2","label":"Chambre 3"})"));
  EXPECT_EQ(refsOf(to->SourceDTO_RoomRefs(), coreUrl), std::vector<std::string>{"R1"});
  EXPECT_EQ(refsOf(to->SourceDTO_RoomRefs(), brokerUrl), (std::vector<std::string>{"R5", "R1"}));
  EXPECT_EQ(refsOf(org->SourceDTO_RoomRefs(), brokerUrl), std::vector<std::string>{"R1"});
  EXPECT_TRUE(refsOf(from->SourceDTO_RoomRefs(), coreUrl).empty());
  EXPECT_EQ(room->label(), "Chambre 3");
  EXPECT_TRUE(from->dtoRooms().contains(room));  // the lists are left to the next synchronisation
}

}  // namespace
}  // namespace ulvi::usecase
