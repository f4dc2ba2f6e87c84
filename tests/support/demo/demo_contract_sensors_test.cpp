// The demonstration server against the program's own API clients (demo_contract_fixture.h). The support relay, curation
// marks, sensor network values, health and Wi-Fi history, calibrations and the Bluetooth tools' tickets.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/demo/demo_bt_tools.h"
#include "tests/support/demo/demo_contract_fixture.h"
#include "tests/support/demo/demo_wire.h"
#include "tevra/presentation/features/ticketing/store/ticketing_servers.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/services/support/support_relay_api.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/data/network/apis/chat/chat_sse_client.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/calibration.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace tevra::demo::contract {
namespace {

// The support relay's routes through the relay's own client, the agent played through the control endpoint.
TEST_F(DemoContractTest, TheSupportRelayCarriesASessionBetweenTheAgentAndTheRelay) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  const std::string broker = server->brokerUrl();
  // The relay client is given a function for the token instead of the token itself. broker is
  // captured by value, so the function doesn't lean on the local variable.
  services::support::SupportRelayApi relay(
      broker, [this, broker] { return tokens->getUserJWT(broker).value_or(""); }, loopbackHttp());
  // Plays the agent's side. These requests go to the control URL without an Authorization header,
  // and a null body, the default, means that none is sent.
  auto control = [&](const std::string& method, const std::string& path, const Json& body = Json()) {
    base::net::HttpRequest req;
    req.method = method;
    req.url = server->controlUrl() + path;
    if (!body.is_null()) req.body = body.dump();
    return driveGlib(http->send(req));
  };
  // Which room is used doesn't matter, so the first key of the map is taken. The heartbeat and the
  // session must name the same one.
  const std::string room = server->state().rooms.begin()->first;

  // The order is the point: before a heartbeat has named the room, opening a session answers 409;
  // after it, the same request answers 201.
  EXPECT_EQ(control("POST", "/support/sessions", Json{{"roomId", room}}).status, 409) << "no relay reported it";
  ASSERT_TRUE(driveGlib(relay.postHeartbeat("relay-1", {{room, -60}})));
  // Reporting a room opens nothing by itself, so the relay still has no active session.
  EXPECT_FALSE(driveGlib(relay.getActiveForRelay("relay-1")));

  // The relay's user's core stream hears the session open, also when it opens after the session did (a client
  // between two streams): the opening goes again until the relay takes the session up.
  const auto opened = control("POST", "/support/sessions", Json{{"roomId", room}});
  ASSERT_EQ(opened.status, 201) << opened.body;
  const std::string id = Json::parse(opened.body)["id"].get<std::string>();
  auto url = driveGlib(
      api->broker()->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "tilleuls", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url);
  auto stream = openStream(broker + "/short-polling/spsse/" + *url.body->url);
  EXPECT_EQ(stream.next().value("type", ""), "idle");
  // Idle events may come at any point, so they are skipped until something else arrives. The first
  // other event has to be the opening.
  Json event = stream.next();
  while (event.value("type", "") == "idle") event = stream.next();
  EXPECT_EQ(event["type"], "relay:session_open");
  EXPECT_EQ(event["data"]["relayInstanceId"], "relay-1");
  EXPECT_EQ(event["data"]["roomId"], room);
  // The relay must find the very session the agent opened, which the id from the 201 answer shows.
  const auto active = driveGlib(relay.getActiveForRelay("relay-1"));
  ASSERT_TRUE(active);
  EXPECT_EQ(active->id, id);

