// The demonstration server against the program's own API clients (demo_contract_fixture.h). Sleep nights, preferences,
// partners and ticketing settings, the organization selector, the Sotra stock and the network configurations as the
// administration panels read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/support/demo/demo_contract_fixture.h"
#include "tests/support/demo/demo_wire.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/stock_models.h"
#include "tevra/presentation/features/sleep/store/latest_night_store.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"
#include "ulvi_common/domain/entity/network/wifi_configuration.h"
#include "ulvi_common/domain/usecase/customization/customization_wire.h"
#include "ulvi_common/domain/usecase/sensor/sensor_command_use_cases.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"

namespace tevra::demo::contract {
namespace {

// The Sotra stock: what the administrators' all-for-org and the stock endpoints answer reads through the
// stock store's parser, the fleet syncer's roomset reader and the stock client's decoders; a swap and an add
// show in the next poll.
TEST_F(DemoContractTest, SleepNightsAndNotificationPreferencesAnswerWhatThePanelsRead) {
  onGlib.emplace(glib);
  startClients();
  login("infirmier@tilleuls.demo.example");

  // Sleep: the nights of an analysed core room decode, the latest listed second, with every state code.
  const DemoRoom* analysed = nullptr;
  const DemoRoom* never = nullptr;
  for (const auto& [oid, room] : server->state().rooms) {
    if (room.organizationLabel != "tilleuls") continue;
    (room.position % 5 == 4 ? never : analysed) = &room;
  }
  ASSERT_TRUE(analysed && never);
  const auto now = std::chrono::system_clock::time_point(std::chrono::microseconds(kNow));
  const auto sleepOf = [&](const DemoRoom& room) {
    base::net::HttpRequest req = get(tevra::sleep::sleepRequestUrl(server->brokerUrl(), room.oid, now));
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")},
                   {"Accept", "application/json"}};
    return driveGlib(http->send(req));
  };
  const auto answer = sleepOf(*analysed);
  ASSERT_EQ(answer.status, 200) << answer.body;
  std::vector<ulvicore::NightSleepDto> nights;
  const Json body = Json::parse(answer.body);
  for (const auto& n : body["data"]) nights.push_back(ulvicore::NightSleepDto::fromJson(n));
  ASSERT_EQ(nights.size(), 3u);
  const auto latest = tevra::sleep::latestNight(nights);
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->timeInBedMinutes, 425);
  EXPECT_EQ(latest->quality, ulvicore::SleepQuality::good);
  EXPECT_EQ(*latest, nights[1]);
  std::set<int> codes;
  for (const auto& segment : tevra::sleep::localSegments(*latest)) codes.insert(segment.code);
  EXPECT_EQ(codes, (std::set<int>{10, 20, 21, 22, 30, 31, 40, 44, 99}));
  EXPECT_EQ(sleepOf(*never).status, 404);

  // Preferences: no record, then what a PUT on the broker wrote, read back on both core instances.
  const auto none = driveGlib(api->broker()->userNotificationPreferencesOrganizationLabelGet("tilleuls"));
  ASSERT_TRUE(none.body) << none.bodyString;
  EXPECT_FALSE(none.body->data);
  const auto put = driveGlib(api->broker()->userNotificationPreferencesOrganizationLabelPut(
      "tilleuls", {.enableEmailNotifications = false, .enablePushNotifications = true}));
  ASSERT_TRUE(put.isSuccessful()) << put.bodyString;
  for (const auto& core : {api->broker(), api->logistic()}) {
    const auto read = driveGlib(core->userNotificationPreferencesOrganizationLabelGet("tilleuls"));
    ASSERT_TRUE(read.body && read.body->data) << read.bodyString;
    EXPECT_EQ(read.body->data->enableEmailNotifications, false);
    EXPECT_EQ(read.body->data->enablePushNotifications, true);
  }
  // Another organization's preferences are not the carer's to read.
  EXPECT_EQ(driveGlib(api->broker()->userNotificationPreferencesOrganizationLabelGet("beaulieu")).statusCode(), 403);
}

