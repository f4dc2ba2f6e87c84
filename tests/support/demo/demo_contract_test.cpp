// The demonstration server against the program's own API clients: every endpoint it serves answers what
// the clients decode, its streams speak the event-stream format the syncers read, and writes change the
// next poll and push a message. The server runs in-process on loopback ports; the clients come from
// KarvoApiService, pointed at it by the same settings scripts/run sets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "base/async/glib_scheduler.h"
#include "base/crypto/encoding.h"
#include "base/crypto/rsa.h"
#include "base/json/json.h"
#include "base/net/line_splitter.h"
#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_pellam.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"

namespace tevra::demo {
namespace {

using base::json::Json;
using tevra::test::driveGlib;
using ulvi::ulvi_api::Swagger;
using ulvi::ulvi_api::SwaggerUlvicore;

// 2026-03-02T09:00:00Z: the fixture's history ends here.
constexpr std::int64_t kNow = 1'772'442'000'000'000;

base::net::HttpRequest get(std::string url) {
  base::net::HttpRequest req;
  req.url = std::move(url);
  return req;
}

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

// The events of an event stream as its reader sees them: the JSON of each "data:" line.
class StreamReader {
 public:
  explicit StreamReader(std::unique_ptr<base::net::HttpStream> stream) : stream_(std::move(stream)) {}
  int status() const { return stream_->status(); }
  // The next event's data; reads chunks until one is complete.
  Json next() {
    while (events_.empty()) {
      auto chunk = driveGlib(stream_->nextChunk());
      if (!chunk) throw std::runtime_error("stream ended");
      for (const auto& line : splitter_.push(*chunk))
        if (line.starts_with("data:")) events_.push_back(Json::parse(line.substr(5)));
    }
    Json out = events_.front();
    events_.erase(events_.begin());
    return out;
  }

 private:
  std::unique_ptr<base::net::HttpStream> stream_;
  base::net::LineSplitter splitter_;
  std::vector<Json> events_;
};

class DemoContractTest : public ulvi::api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    DemoServerOptions o;
    o.nowMicros = kNow;
    o.kioskKeyPath = (dir() / "home/.ssh/id_rsa_private.pem").string();
    o.log = [this](const std::string& line) { serverLines.push_back(line); };
    server = std::make_unique<DemoServer>(o);
    env_.set("API_ulvicoreLogistic_url", server->logisticUrl());
    env_.set("API_ulvicoreBrokerEu_url", server->brokerUrl());
    env_.set("TEVRA_TEST_SERVER", "1");
    env_.set("TEVRA_TEST_OPENAPI_URL", server->openapiUrl());
    env_.set("TEVRA_TEST_PELLAM_URL", server->pellamUrl());
    runEdition("tevra");
  }
  void TearDown() override {
    if (api) api->disposeClients();
    server.reset();
    ApiTest::TearDown();
  }

  // The real clients, as the session builds them, on the real loop.
  void startClients() {
    ulvi::api::ApiClientFactory::Options o;
    o.newHttpClient = [] { return loopbackHttp(); };
    api = std::make_unique<ulvi::api::KarvoApiService>(std::make_shared<ulvi::api::ApiClientFactory>(tokens, o));
    driveGlib(api->initialize());
  }

  // Logs `username` in on both core instances and the open API, as the login flow does.
  void login(const std::string& username) {
    for (const auto& core : {api->logistic(), api->broker()}) {
      auto r = driveGlib(
          core->userAuthenticatePost({.username = username, .password = "demo-pass-27", .organizationLabel = "*"}));
      ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
      ASSERT_TRUE(r.body && r.body->data && r.body->data->jwt) << r.error.value_or("");
      tokens->setUserJWT(core->client()->baseUrl(), *r.body->data->jwt);
    }
    auto r = driveGlib(api->openapi()->userAuthenticatePost(
        {.username = username, .password = "demo-pass-27", .organizationLabel = "*"}));
    ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
    tokens->setUserJWT(server->openapiUrl(), (*r.body)["data"]["jwt"].get<std::string>());
  }