  // The agent's input on the relay's chat stream, the relay's output back to the agent.
  auto chat = ulvi::chat::ChatSSEClient::create(
      broker, [this, broker] { return tokens->getUserJWT(broker).value_or(""); }, {.http = loopbackHttp()});
  // Declared before the listener, which keeps a reference to it.
  std::vector<ulvi::chat::ChatSSEEvent> events;
  // The listener is attached before connect(), so an event that comes right after the connection
  // is not missed.
  auto listening = chat->events().listen([&](const ulvi::chat::ChatSSEEvent& e) { events.push_back(e); });
  // Supplies the loopback client to the event stream. It is in place before connect() and has a
  // name so that it lasts beyond this statement.
  ulvi::sse::ScopedSseHttpClient sseHttp{[] { return loopbackHttp(); }};
  driveGlib(chat->connect());
  EXPECT_EQ(control("POST", "/support/sessions/" + id + "/input", Json{{"text", "echo hi"}}).status, 200);
  // The input arrives on the stream some time after the POST has answered, so the loop is run
  // until an event is there. Only then may events[0] be read.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return !events.empty(); }));
  EXPECT_EQ(events[0].type, "chat:message");
  EXPECT_EQ(events[0].data["content"], "ZWNobyBoaQo=");
  // The metadata is a string that itself holds JSON, so it is parsed a second time.
  EXPECT_EQ(Json::parse(events[0].data["metadata"].get<std::string>())["kind"], "stdin");
  chat->dispose();

  EXPECT_TRUE(driveGlib(relay.appendIo(id, "aGkK", "stdout")));
  // The end of the program travels the same way as its output, with the kind "exit" and no data.
  // An unknown session id gives false rather than an exception.
  EXPECT_TRUE(driveGlib(relay.appendIo(id, "", "exit")));
  EXPECT_FALSE(driveGlib(relay.appendIo("support-none", "", "exit")));
  // Read before the DELETE below, while the session is still there to be asked about. The relay
  // sent its output encoded, and the agent gets it as plain text: "aGkK" above reads "hi\n" here.
  Json seen = Json::parse(control("GET", "/support/sessions/" + id).body);
  EXPECT_EQ(seen["output"], "hi\n");
  EXPECT_EQ(seen["exited"], true);
  EXPECT_EQ(control("DELETE", "/support/sessions/" + id).status, 200);
  // Still the stream opened earlier. Only idle events are skipped, so a further repeat of the
  // opening, after the relay has taken the session up, would fail the next check.
  event = stream.next();
  while (event.value("type", "") == "idle") event = stream.next();
  EXPECT_EQ(event["type"], "relay:session_close");
  EXPECT_FALSE(driveGlib(relay.getActiveForRelay("relay-1")));
}

// Hides one alert through the logistic instance and groups two through the broker, then reads the
// list from the logistic one. Both marks must show there, so the two instances work on the same
// alerts.
TEST_F(DemoContractTest, CurationMarksStayOnTheNextAlertListAndUnknownIdsCountNothing) {
  onGlib.emplace(glib);
  startClients();
  login("medadmin@tilleuls.demo.example");
  std::vector<std::string> ids;
  // The newest ones, on the list's first page.
  const auto& all = server->state().alerts;
  // The alerts are kept oldest first, so walking backwards gives the newest, and ids[0] is the
  // newest of the organization. The walk stops at three, or earlier if there are fewer, which the
  // assertion catches.
  for (auto a = all.rbegin(); a != all.rend() && ids.size() < 3; ++a)
    if (a->organizationLabel == "tilleuls") ids.push_back(a->id);
  ASSERT_EQ(ids.size(), 3u);

  // One real id and one unknown id in the same request: the answer is still 200, and "updated" is
  // 1, not 2.
  auto hide = rawPost(server->logisticUrl(), "/report/alerts/hide",
                      Json{{"alertIds", {ids[0], "no-such-alert"}}, {"hidden", true}});
  ASSERT_EQ(hide.status, 200) << hide.body;
  EXPECT_EQ(Json::parse(hide.body)["data"]["updated"], 1);
  auto group =
      rawPost(server->brokerUrl(), "/report/alerts/group", Json{{"alertIds", {ids[1], ids[2]}}, {"grouped", true}});
  ASSERT_EQ(group.status, 200) << group.body;
  const Json grouped = Json::parse(group.body)["data"];
  EXPECT_EQ(grouped["updated"], 2);
  ASSERT_TRUE(grouped["groupId"].is_string());

  const auto list = rawPost(server->logisticUrl(), "/report/ng_alerts",
                            Json{{"org", "tilleuls"}, {"since", ""}, {"to", ""}, {"page", 1}, {"perPage", 500}});
  ASSERT_EQ(list.status, 200) << list.body;
  int marked = 0;
  // The parsed answer is kept in a variable because the loop walks a part of it. Before C++23,
  // looping over a part of a temporary would leave that part dangling.
  const Json answer = Json::parse(list.body);
  for (const auto& row : answer["data"]["alerts"]) {
    const auto id = row["id"].get<std::string>();
    if (id == ids[0]) {
      EXPECT_TRUE(row.contains("clientHiddenAt"));
      EXPECT_EQ(row["clientHiddenBy"], "medadmin@tilleuls.demo.example");
      ++marked;
    } else if (id == ids[1] || id == ids[2]) {
      // Both grouped alerts must carry the same key, which is the returned group id with "client:"
      // in front.
      EXPECT_EQ(row["groupKey"], "client:" + grouped["groupId"].get<std::string>());
      ++marked;
    } else {
      EXPECT_FALSE(row.contains("clientHiddenAt")) << id;
    }
  }
  // One hidden row and two grouped ones make three. Without this count the test would pass even if
  // the alerts were not on the page at all.
  EXPECT_EQ(marked, 3);
  // The ids must be an array; a plain string is refused with 400 and not taken as a single id.
  EXPECT_EQ(rawPost(server->logisticUrl(), "/report/alerts/hide", Json{{"alertIds", "x"}, {"hidden", true}}).status,
            400);
}