TEST_F(DemoContractTest, OdooPartnersAndTicketingSettingsAnswerWhatTheBlockReads) {
  onGlib.emplace(glib);
  startClients();
  login("support@karvo.demo.example");
  auto broker = api->broker();

  const auto found = driveGlib(broker->adminOdooPartnersSearchGet("Til"));
  ASSERT_TRUE(found.body) << found.bodyString;
  ASSERT_FALSE(found.body->empty());
  EXPECT_LE(found.body->size(), 20u);
  for (const auto& p : *found.body) {
    ASSERT_TRUE(p.id && p.name);
    EXPECT_NE(p.name->find("il"), std::string::npos) << *p.name;
  }
  const std::int64_t first = *found.body->front().id;
  const auto byIds = driveGlib(broker->adminOdooPartnersGet(std::to_string(first) + ",99"));
  ASSERT_TRUE(byIds.body) << byIds.bodyString;
  ASSERT_EQ(byIds.body->size(), 1u);
  EXPECT_EQ(byIds.body->front().id, first);

  const auto* tilleuls = server->state().organization("tilleuls");
  ASSERT_TRUE(tilleuls);
  const auto put = driveGlib(broker->adminEntitiesEnrichedOrganizationsOrganizationIdPut(
      tilleuls->oid, {.label = "tilleuls", .odooTicketingPartnerIds = std::vector<std::int64_t>{first}}));
  ASSERT_TRUE(put.isSuccessful()) << put.bodyString;
  const auto read = driveGlib(broker->adminEntitiesEnrichedOrganizationsOrganizationIdGet("tilleuls"));
  ASSERT_TRUE(read.body && read.body->data) << read.bodyString;
  EXPECT_EQ(read.body->data->id, tilleuls->oid);
  EXPECT_EQ(read.body->data->odooTicketingPartnerIds, std::vector<std::int64_t>{first});
  EXPECT_EQ(read.body->data->odooTicketingTeamId, std::nullopt);

  // The organization's own administrator is refused.
  login("admin@tilleuls.demo.example");
  EXPECT_EQ(driveGlib(broker->adminOdooPartnersSearchGet("Til")).statusCode(), 403);
}

TEST_F(DemoContractTest, OrganizationSelectorReportsUsersAndImpersonationForTheMakersStaff) {
  onGlib.emplace(glib);
  startClients();
  login("support@karvo.demo.example");
  auto broker = api->broker();

  const auto report = driveGlib(broker->adminReportOrganizationsGet());
  ASSERT_TRUE(report.body && report.body->is_array()) << report.bodyString;
  std::map<std::string, Json> byLabel;
  for (const auto& o : *report.body) byLabel[o["label"].get<std::string>()] = o;
  ASSERT_EQ(byLabel.size(), 4u);
  EXPECT_EQ(byLabel["tilleuls"]["onboardingPhase"], "Live");
  EXPECT_EQ(byLabel["tilleuls"]["hasOdooTicketing"], true);
  EXPECT_EQ(byLabel["beaulieu"]["source"], "openapi");
  EXPECT_TRUE(byLabel["karvo"]["onboardingPhase"].is_null());
  EXPECT_GT(byLabel["tilleuls"]["sensorCount"].get<int>(), 0);

  const auto people = driveGlib(broker->adminEntitiesUsersGet("tilleuls"));
  ASSERT_TRUE(people.body && people.body->data) << people.bodyString;
  std::vector<std::string> names;
  for (const auto& u : people.body->data->entities) names.push_back(u.username.value_or(""));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "infirmier@tilleuls.demo.example"), names.end());
  ASSERT_FALSE(people.body->data->entities.front().userRoles.empty());

  const auto stats = driveGlib(api->openapi()->reportOrganizationsWithStatsGet());
  ASSERT_TRUE(stats.body && stats.body->data) << stats.bodyString;
  EXPECT_EQ(stats.body->data->size(), 4u);

  // The open API lists the deleted account and the kiosk to the maker's staff.
  const auto openUsers = driveGlib(api->openapi()->userGet("beaulieu"));
  ASSERT_TRUE(openUsers.body) << openUsers.bodyString;
  bool deleted = false;
  for (const auto& u : (*openUsers.body)["data"])
    deleted = deleted || u["username"].get<std::string>().find("%$%DELETED_") != std::string::npos;
  EXPECT_TRUE(deleted);

  // Each server opens a session of the chosen user, and that session is honoured.
  const auto minted = driveGlib(
      broker->userImpersonatePost({.username = "infirmier@tilleuls.demo.example", .organizationLabel = "tilleuls"}));
  ASSERT_TRUE(minted.body && minted.body->data && minted.body->data->jwt) << minted.bodyString;
  EXPECT_EQ(minted.body->data->username, std::optional<std::string>("infirmier@tilleuls.demo.example"));
  const auto open = driveGlib(api->openapi()->userImpersonatePost(
      {.username = "infirmier@tilleuls.demo.example", .password = "", .organizationLabel = "tilleuls"}));
  ASSERT_EQ(open.statusCode(), 200) << open.bodyString;
  EXPECT_FALSE((*open.body)["data"]["jwt"].get<std::string>().empty());
  tokens->setUserJWT(broker->client()->baseUrl(), *minted.body->data->jwt);
  const auto who = driveGlib(broker->userWhoamiGet());
  ASSERT_TRUE(who.body && who.body->data && who.body->data->user) << who.bodyString;
  EXPECT_EQ(who.body->data->user->username, std::optional<std::string>("infirmier@tilleuls.demo.example"));

  // Nobody else may impersonate or read the report.
  login("admin@tilleuls.demo.example");
  EXPECT_EQ(driveGlib(broker->userImpersonatePost(
                          {.username = "infirmier@tilleuls.demo.example", .organizationLabel = "tilleuls"}))
                .statusCode(),
            403);
  EXPECT_EQ(driveGlib(broker->adminReportOrganizationsGet()).statusCode(), 403);
}

