// The core-server fleet poller against a loopback server: the request bodies of a full and an incremental
// poll, the merge into the fleet store, a poller disposed during its poll, the cleanup guard, records and answers that
// do not read, a room action that outlives the room's care unit; after an outage, the end of a gate wait, a full poll
// when a stream opens again and the records of the logistic instance once it stands aside.
#include <gtest/gtest.h>

#include <variant>

#include "base/async/broadcast.h"
#include "base/async/completer.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/api/syncer/sp/fleet/fleet_sync_fixture.h"
#include "ulvi_common/core/models/interfaces/update_detection_settings_use_case_interface.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi::syncer::test {
namespace {

using base::json::Json;

class UlvicoreFleetTest : public FleetSyncTest {
 protected:
  static std::vector<Json> roomsets(int n, int rooms = 1) {
    std::vector<Json> out;
    for (int i = 1; i <= n; ++i) out.push_back(coreRoomset("rs" + std::to_string(i), "acme", rooms));
    return out;
  }
};

TEST_F(UlvicoreFleetTest, FirstPollIsTheEmptyFormAndFillsTheStoreThenTheNextSendsTheVersions) {
  makeAcmeCurrent();
  answer("/logistic", pollAnswer({coreRoomset("rsA", "acme", 3), coreRoomset("rsB", "acme", 3)}));
  auto syncer = makeCore(logisticUrl);
  ASSERT_TRUE(syncer->sp_loading());
  syncer->_shortPollingImpl();  // a tick during the poll is dropped
  settle(*syncer);

  auto bodies = pollBodies("/logistic");
  ASSERT_EQ(bodies.size(), 1u);
  const auto first = server.requestsTo("/logistic/short-polling").at(0);
  EXPECT_EQ(first.body, R"({"roomsetList":[],"user":{"version":0},"augmented":true,"organizationLabel":"acme"})");
  EXPECT_EQ(first.headers.get("Authorization"), "Bearer jwt");
  EXPECT_EQ(first.headers.get("Content-Type"), "application/json");

  const auto acme = organization("acme");
  ASSERT_TRUE(acme);
  ASSERT_EQ(acme->dtoRoomsets().size(), 2u);
  for (const auto& rs : acme->dtoRoomsets().peek())
    EXPECT_TRUE(holding<ulvicore::Roomset>(rs->SourceDTO_Roomset().get(logisticUrl))) << rs->oid();
  ASSERT_EQ(acme->allRooms().size(), 6u);
  for (const auto& room : acme->allRooms().peek())
    EXPECT_TRUE(holding<ulvicore::Room>(room->SourceDTO_Rooms().get(logisticUrl))) << room->oid().value_or("?");
  EXPECT_EQ(refsOf(acme->SourceDTO_RoomsetRefs(), logisticUrl), (std::vector<std::string>{"rsA", "rsB"}));
  EXPECT_EQ(refsOf(acme->SourceDTO_RoomRefs(), logisticUrl).size(), 6u);
  EXPECT_TRUE(syncer->isInitialized());
  EXPECT_TRUE(syncer->detailsLoaded());
  EXPECT_EQ(messageLoads, 0);  // with the edition's broker switch on, the broker instance loads the messages
  EXPECT_TRUE(fleet->initialized());
  EXPECT_TRUE(loggedContaining("🚚 PERF: FLEET first-sync " + logisticUrl));
  EXPECT_EQ(syncer->sp_position(), 1);

  nextPoll(*syncer);
  bodies = pollBodies("/logistic");
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_FALSE(bodies[1].contains("augmented"));
  EXPECT_EQ(bodies[1], ulvicore::ShortPollRequest::incremental(*syncer->lastVersions(), "acme").toJson());
  ASSERT_EQ(bodies[1]["roomsetList"].size(), 2u);
  EXPECT_EQ(bodies[1]["roomsetList"][0]["roomList"][2],
            (Json{{"oid", "rsA-r3"}, {"version", 1}, {"admissionList", {{{"id", 103}, {"version", 3}}}}}));
}

// A restart of the syncers disposes the poller and closes its client while its poll is out (the migration flag
// of the details it asked beside the rooms can be the cause): the dispose cancels the request, so the poll ends
// without its answer (held by the server here, never sent), merges nothing and sends nothing more; its successor
// asks again. With an organization held before the poll, its details were asked beside the rooms, before the
// restart.
TEST_F(UlvicoreFleetTest, APollerDisposedDuringItsPollCancelsItMergesNothingAndSendsNoMore) {
  for (const bool organizationHeld : {true, false}) {
    SCOPED_TRACE(organizationHeld ? "organization held" : "no organization");
    logger_.clearLogHistory();
    const auto before = server.requestsTo("/logistic/organization").size();
    if (organizationHeld) makeAcmeCurrent();
    answer("/logistic", pollAnswer({coreRoomset("rsA", "acme", 2)}));
    holdNext("/logistic/short-polling");
    auto syncer = makeCore(logisticUrl);
    pumpUntil([&] { return heldAnswers() == 1 && (!organizationHeld || loggedContaining("Organization details:")); });
    const auto asked = server.requestsTo("/logistic/organization").size();
    EXPECT_EQ(asked - before, organizationHeld ? 1u : 0u);
    syncer->dispose();
    std::get<std::shared_ptr<ulvi_api::SwaggerUlvicore>>(syncer->api().client)->client()->close();
    settle(*syncer);  // ends with the answer still held: the request was cancelled
    releaseHeld();

    EXPECT_EQ(server.requestsTo("/logistic/organization").size(), asked);
    EXPECT_EQ(server.requestsTo("/logistic/short-polling").size(), 1u);
    EXPECT_TRUE(loggedContaining("disposed during the poll, nothing merged"));
    EXPECT_FALSE(loggedContaining("Error in _getOrganizations"));
    EXPECT_FALSE(loggedContaining("Error getting organization details"));
    const auto acme = organization("acme");
    EXPECT_TRUE(!acme || acme->allRooms().empty());
    EXPECT_FALSE(syncer->isInitialized());
    EXPECT_FALSE(syncer->firstAnswerPending());
    fleet->clearStore();
    server.clearRequests();
  }
}

// The first poll asks for the details as soon as an organization is held, beside the rooms (held before the poll,
// or coming while it is out, as the login's stand-in organization does): whether it is core-served is known before
// the rooms' answer, and the details are not asked again after it.
TEST_F(UlvicoreFleetTest, TheFirstDetailsGoBesideTheRooms) {
  organizationAnswer = R"({"status":200,"data":[{"organizationLabel":"acme","readyToMigrate":true}]})";
  for (const bool heldBefore : {true, false}) {
    SCOPED_TRACE(heldBefore ? "held before the poll" : "coming during the poll");
    logger_.clearLogHistory();
    const auto before = server.requestsTo("/logistic/organization").size();
    if (heldBefore) makeAcmeCurrent();
    answer("/logistic", pollAnswer({coreRoomset("rsA", "acme", 1)}));
    holdNext("/logistic/short-polling");
    auto syncer = makeCore(logisticUrl);
    pumpUntil([&] { return heldAnswers() == 1; });
    if (!heldBefore) makeAcmeCurrent();
    pumpUntil([&] { return loggedContaining("Stored organization acme"); });
    EXPECT_TRUE(organization("acme")->orgIsMigrated());
    EXPECT_FALSE(syncer->detailsLoaded());
    releaseHeld();
    settle(*syncer);
    EXPECT_EQ(server.requestsTo("/logistic/organization").size() - before, 1u);
    EXPECT_TRUE(syncer->detailsLoaded());
    EXPECT_EQ(organization("acme")->allRooms().size(), 1u);
    syncer->dispose();
    fleet->clearStore();
  }
}

TEST_F(UlvicoreFleetTest, ABrokerRoomWithTheMigrationIdOfAnOpenApiRoomJoinsIt) {
  makeAcmeCurrent();
  answer("/open", pollAnswer({openRoomset("old-rs", "acme", 1)}));
  auto open = makeOpen();
  scheduler_.advance(OldApiSPFleet::kFirstPollDelay);
  settle(*open);
  ASSERT_EQ(organization("acme")->allRooms().size(), 1u);

  Json core = coreRoomset("new-rs", "acme", 1);
  core["migrationId"] = "old-rs";
  core["roomList"][0]["oid"] = "new-r1";
  core["roomList"][0]["migrationId"] = "old-rs-r1";
  answer("/broker", pollAnswer({core}));
  auto broker = makeCore(brokerUrl);
  settle(*broker);

  const auto acme = organization("acme");
  ASSERT_EQ(acme->allRooms().size(), 1u);
  const auto room = acme->allRooms()[0];
  EXPECT_TRUE(holding<openapi::Room>(room->SourceDTO_Rooms().get(openUrl)));
  EXPECT_TRUE(holding<ulvicore::Room>(room->SourceDTO_Rooms().get(brokerUrl)));
  EXPECT_EQ(refsOf(acme->SourceDTO_RoomRefs(), brokerUrl), (std::vector<std::string>{"new-r1", "old-rs-r1"}));
  EXPECT_EQ(refsOf(acme->SourceDTO_RoomsetRefs(), brokerUrl), (std::vector<std::string>{"new-rs", "old-rs"}));
  EXPECT_EQ(messageLoads, 1);  // the broker instance is the primary core URL
}

// Both core servers report a migrated organization's rooms: a stay, sensor link or hardware record both report
// alike is held once, a different one by each record, and each record still reads what its own server sent.
TEST_F(UlvicoreFleetTest, WhatBothCoreServersReportAlikeIsHeldOnce) {
  makeAcmeCurrent();
  Json same = coreRoomset("rsA", "acme", 2);
  for (auto& room : same["roomList"]) {
    room["sensor"] = {{"status", true}, {"isOnline", 1}, {"settings", {{"enableFallDetection", true}}}};
    room["userSensor"] = {{"serialNumber", "S-1"}, {"wanSignal", -50}};
  }
  Json differs = same;
  differs["roomList"][1]["admissionList"][0]["version"] = 4;
  differs["roomList"][1]["sensor"]["isOnline"] = -1;
  differs["roomList"][1]["userSensor"]["wanSignal"] = -70;
  answer("/logistic", pollAnswer({same}));
  answer("/broker", pollAnswer({differs}));
  auto logistic = makeCore(logisticUrl);
  settle(*logistic);
  auto broker = makeCore(brokerUrl);
  settle(*broker);

  const auto acme = organization("acme");
  ASSERT_EQ(acme->allRooms().size(), 2u);
  auto record = [&](std::size_t room, const std::string& url) {
    const auto* held = holding<ulvicore::Room>(acme->allRooms()[room]->SourceDTO_Rooms().get(url));
    return held ? *held : ulvicore::Room{};
  };
  // The whole record too, when nothing differs.
  const auto& room0 = acme->allRooms()[0]->SourceDTO_Rooms();
  const auto& room1 = acme->allRooms()[1]->SourceDTO_Rooms();
  EXPECT_EQ(room0.get(logisticUrl), room0.get(brokerUrl));
  EXPECT_NE(room1.get(logisticUrl), room1.get(brokerUrl));
  const auto logistic0 = record(0, logisticUrl), broker0 = record(0, brokerUrl);
  const auto logistic1 = record(1, logisticUrl), broker1 = record(1, brokerUrl);
  ASSERT_EQ(broker0.admissionList.size(), 1u);
  ASSERT_TRUE(broker0.sensor && broker0.userSensor);
  EXPECT_TRUE(broker0.admissionList.sharesWith(logistic0.admissionList));
  EXPECT_TRUE(broker0.sensor.sharesWith(logistic0.sensor));
  EXPECT_TRUE(broker0.userSensor.sharesWith(logistic0.userSensor));
  EXPECT_FALSE(broker1.admissionList.sharesWith(logistic1.admissionList));
  EXPECT_FALSE(broker1.sensor.sharesWith(logistic1.sensor));
  EXPECT_FALSE(broker1.userSensor.sharesWith(logistic1.userSensor));
  EXPECT_EQ(logistic1.admissionList.front().version, 3);
  EXPECT_EQ(broker1.admissionList.front().version, 4);
  EXPECT_EQ(logistic1.sensor->isOnline, 1);
  EXPECT_EQ(broker1.sensor->isOnline, -1);
  EXPECT_EQ(logistic1.userSensor->wanSignal, -50);
  EXPECT_EQ(broker1.userSensor->wanSignal, -70);
  EXPECT_EQ(broker0.sensor->settings->enableFallDetection, true);
}

// The rooms of a held roomset or organization record, whichever kind of record it is.
template <class Held>
std::size_t heldRooms(const Held& held) {
  return std::visit(
      [](const auto& r) -> std::size_t {
        if constexpr (!requires { r.roomList; }) {
          return 0;
        } else if constexpr (requires { r.roomList.has_value(); }) {
          return r.roomList ? r.roomList->size() : 0;
        } else {
          return r.roomList.size();
        }
      },
      held);
}

std::vector<std::string> oidsOf(const RoomList& rooms) {
  std::vector<std::string> out;
  for (const auto& room : rooms.peek()) out.push_back(room->oid().value_or("?"));
  return out;
}

// Each room's record is held once, by the room's model: after either poller's merge, and after a second full
// answer, the held roomset and organization records keep no room list, and each care unit still finds its rooms.
TEST_F(UlvicoreFleetTest, HeldRoomsetRecordsKeepNoRoomListAndTheUnitsStillFindTheirRooms) {
  makeAcmeCurrent();
  answer("/open", pollAnswer({openRoomset("rsO", "acme", 2)}));
  auto open = makeOpen();
  scheduler_.advance(OldApiSPFleet::kFirstPollDelay);
  settle(*open);
  answer("/logistic", pollAnswer({coreRoomset("rsA", "acme", 3), coreRoomset("rsB", "acme", 1)}));
  auto core = makeCore(logisticUrl);
  settle(*core);
  nextPoll(*core);

  const auto acme = organization("acme");
  ASSERT_TRUE(acme);
  struct Unit {
    std::string oid, url;
    std::vector<std::string> rooms;
  };
  for (const Unit& unit :
       {Unit{"rsO", openUrl, {"rsO-r1", "rsO-r2"}}, Unit{"rsA", logisticUrl, {"rsA-r1", "rsA-r2", "rsA-r3"}},
        Unit{"rsB", logisticUrl, {"rsB-r1"}}}) {
    SCOPED_TRACE(unit.oid);
    std::shared_ptr<ObservableRoomset> roomset;
    for (const auto& rs : acme->dtoRoomsets().peek())
      if (rs->oid() == unit.oid) roomset = rs;
    ASSERT_TRUE(roomset);
    const auto* held = roomset->SourceDTO_Roomset().get(unit.url);
    ASSERT_TRUE(held);
    EXPECT_EQ(heldRooms(*held), 0u);
    EXPECT_EQ(std::visit([](const auto& r) { return r.label; }, *held), "Unit " + unit.oid);
    EXPECT_EQ(oidsOf(*roomset->getRooms(unit.url)), unit.rooms);
  }
  for (const auto& url : {openUrl, logisticUrl}) {
    const auto* held = acme->SourceDTO_Organization().get(url);
    ASSERT_TRUE(held) << url;
    EXPECT_EQ(heldRooms(*held), 0u) << url;
  }
  EXPECT_EQ(acme->allRooms().size(), 6u);
}

// Ten roomsets known to the source; a later full answer holds some of them.
TEST_F(UlvicoreFleetTest, AFullAnswerFarBelowTheKnownRoomsetsRemovesNothing) {
  struct Case {
    int answered;
    std::size_t remaining;
    const char* line;
  };
  for (const Case c : {Case{1, 10, "⚠️ PROTECTION: Réponse API suspecte (1/10 roomsets)"},
                       Case{2, 10, "⚠️ PROTECTION: Réponse API suspecte (2/10 roomsets)"},
                       Case{3, 3, "🧹 CLEANUP UlviCore: Removed 7 deleted roomsets from cache"}}) {
    SCOPED_TRACE(c.answered);
    fleet->clearStore();
    makeAcmeCurrent();
    answer("/logistic", pollAnswer(roomsets(10)));
    auto syncer = makeCore(logisticUrl);
    settle(*syncer);
    ASSERT_EQ(organization("acme")->dtoRoomsets().size(), 10u);

    answer("/logistic", pollAnswer(roomsets(c.answered)));
    syncer->setSp_position(0);
    logger_.clearLogHistory();
    nextPoll(*syncer);
    EXPECT_EQ(organization("acme")->dtoRoomsets().size(), c.remaining);
    EXPECT_EQ(organization("acme")->allRooms().size(), 10u);  // rooms stay in the pool
    EXPECT_TRUE(loggedContaining(c.line));
    syncer->dispose();
  }
}

// One value of the wrong type costs its room, or its care unit when it is the care unit's own, never the answer:
// what was left out keeps its held record (a full poll's cleanup counts the care unit as answered), the rest
// is merged, the fault is logged by its path once while it lasts, and the syncer says its data was at fault and
// which care unit it could not read. A flag of the wrong type costs nothing: it reads as absent and is logged.
TEST_F(UlvicoreFleetTest, ARecordThatDoesNotReadIsLeftOutWithItsHeldOneKeptAndTheRestMerged) {
  makeAcmeCurrent();
  answer("/logistic",
         pollAnswer({coreRoomset("rsA", "acme", 2), coreRoomset("rsB", "acme", 1), coreRoomset("rsC", "acme", 1)}));
  auto syncer = makeCore(logisticUrl);
  settle(*syncer);
  auto roomRecord = [&](const std::string& oid) -> std::optional<ulvicore::Room> {
    for (const auto& room : organization("acme")->allRooms().peek())
      if (room->oid() == oid)
        if (const auto* r = holding<ulvicore::Room>(room->SourceDTO_Rooms().get(logisticUrl))) return *r;
    return std::nullopt;
  };
  auto roomsetRecord = [&](const std::string& oid) -> std::optional<ulvicore::Roomset> {
    for (const auto& rs : organization("acme")->dtoRoomsets().peek())
      if (rs->oid() == oid)
        if (const auto* r = holding<ulvicore::Roomset>(rs->SourceDTO_Roomset().get(logisticUrl))) return *r;
    return std::nullopt;
  };
  const auto heldRoom = roomRecord("rsA-r2");
  const auto heldRoomset = roomsetRecord("rsB");
  ASSERT_TRUE(heldRoom && heldRoomset);
  EXPECT_FALSE(syncer->sp_dataFault());

  Json a = coreRoomset("rsA", "acme", 2);
  a["roomList"][0]["label"] = "Renamed";
  a["roomList"][1]["label"] = Json{{"secret", "resident name"}};         // a label that is not a text
  a["roomList"][0]["sensor"]["settings"]["enableBedExitDetection"] = 1;  // a flag: read as absent
  Json b = coreRoomset("rsB", "acme", 1);
  b["location"] = "north";  // the care unit's own value
  b["roomList"][0]["label"] = "Renamed";
  Json c = coreRoomset("rsC", "acme", 1);
  c["featureFallEnabled"] = 1;  // the care unit's own flag: read as absent
  c["roomList"][0]["label"] = "Renamed";
  answer("/logistic", pollAnswer({a, b, c, coreRoomset("rsD", "acme", 1)}));
  syncer->setSp_position(0);  // a full poll: its cleanup runs
  logger_.clearLogHistory();
  nextPoll(*syncer);

  const auto acme = organization("acme");
  EXPECT_EQ(acme->dtoRoomsets().size(), 4u);
  EXPECT_EQ(roomRecord("rsA-r1")->label, "Renamed");
  EXPECT_EQ(roomRecord("rsA-r2"), heldRoom);
  EXPECT_EQ(roomsetRecord("rsB"), heldRoomset);
  EXPECT_EQ(roomRecord("rsB-r1")->label, "Room 1");
  EXPECT_EQ(roomRecord("rsC-r1")->label, "Renamed");
  EXPECT_TRUE(roomRecord("rsD-r1"));
  EXPECT_TRUE(loggedContaining("data.roomsetList[0].roomList[1].label: expected"));
  EXPECT_TRUE(loggedContaining("data.roomsetList[1].location: expected"));
  EXPECT_TRUE(loggedContaining("data.roomsetList[0]: ulvicore::RoomSensorSettings.enableBedExitDetection: expected"));
  EXPECT_TRUE(loggedContaining("data.roomsetList[2]: ulvicore::Roomset.featureFallEnabled: expected"));
  EXPECT_EQ(syncer->sp_unreadCareUnits(), std::vector<std::string>{"Unit rsB"});
  EXPECT_FALSE(loggedContaining("resident name"));
  EXPECT_FALSE(loggedContaining("Removed deleted roomset"));
  EXPECT_TRUE(syncer->sp_dataFault());
  // The next poll claims only what was read: the room and the care unit left out are not in its versions.
  ASSERT_TRUE(syncer->lastVersions());
  ASSERT_EQ(syncer->lastVersions()->size(), 3u);
  EXPECT_EQ((*syncer->lastVersions())[0].roomList.size(), 1u);

  logger_.clearLogHistory();
  nextPoll(*syncer);
  EXPECT_FALSE(loggedContaining("roomList[1].label")) << "logged again";
  EXPECT_EQ(pollBodies("/logistic").back()["roomsetList"].size(), 3u);

  answer("/logistic", pollAnswer({coreRoomset("rsA", "acme", 2), coreRoomset("rsB", "acme", 1)}));
  nextPoll(*syncer);
  EXPECT_EQ(roomRecord("rsA-r2")->label, "Room 2");
  EXPECT_FALSE(syncer->sp_dataFault());
  EXPECT_TRUE(syncer->sp_unreadCareUnits().empty());
}

TEST_F(UlvicoreFleetTest, AnAnswerThatDoesNotReadAsAWholeOrHidesWhichCareUnitWasLeftOutRemovesNothing) {
  struct Case {
    const char* name;
    std::string body;
    const char* line;
    std::size_t merged;  // roomsets whose records are the new ones
  };
  Json renamed = coreRoomset("rs1", "acme", 1);
  renamed["roomList"][0]["label"] = "Renamed";
  const Case cases[] = {
      {"not JSON", R"({"status":200,"data":{"roomsetList":[)", "answer is not JSON", 0},
      {"empty", "", "answer is not JSON", 0},
      {"data a text", R"({"status":200,"data":"none"})", "unreadable answer at data: expected an object", 0},
      {"list a map", R"({"status":200,"data":{"roomsetList":{}}})", "unreadable answer at data.roomsetList", 0},
      {"a care unit without a readable oid", pollAnswer({Json{{"oid", 7}}, renamed}),
       "data.roomsetList[0].oid: expected", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fleet->clearStore();
    makeAcmeCurrent();
    answer("/logistic", pollAnswer(roomsets(3)));
    // What the servers-away sign hears of each poll: an answer that does not decode is a failed exchange.
    std::vector<PollExchange> heard;
    auto syncer = makeCore(logisticUrl, [&](FleetPollServices& s) {
      s.reportPoll = [&](const std::string& url, PollExchange outcome, const std::string&) {
        EXPECT_EQ(url, logisticUrl);
        heard.push_back(outcome);
      };
    });
    settle(*syncer);
    ASSERT_EQ(organization("acme")->dtoRoomsets().size(), 3u);
    EXPECT_EQ(heard, std::vector<PollExchange>{PollExchange::decoded});

    answer("/logistic", c.body);
    syncer->setSp_position(0);
    logger_.clearLogHistory();
    nextPoll(*syncer);
    EXPECT_EQ(organization("acme")->dtoRoomsets().size(), 3u);
    EXPECT_TRUE(loggedContaining(c.line));
    EXPECT_TRUE(syncer->sp_dataFault());
    EXPECT_EQ(heard.back(), c.merged ? PollExchange::decoded : PollExchange::undecodable);
    const auto room = organization("acme")->allRooms()[0];
    EXPECT_EQ(holding<ulvicore::Room>(room->SourceDTO_Rooms().get(logisticUrl))->label,
              c.merged ? "Renamed" : "Room 1");
    if (!c.merged) {
      // Nothing read: the next poll asks for everything.
      nextPoll(*syncer);
      EXPECT_EQ(pollBodies("/logistic").back()["augmented"], true);
    }
    syncer->dispose();
  }
}

// A room action whose use case is still out when a cleanup drops the room's care unit and the logout
// clears the store: when the answer comes, nothing freed is touched (the sanitizer build checks this).
struct PendingUseCase final : UpdateDetectionSettingsUseCaseInterface {
  base::async::Completer<UpdateDetectionSettingsResult> answer;
  std::weak_ptr<ObservableRoom> room;
  bool sawRoom = true;
  base::async::Task<UpdateDetectionSettingsResult> execute(UpdateDetectionSettingsParams params) override {
    room = params.room;
    auto waiting = answer.future();
    auto result = co_await waiting;
    if (auto held = room.lock()) {
      held->markDetectionEnabledOptimistically(AlertType::bedExit, true);
    } else {
      sawRoom = false;
    }
    co_return result;
  }
};

TEST_F(UlvicoreFleetTest, ARoomActionOutlivesTheCleanupOfItsCareUnitAndTheLogout) {
  auto useCase = std::make_shared<PendingUseCase>();
  locator.registerSingleton<UpdateDetectionSettingsUseCaseInterface>(useCase);
  makeAcmeCurrent();
  answer("/logistic", pollAnswer({coreRoomset("rsA", "acme", 1), coreRoomset("rsB", "acme", 1)}));
  auto syncer = makeCore(logisticUrl);
  settle(*syncer);

  auto action = organization("acme")->allRooms()[0]->updateEnabled(true);
  ASSERT_FALSE(action.isReady());

  answer("/logistic", pollAnswer({coreRoomset("rsB", "acme", 1)}));
  syncer->setSp_position(0);
  nextPoll(*syncer);
  ASSERT_EQ(organization("acme")->dtoRoomsets().size(), 1u);
  syncer->dispose();
  fleet->clearStore();

  useCase->answer.complete(UpdateDetectionSettingsResult{.success = true});
  scheduler_.runUntilIdle();
  ASSERT_TRUE(action.isReady());
  EXPECT_EQ(action.get()["success"], true);
  EXPECT_FALSE(useCase->sawRoom);
}

// ---- after an outage ----

// The metrics' back-off as the gate hands it out, and its "reachable again" broadcast.
struct FakeGate {
  explicit FakeGate(base::async::Scheduler& s) : reachable(s) {}
  std::optional<std::chrono::milliseconds> backoff;
  base::async::Broadcast<std::string> reachable;
  void install(FleetPollServices& s) {
    s.connectionGate = [this](std::string_view) {
      if (!backoff) return ConnectionAttemptDecision{};
      return ConnectionAttemptDecision{false, "In backoff period (24 consecutive errors)", backoff};
    };
    s.listenReachable = [this](auto listener) { return reachable.listen(std::move(listener)); };
  }
};

std::string originOf(const std::string& url) { return NetworkMetricsService::extractBaseUrl(url); }

// A poller that took a 590 s wait while its server was away polls as soon as the server is reported
// reachable, not at the end of the wait; on a kiosk the wait is never longer than the poll period.
TEST_F(UlvicoreFleetTest, AWaitTheGateImposedEndsWithTheServersReturnAndOnAKioskWithinAPeriod) {
  makeAcmeCurrent();
  struct Row {
    const char* name;
    bool kiosk;
    bool reported;  // the metrics tell the server is back
    std::chrono::milliseconds polledAfter;
  };
  const std::chrono::milliseconds period(fleetPollDelay(KarvoApp::currentApp()));
  const Row rows[] = {
      {"reported reachable", false, true, std::chrono::milliseconds(10'000)},
      {"kiosk, not reported", true, false, period},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeGate gate(scheduler_);
    gate.backoff = std::chrono::milliseconds(590'000);
    const std::size_t before = pollBodies("/broker").size();
    auto syncer = makeCore(brokerUrl, [&](FleetPollServices& s) {
      gate.install(s);
      s.capGateWaits = [kiosk = row.kiosk] { return kiosk; };
    });
    EXPECT_EQ(pollBodies("/broker").size(), before);
    scheduler_.advance(std::chrono::milliseconds(10'000) - std::chrono::milliseconds(1));
    gate.backoff.reset();
    gate.reachable.add("https://other.example.com");  // another server's return wakes nothing
    scheduler_.runUntilIdle();
    EXPECT_EQ(pollBodies("/broker").size(), before);
    if (row.reported) gate.reachable.add(originOf(brokerUrl));
    scheduler_.advance(row.polledAfter - std::chrono::milliseconds(10'000) + std::chrono::milliseconds(1));
    settle(*syncer);
    EXPECT_EQ(pollBodies("/broker").size(), before + 1);
    syncer->dispose();
  }
}

// Event streams do not replay what they missed: a stream that opened again brings a full poll at once, also
// while a poll is out (the next one follows it).
TEST_F(UlvicoreFleetTest, AStreamOpenedAgainBringsAFullPollAtOnce) {
  makeAcmeCurrent();
  answer("/broker", pollAnswer(roomsets(2)));
  base::async::Broadcast<std::string> reconnects(scheduler_);
  auto syncer = makeCore(brokerUrl, [&](FleetPollServices& s) {
    s.listenStreamReconnects = [&](auto listener) { return reconnects.listen(std::move(listener)); };
  });
  settle(*syncer);
  nextPoll(*syncer);
  ASSERT_EQ(pollBodies("/broker").size(), 2u);
  EXPECT_FALSE(pollBodies("/broker")[1].contains("augmented"));

  reconnects.add(brokerUrl);
  scheduler_.runUntilIdle();
  settle(*syncer);
  ASSERT_EQ(pollBodies("/broker").size(), 3u);
  EXPECT_EQ(pollBodies("/broker")[2]["augmented"], true);

  // During a poll: the full one runs right after it.
  scheduler_.advance(std::chrono::milliseconds(syncer->sp_delay()));
  ASSERT_TRUE(syncer->sp_loading());
  reconnects.add(brokerUrl);
  settle(*syncer);
  scheduler_.runUntilIdle();
  settle(*syncer);
  ASSERT_EQ(pollBodies("/broker").size(), 5u);
  EXPECT_FALSE(pollBodies("/broker")[3].contains("augmented"));
  EXPECT_EQ(pollBodies("/broker")[4]["augmented"], true);
}

// Once the migrated organization is current the logistic instance stands aside for the broker; its room
// records, which nothing refreshes any more, go where the broker has the room, so they stop deciding what the
// room shows. A room only the logistic instance knows keeps its record.
// Every poll answers the whole fleet, mostly as it was: a room whose text is the one the poller last wrote, and whose
// record nobody changed since, is left as it stands (its update code stays the one of that write), while a changed
// room lands, and a room another writer changed meanwhile is brought back in line although its text is the same.
TEST_F(UlvicoreFleetTest, AnAnswerAsBeforeLeavesItsRoomsAndAChangedOrOverwrittenRoomStillLands) {
  base::sys::FakeClock clock;  // the update codes are the wall clock's: this one moves only when told
  base::sys::ScopedClock scopedClock(clock);
  makeAcmeCurrent();
  Json unit = coreRoomset("rsA", "acme", 3);
  answer("/logistic", pollAnswer({unit}));
  auto syncer = makeCore(logisticUrl);
  settle(*syncer);
  const auto acme = organization("acme");
  ASSERT_EQ(acme->allRooms().size(), 3u);
  auto roomOf = [&](const std::string& oid) {
    for (const auto& room : acme->allRooms().peek())
      if (room->oid() == oid) return room;
    return std::shared_ptr<ObservableRoom>();
  };
  auto label = [&](const std::string& oid) {
    const auto* held = holding<ulvicore::Room>(roomOf(oid)->SourceDTO_Rooms().get(logisticUrl));
    return held && held->label ? *held->label : std::string("?");
  };
  auto code = [&](const std::string& oid) { return roomOf(oid)->ucode().getOr(logisticUrl, -1); };
  const auto firstCode = code("rsA-r1");

  unit["roomList"][1]["label"] = "Room 2 moved";
  answer("/logistic", pollAnswer({unit}));
  // The stream writes room 3 before the request goes out.
  auto pushed = *holding<ulvicore::Room>(roomOf("rsA-r3")->SourceDTO_Rooms().get(logisticUrl));
  pushed.label = "Pushed";
  roomOf("rsA-r3")->SourceDTO_Rooms().set(logisticUrl, RoomSource(pushed));
  scheduler_.advance(std::chrono::seconds(1));
  clock.advance(std::chrono::seconds(1));  // a later update code
  nextPoll(*syncer);
  EXPECT_EQ(label("rsA-r1"), "Room 1");
  EXPECT_EQ(label("rsA-r2"), "Room 2 moved");
  EXPECT_EQ(label("rsA-r3"), "Room 3");
  EXPECT_EQ(code("rsA-r1"), firstCode);
  EXPECT_NE(code("rsA-r2"), firstCode);
  EXPECT_EQ(refsOf(acme->SourceDTO_RoomRefs(), logisticUrl).size(), 3u);

  // A room the store let go of is made again from the same text.
  acme->allRooms().removeWhere([](const auto& room) { return room->oid() == "rsA-r1"; });
  nextPoll(*syncer);
  ASSERT_TRUE(roomOf("rsA-r1"));
  EXPECT_EQ(label("rsA-r1"), "Room 1");

  // The prints follow the text: equal for the same room, apart for another, none for a care unit read piecewise.
  unit["roomList"][2] = unit["roomList"][0];
  Json bad = coreRoomset("rsB", "acme", 2);
  bad["roomList"][1]["label"] = 203;
  const auto decoded = decodeUlvicoreShortPollAnswer(pollAnswer({unit, bad}));
  ASSERT_EQ(decoded.roomPrints.size(), 2u);
  ASSERT_EQ(decoded.roomPrints[0].size(), 3u);
  EXPECT_EQ(decoded.roomPrints[0][0], decoded.roomPrints[0][2]);
  EXPECT_NE(decoded.roomPrints[0][0], decoded.roomPrints[0][1]);
  EXPECT_TRUE(decoded.roomPrints[1].empty());
}

TEST_F(UlvicoreFleetTest, TheLogisticInstanceStandingAsideDropsTheRoomRecordsTheBrokerHolds) {
  makeAcmeCurrent();
  answer("/logistic", pollAnswer({coreRoomset("rsA", "acme", 2), coreRoomset("rsL", "acme", 1)}));
  answer("/broker", pollAnswer({coreRoomset("rsA", "acme", 2)}));
  auto logistic = makeCore(logisticUrl);
  settle(*logistic);
  auto broker = makeCore(brokerUrl);
  settle(*broker);
  const auto acme = organization("acme");
  for (const auto& room : acme->allRooms().peek())
    ASSERT_TRUE(room->SourceDTO_Rooms().get(logisticUrl)) << room->oid().value_or("?");
  const std::size_t logisticPolls = pollBodies("/logistic").size();

  acme->SourceDTO_ErpData().set(brokerUrl, ulvicore::Organization{.readyToMigrate = true});
  ASSERT_TRUE(acme->orgIsMigrated());
  scheduler_.advance(std::chrono::milliseconds(logistic->sp_delay()));
  settle(*logistic);
  settle(*broker);
  EXPECT_EQ(pollBodies("/logistic").size(), logisticPolls);
  for (const auto& room : acme->allRooms().peek()) {
    const std::string oid = room->oid().value_or("?");
    EXPECT_EQ(room->SourceDTO_Rooms().get(logisticUrl) != nullptr, oid == "rsL-r1") << oid;
    if (oid != "rsL-r1") {
      EXPECT_EQ(room->getBest().key, brokerUrl) << oid;
    }
  }
}

}  // namespace
}  // namespace ulvi::syncer::test