// What the sensor edit panel reads: the core rooms' network values and history through the room records, and
// one serial's tickets as the tickets store asks for them (the maker's staff, in any organization).
TEST_F(DemoContractTest, SensorNetworkValuesAndASerialsTicketsReadThroughTheRecords) {
  using presentation::features::ticketing::Ticket;
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // Collects the distinct routing devices. All three must occur among the rooms, and a room
  // without one would add an empty string and break the equality below.
  std::set<std::string> routes;
  int oriented = 0, installed = 0;
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& room : rs.roomList) {
      // Stops at a room without a sensor record, since the next line dereferences it.
      ASSERT_TRUE(room.userSensor);
      const auto& s = *room.userSensor;
      EXPECT_TRUE(s.ipWan && s.ipWan->starts_with("192.168.50.")) << room.oid.value_or("");
      EXPECT_TRUE(s.wanSignal && *s.wanSignal >= 0 && *s.wanSignal <= 100);
      routes.insert(s.defaultRoutingDevice.value_or(""));
      if (room.lastInstalledDate) ++installed;
      if (room.lastOrientedDate) ++oriented;
    }
  EXPECT_EQ(routes, (std::set<std::string>{"eth0", "wlan0", "wwan0"}));
  EXPECT_GT(oriented, 0);
  // Together with the check above, 0 < oriented < installed: some rooms have an orientation date,
  // and at least one installed room has none, so both cases of the panel are covered.
  EXPECT_LT(oriented, installed);
  // Horizon's offline sensor carries the serial the records mark missing, and its Wi-Fi address.
  login("admin@horizon.demo.example");
  int unknown = 0;
  for (const auto& rs : corePoll("horizon"))
    for (const auto& room : rs.roomList)
      if (room.userSensor && room.userSensor->serialNumber == "wtf") {
        ++unknown;
        // Optionals are compared, so a room without a sensor gives an empty one and fails the
        // check instead of being dereferenced.
        EXPECT_EQ(room.sensor ? room.sensor->isOnline : std::nullopt, std::optional<std::int64_t>(-1));
        EXPECT_TRUE(room.userSensor->ipWan.has_value());
      }
  EXPECT_EQ(unknown, 1);

  // The smallest serial is picked, so the choice doesn't hang on the order of the rooms: of "B2"
  // and "A9" it takes "A9" whichever comes first.
  std::string serial;
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && (serial.empty() || room.serialNumber < serial))
      serial = room.serialNumber;
  login("support@karvo.demo.example");
  base::net::HttpRequest req;
  req.method = "GET";
  // The status filter is open and the limit is ten, so it is the serial that narrows the answer to
  // the single row expected below.
  req.url = server->brokerUrl() + "/ticketing?scope=org&status=any&limit=10&serial=" + serial;
  req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")},
                 {"Accept", "application/json"}};
  const auto answer = driveGlib(http->send(req));
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json rows = Json::parse(answer.body);
  ASSERT_EQ(rows.size(), 1u) << answer.body;
  const Ticket ticket = Ticket::fromJson(rows[0]);
  EXPECT_TRUE(ticket.subject.starts_with("[" + serial + "] ")) << ticket.subject;
  EXPECT_FALSE(ticket.isClosed);
}