TEST_F(DemoContractTest, StockAnswersReadThroughTheStockReadersAndChangeThePoll) {
  onGlib.emplace(glib);
  startClients();
  login("admin@horizon.demo.example");
  const std::string broker = server->brokerUrl();
  auto call = [&](const std::string& method, const std::string& path, std::optional<Json> body = std::nullopt) {
    base::net::HttpRequest req;
    req.method = method;
    req.url = broker + path;
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(broker).value_or("")},
                   {"Accept", "application/json"}};
    if (body) {
      req.headers.emplace_back("Content-Type", "application/json");
      req.body = body->dump();
    }
    return driveGlib(http->send(req));
  };

  const auto all = call("GET", "/roomset/all-for-org?organizationLabel=horizon");
  ASSERT_EQ(all.status, 200) << all.body;
  const auto units = tevra::admin::sotra::parseStockRoomsetsAnswer(all.body);
  ASSERT_TRUE(units);
  std::vector<std::string> stockLabels;
  for (const auto& u : *units)
    if (tevra::admin::sotra::isStockRoomsetLabel(u.label)) stockLabels.push_back(u.label);
  EXPECT_EQ(stockLabels, (std::vector<std::string>{"_To Install", "_Retour SAV"}));
  EXPECT_EQ(units->size(), 5u);               // Bloc A, B, C and the two stock units
  const auto parsed = Json::parse(all.body);  // held: a loop over a temporary's member would read freed memory
  for (const auto& element : parsed["data"]) EXPECT_NO_THROW(ulvicore::Roomset::fromJson(element));
  EXPECT_EQ(units->at(3).sensors.size(), 4u);
  EXPECT_EQ(units->at(3).sensors[0].serial, "SOT-H-0101");
  EXPECT_EQ(call("GET", "/roomset/all-for-org?organizationLabel=tilleuls").status, 403);

  using namespace ulvi::sotra;
  EXPECT_EQ(decodeSotraResolve(call("GET", "/sotra/sensor/SOT-H-0102/resolve").body),
            (SotraResolveResult{"SOT-H-0102", true, std::nullopt, "sotra-v3"}));
  const DemoRoom* installed = nullptr;
  for (const auto* rs : server->state().roomsetsOf("horizon"))
    if (rs->label == "Bloc A") installed = server->state().room(rs->roomOids.front());
  ASSERT_TRUE(installed);
  const std::string roomOid = installed->oid, oldSerial = installed->serialNumber;
  EXPECT_EQ(decodeSotraResolve(call("GET", "/sotra/sensor/" + oldSerial + "/resolve").body).reason, "not_in_stock");
  EXPECT_EQ(decodeSotraResolve(call("GET", "/sotra/sensor/NOPE-1/resolve").body).reason, "not_found");

  const auto swap =
      decodeSotraSwap(call("POST", "/sotra/sensor/swap", Json{{"roomOid", roomOid}, {"newSerial", "SOT-H-0101"}}).body);
  EXPECT_EQ(swap.overall, "ok");
  ASSERT_EQ(swap.steps.size(), 4u);
  EXPECT_EQ(swap.steps[3].status, SotraStepStatus::skipped);
  bool seen = false;
  for (const auto& rs : corePoll("horizon"))
    for (const auto& room : rs.roomList)
      if (room.oid == roomOid) seen = room.userSensor && room.userSensor->serialNumber == "SOT-H-0101";
  EXPECT_TRUE(seen);
  EXPECT_EQ(decodeSotraResolve(call("GET", "/sotra/sensor/" + oldSerial + "/resolve").body).valid, true);
  const DemoRoom* other = server->state().room(server->state().roomsetsOf("horizon")[1]->roomOids.front());
  ASSERT_TRUE(other);
  const auto local =
      decodeSotraSwap(call("POST", "/sotra/sensor/swap-local",
                           Json{{"roomOid", other->oid}, {"replacementRoomOid", "stock-room-SOT-H-0201"}})
                          .body);
  EXPECT_EQ(local.overall, "ok");
  EXPECT_EQ(server->state().room(other->oid)->serialNumber, "SOT-H-0201");

  std::string blocC;
  for (const auto* rs : server->state().roomsetsOf("horizon"))
    if (rs->label == "Bloc C") blocC = rs->oid;
  const auto orders = decodeSotraPendingOrders(call("GET", "/sotra/roomset/" + blocC + "/pending-orders").body);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].origin, "SO-2026-014");
  EXPECT_EQ(orders[0].totalQuantity(), 3);
  const auto added = decodeSotraAdd(call("POST", "/sotra/sensor/add-from-stock",
                                         Json{{"roomsetOid", blocC},
                                              {"serials", {"SOT-H-0102", "SOT-H-0103", oldSerial + "-X"}},
                                              {"origin", "SO-2026-014"}})
                                        .body);
  EXPECT_EQ(added.overall, "partial");
  ASSERT_EQ(added.items.size(), 3u);
  EXPECT_EQ(added.items[2].steps.at(0).status, SotraStepStatus::error);
  std::size_t blocCRooms = 0;
  for (const auto& rs : corePoll("horizon"))
    if (rs.oid == blocC) blocCRooms = rs.roomList.size();
  EXPECT_EQ(blocCRooms, 12u);
}