  // A raw POST with the account's token, for the paths the syncers call without the generated clients.
  base::net::HttpResponse rawPost(const std::string& baseUrl, const std::string& path, const Json& body) {
    base::net::HttpRequest req;
    req.method = "POST";
    req.url = baseUrl + path;
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(baseUrl).value_or("")},
                   {"Content-Type", "application/json"},
                   {"Accept", "application/json"}};
    req.body = body.dump();
    return driveGlib(http->send(req));
  }

  std::vector<ulvicore::Roomset> corePoll(const std::string& org) {
    const auto answer =
        rawPost(server->logisticUrl(), "/short-polling", ulvicore::ShortPollRequest::full(org).toJson());
    EXPECT_EQ(answer.status, 200);
    std::vector<ulvicore::Roomset> out;
    const Json body = Json::parse(answer.body);
    for (const auto& rs : body["data"]["roomsetList"]) out.push_back(ulvicore::Roomset::fromJson(rs));
    return out;
  }

  StreamReader openStream(const std::string& url) {
    base::net::HttpRequest req;
    req.url = url;
    req.headers = {{"Accept", "text/event-stream"}};
    return StreamReader(driveGlib(http->openStream(req)));
  }

  // A room of `org` whose alert is open (not handled, not snoozed).
  const DemoRoom& openFall(const std::string& org) {
    for (const auto& [oid, room] : server->state().rooms)
      if (room.organizationLabel == org && room.condition == Condition::fall) return room;
    throw std::runtime_error("no open fall in " + org);
  }

  base::async::GlibScheduler glib;
  std::optional<base::async::ScopedScheduler> onGlib;
  std::unique_ptr<DemoServer> server;
  std::unique_ptr<ulvi::api::KarvoApiService> api;
  std::shared_ptr<base::net::HttpClient> http = loopbackHttp();
  std::vector<std::string> serverLines;
};

TEST_F(DemoContractTest, TheApiServiceHoldsOneClientPerDemoPortThroughTheSwitch) {
  onGlib.emplace(glib);
  startClients();
  EXPECT_EQ(api->clients().keys(), (std::vector<std::string>{server->openapiUrl(), server->logisticUrl(),
                                                             server->brokerUrl(), server->pellamUrl()}));
  // Every port answers the alive check; the Pellam client's base URL is the demo's.
  for (const auto& url : {server->openapiUrl(), server->logisticUrl(), server->brokerUrl(), server->pellamUrl()}) {
    auto r = driveGlib(http->send(get(url + "/alive")));
    EXPECT_EQ(r.status, 200) << url;
  }
  EXPECT_EQ(api->client<ulvi::ulvi_api::SwaggerPellam>(server->pellamUrl())->client()->baseUrl(), server->pellamUrl());
}