// Asks one room for two days of history as its own administrator, then repeats the health request
// as another organization's administrator, who is refused.
TEST_F(DemoContractTest, HealthAndWifiHistoryReadThroughTheRoomClient) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->broker();
  std::string oid;
  // Takes the first room of the organization; once oid is set, the condition is false for the
  // rest.
  for (const auto& [id, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && oid.empty()) oid = id;
  ASSERT_FALSE(oid.empty());
  // 2 × 86,400 s is 172,800 s, or 172,800,000,000 µs. That is beyond 32 bits, hence the LL on the
  // first factor.
  constexpr std::int64_t kTwoDays = 2LL * 24 * 3600 * 1'000'000;
  const std::int64_t now = kNow;  // the fixture's clock

  ulvicore::HealthHistoryRequest health;
  health.sinceUtc = ulvi::wire::DateTime{now - kTwoDays, true};
  auto h = driveGlib(core->roomRoomOidHealthHistoryPost(oid, health));
  ASSERT_TRUE(h.body && h.body->data) << h.error.value_or(h.bodyString);
  const auto& entries = h.body->data->entries;
  // Two days are 2,880 minutes, which at one entry per ten minutes makes about 288. The lower
  // bound of 250 leaves room for some missing entries.
  ASSERT_GT(entries.size(), 250u);  // one every 10 min over two days
  EXPECT_LE(entries.size(), 500u);
  ASSERT_TRUE(entries.front().date);
  EXPECT_GE(entries.front().date->micros, now - kTwoDays);
  int hot = 0;
  // The latest entry holds four named temperatures, of which exactly one is above 80, so a reader
  // has one high value to pick out among normal ones. value() throws if the entry has no
  // temperatures.
  for (const auto& [name, value] : entries.back().temperature.value().get().items()) {
    (void)name;
    if (value.get<double>() > 80) ++hot;
  }
  EXPECT_EQ(entries.back().temperature->get().size(), 4u);
  EXPECT_EQ(hot, 1);
  EXPECT_TRUE(entries.back().cpuPct && entries.back().ramPct);

  ulvicore::WifiHistoryRequest wifi;
  wifi.sinceUtc = ulvi::wire::DateTime{now - kTwoDays, true};
  // The limit is what decides here: the window holds more entries than asked for or just as many,
  // and the answer must have exactly 50.
  wifi.maxEntries = 50;
  auto w = driveGlib(core->roomRoomOidWifiHistoryPost(oid, wifi));
  ASSERT_TRUE(w.body && w.body->data) << w.error.value_or(w.bodyString);
  ASSERT_EQ(w.body->data->entries.size(), 50u);
  // Gathers the distinct addresses over all entries, so a network seen fifty times counts once. A
  // network without an address would count as one more.
  std::set<std::string> bssids;
  for (const auto& e : w.body->data->entries) {
    int inUse = 0;
    for (const auto& n : e.networks) {
      bssids.insert(n.bssid.value_or(""));
      if (n.inUse.value_or(false)) ++inUse;
    }
    // In each entry exactly one of the networks seen is the one in use, neither none nor two.
    EXPECT_EQ(inUse, 1);
  }
  EXPECT_GE(bssids.size(), 10u);
  EXPECT_LE(bssids.size(), 12u);

  // The client object, the room and the request are the same as before; only the stored token has
  // changed, so the 403 comes from the account.
  login("admin@horizon.demo.example");
  auto refused = driveGlib(core->roomRoomOidHealthHistoryPost(oid, health));
  EXPECT_EQ(refused.statusCode(), 403);
}