// The two-move swap of clients whose room identifiers are not UUIDs (the demonstration's): POST /room takes
// a room into a stock unit, then a stock sensor out of it into the room's old care unit.
TEST_F(DemoContractTest, TwoRoomMovesSwapThroughTheStock) {
  onGlib.emplace(glib);
  startClients();
  login("admin@horizon.demo.example");
  const DemoRoomset* blocA = server->state().roomsetsOf("horizon")[0];
  const std::string roomOid = blocA->roomOids.front(), blocAOid = blocA->oid;
  const std::string label = server->state().room(roomOid)->label;
  auto move = [&](const std::string& oid, const std::string& roomset, const std::string& newLabel) {
    return rawPost(server->brokerUrl(), "/room", Json{{"oid", oid}, {"roomsetOID", roomset}, {"label", newLabel}});
  };
  ASSERT_EQ(move(roomOid, "stock-H-1", "old - " + label).status, 200);
  ASSERT_EQ(move("stock-room-SOT-H-0104", blocAOid, label).status, 200);
  std::map<std::string, std::string> blocARooms;  // oid to label, in the next poll
  for (const auto& rs : corePoll("horizon"))
    if (rs.oid == blocAOid)
      for (const auto& room : rs.roomList) blocARooms[room.oid.value_or("")] = room.label.value_or("");
  EXPECT_FALSE(blocARooms.contains(roomOid));
  EXPECT_EQ(blocARooms["stock-room-SOT-H-0104"], label);
  const auto units = tevra::admin::sotra::parseStockRoomsetsAnswer(
      driveGlib(http->send([&] {
        base::net::HttpRequest req;
        req.url = server->brokerUrl() + "/roomset/all-for-org?organizationLabel=horizon";
        req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")}};
        return req;
      }()))
          .body);
  ASSERT_TRUE(units);
  std::vector<std::optional<std::string>> toInstall;
  for (const auto& u : *units)
    if (u.label == "_To Install")
      for (const auto& sensor : u.sensors) toInstall.push_back(sensor.label);
  EXPECT_EQ(toInstall.back(), "old - " + label);
  EXPECT_EQ(toInstall.size(), 4u);
}