TEST_F(DemoContractTest, CoreEndpointsAnswerWhatTheCoreClientDecodes) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->logistic();

  auto version = driveGlib(core->versionGet(std::nullopt));
  ASSERT_TRUE(version.body && version.body->data) << version.error.value_or(version.bodyString);
  auto who = driveGlib(core->userWhoamiGet());
  ASSERT_TRUE(who.body && who.body->data && who.body->data->user) << who.error.value_or(who.bodyString);
  EXPECT_EQ(who.body->data->user->username, "admin@tilleuls.demo.example");
  auto users = driveGlib(core->userGet());
  ASSERT_TRUE(users.body) << users.error.value_or("");
  std::set<std::int64_t> roles;
  for (const auto& u : users.body->data) roles.insert(static_cast<std::int64_t>(*u.role) - 1);
  EXPECT_EQ(roles, (std::set<std::int64_t>{0, 2, 3, 4, 11}));
  auto orgs = driveGlib(core->organizationGet());
  ASSERT_TRUE(orgs.body) << orgs.error.value_or("");
  ASSERT_EQ(orgs.body->data.size(), 1u);
  EXPECT_EQ(orgs.body->data[0].organizationLabel, "tilleuls");
  auto names = driveGlib(core->organizationListGet());
  ASSERT_TRUE(names.body) << names.error.value_or("");
  EXPECT_EQ(names.body->data.size(), 4u);

  // Fleet polling: three care units of about ten rooms, every state of the showcase among them.
  const auto roomsets = corePoll("tilleuls");
  ASSERT_EQ(roomsets.size(), 3u);
  std::set<int> frontStates;
  for (const auto& rs : roomsets) {
    EXPECT_EQ(rs.roomList.size(), 10u);
    for (const auto& room : rs.roomList) frontStates.insert(static_cast<int>(*room.frontstate));
  }
  EXPECT_GE(frontStates.size(), 9u);

  ulvicore::NgAlertsRequest query{
      .org = "tilleuls", .since = "2025-12-01T00:00:00Z", .to = "2026-03-03T00:00:00Z", .page = 1, .perPage = 200};
  auto alerts = driveGlib(core->reportNgAlertsPost(query));
  ASSERT_TRUE(alerts.body && alerts.body->data) << alerts.error.value_or(alerts.bodyString);
  EXPECT_EQ(alerts.body->data->alerts.size(), 200u);
  EXPECT_TRUE(alerts.body->data->pagination->hasNextPage.value_or(false));

  auto channels = driveGlib(core->orgNotificationsOrgIdGet("tilleuls"));
  ASSERT_TRUE(channels.body) << channels.error.value_or(channels.bodyString);
  EXPECT_EQ(channels.body->data.size(), 5u);
  auto messages = driveGlib(core->messageGet("tilleuls", "fr"));
  ASSERT_TRUE(messages.body && messages.body->data) << messages.error.value_or(messages.bodyString);
  EXPECT_EQ(messages.body->data->messages.size(), 1u);
  auto event = driveGlib(core->kioskEvPost({.action = "open", .path = "/home", .data = "{}"}));
  EXPECT_TRUE(event.body && event.body->data.value_or(false));

  // Detection switches and snoozing change the room on the next poll.
  const std::string roomOid = openFall("tilleuls").oid;
  auto off = driveGlib(core->roomRoomOidSensorSettingsEnableBedExitDetectionOffPost(roomOid));
  ASSERT_TRUE(off.body && off.body->data.value_or(false)) << off.bodyString;
  auto snoozed = driveGlib(core->roomRoomOidSnoozeAlertPost(roomOid));
  ASSERT_TRUE(snoozed.body && snoozed.body->data.value_or(false)) << snoozed.bodyString;
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& room : rs.roomList)
      if (room.oid == roomOid) {
        EXPECT_FALSE(room.sensor->settings->enableBedExitDetection.value_or(true));
        EXPECT_TRUE(room.admissionList.front().alert->snoozed.value_or(false));
      }
  auto unsnoozed = driveGlib(core->roomRoomOidUnsnoozeAlertPost(roomOid));
  EXPECT_TRUE(unsnoozed.body && unsnoozed.body->data.value_or(false));

  // Another organization's room is not this account's to change.
  auto foreign = driveGlib(core->roomRoomOidTakeInChargePost(openFall("horizon").oid, {.notificationId = "n"}));
  EXPECT_EQ(foreign.statusCode(), 404);
}

TEST_F(DemoContractTest, ATakeInChargeChangesTheNextPollAndPushesTheRoomOnItsStream) {
  onGlib.emplace(glib);
  startClients();
  login("infirmier@tilleuls.demo.example");
  auto core = api->logistic();
  auto url =
      driveGlib(core->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "tilleuls", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  auto stream = openStream(server->logisticUrl() + "/short-polling/spsse/" + *url.body->url);
  ASSERT_EQ(stream.status(), 200);
  EXPECT_EQ(stream.next()["type"], "idle");

  const std::string roomOid = openFall("tilleuls").oid;
  auto taken = driveGlib(core->roomRoomOidTakeInChargePost(roomOid, {.notificationId = "n1"}));
  ASSERT_TRUE(taken.body && taken.body->data) << taken.error.value_or(taken.bodyString);
  EXPECT_TRUE(taken.body->data->outcome.value_or(false));

  const Json pushed = stream.next();
  EXPECT_EQ(pushed["type"], "room");
  EXPECT_EQ(pushed["oid"], roomOid);
  const auto room = ulvicore::Room::fromJson(pushed["data"]);
  EXPECT_EQ(room.frontstate, ulvicore::FrontState::value_3);  // handling
  EXPECT_TRUE(room.admissionList.front().alert->handling.has_value());
  const Json alert = stream.next();
  EXPECT_EQ(alert["type"], "alert");
  EXPECT_EQ(ulvicore::Alert::fromJson(alert["data"]).handling->username, "infirmier@tilleuls.demo.example");

  bool seen = false;
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& r : rs.roomList)
      if (r.oid == roomOid) {
        seen = true;
        EXPECT_EQ(r.frontstate, ulvicore::FrontState::value_3);
        EXPECT_EQ(r.version, room.version);
      }
  EXPECT_TRUE(seen);
  // A second take-in-charge of the same alert is refused.
  auto again = driveGlib(core->roomRoomOidTakeInChargePost(roomOid, {.notificationId = "n1"}));
  EXPECT_EQ(again.statusCode(), 409);
}