// The calibration dialog's two writes through the real client: the calibration is kept as sent and the room's
// calibrated date and name follow in its record; the environment type is kept.
TEST_F(DemoContractTest, ACalibrationAndAnEnvironmentAreKeptByTheRoom) {
  onGlib.emplace(glib);
  startClients();
  login("support@karvo.demo.example");
  std::string roomOid;
  // The loop doesn't stop at a match, so the last suitable room is used. Rooms that are offline or
  // still being set up are passed over.
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && room.condition != Condition::offline &&
        room.condition != Condition::setup)
      roomOid = oid;
  ASSERT_FALSE(roomOid.empty());
  auto core = api->broker();
  ulvicore::PostCalibrationRequest body;
  body.floor = ulvicore::CalibrationObjectData{{.relative = true, .x = 0.25, .y = 0.5}};
  body.floorPoints = std::vector<ulvicore::CalibrationObjectCoordinates>{{.relative = true, .x = 0.25, .y = 0.5}};
  body.noBed = true;
  const auto sent = driveGlib(core->roomRoomOidCalibratePost(roomOid, body));
  ASSERT_EQ(sent.statusCode(), 200) << sent.bodyString;
  // The server runs in this process, so the test looks straight at the stored room and needs no
  // second request.
  const DemoRoom* room = server->state().room(roomOid);
  // The stored text is parsed before it is compared, so spacing and key order don't matter, only
  // the content.
  EXPECT_EQ(Json::parse(room->calibrationBody), body.toJson());
  ASSERT_TRUE(room->calibratedAt);
  EXPECT_EQ(room->calibratedBy, "support@karvo.demo.example");
  // The date is also checked in the record that readers receive, which must give the same
  // microsecond as the stored room.
  EXPECT_EQ(coreRoom(server->state(), *room).lastCalibratedDate->micros, *room->calibratedAt);

  const auto env =
      driveGlib(core->adminEntitiesEnrichedRoomsRoomIdPut(roomOid, {.sensorSettingsEnvironmentType = "toilet"}));
  ASSERT_EQ(env.statusCode(), 200) << env.bodyString;
  // The room is looked up again by its oid, so the value comes from the state after the write.
  EXPECT_EQ(server->state().room(roomOid)->environmentType, "toilet");
  EXPECT_EQ(driveGlib(core->adminEntitiesEnrichedRoomsRoomIdPut("no-such-room", {.sensorSettingsEnvironmentType = "x"}))
                .statusCode(),
            404);
}