TEST_F(DemoContractTest, NetworkConfigurationsReadThroughTheCustomizationReaders) {
  onGlib.emplace(glib);
  startClients();
  login("admin@horizon.demo.example");
  const std::string broker = server->brokerUrl();
  auto call = [&](const std::string& method, const std::string& path, std::optional<Json> body = std::nullopt) {
    base::net::HttpRequest req;
    req.method = method;
    req.url = broker + path;
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(broker).value_or("")},
                   {"Accept", "application/json"}};
    if (body) {
      req.headers.emplace_back("Content-Type", "application/json");
      req.body = body->dump();
    }
    return driveGlib(http->send(req));
  };
  auto statuses = [&] {
    const auto answer = call("GET", "/customization/horizon");
    EXPECT_EQ(answer.status, 200) << answer.body;
    std::map<std::string, ulvi::CustomizationStatus> out;
    const Json parsed = Json::parse(answer.body);
    for (const auto& element : parsed["data"]) {
      // Both readers: the list's wire record and the statuses' entity.
      const auto wire = ulvicore::CustomizationStatus::fromJson(element);
      const auto status = ulvi::CustomizationStatus::fromJson(element);
      const auto configuration = ulvi::WifiConfiguration::fromCustomization(ulvi::usecase::customizationFromWire(wire));
      EXPECT_FALSE(configuration.config.ssid.empty());
      out.emplace(status.name, status);
    }
    return out;
  };

  auto held = statuses();
  ASSERT_EQ(held.size(), 2u);
  const auto& demo = held.at("Demo-horizon");
  EXPECT_EQ(demo.implementationsDone(), 27);
  EXPECT_EQ(demo.implementationsPending(), 2);
  EXPECT_EQ(demo.implementationsFailed(), 1);
  EXPECT_EQ(demo.staleRoomIds().size(), 3u);
  ASSERT_TRUE(demo.latestActiveRequest());
  EXPECT_EQ(demo.latestActiveRequest()->organizationLabel, std::optional<std::string>("horizon"));
  EXPECT_FALSE(held.at("Invités").latestActiveRequest());
  EXPECT_EQ(call("GET", "/customization/tilleuls").status, 403);

  // One room by hand: a request with that room, pending at once, done a few seconds later.
  const DemoRoom* room = nullptr;
  for (const auto* rs : server->state().roomsetsOf("horizon"))
    if (rs->label == "Bloc A") room = server->state().room(rs->roomOids.front());
  ASSERT_TRUE(room);
  const std::string oid = held.at("Invités").oid;
  ASSERT_EQ(call("PUT", "/customization/request",
                 Json{{"CustomizationId", oid},
                      {"label", "manual-Invités"},
                      {"organizationLabel", "horizon"},
                      {"roomId", {room->oid}}})
                .status,
            200);
  held = statuses();
  ASSERT_EQ(held.at("Invités").implementationsForLatestRequest().size(), 1u);
  EXPECT_EQ(held.at("Invités").implementationsPending(), 1);

  const auto rooms = call("GET", "/admin/entities/enriched/rooms?organizationLabel=horizon&take=500");
  ASSERT_EQ(rooms.status, 200);
  const auto list = ulvicore::ULVIResponseEntityListResponseAdminRoomDto::fromJson(Json::parse(rooms.body));
  ASSERT_TRUE(list.data);
  EXPECT_EQ(list.data->entities.size(), 30u);
  const auto scan = call("POST", "/room/" + room->oid + "/bcmd", Json{{"author", "t"}, {"command", "nmcli"}});
  const auto envelope = ulvicore::ULVIResponsePostKioskBashResultRequest::fromJson(Json::parse(scan.body));
  ASSERT_TRUE(envelope.data && envelope.data->stdOut);
  EXPECT_NE(envelope.data->stdOut->find(":Demo-horizon:"), std::string::npos);

  // An installer's report over Bluetooth: the pending implementation is done, the next load shows it.
  std::string pendingId;
  for (const auto& impl : held.at("Demo-horizon").implementationsForLatestRequest())
    if (impl.isPending()) pendingId = impl.id;
  ASSERT_FALSE(pendingId.empty());
  EXPECT_EQ(call("POST", "/customization/implementation/" + pendingId + "/applied", Json{{"success", true}}).status,
            200);
  EXPECT_EQ(call("POST", "/customization/implementation/" + pendingId + "/applied", Json{{"success", "yes"}}).status,
            400);
  EXPECT_EQ(call("POST", "/customization/implementation/nope/applied", Json{{"success", false}}).status, 404);
  held = statuses();
  EXPECT_EQ(held.at("Demo-horizon").implementationsPending(), 1);
  EXPECT_EQ(held.at("Demo-horizon").implementationsDone(), 28);
}