TEST_F(DemoContractTest, OpenApiEndpointsAndStreamAnswerWhatTheOpenApiClientDecodes) {
  onGlib.emplace(glib);
  startClients();
  login("admin@beaulieu.demo.example");
  auto open = api->openapi();
  auto version = driveGlib(open->versionGet(openapi::VersionGetEnvironment::staging));
  ASSERT_TRUE(version.body) << version.error.value_or(version.bodyString);
  auto who = driveGlib(open->userWhoamiGet());
  ASSERT_TRUE(who.body) << who.bodyString;
  EXPECT_EQ((*who.body)["data"]["user"]["username"], "admin@beaulieu.demo.example");
  auto users = driveGlib(open->userGet("beaulieu"));
  ASSERT_TRUE(users.body) << users.bodyString;
  for (const auto& u : (*users.body)["data"]) (void)openapi::User::fromJson(u);

  auto poll = driveGlib(open->shortPollingPost(openapi::ShortPollRequest::full(std::nullopt)));
  ASSERT_TRUE(poll.body) << poll.bodyString;
  const auto& list = (*poll.body)["data"]["roomsetList"];
  ASSERT_EQ(list.size(), 3u);
  for (const auto& rs : list) EXPECT_EQ(openapi::PutRoomsetCreateRequest::fromJson(rs).roomList->size(), 10u);

  auto report = driveGlib(open->reportNgGet(ulvi::wire::DateTime{kNow - 7LL * 24 * 3600 * 1'000'000, true},
                                            ulvi::wire::DateTime{kNow, true}, std::string("beaulieu")));
  ASSERT_TRUE(report.body && report.body->data) << report.error.value_or(report.bodyString);
  EXPECT_FALSE(report.body->data->alerts.empty());

  auto url = driveGlib(open->shortPollingSpsseurlPost(openapi::GetSSEUrlRequest::forOrganization("beaulieu")));
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  auto stream = openStream(server->openapiUrl() + "/short-polling/spsse/" + *url.body->url);
  EXPECT_EQ(stream.next()["type"], "idle");
  const std::string roomOid = openFall("beaulieu").oid;
  auto taken = driveGlib(open->roomRoomOidTakeInChargePost(roomOid));
  EXPECT_EQ(taken.statusCode(), 200) << taken.bodyString;
  const Json pushed = stream.next();
  EXPECT_EQ(pushed["type"], "room");
  const auto room = openapi::Room::fromJson(pushed["data"]);
  EXPECT_EQ(room.oid, roomOid);
  EXPECT_FALSE(room.admissionList.front().alert->isActive());
}