// The Bluetooth tools' tickets through the ticketing store, as the tools send them: a diagnostic for a serial
// with an open ticket enriches it, one without a serial creates a ticket; logs with warnings come back with a
// "warn" analysis; each ticket's detail holds the file.
TEST_F(DemoContractTest, BluetoothToolTicketsAreCreatedOrEnrichedWithTheirFile) {
  namespace ticketing = presentation::features::ticketing;
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // Stands in for the program's own server access, so the store runs unchanged against the
  // demonstration broker. Typed calls go through client, raw ones through plain.
  struct Servers final : ticketing::TicketingServers {
    std::string url;
    std::shared_ptr<ulvi::TokenStore> tokens;
    std::shared_ptr<ulvi::api::PlainHttpClient> plain;
    std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> client;
    std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> broker() const override { return client; }
    std::string brokerUrl() const override { return url; }
    std::optional<std::string> userJwt(const std::string& baseUrl) const override {
      return tokens->getUserJWT(baseUrl);
    }
    base::async::Task<base::net::HttpResponse> send(std::string method, std::string target, std::string jwt,
                                                    std::optional<std::string> body) const override {
      return plain->send(std::move(method), std::move(target), std::move(jwt), std::move(body));
    }
  };
  // All four fields are filled before the store is created, since the overrides above use them
  // without checking for null.
  auto servers = std::make_shared<Servers>();
  servers->url = server->brokerUrl();
  servers->client = api->broker();
  servers->tokens = tokens;
  servers->plain = std::make_shared<ulvi::api::PlainHttpClient>(tokens, loopbackHttp());
  auto store = ticketing::TicketsStore::create(servers);

  // Finds a serial that already has an open ticket, which the enriching case needs. An empty map
  // would make begin() below invalid, so the test stops first.
  const auto bySerial = driveGlib(store->loadOpenTicketsBySerial());
  ASSERT_FALSE(bySerial.empty());
  // These names refer into bySerial, which therefore has to stay alive as long as ticket.id is
  // used, down to the final loop.
  const auto& [serial, ticket] = *bySerial.begin();
  ticketing::SensorTicketContext sensor;
  sensor.serial = serial;
  const std::string doc = R"({"kind":"bt_diagnostic"})";
  const auto enriched = driveGlib(store->createTicketFromBtDiagnostic(std::vector<std::uint8_t>(doc.begin(), doc.end()),
                                                                      "btdiag-x.json", sensor, "✅ Clock\n"));
  ASSERT_TRUE(enriched) << store->errorMessage().value_or("");
  EXPECT_TRUE(enriched->enriched);
  // The same ticket id shows that the file was added to the open ticket and that no second one was
  // made for the serial.
  EXPECT_EQ(enriched->ticketId, ticket.id);
  // An empty context has no serial to match an open ticket by, so a new ticket is expected.
  const auto created = driveGlib(store->createTicketFromBtDiagnostic(std::vector<std::uint8_t>(doc.begin(), doc.end()),
                                                                     "btdiag-sensor-1.json", {}, "· Clock\n"));
  ASSERT_TRUE(created);
  EXPECT_FALSE(created->enriched);
  EXPECT_NE(created->ticketId, ticket.id);

  // The logs are generated with warnings in them, which is what makes the analysis come back as
  // "warn".
  const auto logs = demoSensorLogs("ORBPER-00AA11", 1767225600, 64 * 1024);
  const auto fromLogs = driveGlib(store->createTicketFromBluetoothLogs(
      std::vector<std::uint8_t>(logs.begin(), logs.end()), "sensor-logs-unknown-x.json", sensor));
  ASSERT_TRUE(fromLogs) << store->errorMessage().value_or("");
  EXPECT_EQ(fromLogs->analysis.severity, "warn");
  EXPECT_FALSE(fromLogs->analysis.summary.empty());

  auto broker = api->broker();
  // Checked after all three uploads. As each ticket must end with its own file, the logs can't
  // have gone to the ticket the first diagnostic enriched: one ticket can't end with two different
  // names.
  for (const auto& [id, file] :
       std::vector<std::pair<std::int64_t, std::string>>{{ticket.id, "btdiag-x.json"},
                                                         {created->ticketId, "btdiag-sensor-1.json"},
                                                         {fromLogs->ticketId, "sensor-logs-unknown-x.json"}}) {
    auto detail = driveGlib(broker->ticketingIdGet(id));
    ASSERT_TRUE(detail.body) << id;
    const auto read = ticketing::TicketDetail::fromJson(*detail.body);
    ASSERT_FALSE(read.messages.empty()) << id;
    ASSERT_FALSE(read.messages.back().attachments.empty()) << id;
    // The file is looked for on the last message, as an enriched ticket already has earlier ones.
    EXPECT_EQ(read.messages.back().attachments.back().name, file);
  }
}

}  // namespace
}  // namespace tevra::demo::contract