TEST_F(DemoContractTest, SensorWifiActionsAndTheNineFieldListingReadThroughTheClientRecords) {
  onGlib.emplace(glib);
  startClients();
  login("admin@horizon.demo.example");
  const std::string broker = server->brokerUrl();
  auto call = [&](const std::string& path, const Json& body) {
    base::net::HttpRequest req;
    req.method = "POST";
    req.url = broker + path;
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(broker).value_or("")},
                   {"Accept", "application/json"},
                   {"Content-Type", "application/json"}};
    req.body = body.dump();
    return driveGlib(http->send(req));
  };
  // One online room of horizon sits on its guests' network; the others on the organization's own.
  const tevra::demo::DemoRoom* guest = nullptr;
  const tevra::demo::DemoRoom* own = nullptr;
  for (const auto& [oid, room] : server->state().rooms) {
    if (room.organizationLabel != "horizon" || room.condition == tevra::demo::Condition::offline) continue;
    if (room.wifiSsid == "Invites-horizon")
      guest = &room;
    else if (!own)
      own = &room;
  }
  ASSERT_TRUE(guest && own);
  auto action = [&](const std::string& oid, const char* verb, const std::string& id) {
    const auto answer = call("/room/" + oid + "/" + verb, Json{{"connectionId", id}});
    EXPECT_EQ(answer.status, 200) << answer.body;
    return ulvicore::ULVIResponseWifiConnectionActionResult::fromJson(Json::parse(answer.body)).data.value();
  };
  EXPECT_TRUE(action(guest->oid, "wifi-up", "Demo-horizon").ok.value_or(false));
  const auto refused = action(own->oid, "wifi-delete", "Demo-horizon");
  EXPECT_FALSE(refused.ok.value_or(true));
  EXPECT_NE(refused.stdErr.value_or("").find("active connection"), std::string::npos);
  EXPECT_TRUE(action(guest->oid, "wifi-delete", "Demo-horizon").ok.value_or(false));
  EXPECT_EQ(call("/room/" + own->oid + "/wifi-up", Json::object()).status, 400);

  const auto listing =
      call("/room/" + guest->oid + "/bcmd",
           Json{{"author", "t"}, {"command", std::string(ulvi::usecase::ExecuteBashCommandUseCase::kWifiListCommand)}});
  const auto envelope = ulvicore::ULVIResponsePostKioskBashResultRequest::fromJson(Json::parse(listing.body));
  ASSERT_TRUE(envelope.data && envelope.data->stdOut);
  const auto networks = ulvi::usecase::ScanWifiNetworksUseCase::parseNmcliTerse(*envelope.data->stdOut);
  ASSERT_EQ(networks.size(), 2u);
  EXPECT_EQ(networks[0].ssid, "Demo-horizon");
  EXPECT_EQ(networks[0].bssid, "02:5A:00:00:00:01");
  EXPECT_GT(networks[0].signal.value_or(0), 1);
}

TEST_F(DemoContractTest, StockRoutesAreForAdministrators) {
  onGlib.emplace(glib);
  startClients();
  login("infirmier@horizon.demo.example");
  base::net::HttpRequest req;
  req.url = server->brokerUrl() + "/roomset/all-for-org?organizationLabel=horizon";
  req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")}};
  EXPECT_EQ(driveGlib(http->send(req)).status, 403);
}

}  // namespace
}  // namespace tevra::demo::contract