TEST_F(DemoContractTest, SchedulesPreviewsStatisticsAndInvitationsAnswerWhatTheClientsDecode) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->logistic();
  const std::string roomOid = openFall("tilleuls").oid;

  // A saved schedule and threshold come back in the room's settings on the next poll.
  const std::string content = ulvicore::scheduleBuilderContent(Json::array());
  auto saved = driveGlib(core->roomRoomOidSensorSettingsLongTermMissingTimeRangesPost(
      roomOid, {.longTermMissingDurationThreshold = 60, .scheduleBuilderContent = content}));
  ASSERT_TRUE(saved.body && saved.body->data.value_or(false)) << saved.bodyString;
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& room : rs.roomList)
      if (room.oid == roomOid) {
        EXPECT_EQ(room.sensor->settings->longTermMissingDurationThreshold, 60);
        EXPECT_EQ(room.sensor->settings->longTermMissingScheduleDefinition->scheduleBuilderContent, content);
      }

  // The preview is a JPEG under data.binary; an offline sensor sends none.
  auto preview = driveGlib(core->roomRoomOidSyncPreviewPost(roomOid, {}));
  ASSERT_EQ(preview.statusCode(), 200) << preview.bodyString;
  const auto jpeg = base::crypto::base64Decode(Json::parse(preview.bodyString)["data"]["binary"].get<std::string>());
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  std::string offline;
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && room.condition == Condition::offline) offline = oid;
  EXPECT_EQ(driveGlib(core->roomRoomOidSyncPreviewPost(offline, {})).statusCode(), 503);

  // Statistics over 30 days agree with the alert report over the same range.
  ulvicore::AlertFilter filter;
  filter.org = "tilleuls";
  filter.from = ulvi::wire::DateTime{kNow - 30LL * 24 * 3600 * 1'000'000, true};
  filter.to = ulvi::wire::DateTime{kNow, true};
  auto stats = driveGlib(core->reportStatisticsPost(filter));
  ASSERT_TRUE(stats.body && stats.body->data) << stats.error.value_or(stats.bodyString);
  const auto& figures = *stats.body->data;
  std::int64_t be = 0;
  for (const auto* a : server->state().alertsOf("tilleuls", filter.from->micros, kNow))
    if (a->type == 4) ++be;
  EXPECT_EQ(figures.totalBEAlerts, be);
  EXPECT_FALSE(figures.roomAlerts.empty());
  EXPECT_EQ(figures.graphData->hourlyDistribution->hours.size(), 24u);
  filter.showBedExit = false;
  auto noBedExit = driveGlib(core->reportStatisticsPost(filter));
  ASSERT_TRUE(noBedExit.body && noBedExit.body->data);
  EXPECT_EQ(noBedExit.body->data->totalBEAlerts, 0);

  auto open = api->openapi();
  tokens->setUserJWT(server->openapiUrl(), tokens->getUserJWT(server->logisticUrl()).value_or(""));
  auto openStats = driveGlib(open->reportStatisticsGet(std::string("tilleuls"), std::nullopt, std::nullopt));
  EXPECT_TRUE(openStats.body && openStats.body->data && openStats.body->data->statistics_by_roomset)
      << openStats.error.value_or(openStats.bodyString);

  // Invitations: listed, created, shown to the invited person without a login, accepted once.
  auto listed = driveGlib(core->userInvitationGet(std::string("tilleuls")));
  ASSERT_TRUE(listed.body) << listed.error.value_or(listed.bodyString);
  EXPECT_EQ(listed.body->data.size(), 2u);
  auto made = driveGlib(core->userInvitationPut(
      {.email = "Nouveau@tilleuls.demo.example", .targetOrganizationLabel = "tilleuls", .targetRole = 2}));
  ASSERT_TRUE(made.body && made.body->data && made.body->data->token) << made.bodyString;
  const std::string token = *made.body->data->token;
  auto again = driveGlib(core->userInvitationPut(
      {.email = "infirmier@tilleuls.demo.example", .targetOrganizationLabel = "tilleuls", .targetRole = 2}));
  EXPECT_EQ(again.statusCode(), 409);
  tokens->setUserJWT(server->logisticUrl(), "");
  auto info = driveGlib(core->userInvitationTokenGet(token));
  ASSERT_TRUE(info.body && info.body->data) << info.bodyString;
  EXPECT_EQ(info.body->data->email, "nouveau@tilleuls.demo.example");
  auto accepted = driveGlib(
      core->userInvitationTokenPost(token, {.firstname = "Nora", .lastname = "Nieuw", .password = "choisi-27!"}));
  ASSERT_TRUE(accepted.body && accepted.body->data.value_or(false)) << accepted.bodyString;
  EXPECT_EQ(driveGlib(core->userInvitationTokenPost(token, {.password = "choisi-27!"})).statusCode(), 404);
  // The new account signs in with the password it chose.
  auto first = driveGlib(core->userAuthenticatePost(
      {.username = "nouveau@tilleuls.demo.example", .password = "choisi-27!", .organizationLabel = "*"}));
  EXPECT_EQ(first.statusCode(), 200) << first.bodyString;
}

TEST_F(DemoContractTest, RoomRoomsetUserAndChannelEditsShowInPollsAndStreams) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->logistic();
  auto url =
      driveGlib(core->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "tilleuls", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url);
  auto stream = openStream(server->logisticUrl() + "/short-polling/spsse/" + *url.body->url);
  EXPECT_EQ(stream.next()["type"], "idle");

  // A room renamed and moved to the front of another care unit.
  const auto before = corePoll("tilleuls");
  const std::string roomOid = before[0].roomList.back().oid.value();
  const std::string target = before[1].oid.value();
  auto moved =
      driveGlib(core->roomPost({.oid = roomOid, .roomsetOID = target, .dashboardPosition = 0, .label = "Chambre 1"}));
  ASSERT_TRUE(moved.body && moved.body->data) << moved.bodyString;
  EXPECT_EQ(moved.body->data->label, "Chambre 1");
  const auto after = corePoll("tilleuls");
  EXPECT_EQ(after[0].roomList.size(), 9u);
  ASSERT_EQ(after[1].roomList.size(), 11u);
  EXPECT_EQ(after[1].roomList.front().oid, roomOid);
  // The room (with its alert when it has one) and both care units are pushed.
  std::set<std::string> kinds;
  int roomsets = 0;
  while (roomsets < 2) {
    const Json m = stream.next();
    kinds.insert(m["type"].get<std::string>());
    if (m["type"] == "roomset") ++roomsets;
  }
  EXPECT_TRUE(kinds.contains("room"));

  // A new care unit, renamed, then deleted once empty.
  auto made = driveGlib(core->roomsetPut({.label = "Unité Lys", .organizationLabel = "tilleuls"}));
  ASSERT_TRUE(made.body && made.body->data) << made.bodyString;
  ulvicore::PutRoomsetCreateRequest rename;
  rename.oid = made.body->data->oid;
  rename.label = "Unité Lotus";
  auto renamed = driveGlib(core->roomsetPost(rename));
  ASSERT_TRUE(renamed.body && renamed.body->data) << renamed.bodyString;
  EXPECT_EQ(corePoll("tilleuls").size(), 4u);
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(target)).statusCode(), 409);
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(*rename.oid)).statusCode(), 200);
  EXPECT_EQ(corePoll("tilleuls").size(), 3u);

  // Channels: created, changed, removed, as the channel list shows.
  auto channel = driveGlib(core->notificationchannelPut(
      {.label = "Garde", .channelNotificationType = 1, .channelNotification = R"({"target":"+32 470 11"})"}));
  ASSERT_TRUE(channel.body && channel.body->data) << channel.bodyString;
  ulvicore::NotificationChannelModel change;
  change.id = channel.body->data->id;
  change.label = "Garde de nuit";
  change.enabled = false;
  auto changed = driveGlib(core->notificationchannelPost(change));
  ASSERT_TRUE(changed.body && changed.body->data) << changed.bodyString;
  EXPECT_EQ(changed.body->data->label, "Garde de nuit");
  EXPECT_EQ(driveGlib(core->orgNotificationsOrgIdGet("tilleuls")).body->data.size(), 6u);
  EXPECT_EQ(driveGlib(core->notificationchannelNotificationChannelIdDelete(*change.id)).statusCode(), 200);
  EXPECT_EQ(driveGlib(core->orgNotificationsOrgIdGet("tilleuls")).body->data.size(), 5u);

  // An administrator renames a user but cannot move the kiosk; the maker's staff can.
  const std::string kioskOid = server->state().user("kiosk@tilleuls.demo.example")->oid;
  auto renamedUser = driveGlib(core->userPost(
      {.oid = std::string(server->state().user("medecin@tilleuls.demo.example")->oid), .firstName = "Docteur"}));
  ASSERT_TRUE(renamedUser.body && renamedUser.body->data) << renamedUser.bodyString;
  EXPECT_EQ(renamedUser.body->data->firstName, "Docteur");
  EXPECT_EQ(driveGlib(core->userPost({.oid = kioskOid, .organizationLabel = "horizon"})).statusCode(), 403);
  login("support@karvo.demo.example");
  auto kioskMoved = driveGlib(core->userPost({.oid = kioskOid, .organizationLabel = "horizon"}));
  ASSERT_EQ(kioskMoved.statusCode(), 200) << kioskMoved.bodyString;
  auto kioskLogin = driveGlib(core->userAuthenticatePost(
      {.username = "kiosk@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
  ASSERT_TRUE(kioskLogin.body && kioskLogin.body->data);
  EXPECT_EQ(kioskLogin.body->data->organizationLabel, "horizon");
}

TEST_F(DemoContractTest, KioskDiscoveryHandsOutTheKioskAccountEncryptedForTheKeyOfTheRun) {
  onGlib.emplace(glib);
  startClients();
  const std::string keyFile = (dir() / "home/.ssh/id_rsa_private.pem").string();
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::stringstream pem;
  pem << std::ifstream(keyFile).rdbuf();
  EXPECT_NE(pem.str().find("BEGIN RSA PRIVATE KEY"), std::string::npos);

  auto discovered = driveGlib(api->logistic()->kioskDiscoverPut({.duid = "demo-duid", .hostname = "kiosk-1"}));
  ASSERT_TRUE(discovered.body && discovered.body->data) << discovered.error.value_or(discovered.bodyString);
  const auto plain = base::crypto::rsaOaepDecrypt(pem.str(), base::crypto::base64Decode(*discovered.body->data),
                                                  base::crypto::OaepHash::Sha256);
  const Json credentials = Json::parse(std::string(plain.begin(), plain.end()));
  EXPECT_EQ(credentials["username"], "kiosk@tilleuls.demo.example");

  // The kiosk account logs in with them and gets its own stream.
  auto login = driveGlib(api->logistic()->userAuthenticatePost(
      {.username = credentials["username"], .password = credentials["password"], .organizationLabel = "*"}));
  ASSERT_TRUE(login.body && login.body->data && login.body->data->jwt);
  EXPECT_EQ(login.body->data->role, 0);
  tokens->setUserJWT(server->logisticUrl(), *login.body->data->jwt);
  auto url = driveGlib(api->logistic()->kioskSseurlGet());
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  auto stream = openStream(server->logisticUrl() + "/kiosk/sse/" + *url.body->url);
  EXPECT_EQ(stream.next()["type"], "idle");
}

TEST_F(DemoContractTest, BadInputAnswersJsonErrorsAndIsLogged) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  struct Case {
    std::string method, path, body;
    int status;
    std::string errorPath;  // the reader's path in a 400
  };
  const std::vector<Case> cases{
      {"GET", "/no/such/route", "", 404, ""},
      {"POST", "/report/ng_alerts", R"({"org":7,"since":"","to":""})", 400, "org"},
      {"POST", "/report/ng_alerts", "not json", 400, ""},
      {"POST", "/short-polling", R"({"roomsetList":{}})", 400, "roomsetList"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    base::net::HttpRequest req;
    req.method = c.method;
    req.url = server->logisticUrl() + c.path;
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->logisticUrl()).value_or("")},
                   {"Content-Type", "application/json"}};
    req.body = c.body;
    const auto r = driveGlib(http->send(req));
    EXPECT_EQ(r.status, c.status);
    const Json body = Json::parse(r.body);
    EXPECT_EQ(body["status"], c.status);
    if (!c.errorPath.empty()) {
      EXPECT_EQ(body["path"], c.errorPath);
    }
  }
  EXPECT_NE(std::find(serverLines.begin(), serverLines.end(), "logistic unknown route: GET /no/such/route"),
            serverLines.end());
  // Without a token nothing but the open routes answers.
  const auto anonymous = driveGlib(http->send(get(server->logisticUrl() + "/user/whoami")));
  EXPECT_EQ(anonymous.status, 401);
  // And the server still serves.
  EXPECT_EQ(driveGlib(http->send(get(server->logisticUrl() + "/alive"))).status, 200);
}

// The live scenario on virtual time: a fall every two minutes, left open falls handled after ten.
TEST_F(DemoContractTest, TheScenarioRaisesAFallEveryTwoMinutesOnTheManualScheduler) {
  auto openFalls = [&] {
    int n = 0;
    for (const auto& a : server->state().alerts)
      if (!a.handledAt && a.createdAt >= kNow) ++n;
    return n;
  };
  const auto alertsBefore = server->state().alerts.size();
  server->startScenario();
  scheduler_.advance(std::chrono::seconds(119));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore);
  scheduler_.advance(std::chrono::seconds(1));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore + 1);
  EXPECT_EQ(openFalls(), 1);
  scheduler_.advance(std::chrono::minutes(10));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore + 6);
  // The first of them was open for ten minutes at the last step and is handled by now.
  EXPECT_EQ(openFalls(), 5);
  const auto& last = server->state().alerts.back();
  EXPECT_EQ(last.createdAt, kNow + 12LL * 60 * 1'000'000);
  server->stopScenario();
  scheduler_.advance(std::chrono::minutes(10));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore + 6);
}

}  // namespace
}  // namespace tevra::demo
