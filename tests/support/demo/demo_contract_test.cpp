// The demonstration server against the program's own API clients: every endpoint it serves answers what
// the clients decode, its streams speak the event-stream format the syncers read, and writes change the
// next poll and push a message. The server runs in-process on loopback ports; the clients come from
// KarvoApiService, pointed at it by the same settings scripts/run sets.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/async/glib_scheduler.h"
#include "base/crypto/encoding.h"
#include "base/crypto/rsa.h"
#include "base/json/json.h"
#include "base/net/line_splitter.h"
#include "base/net/soup_http_client.h"
#include "base/net/url.h"
#include "tests/support/demo/demo_bt_tools.h"
#include "tests/support/demo/demo_chat.h"
#include "tests/support/demo/demo_network.h"
#include "tests/support/demo/demo_sensor_rig.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_wire.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/test_tracking/test_tracking_model.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/stock_models.h"
#include "tevra/presentation/features/sleep/store/latest_night_store.h"
#include "tevra/presentation/features/ticketing/models/ticket_models.h"
#include "tevra/presentation/features/ticketing/store/ticketing_servers.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/services/support/support_relay_api.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/core/models/coverage/notification_coverage.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"
#include "ulvi_common/data/network/apis/chat/chat_sse_client.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/accounts/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/calibration.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/ticket.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/notification_event.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/report_notification_events_post_request_body.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_pellam.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"
#include "ulvi_common/domain/entity/network/wifi_configuration.h"
#include "ulvi_common/domain/usecase/customization/customization_wire.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/domain/usecase/sensor/sensor_command_use_cases.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"
#include "ulvi_common/presentation/rich_text/markdown_to_rich_document.h"
#include "ulvi_common/services/orientation_message.h"

namespace tevra::demo {
namespace {

using base::json::Json;
using tevra::test::driveGlib;
using ulvi::ulvi_api::Swagger;
using ulvi::ulvi_api::SwaggerUlvicore;

// 2026-03-02T09:00:00Z: the fixture's history ends here.
constexpr std::int64_t kNow = 1'772'442'000'000'000;

// Builds a request with nothing but its address: the method keeps its default and there is no
// token, so it goes out anonymous unless the caller sets the headers afterwards.
base::net::HttpRequest get(std::string url) {
  base::net::HttpRequest req;
  req.url = std::move(url);
  return req;
}

// Every call makes a client of its own. The system proxy is switched off so that requests to the
// loopback ports go straight to the server, also on a machine whose settings name a proxy.
std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

// The events of an event stream as its reader sees them: the JSON of each "data:" line.
class StreamReader {
 public:
  // Takes the stream over, so the connection lasts as long as this reader does. Nothing is read
  // here: the first chunk is fetched by the first next().
  explicit StreamReader(std::unique_ptr<base::net::HttpStream> stream) : stream_(std::move(stream)) {}
  int status() const { return stream_->status(); }
  // The next event's data; reads chunks until one is complete.
  Json next() {
    // Chunks and events do not line up. A chunk with two "data:" lines fills the queue with two
    // events, and the second is returned by the next call without reading. A chunk that ends
    // inside a line adds nothing for it, and the loop goes on reading.
    while (events_.empty()) {
      auto chunk = driveGlib(stream_->nextChunk());
      // The end of the stream throws, so a test that waits for an event that never comes fails
      // here and does not loop for ever.
      if (!chunk) throw std::runtime_error("stream ended");
      // The splitter hands out complete lines only. Blank lines and other fields are skipped, and
      // substr(5) cuts "data:"; a space behind it is left to the JSON parser, which ignores it.
      // Each line is parsed alone, so an event has to fit on one "data:" line.
      for (const auto& line : splitter_.push(*chunk))
        if (line.starts_with("data:")) events_.push_back(Json::parse(line.substr(5)));
    }
    // The oldest event goes first. The tests rely on this order when they expect a room's message
    // ahead of its alert's.
    Json out = events_.front();
    events_.erase(events_.begin());
    return out;
  }

 private:
  // Owned here; status() and next() both read through it.
  std::unique_ptr<base::net::HttpStream> stream_;
  // Keeps the unfinished end of the last chunk between calls. It has to live as long as the
  // stream, or a line cut in two would be lost.
  base::net::LineSplitter splitter_;
  // Events already parsed and not yet asked for, oldest first.
  std::vector<Json> events_;
};

// The fixture of the contract tests. SetUp starts a server and publishes its addresses through the
// environment; a test then installs the GLib scheduler, builds the clients with startClients(),
// signs in with login() and compares the answers with the server's own state, which it reads
// directly through server->state(). Each test gets a new server, so changes made by one are not
// seen by the next.
class DemoContractTest : public ulvi::api::test::ApiTest {
 protected:
  // The order matters. The base fixture comes first because dir() and env_ are used below, the
  // server comes before the settings because its addresses are asked of the running object, and
  // runEdition() comes last, when every setting is in place.
  void SetUp() override {
    ApiTest::SetUp();
    DemoServerOptions o;
    // The seeded history ends at this fixed time, so windows such as "the last 7 days before kNow"
    // hold the same alerts on every run.
    o.nowMicros = kNow;
    // The key file lies in the test's own directory. The kiosk discovery test builds the same path
    // to read it, so the two must be changed together.
    o.kioskKeyPath = (dir() / "home/.ssh/id_rsa_private.pem").string();
    // The callback writes into this fixture, so the server must be gone before serverLines is.
    // TearDown sees to that.
    o.log = [this](const std::string& line) { serverLines.push_back(line); };
    server = std::make_unique<DemoServer>(o);
    env_.set("API_ulvicoreLogistic_url", server->logisticUrl());
    env_.set("API_ulvicoreBrokerEu_url", server->brokerUrl());
    // The switch and the two addresses that follow go with the API_ settings above: together they
    // give the service its four base URLs.
    env_.set("TEVRA_TEST_SERVER", "1");
    env_.set("TEVRA_TEST_OPENAPI_URL", server->openapiUrl());
    env_.set("TEVRA_TEST_PELLAM_URL", server->pellamUrl());
    runEdition("tevra");
  }
  // The clients are disposed of while the server still answers, then the server goes, then the
  // base fixture. The null check is needed because the scenario test never builds the clients.
  void TearDown() override {
    if (api) api->disposeClients();
    // The server holds a callback into serverLines, which is declared after it and would otherwise
    // be destroyed first.
    server.reset();
    ApiTest::TearDown();
  }

  // The real clients, as the session builds them, on the real loop.
  void startClients() {
    // The factory's HTTP clients are replaced by ones that ignore the proxy settings; the rest of
    // the options keep their defaults.
    ulvi::api::ApiClientFactory::Options o;
    o.newHttpClient = [] { return loopbackHttp(); };
    api = std::make_unique<ulvi::api::KarvoApiService>(std::make_shared<ulvi::api::ApiClientFactory>(tokens, o));
    // Driven to its end, so that logistic(), broker() and openapi() can be used as soon as this
    // function returns.
    driveGlib(api->initialize());
  }

  // Logs `username` in on both core instances and the open API, as the login flow does.
  void login(const std::string& username) {
    // The organization "*" leaves it to the server to find the account's own one. The answers'
    // tokens replace those of an earlier login, so a test changes its account by calling this
    // again. A failed ASSERT ends this function and not the test that called it.
    for (const auto& core : {api->logistic(), api->broker()}) {
      auto r = driveGlib(
          core->userAuthenticatePost({.username = username, .password = "demo-pass-27", .organizationLabel = "*"}));
      ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
      ASSERT_TRUE(r.body && r.body->data && r.body->data->jwt) << r.error.value_or("");
      // Tokens are stored under the client's base URL. Requests look them up by the same URL, so
      // each server gets the token it issued.
      tokens->setUserJWT(core->client()->baseUrl(), *r.body->data->jwt);
    }
    auto r = driveGlib(api->openapi()->userAuthenticatePost(
        {.username = username, .password = "demo-pass-27", .organizationLabel = "*"}));
    ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
    // The open API client returns plain JSON here, so the token is taken out by its path and not
    // through a typed record.
    tokens->setUserJWT(server->openapiUrl(), (*r.body)["data"]["jwt"].get<std::string>());
  }

  // A raw POST with the account's token, for the paths the syncers call without the generated clients.
  base::net::HttpResponse rawPost(const std::string& baseUrl, const std::string& path, const Json& body) {
    base::net::HttpRequest req;
    req.method = "POST";
    req.url = baseUrl + path;
    // The token is looked up by the base URL, so the request runs as whoever logged in last on
    // that server. With no token stored, the header holds "Bearer " and nothing else.
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(baseUrl).value_or("")},
                   {"Content-Type", "application/json"},
                   {"Accept", "application/json"}};
    req.body = body.dump();
    return driveGlib(http->send(req));
  }

  // Asks the logistic instance for a full poll and decodes each roomset with the client's record,
  // so every use is a decoding check too. The server's order is kept, and some tests index the
  // result. Changes written through the broker are looked for here as well, which shows that the
  // instances share their state.
  std::vector<ulvicore::Roomset> corePoll(const std::string& org) {
    const auto answer =
        rawPost(server->logisticUrl(), "/short-polling", ulvicore::ShortPollRequest::full(org).toJson());
    EXPECT_EQ(answer.status, 200);
    std::vector<ulvicore::Roomset> out;
    // The parsed body needs a name: the loop below walks a member of it, and a temporary would be
    // gone before the first pass.
    const Json body = Json::parse(answer.body);
    for (const auto& rs : body["data"]["roomsetList"]) out.push_back(ulvicore::Roomset::fromJson(rs));
    return out;
  }

  // Opens an event stream. There is no Authorization header: the key at the end of the path,
  // handed out to a logged-in account, is what tells the server whose stream it is. The status is
  // known on return, while events are read later by next().
  StreamReader openStream(const std::string& url) {
    base::net::HttpRequest req;
    req.url = url;
    req.headers = {{"Accept", "text/event-stream"}};
    return StreamReader(driveGlib(http->openStream(req)));
  }

  // A room of `org` whose alert is open (not handled, not snoozed).
  const DemoRoom& openFall(const std::string& org) {
    // Returns the first match in the map's order. The reference points into the server's live
    // state, so a test that goes on to change the room usually copies its oid first. With no open
    // fall it throws, as there is no room to refer to.
    for (const auto& [oid, room] : server->state().rooms)
      if (room.organizationLabel == org && room.condition == Condition::fall) return room;
    throw std::runtime_error("no open fall in " + org);
  }

  // Declared ahead of onGlib, so it is destroyed after it and the installed scheduler never
  // outlives its object.
  base::async::GlibScheduler glib;
  // Empty until a test fills it. The scenario test leaves it empty so that the base fixture's
  // manual scheduler stays current and virtual time can be advanced.
  std::optional<base::async::ScopedScheduler> onGlib;
  // The server runs in this process, so a test can look at its state and log without going over
  // HTTP.
  std::unique_ptr<DemoServer> server;
  // Null until startClients(); TearDown tests for that.
  std::unique_ptr<ulvi::api::KarvoApiService> api;
  // For requests that do not go through the generated clients: raw posts, streams, health checks
  // and the clip.
  std::shared_ptr<base::net::HttpClient> http = loopbackHttp();
  // Every line the server logged, in order. The tests search it both for lines that must be there
  // and for secrets that must not.
  std::vector<std::string> serverLines;
};

// The four addresses set in SetUp must come out as four clients, one for each, in the order of
// this list; the comparison is of vectors, so a changed order fails too.
TEST_F(DemoContractTest, TheApiServiceHoldsOneClientPerDemoPortThroughTheSwitch) {
  onGlib.emplace(glib);
  startClients();
  EXPECT_EQ(api->clients().keys(), (std::vector<std::string>{server->openapiUrl(), server->logisticUrl(),
                                                             server->brokerUrl(), server->pellamUrl()}));
  // Every port answers the alive check; the Pellam client's base URL is the demo's.
  for (const auto& url : {server->openapiUrl(), server->logisticUrl(), server->brokerUrl(), server->pellamUrl()}) {
    // No token is sent, so this also shows that the alive check is open to anyone.
    auto r = driveGlib(http->send(get(url + "/alive")));
    EXPECT_EQ(r.status, 200) << url;
  }
  // The client is fetched under the Pellam address by its own type, which shows that the entry is
  // of the expected class and not merely present.
  EXPECT_EQ(api->client<ulvi::ulvi_api::SwaggerPellam>(server->pellamUrl())->client()->baseUrl(), server->pellamUrl());
}

// Walks through the main reads of a core instance as an organization's administrator, then through
// two room changes that have to show in the next poll. Expected counts are those of the seeded
// organization, so a change to the seed data has to be carried over here.
TEST_F(DemoContractTest, CoreEndpointsAnswerWhatTheCoreClientDecodes) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->logistic();

  auto version = driveGlib(core->versionGet(std::nullopt));
  // Two things can be missing: the decoded body, when the answer did not decode, and the data
  // inside it. The message prints the decoding error or else the raw answer.
  ASSERT_TRUE(version.body && version.body->data) << version.error.value_or(version.bodyString);
  auto who = driveGlib(core->userWhoamiGet());
  ASSERT_TRUE(who.body && who.body->data && who.body->data->user) << who.error.value_or(who.bodyString);
  EXPECT_EQ(who.body->data->user->username, "admin@tilleuls.demo.example");
  auto users = driveGlib(core->userGet());
  ASSERT_TRUE(users.body) << users.error.value_or("");
  std::set<std::int64_t> roles;
  // The record's enumerators lie one above the role numbers, so 1 is taken off: enumerators 1, 3,
  // 4, 5 and 12 become 0, 2, 3, 4 and 11. A set is used because several accounts may share a role.
  for (const auto& u : users.body->data) roles.insert(static_cast<std::int64_t>(*u.role) - 1);
  EXPECT_EQ(roles, (std::set<std::int64_t>{0, 2, 3, 4, 11}));
  auto orgs = driveGlib(core->organizationGet());
  ASSERT_TRUE(orgs.body) << orgs.error.value_or("");
  // The administrator gets the full record of the own organization only, while the list of names
  // below holds all four.
  ASSERT_EQ(orgs.body->data.size(), 1u);
  EXPECT_EQ(orgs.body->data[0].organizationLabel, "tilleuls");
  auto names = driveGlib(core->organizationListGet());
  ASSERT_TRUE(names.body) << names.error.value_or("");
  EXPECT_EQ(names.body->data.size(), 4u);

  // Fleet polling: three care units of about ten rooms, every state of the showcase among them, and the empty
  // stock unit "_Stock".
  const auto roomsets = corePoll("tilleuls");
  ASSERT_EQ(roomsets.size(), 4u);
  // The stock unit comes last, so the care units keep the indexes 0 to 2 that other tests use.
  EXPECT_EQ(roomsets.back().label, std::optional<std::string>("_Stock"));
  std::set<int> frontStates;
  for (const auto& rs : roomsets) {
    // Three units of 10 rooms make 30, and the empty stock unit must be listed even so.
    EXPECT_EQ(rs.roomList.size(), rs.label == "_Stock" ? 0u : 10u);
    for (const auto& room : rs.roomList) frontStates.insert(static_cast<int>(*room.frontstate));
  }
  // Distinct front states over those 30 rooms. The bound is a minimum, so the seed may show more
  // of them.
  EXPECT_GE(frontStates.size(), 9u);

  // The window holds more alerts than one page of 200, which is why the page below is exactly full
  // and announces a next one.
  ulvicore::NgAlertsRequest query{
      .org = "tilleuls", .since = "2025-12-01T00:00:00Z", .to = "2026-03-03T00:00:00Z", .page = 1, .perPage = 200};
  auto alerts = driveGlib(core->reportNgAlertsPost(query));
  ASSERT_TRUE(alerts.body && alerts.body->data) << alerts.error.value_or(alerts.bodyString);
  EXPECT_EQ(alerts.body->data->alerts.size(), 200u);
  EXPECT_TRUE(alerts.body->data->pagination->hasNextPage.value_or(false));
  // The announced total, which the events screen's progress chip counts against: every alert of the window.
  const auto window = [](const char* text) { return ulvi::wire::parseDateTime(text)->micros; };
  // The total is compared with a count taken from the server's state over the same window, so it
  // has to be the whole window's figure and not the 200 of this page.
  EXPECT_EQ(
      alerts.body->data->pagination->totalCount,
      static_cast<std::int64_t>(
          server->state().alertsOf("tilleuls", window("2025-12-01T00:00:00Z"), window("2026-03-03T00:00:00Z")).size()));

  auto channels = driveGlib(core->orgNotificationsOrgIdGet("tilleuls"));
  ASSERT_TRUE(channels.body) << channels.error.value_or(channels.bodyString);
  // The number of seeded channels. The channel edits in another test count up from it to 6 and
  // back to 5.
  EXPECT_EQ(channels.body->data.size(), 5u);
  auto messages = driveGlib(core->messageGet("tilleuls", "fr"));
  ASSERT_TRUE(messages.body && messages.body->data) << messages.error.value_or(messages.bodyString);
  EXPECT_EQ(messages.body->data->messages.size(), 1u);
  auto event = driveGlib(core->kioskEvPost({.action = "open", .path = "/home", .data = "{}"}));
  EXPECT_TRUE(event.body && event.body->data.value_or(false));

  // Detection switches and snoozing change the room on the next poll.
  const std::string roomOid = openFall("tilleuls").oid;
  // The room picked has an open alert, which the snooze below needs; the switch and the snooze are
  // then checked together in one poll.
  auto off = driveGlib(core->roomRoomOidSensorSettingsEnableBedExitDetectionOffPost(roomOid));
  ASSERT_TRUE(off.body && off.body->data.value_or(false)) << off.bodyString;
  auto snoozed = driveGlib(core->roomRoomOidSnoozeAlertPost(roomOid));
  ASSERT_TRUE(snoozed.body && snoozed.body->data.value_or(false)) << snoozed.bodyString;
  // The changes went to the logistic instance and so does this poll. Only the changed room is
  // looked at.
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& room : rs.roomList)
      if (room.oid == roomOid) {
        // The defaults are chosen to fail: a missing switch counts as on and a missing snooze as
        // off, so both fields have to be in the answer.
        EXPECT_FALSE(room.sensor->settings->enableBedExitDetection.value_or(true));
        EXPECT_TRUE(room.admissionList.front().alert->snoozed.value_or(false));
      }
  auto unsnoozed = driveGlib(core->roomRoomOidUnsnoozeAlertPost(roomOid));
  EXPECT_TRUE(unsnoozed.body && unsnoozed.body->data.value_or(false));

  // Another organization's room is not this account's to change.
  auto foreign = driveGlib(core->roomRoomOidTakeInChargePost(openFall("horizon").oid, {.notificationId = "n"}));
  // The answer is the same as for a room that does not exist, not a refusal that would confirm the
  // room.
  EXPECT_EQ(foreign.statusCode(), 404);
}

// Opens the stream, makes the change, then checks it three ways: in the pushed messages, in the
// next poll and in the refusal of a second attempt. All three must tell of the same room in the
// same version.
TEST_F(DemoContractTest, ATakeInChargeChangesTheNextPollAndPushesTheRoomOnItsStream) {
  onGlib.emplace(glib);
  startClients();
  login("infirmier@tilleuls.demo.example");
  auto core = api->logistic();
  auto url =
      driveGlib(core->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "tilleuls", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  // The answer holds only the last part of the address, so the path of the streams is put in front
  // of it.
  auto stream = openStream(server->logisticUrl() + "/short-polling/spsse/" + *url.body->url);
  ASSERT_EQ(stream.status(), 200);
  // Reading the greeting first proves that the stream is open before the change is made, and takes
  // it off the queue, so that the next event is the push.
  EXPECT_EQ(stream.next()["type"], "idle");

  const std::string roomOid = openFall("tilleuls").oid;
  auto taken = driveGlib(core->roomRoomOidTakeInChargePost(roomOid, {.notificationId = "n1"}));
  // The nested checks are fatal because the outcome is read through both on the next line.
  ASSERT_TRUE(taken.body && taken.body->data) << taken.error.value_or(taken.bodyString);
  EXPECT_TRUE(taken.body->data->outcome.value_or(false));

  // Two messages follow the change, the room and then its alert. They are read in that order, so a
  // server that sent them the other way round would fail here.
  const Json pushed = stream.next();
  EXPECT_EQ(pushed["type"], "room");
  EXPECT_EQ(pushed["oid"], roomOid);
  const auto room = ulvicore::Room::fromJson(pushed["data"]);
  EXPECT_EQ(room.frontstate, ulvicore::FrontState::value_3);  // handling
  EXPECT_TRUE(room.admissionList.front().alert->handling.has_value());
  const Json alert = stream.next();
  EXPECT_EQ(alert["type"], "alert");
  // The alert names the account that took it in charge, which is the one logged in above and not
  // something the request said.
  EXPECT_EQ(ulvicore::Alert::fromJson(alert["data"]).handling->username, "infirmier@tilleuls.demo.example");

  // Without this flag a poll that lost the room would pass, since the checks in the loop would
  // never run.
  bool seen = false;
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& r : rs.roomList)
      if (r.oid == roomOid) {
        seen = true;
        EXPECT_EQ(r.frontstate, ulvicore::FrontState::value_3);
        // The poll carries the same version as the pushed room, so a client that has applied the
        // push sees nothing newer in the poll.
        EXPECT_EQ(r.version, room.version);
      }
  EXPECT_TRUE(seen);
  // A second take-in-charge of the same alert is refused.
  auto again = driveGlib(core->roomRoomOidTakeInChargePost(roomOid, {.notificationId = "n1"}));
  // A conflict, since the first request already holds the alert. The state the first one left is
  // not touched by asking again with the same notification.
  EXPECT_EQ(again.statusCode(), 409);
}

// The same tour as for the core, against the open API: much of it answers in plain JSON, which is
// then put through the client's own records, and the stream speaks in the open API's room record.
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
  // The result is thrown away because the check is the decoding itself: a record that does not fit
  // throws and fails the test.
  for (const auto& u : (*users.body)["data"]) (void)openapi::User::fromJson(u);

  auto poll = driveGlib(open->shortPollingPost(openapi::ShortPollRequest::full(std::nullopt)));
  ASSERT_TRUE(poll.body) << poll.bodyString;
  const auto& list = (*poll.body)["data"]["roomsetList"];
  // Three units of 10 rooms and no stock unit, unlike the 4 units of the core organization.
  ASSERT_EQ(list.size(), 3u);
  for (const auto& rs : list) EXPECT_EQ(openapi::PutRoomsetCreateRequest::fromJson(rs).roomList->size(), 10u);

  // Seven days in microseconds, 604,800,000,000. The LL makes the whole product 64 bits wide, as
  // it would not fit into an int.
  auto report = driveGlib(open->reportNgGet(ulvi::wire::DateTime{kNow - 7LL * 24 * 3600 * 1'000'000, true},
                                            ulvi::wire::DateTime{kNow, true}, std::string("beaulieu")));
  ASSERT_TRUE(report.body && report.body->data) << report.error.value_or(report.bodyString);
  EXPECT_FALSE(report.body->data->alerts.empty());
  // The total has to match the server's own count over the same seven days.
  EXPECT_EQ(
      report.body->data->pagination->totalCount,
      static_cast<std::int64_t>(server->state().alertsOf("beaulieu", kNow - 7LL * 24 * 3600 * 1'000'000, kNow).size()));
  // Its list comes in compact mode, with the count left out.
  EXPECT_EQ(report.body->data->compact, true);
  // The announced count of what the compact form leaves out has to be the server's constant.
  EXPECT_EQ(report.body->data->compact_skipped, tevra::demo::kCompactSkipped);

  auto url = driveGlib(open->shortPollingSpsseurlPost(openapi::GetSSEUrlRequest::forOrganization("beaulieu")));
  // The url is used right below, so a missing one stops the test here and prints the reason.
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  auto stream = openStream(server->openapiUrl() + "/short-polling/spsse/" + *url.body->url);
  EXPECT_EQ(stream.next()["type"], "idle");
  const std::string roomOid = openFall("beaulieu").oid;
  // The open API's call takes the room alone, without the notification id that the core asks for.
  auto taken = driveGlib(open->roomRoomOidTakeInChargePost(roomOid));
  EXPECT_EQ(taken.statusCode(), 200) << taken.bodyString;
  const Json pushed = stream.next();
  EXPECT_EQ(pushed["type"], "room");
  const auto room = openapi::Room::fromJson(pushed["data"]);
  EXPECT_EQ(room.oid, roomOid);
  // Taking the alert in charge has to end its active state as the client's own record judges it.
  EXPECT_FALSE(room.admissionList.front().alert->isActive());
}

// The log of sent notifications, paged and filtered. The expected totals are derived from the
// number of alerts in the window, so the test does not depend on how many the seed makes.
TEST_F(DemoContractTest, NotificationEventsAnswerPagesFilteredByTypeRangeAndRecipient) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  const auto weekAgo = kNow - 7LL * 24 * 3600 * 1'000'000;
  const auto alerts = server->state().alertsOf("tilleuls", weekAgo, kNow).size();
  // With no alert in the window the comparisons below would hold for an empty list and prove
  // nothing.
  ASSERT_GT(alerts, 0u);
  // The dates go out as text, made by the same formatter as the client's, with the flag that marks
  // them as UTC.
  ulvicore::NotificationEventsRequest body{.organizationLabel = "tilleuls",
                                           .dateFrom = ulvi::wire::formatDateTime({weekAgo, true}),
                                           .dateTo = ulvi::wire::formatDateTime({kNow, true})};
  auto all = driveGlib(api->logistic()->reportNotificationEventsPost(body));
  ASSERT_TRUE(all.body && all.body->data) << all.error.value_or(all.bodyString);
  const auto& page = *all.body->data;
  // The total speaks of the whole window, while the page below holds at most 50 rows: 40 alerts
  // would give a total of 80 and a first page of 50.
  EXPECT_EQ(page.pagination->total, static_cast<std::int64_t>(2 * alerts));  // a call and one more per alert
  EXPECT_LE(page.data.size(), 50u);
  // Newest first. Equal times are allowed because one alert yields two rows, which share its
  // creation time. The loop starts at 1 so that i - 1 is always a valid index.
  for (std::size_t i = 1; i < page.data.size(); ++i)
    EXPECT_GE(page.data[i - 1].alertCreatedAt->micros, page.data[i].alertCreatedAt->micros);
  std::set<std::string> types;
  for (const auto& e : page.data) types.insert(*e.notificationType);
  // Both kinds must be on the very first page.
  EXPECT_TRUE(types.contains("TwilioCall") && types.contains("Email")) << types.size();

  // The same request is narrowed by type and by the start of a number. One of the two rows of each
  // alert is a call, so the total drops from twice the alerts to the alerts.
  body.notificationType = "TwilioCall";
  body.recipient = "+32 470";
  auto calls = driveGlib(api->logistic()->reportNotificationEventsPost(body));
  ASSERT_TRUE(calls.body && calls.body->data) << calls.bodyString;
  EXPECT_EQ(calls.body->data->pagination->total, static_cast<std::int64_t>(alerts));
  for (const auto& e : calls.body->data->data) EXPECT_EQ(e.events.size(), 3u);  // ringing, in progress, done

  // The open API offers calls and SMS only.
  login("admin@beaulieu.demo.example");
  // The open API takes the dates as values and not as text, and the organization's administrator
  // must be logged in on it.
  auto open = driveGlib(api->openapi()->reportNotificationEventsPost(
      {.organizationLabel = "beaulieu", .dateFrom = {weekAgo, true}, .dateTo = {kNow, true}}));
  ASSERT_TRUE(open.body) << open.bodyString;
  for (const auto& e : (*open.body)["data"]) {
    const auto type = e["notificationType"].get<std::string>();
    EXPECT_TRUE(type == "TwilioCall" || type == "TwilioSMS") << type;
  }
  // Here the paging fields are spelled with underscores, unlike the camel case of the core's
  // answer.
  EXPECT_TRUE((*open.body)["pagination"].contains("has_next_page"));
}

// A long walk through the less frequent calls. The steps share one server and build on one another
// towards the end, where an invitation is made, read, accepted and then used to sign in.
TEST_F(DemoContractTest, SchedulesPreviewsStatisticsAndInvitationsAnswerWhatTheClientsDecode) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->logistic();
  const std::string roomOid = openFall("tilleuls").oid;

  // A saved schedule and threshold come back in the room's settings on the next poll.
  const std::string content = ulvicore::scheduleBuilderContent(Json::array());
  // Threshold and schedule are sent in one request and read back together below. The schedule's
  // content is that of an empty list of ranges.
  auto saved = driveGlib(core->roomRoomOidSensorSettingsLongTermMissingTimeRangesPost(
      roomOid, {.longTermMissingDurationThreshold = 60, .scheduleBuilderContent = content}));
  ASSERT_TRUE(saved.body && saved.body->data.value_or(false)) << saved.bodyString;
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& room : rs.roomList)
      if (room.oid == roomOid) {
        // The schedule comes back as the very text that was sent, so the editor can open it again
        // as it was saved.
        EXPECT_EQ(room.sensor->settings->longTermMissingDurationThreshold, 60);
        EXPECT_EQ(room.sensor->settings->longTermMissingScheduleDefinition->scheduleBuilderContent, content);
      }

  // The preview is a JPEG under data.binary; an offline sensor sends none.
  auto preview = driveGlib(core->roomRoomOidSyncPreviewPost(roomOid, {}));
  ASSERT_EQ(preview.statusCode(), 200) << preview.bodyString;
  // The picture travels as Base64 text inside JSON and is decoded before its first bytes are
  // looked at.
  const auto jpeg = base::crypto::base64Decode(Json::parse(preview.bodyString)["data"]["binary"].get<std::string>());
  // Fatal, because the two bytes below are read by index. 0xFF 0xD8 is the marker that every JPEG
  // file begins with.
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // Filled with the last offline room found. The organization has to have one, or the request
  // below would ask for a room without an id.
  std::string offline;
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && room.condition == Condition::offline) offline = oid;
  EXPECT_EQ(driveGlib(core->roomRoomOidSyncPreviewPost(offline, {})).statusCode(), 503);

  // Statistics over 30 days agree with the alert report over the same range.
  ulvicore::AlertFilter filter;
  // The period is 30 days up to the fixture's fixed end, the range that the count below uses too.
  filter.org = "tilleuls";
  filter.from = ulvi::wire::DateTime{kNow - 30LL * 24 * 3600 * 1'000'000, true};
  filter.to = ulvi::wire::DateTime{kNow, true};
  auto stats = driveGlib(core->reportStatisticsPost(filter));
  ASSERT_TRUE(stats.body && stats.body->data) << stats.error.value_or(stats.bodyString);
  const auto& figures = *stats.body->data;
  std::int64_t be = 0;
  // Bed-exit alerts are those of type 4 in the server's records. Counting them here gives an
  // independent figure for the total in the statistics.
  for (const auto* a : server->state().alertsOf("tilleuls", filter.from->micros, kNow))
    if (a->type == 4) ++be;
  EXPECT_EQ(figures.totalBEAlerts, be);
  EXPECT_FALSE(figures.roomAlerts.empty());
  // One entry for each hour of the day, also for hours without alerts, so the chart can index them
  // by hour.
  EXPECT_EQ(figures.graphData->hourlyDistribution->hours.size(), 24u);
  // The same filter with a single switch changed: the bed-exit total must fall to 0 while the rest
  // of the request stays as it was.
  filter.showBedExit = false;
  auto noBedExit = driveGlib(core->reportStatisticsPost(filter));
  ASSERT_TRUE(noBedExit.body && noBedExit.body->data);
  EXPECT_EQ(noBedExit.body->data->totalBEAlerts, 0);
  // Room rows name their rooms by host name; the retired sensor and the host-name-only entry decode as well.
  auto showcase = [](const auto& rows) {
    int retired = 0, hostOnly = 0;
    for (const auto& r : rows) {
      // A true comparison adds 1. A row of the retired sensor has an oid; the host-name-only row
      // has no oid and a name that starts with "ext-". The lambda takes any row type because the
      // two servers' records differ.
      retired += r.roomOid == std::optional<std::string>("room-retired-tilleuls");
      hostOnly += !r.roomOid && r.roomName && r.roomName->starts_with("ext-");
    }
    return std::make_pair(retired, hostOnly);
  };
  // Exactly one row of each kind. A pair compares both counts at once, and the open API's rows
  // must give the same pair further down.
  EXPECT_EQ(showcase(figures.roomAlerts), std::make_pair(1, 1));
  EXPECT_FALSE(figures.graphData->eventHistory->dates.empty());

  auto open = api->openapi();
  // The open API now gets the token that the logistic instance issued, so the call below also
  // shows that it honours a core session.
  tokens->setUserJWT(server->openapiUrl(), tokens->getUserJWT(server->logisticUrl()).value_or(""));
  // No range is given here; the server has to choose one itself and still fill in the hourly
  // figures.
  auto openStats = driveGlib(open->reportStatisticsGet(std::string("tilleuls"), std::nullopt, std::nullopt));
  EXPECT_TRUE(openStats.body && openStats.body->data && openStats.body->data->statistics_by_roomset)
      << openStats.error.value_or(openStats.bodyString);
  ASSERT_TRUE(openStats.body && openStats.body->data);
  EXPECT_EQ(showcase(openStats.body->data->roomAlerts), std::make_pair(1, 1));
  EXPECT_EQ(openStats.body->data->graphData->hourlyDistribution->hours.size(), 24u);

  // Invitations: listed, created, shown to the invited person without a login, accepted once.
  auto listed = driveGlib(core->userInvitationGet(std::string("tilleuls")));
  ASSERT_TRUE(listed.body) << listed.error.value_or(listed.bodyString);
  EXPECT_EQ(listed.body->data.size(), 3u);  // open, used, and one expiring within a day
  // The address is written with a capital N on purpose: the invitation must hold it in small
  // letters, as the check on the invited person's view shows.
  auto made = driveGlib(core->userInvitationPut(
      {.email = "Nouveau@tilleuls.demo.example", .targetOrganizationLabel = "tilleuls", .targetRole = 2}));
  ASSERT_TRUE(made.body && made.body->data && made.body->data->token) << made.bodyString;
  const std::string token = *made.body->data->token;
  // This address already belongs to an account, so a second invitation for it is a conflict.
  auto again = driveGlib(core->userInvitationPut(
      {.email = "infirmier@tilleuls.demo.example", .targetOrganizationLabel = "tilleuls", .targetRole = 2}));
  EXPECT_EQ(again.statusCode(), 409);
  // From here on the requests come from someone without an account: the stored token is emptied,
  // and the invitation's own token in the path has to be enough.
  tokens->setUserJWT(server->logisticUrl(), "");
  auto info = driveGlib(core->userInvitationTokenGet(token));
  ASSERT_TRUE(info.body && info.body->data) << info.bodyString;
  EXPECT_EQ(info.body->data->email, "nouveau@tilleuls.demo.example");
  auto accepted = driveGlib(
      core->userInvitationTokenPost(token, {.firstname = "Nora", .lastname = "Nieuw", .password = "choisi-27!"}));
  ASSERT_TRUE(accepted.body && accepted.body->data.value_or(false)) << accepted.bodyString;
  // An accepted invitation answers as if it did not exist. A used reset link differs: it answers
  // 409.
  EXPECT_EQ(driveGlib(core->userInvitationTokenPost(token, {.password = "choisi-27!"})).statusCode(), 404);
  // The new account signs in with the password it chose.
  auto first = driveGlib(core->userAuthenticatePost(
      {.username = "nouveau@tilleuls.demo.example", .password = "choisi-27!", .organizationLabel = "*"}));
  // Signing in uses the address in small letters, as it was stored, and the password given when
  // the invitation was accepted.
  EXPECT_EQ(first.statusCode(), 200) << first.bodyString;
}

// Each edit is made through the client and then looked for where another screen would see it: in
// the poll, on the stream or in the list. Later steps count on the earlier ones, such as the unit
// that received a room and therefore cannot be deleted.
TEST_F(DemoContractTest, RoomRoomsetUserAndChannelEditsShowInPollsAndStreams) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->logistic();
  auto url =
      driveGlib(core->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "tilleuls", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url);
  auto stream = openStream(server->logisticUrl() + "/short-polling/spsse/" + *url.body->url);
  // The greeting is taken off here, before any edit, so the first message read later belongs to
  // the move.
  EXPECT_EQ(stream.next()["type"], "idle");

  // A room renamed and moved to the front of another care unit.
  const auto before = corePoll("tilleuls");
  // The last room of the first unit, so that moving it to the front of the second changes both its
  // unit and its place.
  const std::string roomOid = before[0].roomList.back().oid.value();
  const std::string target = before[1].oid.value();
  // Three things change in one request. Position 0 puts the room ahead of those already there.
  auto moved =
      driveGlib(core->roomPost({.oid = roomOid, .roomsetOID = target, .dashboardPosition = 0, .label = "Chambre 1"}));
  ASSERT_TRUE(moved.body && moved.body->data) << moved.bodyString;
  EXPECT_EQ(moved.body->data->label, "Chambre 1");
  const auto after = corePoll("tilleuls");
  // Ten rooms less one, and ten plus one. The second count is fatal because the list's first
  // element is read next.
  EXPECT_EQ(after[0].roomList.size(), 9u);
  ASSERT_EQ(after[1].roomList.size(), 11u);
  EXPECT_EQ(after[1].roomList.front().oid, roomOid);
  // The room (with its alert when it has one) and both care units are pushed.
  std::set<std::string> kinds;
  int roomsets = 0;
  // How many messages come first depends on whether the room has an alert, so the loop reads until
  // both units have been seen instead of counting messages.
  while (roomsets < 2) {
    const Json m = stream.next();
    kinds.insert(m["type"].get<std::string>());
    if (m["type"] == "roomset") ++roomsets;
  }
  // The loop stops at the second unit, so the room's message must have come before it.
  EXPECT_TRUE(kinds.contains("room"));

  // A new care unit, renamed, then deleted once empty.
  auto made = driveGlib(core->roomsetPut({.label = "Unité Lys", .organizationLabel = "tilleuls"}));
  ASSERT_TRUE(made.body && made.body->data) << made.bodyString;
  ulvicore::PutRoomsetCreateRequest rename;
  // The oid selects the unit to change; a request made by roomsetPut without one creates a unit
  // instead.
  rename.oid = made.body->data->oid;
  rename.label = "Unité Lotus";
  auto renamed = driveGlib(core->roomsetPost(rename));
  ASSERT_TRUE(renamed.body && renamed.body->data) << renamed.bodyString;
  EXPECT_EQ(corePoll("tilleuls").size(), 5u);  // with "_Stock"
  // The unit that took in the moved room holds 11 rooms, so deleting it is refused. The new one is
  // empty and goes.
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(target)).statusCode(), 409);
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(*rename.oid)).statusCode(), 200);
  EXPECT_EQ(corePoll("tilleuls").size(), 4u);

  // Channels: created, changed, removed, as the channel list shows.
  auto channel = driveGlib(core->notificationchannelPut(
      {.label = "Garde", .channelNotificationType = 1, .channelNotification = R"({"target":"+32 470 11"})"}));
  ASSERT_TRUE(channel.body && channel.body->data) << channel.bodyString;
  ulvicore::NotificationChannelModel change;
  // Only the id, the label and the switch are set, so this first change is a partial one. The same
  // record is then filled further for the full update below.
  change.id = channel.body->data->id;
  change.label = "Garde de nuit";
  change.enabled = false;
  auto changed = driveGlib(core->notificationchannelPost(change));
  ASSERT_TRUE(changed.body && changed.body->data) << changed.bodyString;
  EXPECT_EQ(changed.body->data->label, "Garde de nuit");
  // A full update is kept whole: type, switches, scopes and a schedule of another builder, as written.
  const std::string script = R"({"script":"run"})";
  // Type 6 is sent as a number and read back as the name "AlertScript", the form in which the list
  // describes a channel.
  change.channelNotificationType = 6;
  change.channelNotification = script;
  change.enableNoBedReturnNotification = true;
  change.enableSensorDefectNotification = true;
  // Two scopes of different kinds: one that takes the whole unit and so names no rooms, and one
  // with a list of rooms. Both must come back in this order.
  change.roomsetScopes = std::vector<ulvicore::RoomsetScopeRequest>{
      {.roomsetId = "rs-x", .mode = "AllRooms"}, {.roomsetId = "rs-y", .mode = "SpecificRooms", .roomIds = {{"r-1"}}}};
  change.scheduleBuilderType = "web-1";
  change.scheduleBuilderContent = R"({"rules":[1]})";
  // Only the decoded body is asked for here. What was stored is checked in the list, the way the
  // channel screen reads it.
  ASSERT_TRUE(driveGlib(core->notificationchannelPost(change)).body);
  bool found = false;
  const auto list = driveGlib(core->orgNotificationsOrgIdGet("tilleuls"));
  ASSERT_TRUE(list.body);
  for (const auto& held : list.body->data) {
    // The seeded channels are skipped, and found makes sure that the changed one was met at all.
    if (held.id != change.id) continue;
    found = true;
    EXPECT_EQ(held.typeString, std::optional<std::string>("AlertScript"));
    EXPECT_EQ(held.jsonChannelDescription, std::optional<std::string>(script));
    EXPECT_EQ(held.enableNoBedReturnNotification, std::optional<bool>(true));
    EXPECT_EQ(held.enableSensorDefectNotification, std::optional<bool>(true));
    // No request named this switch, neither the creation nor the changes, so it reads as off.
    EXPECT_EQ(held.enableFallNotification, std::optional<bool>(false));
    // Fatal, since both scopes are indexed below.
    ASSERT_EQ(held.roomsetScopes.size(), 2u);
    EXPECT_EQ(held.roomsetScopes[0].mode, std::optional<std::string>("AllRooms"));
    EXPECT_EQ(held.roomsetScopes[1].roomIds, std::vector<std::string>{"r-1"});
    EXPECT_EQ(held.scheduleBuilderType, std::optional<std::string>("web-1"));
    EXPECT_EQ(held.scheduleBuilderContent, std::optional<std::string>(R"({"rules":[1]})"));
  }
  EXPECT_TRUE(found);
  // The five seeded channels and the new one. After the deletion the list is back at five.
  EXPECT_EQ(driveGlib(core->orgNotificationsOrgIdGet("tilleuls")).body->data.size(), 6u);
  EXPECT_EQ(driveGlib(core->notificationchannelNotificationChannelIdDelete(*change.id)).statusCode(), 200);
  EXPECT_EQ(driveGlib(core->orgNotificationsOrgIdGet("tilleuls")).body->data.size(), 5u);

  // An administrator renames a user but cannot move the kiosk; the maker's staff can.
  const std::string kioskOid = server->state().user("kiosk@tilleuls.demo.example")->oid;
  // The user is addressed by oid, and only the first name is given.
  auto renamedUser = driveGlib(core->userPost(
      {.oid = std::string(server->state().user("medecin@tilleuls.demo.example")->oid), .firstName = "Docteur"}));
  ASSERT_TRUE(renamedUser.body && renamedUser.body->data) << renamedUser.bodyString;
  EXPECT_EQ(renamedUser.body->data->firstName, "Docteur");
  // An administrator of the organization may not move an account into another one, and the refusal
  // leaves the kiosk where it was for the next step.
  EXPECT_EQ(driveGlib(core->userPost({.oid = kioskOid, .organizationLabel = "horizon"})).statusCode(), 403);
  // Logging in again replaces the tokens on all three servers, so the following calls run as the
  // maker's staff.
  login("support@karvo.demo.example");
  auto kioskMoved = driveGlib(core->userPost({.oid = kioskOid, .organizationLabel = "horizon"}));
  ASSERT_EQ(kioskMoved.statusCode(), 200) << kioskMoved.bodyString;
  auto kioskLogin = driveGlib(core->userAuthenticatePost(
      {.username = "kiosk@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
  ASSERT_TRUE(kioskLogin.body && kioskLogin.body->data);
  // The sign-in did not name an organization; the answer tells which one the account now belongs
  // to, which is how a moved kiosk learns of it.
  EXPECT_EQ(kioskLogin.body->data->organizationLabel, "horizon");

  // The open API moves the account too (back to stock), for the maker's staff only.
  auto openMove = driveGlib(api->openapi()->userPost({.oid = kioskOid, .organizationLabel = "karvo"}));
  ASSERT_EQ(openMove.statusCode(), 200) << openMove.bodyString;
  EXPECT_EQ(server->state().user("kiosk@tilleuls.demo.example")->organizationLabel, "karvo");
  // Moving the account to where it already is succeeds too, so a repeated request does no harm.
  EXPECT_EQ(driveGlib(api->openapi()->userPost({.oid = kioskOid, .organizationLabel = "karvo"})).statusCode(), 200);
  login("medecin@tilleuls.demo.example");
  // The doctor's own organization is the target here, and still the role is not enough.
  EXPECT_EQ(driveGlib(api->openapi()->userPost({.oid = kioskOid, .organizationLabel = "tilleuls"})).statusCode(), 403);
}

// Follows the rights from both sides: the list of people on a unit and the list of units on a
// person. Writing one has to change the other.
TEST_F(DemoContractTest, UserConfigRoomsetRightsAndResetLinksOnTheCore) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // A reference to the live state, so later reads through it show what the requests have changed
  // in the meantime.
  auto& state = server->state();
  const std::string doctor = state.user("medecin@tilleuls.demo.example")->oid;
  const std::string medadmin = state.user("medadmin@tilleuls.demo.example")->oid;
  const auto units = corePoll("tilleuls");
  std::map<std::string, std::vector<std::string>> listed;
  // Keyed by label to make the checks readable. The size is checked next because two units with
  // the same label would fall together.
  for (const auto& rs : units) listed[rs.label.value_or("")] = rs.authorizedUserOIDList;
  ASSERT_EQ(listed.size(), 4u);  // the three units and "_Stock"
  for (const auto& [label, people] : listed) {
    // The doctor must be on all four lists, the medical administrator on two of them, which the
    // comparison of two booleans below checks in both directions.
    EXPECT_NE(std::find(people.begin(), people.end(), doctor), people.end()) << label;
    const bool medadminListed = std::find(people.begin(), people.end(), medadmin) != people.end();
    EXPECT_EQ(medadminListed, label == "Aile Nord" || label == "_Stock") << label;
  }
  // Two explicit rights for the one account and none for the other. An empty list stands for every
  // unit, as the doctor's presence on all four shows.
  EXPECT_EQ(state.user("medadmin@tilleuls.demo.example")->coreRights.size(), 2u);
  EXPECT_TRUE(state.user("medecin@tilleuls.demo.example")->coreRights.empty());

  // The profile's config is kept; a maker administrator's role is the maker's to give.
  auto core = api->broker();
  ulvicore::UserUpdateRequest update;
  // Only the id and the config are filled in, so the name, role and rights of the account are not
  // part of this request.
  update.oid = doctor;
  update.config = ulvicore::UserUpdateConfig{.preferredLanguage = "nl", .receiveWeeklyReport = true};
  auto updated = driveGlib(core->userPost(update));
  ASSERT_EQ(updated.statusCode(), 200) << updated.bodyString;
  ASSERT_TRUE(updated.body && updated.body->data && updated.body->data->config);
  // The answer has to carry the stored values, so the profile page can show them without a second
  // request.
  EXPECT_EQ(updated.body->data->config->preferredLanguage, std::optional<std::string>("nl"));
  EXPECT_EQ(updated.body->data->config->receiveWeeklyReport, std::optional<bool>(true));
  // Giving role 5 is refused to an organization's administrator, and the next check makes sure
  // that the refusal wrote nothing.
  EXPECT_EQ(driveGlib(core->userPost({.oid = doctor, .role = 5})).statusCode(), 403);
  EXPECT_EQ(state.user("medecin@tilleuls.demo.example")->role, 3);

  // Rights written on one unit: its list and the people's rights change together.
  const auto sud = std::find_if(units.begin(), units.end(), [](const auto& rs) { return rs.label == "Aile Sud"; });
  ASSERT_NE(sud, units.end());
  // Starts from the present list, since the list sent replaces the stored one as a whole: leaving
  // a person out is what takes the right away.
  std::vector<std::string> kept = sud->authorizedUserOIDList;
  kept.erase(std::find(kept.begin(), kept.end(), doctor));
  ulvicore::PutRoomsetCreateRequest rights;
  rights.oid = sud->oid;
  // The label is not sent, and the answer must still have it, so a request for rights alone does
  // not clear the rest.
  rights.authorizedUserOIDList = kept;
  auto written = driveGlib(core->roomsetPost(rights));
  ASSERT_EQ(written.statusCode(), 200) << written.bodyString;
  ASSERT_TRUE(written.body && written.body->data);
  EXPECT_EQ(written.body->data->authorizedUserOIDList, kept);
  EXPECT_EQ(written.body->data->label, std::optional<std::string>("Aile Sud"));
  const auto& doctorRights = state.user("medecin@tilleuls.demo.example")->coreRights;
  // The empty list, which meant all four units, has become an explicit one: 4 less the unit taken
  // away makes 3.
  EXPECT_EQ(doctorRights.size(), 3u);
  EXPECT_EQ(std::find(doctorRights.begin(), doctorRights.end(), *sud->oid), doctorRights.end());
  // An id that no account has makes the whole request bad.
  rights.authorizedUserOIDList = std::vector<std::string>{"user-unknown"};
  EXPECT_EQ(driveGlib(core->roomsetPost(rights)).statusCode(), 400);

  // A reset link: the address is logged, nothing else.
  auto reset = rawPost(server->logisticUrl(), "/user/rset", Json{{"email", "medecin@tilleuls.demo.example"}});
  EXPECT_EQ(reset.status, 200) << reset.body;
  const auto& lines = server->logLines();
  // The search is for a part of the line, so whatever the log puts before or after it does not
  // matter.
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) {
                           return l.find("logistic password reset link requested for medecin@tilleuls.demo.example") !=
                                  std::string::npos;
                         }),
            lines.end());
}

// No login takes place before the discovery: the kiosk has no account yet. It gets its credentials
// encrypted for the key of this run, decrypts them, signs in with them and opens the kiosk stream.
TEST_F(DemoContractTest, KioskDiscoveryHandsOutTheKioskAccountEncryptedForTheKeyOfTheRun) {
  onGlib.emplace(glib);
  startClients();
  // The path given to the server in SetUp. The server has to have written the key by now, since
  // the file is only read here.
  const std::string keyFile = (dir() / "home/.ssh/id_rsa_private.pem").string();
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  // The mask removes the file type bits. The private key may be read and written by its owner and
  // by nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::stringstream pem;
  // The whole file goes into the text stream; the temporary file object lives until the end of
  // this statement, which is long enough.
  pem << std::ifstream(keyFile).rdbuf();
  EXPECT_NE(pem.str().find("BEGIN RSA PRIVATE KEY"), std::string::npos);

  auto discovered = driveGlib(api->logistic()->kioskDiscoverPut({.duid = "demo-duid", .hostname = "kiosk-1"}));
  ASSERT_TRUE(discovered.body && discovered.body->data) << discovered.error.value_or(discovered.bodyString);
  // The answer is Base64 text. It is decoded first and then decrypted with the private key; the
  // hash named here must be the one used for encryption, or the padding check fails.
  const auto plain = base::crypto::rsaOaepDecrypt(pem.str(), base::crypto::base64Decode(*discovered.body->data),
                                                  base::crypto::OaepHash::Sha256);
  // The decrypted bytes are a JSON text with the user name and the password, so they are turned
  // into a string and parsed.
  const Json credentials = Json::parse(std::string(plain.begin(), plain.end()));
  EXPECT_EQ(credentials["username"], "kiosk@tilleuls.demo.example");

  // The kiosk account logs in with them and gets its own stream.
  auto login = driveGlib(api->logistic()->userAuthenticatePost(
      {.username = credentials["username"], .password = credentials["password"], .organizationLabel = "*"}));
  // The token is stored below, so each level has to be there.
  ASSERT_TRUE(login.body && login.body->data && login.body->data->jwt);
  // Role 0 is the role of a kiosk account.
  EXPECT_EQ(login.body->data->role, 0);
  // Stored by hand because login() uses the fixed demo password and signs in on all servers, while
  // this account signs in with what it was given.
  tokens->setUserJWT(server->logisticUrl(), *login.body->data->jwt);
  auto url = driveGlib(api->logistic()->kioskSseurlGet());
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  auto stream = openStream(server->logisticUrl() + "/kiosk/sse/" + *url.body->url);
  EXPECT_EQ(stream.next()["type"], "idle");
}

// Runs a table of bad requests, all with a valid token, so that each fails for its own reason and
// not for a missing login.
TEST_F(DemoContractTest, BadInputAnswersJsonErrorsAndIsLogged) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // One bad request and what it must bring: the status, and in errorPath the name of the field
  // that the server's reader objects to, left empty where no field can be named.
  struct Case {
    std::string method, path, body;
    int status;
    std::string errorPath;  // the reader's path in a 400
  };
  // An unknown route, a field of the wrong type, a body that is no JSON, and an object where a
  // list belongs. The second case names "org", the first field that does not fit.
  const std::vector<Case> cases{
      {"GET", "/no/such/route", "", 404, ""},
      {"POST", "/report/ng_alerts", R"({"org":7,"since":"","to":""})", 400, "org"},
      {"POST", "/report/ng_alerts", "not json", 400, ""},
      {"POST", "/short-polling", R"({"roomsetList":{}})", 400, "roomsetList"},
  };
  for (const auto& c : cases) {
    // Adds the request to the message of any failure in this pass, since all passes fail on the
    // same lines.
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    base::net::HttpRequest req;
    req.method = c.method;
    req.url = server->logisticUrl() + c.path;
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->logisticUrl()).value_or("")},
                   {"Content-Type", "application/json"}};
    req.body = c.body;
    const auto r = driveGlib(http->send(req));
    EXPECT_EQ(r.status, c.status);
    // Errors are JSON as well. A parse that throws here means that the server answered with
    // something the clients could not read.
    const Json body = Json::parse(r.body);
    EXPECT_EQ(body["status"], c.status);
    // The body that is no JSON at all has no field to blame, so its case leaves the path
    // unchecked.
    if (!c.errorPath.empty()) {
      EXPECT_EQ(body["path"], c.errorPath);
    }
  }
  EXPECT_NE(std::find(serverLines.begin(), serverLines.end(), "logistic unknown route: GET /no/such/route"),
            serverLines.end());
  // Without a token nothing but the open routes answers.
  const auto anonymous = driveGlib(http->send(get(server->logisticUrl() + "/user/whoami")));
  // The same route answers a logged-in account in other tests, so it is the missing token that
  // makes the difference.
  EXPECT_EQ(anonymous.status, 401);
  // And the server still serves.
  EXPECT_EQ(driveGlib(http->send(get(server->logisticUrl() + "/alive"))).status, 200);
}

// Every server's who-am-I answer carries the token's lifetime (the debug overlay's token section shows them).
TEST_F(DemoContractTest, WhoAmIAnswersCarryTheTokensExpiry) {
  // The GLib scheduler is not installed here; the requests are still driven to their ends by
  // driveGlib.
  startClients();
  login("support@karvo.demo.example");
  for (const auto& url : {server->logisticUrl(), server->brokerUrl(), server->openapiUrl()}) {
    SCOPED_TRACE(url);
    base::net::HttpRequest req;
    req.url = url + "/user/whoami";
    // Each server has its own token, stored by login() under that server's address.
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(url).value_or("")}, {"Accept", "application/json"}};
    const auto r = driveGlib(http->send(req));
    ASSERT_EQ(r.status, 200);
    const Json data = Json::parse(r.body)["data"];
    // 43200 seconds are 12 hours, the same span that the two dates are compared for below.
    EXPECT_EQ(data["secondsUntilExpiration"], 43200);
    const auto expires = ulvi::wire::parseDateTime(data["tokenExpiresAt"].get<std::string>());
    const auto last = ulvi::wire::parseDateTime(data["lastActionDateAfterExtend"].get<std::string>());
    ASSERT_TRUE(expires && last);
    // The two dates must lie 12 hours apart: 12 * 3600 * 1,000,000 = 43,200,000,000 microseconds.
    // Comparing the difference makes the check independent of the time of the call.
    EXPECT_EQ(expires->micros - last->micros, 12LL * 3600 * 1'000'000);
  }
}

// The live scenario on virtual time: a fall every two minutes, left open falls handled after ten.
TEST_F(DemoContractTest, TheScenarioRaisesAFallEveryTwoMinutesOnTheManualScheduler) {
  // Counts alerts raised since the scenario began and not yet handled. The seeded history lies
  // before kNow, so its open falls are left out.
  auto openFalls = [&] {
    int n = 0;
    for (const auto& a : server->state().alerts)
      if (!a.handledAt && a.createdAt >= kNow) ++n;
    return n;
  };
  const auto alertsBefore = server->state().alerts.size();
  // Neither the clients nor the GLib scheduler are set up in this test, so the scenario's timers
  // run on the manual scheduler and move only when advance() is called.
  server->startScenario();
  // One second short of the interval: nothing may have happened. The next second completes the two
  // minutes and brings the first fall.
  scheduler_.advance(std::chrono::seconds(119));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore);
  scheduler_.advance(std::chrono::seconds(1));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore + 1);
  EXPECT_EQ(openFalls(), 1);
  // The clock now stands at 12 minutes. Falls come at 2, 4, 6, 8, 10 and 12, so five more have
  // been added to the first.
  scheduler_.advance(std::chrono::minutes(10));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore + 6);
  // The first of them was open for ten minutes at the last step and is handled by now.
  EXPECT_EQ(openFalls(), 5);
  const auto& last = server->state().alerts.back();
  // The last alert bears the scenario's own time, 12 minutes after the end of the history, and not
  // the machine's.
  EXPECT_EQ(last.createdAt, kNow + 12LL * 60 * 1'000'000);
  server->stopScenario();
  // Ten further minutes would bring five falls if a timer were still running.
  scheduler_.advance(std::chrono::minutes(10));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore + 6);
}

// The seeded channels of both server generations read as the client's channel records read them: the core
// channels with their scopes, switches and schedules (the coverage of "tilleuls" has gaps, so the
// notifications screen's banner shows), the open API's notification users as calls and SMS.
TEST_F(DemoContractTest, SeededChannelsOfBothServersDecodeWithTheirSettings) {
  // The first half reads the core's channels, the second the open API's notification users,
  // through the same observable record. The record tells the two apart, as the two checks of the
  // instance type show.
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // Sent by hand because the observable record takes the raw JSON of a channel, not the client's
  // decoded one.
  base::net::HttpRequest req = get(server->brokerUrl() + "/org_notifications/tilleuls");
  req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")},
                 {"Accept", "application/json"}};
  const auto answer = driveGlib(http->send(req));
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json list = Json::parse(answer.body)["data"];
  ASSERT_EQ(list.size(), 5u);
  // Gathers the channels that are switched on, to be weighed against the rooms further down.
  std::vector<ulvi::CoverageChannelFacts> facts;
  for (const auto& record : list) {
    ulvi::ObservableNotificationChannel c;
    // The server's address goes in with the record, so the channel knows which server it came
    // from.
    c.updateSourceDTONotificationChannel(server->brokerUrl(), record);
    SCOPED_TRACE(c.label());
    EXPECT_EQ(c.apiInstanceType(), ulvi::ApiType::ulvicore);
    EXPECT_TRUE(c.enableFallNotification() && c.enableBedExitNotification() && c.enableLongTermExitNotification());
    // Compares two truths: the list of scopes is empty exactly when the channel is "Appel
    // direction". A channel without scopes that should have some fails, and so does the reverse.
    EXPECT_EQ(c.roomsetScopes().empty(), c.label() == "Appel direction");
    // "Appel direction" and the channels whose label begins with "SMS" have no schedule; the
    // others have one each.
    const bool scheduled = c.label() != "Appel direction" && c.label().rfind("SMS", 0) != 0;
    EXPECT_EQ(c.notifScheduleList().size(), scheduled ? 1u : 0u);
    // A channel that is switched off covers nothing, so it must not enter the calculation.
    if (c.enabled()) facts.push_back(ulvi::CoverageChannelFacts::of(c));
  }
  // Four of the five seeded channels are switched on.
  EXPECT_EQ(facts.size(), 4u);
  std::vector<ulvi::CoverageRoomFacts> rooms;
  // The rooms come from the server's state with their four detection switches, since an alert type
  // that a room does not detect needs no channel.
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls")
      rooms.push_back(
          {room.oid,
           room.roomsetOid,
           {room.fallDetection, room.bedExitDetection, room.longTermMissingDetection, room.noBedReturnDetection}});
  // The seed has to leave gaps, or the screen's banner could not be shown; which ones they are is
  // not checked here.
  EXPECT_FALSE(ulvi::computeCoverageGaps(facts, rooms).empty());

  login("admin@beaulieu.demo.example");
  auto users = driveGlib(api->openapi()->userGet("beaulieu"));
  ASSERT_TRUE(users.body) << users.bodyString;
  std::vector<std::pair<std::string, bool>> notificationUsers;
  for (const auto& u : (*users.body)["data"]) {
    const auto user = openapi::User::fromJson(u);
    // Ordinary accounts are in the same list; the flag is what marks an entry as a channel.
    if (!user.isNotificationUser.value_or(false)) continue;
    ulvi::ObservableNotificationChannel c;
    c.updateSourceDTONotificationChannel(server->openapiUrl(), u);
    EXPECT_EQ(c.apiInstanceType(), ulvi::ApiType::openAPI);
    EXPECT_FALSE(c.phone().empty());
    // Fatal, because the configuration is read through on the next line.
    ASSERT_TRUE(user.config);
    EXPECT_EQ(user.config->fallNotificationScheduledRanges.size(), 1u);
    notificationUsers.emplace_back(user.firstName.value_or(""), user.isCall.value_or(true));
  }
  // Two users in this order: a call and an SMS. The vector comparison checks the number, the order
  // and the kind at once.
  EXPECT_EQ(notificationUsers,
            (std::vector<std::pair<std::string, bool>>{{"Garde de nuit", true}, {"SMS de jour", false}}));
}

// Care units on both generations: a creation keeps the zone it was given (and none when it named none), a
// unit with rooms is refused, an empty one is deleted.
TEST_F(DemoContractTest, RoomsetsAreCreatedWithTheirZoneAndDeletedWhenEmptyOnBothServers) {
  // The same three rules are tested on the core and then on the open API, with the results read
  // from the shared state and not from the answers alone.
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->broker();
  // Builds a creation request. The zone is passed on as it is, so nullopt leaves it out of the
  // request altogether.
  auto coreUnit = [](std::string label, std::optional<std::string> zone) {
    ulvicore::PutRoomsetCreateRequest r;
    r.label = std::move(label);
    r.timezone = std::move(zone);
    r.organizationLabel = "tilleuls";
    return r;
  };
  auto created = driveGlib(core->roomsetPut(coreUnit("Unité Lys", "Europe/Paris")));
  ASSERT_EQ(created.statusCode(), 200) << created.bodyString;
  ASSERT_TRUE(created.body && created.body->data && created.body->data->oid);
  const std::string lys = *created.body->data->oid;
  // Fatal, since the unit is dereferenced on the next line.
  ASSERT_TRUE(server->state().roomset(lys));
  EXPECT_EQ(server->state().roomset(lys)->timezone, std::optional<std::string>("Europe/Paris"));
  auto plain = driveGlib(core->roomsetPut(coreUnit("Unité Lotus", std::nullopt)));
  ASSERT_EQ(plain.statusCode(), 200) << plain.bodyString;
  // With no zone named, none is stored; the server must not put in one of its own.
  EXPECT_EQ(server->state().roomset(*plain.body->data->oid)->timezone, std::nullopt);
  // A seeded unit, which has rooms. The oid is copied, since the pointer belongs to the server's
  // state.
  const std::string full = server->state().roomsetsOf("tilleuls").front()->oid;
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(full)).statusCode(), 409);
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(lys)).statusCode(), 200);
  // The lookup returns null for a unit that is gone, which is what shows that the deletion really
  // took place.
  EXPECT_FALSE(server->state().roomset(lys));

  login("admin@beaulieu.demo.example");
  auto open = api->openapi();
  openapi::PutRoomsetCreateRequest request;
  request.label = "Aile Est";
  request.timezone = "Europe/Paris";
  request.organizationLabel = "beaulieu";
  auto made = driveGlib(open->roomsetPut(request));
  ASSERT_EQ(made.statusCode(), 200) << made.bodyString;
  ASSERT_TRUE(made.body);
  // The open API answers with plain JSON, so the new unit's id is taken out by its path.
  const std::string est = (*made.body)["data"]["oid"].get<std::string>();
  ASSERT_TRUE(server->state().roomset(est));
  EXPECT_EQ(server->state().roomset(est)->timezone, std::optional<std::string>("Europe/Paris"));
  EXPECT_EQ(driveGlib(open->roomsetRoomsetOIDDelete(server->state().roomsetsOf("beaulieu").front()->oid)).statusCode(),
            409);
  EXPECT_EQ(driveGlib(open->roomsetRoomsetOIDDelete(est)).statusCode(), 200);
  // The refusal and the deletion answer on this server with the same statuses as on the core.
  EXPECT_FALSE(server->state().roomset(est));
}

// What the care unit editor writes: a roomset update keeps every setting sent, and only those, on both servers,
// and shows in the next poll; a reorder within a unit keeps the positions sent (counted from 1); the open API
// takes POST /room and its bed-exit switch.
TEST_F(DemoContractTest, CareUnitEditsKeepTheirSettingsAndRoomPositionsOnBothServers) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // Points into the live state, so the id and the order of the rooms are copied before anything is
  // changed.
  const DemoRoomset* nord = server->state().roomsetsOf("tilleuls").front();
  const std::string nordOid = nord->oid;
  const auto order = nord->roomOids;
  // Two rooms are needed for the swap below.
  ASSERT_GE(order.size(), 2u);
  ulvicore::PutRoomsetCreateRequest update;
  update.oid = nordOid;
  update.label = nord->label;
  update.timezone = "Europe/Paris";
  // One switch is sent as false along with two that are true, so that a false which was sent can
  // be told from a field that was left out.
  update.featureCloseFollowUpEnabled = true;
  update.featureCloseFollowUpAlways = false;
  update.featureWeeklyReportEnabled = true;
  ASSERT_EQ(driveGlib(api->broker()->roomsetPost(update)).statusCode(), 200);
  // A new empty record, so the second request holds the id and the label and nothing else. If
  // missing fields were stored as empty, the zone and the switches would be lost here.
  update = ulvicore::PutRoomsetCreateRequest{};
  update.oid = nordOid;
  update.label = "Aile Nord Est";  // a rename alone leaves the rest as it was
  ASSERT_EQ(driveGlib(api->broker()->roomsetPost(update)).statusCode(), 200);
  // Makes sure that the unit was met in the poll, since the checks are inside the loop.
  bool polled = false;
  for (const auto& rs : corePoll("tilleuls")) {
    if (rs.oid != nordOid) continue;
    polled = true;
    EXPECT_EQ(rs.label, "Aile Nord Est");
    EXPECT_EQ(rs.timezone, "Europe/Paris");
    EXPECT_EQ(rs.featureCloseFollowUpEnabled, true);
    EXPECT_EQ(rs.featureCloseFollowUpAlways, false);
    EXPECT_EQ(rs.featureWeeklyReportEnabled, true);
  }
  EXPECT_TRUE(polled);
  // The first two rooms swapped, as the editor saves them: one request per room, positions from 1.
  ASSERT_EQ(rawPost(server->brokerUrl(), "/room", Json{{"oid", order[1]}, {"dashboardPosition", 1}}).status, 200);
  // After the first request the second room stands in place 1; this one puts the former first room
  // in place 2. The order is then order[1], order[0].
  ASSERT_EQ(rawPost(server->brokerUrl(), "/room", Json{{"oid", order[0]}, {"dashboardPosition", 2}}).status, 200);
  const auto& now = server->state().roomset(nordOid)->roomOids;
  EXPECT_EQ(now.at(0), order[1]);
  EXPECT_EQ(now.at(1), order[0]);
  // The number sent is kept as it is, counted from 1, while the list above is indexed from 0.
  EXPECT_EQ(server->state().room(order[0])->position, 2);

  login("admin@beaulieu.demo.example");
  const DemoRoomset* ground = server->state().roomsetsOf("beaulieu").front();
  const std::string groundOid = ground->oid;
  const auto openOrder = ground->roomOids;
  openapi::PutRoomsetCreateRequest open;
  // Only the bed-exit switch goes with the id, which tests on the open API that a partial update
  // keeps the label.
  open.oid = groundOid;
  open.featureBedexitEnabled = false;
  ASSERT_EQ(driveGlib(api->openapi()->roomsetPost(open)).statusCode(), 200);
  EXPECT_EQ(server->state().roomset(groundOid)->featureBedexitEnabled, std::optional<bool>(false));
  EXPECT_EQ(server->state().roomset(groundOid)->label, ground->label);
  ASSERT_EQ(rawPost(server->openapiUrl(), "/room", Json{{"oid", openOrder[0]}, {"dashboardPosition", 5}}).status, 200);
  // Position 5 is stored as it was sent.
  EXPECT_EQ(server->state().room(openOrder[0])->position, 5);
  const std::string bedExitOff = "/room/" + openOrder[0] + "/sensor/settings/enable-bed-exit-detection-off";
  // The route takes an empty object as its body; the room and the new setting are both in the
  // path.
  ASSERT_EQ(rawPost(server->openapiUrl(), bedExitOff, Json::object()).status, 200);
  EXPECT_FALSE(server->state().room(openOrder[0])->bedExitDetection);
}

}  // namespace
}  // namespace tevra::demo

namespace tevra::demo {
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
  // The seed has rooms with analysed nights and rooms without. One of each kind is needed for the
  // two answers below.
  const DemoRoom* never = nullptr;
  // The position decides the kind: 9 % 5 is 4, a room never analysed, while 7 % 5 is 2, an
  // analysed one. The conditional expression picks which pointer is set, and the last room of each
  // kind is kept.
  for (const auto& [oid, room] : server->state().rooms) {
    if (room.organizationLabel != "tilleuls") continue;
    (room.position % 5 == 4 ? never : analysed) = &room;
  }
  ASSERT_TRUE(analysed && never);
  // The request's range is built from the fixture's time and not from today, or the seeded nights
  // would lie outside it.
  const auto now = std::chrono::system_clock::time_point(std::chrono::microseconds(kNow));
  // The address comes from the function the sleep panel uses, so a change in its path or its
  // parameters is tested along with the answer.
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
  // The latest night must be found by its date: the server lists it second, at index 1, so a
  // reader that took the first or the last entry would fail.
  const auto latest = tevra::sleep::latestNight(nights);
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->timeInBedMinutes, 425);
  EXPECT_EQ(latest->quality, ulvicore::SleepQuality::good);
  EXPECT_EQ(*latest, nights[1]);
  std::set<int> codes;
  // All nine state codes have to occur in this one night, so the panel's drawing of each can be
  // seen in the demonstration.
  for (const auto& segment : tevra::sleep::localSegments(*latest)) codes.insert(segment.code);
  EXPECT_EQ(codes, (std::set<int>{10, 20, 21, 22, 30, 31, 40, 44, 99}));
  // A room without analysis answers 404, not an empty list.
  EXPECT_EQ(sleepOf(*never).status, 404);

  // Preferences: no record, then what a PUT on the broker wrote, read back on both core instances.
  const auto none = driveGlib(api->broker()->userNotificationPreferencesOrganizationLabelGet("tilleuls"));
  ASSERT_TRUE(none.body) << none.bodyString;
  // Having no record is not an error: the answer decodes and its data is empty.
  EXPECT_FALSE(none.body->data);
  const auto put = driveGlib(api->broker()->userNotificationPreferencesOrganizationLabelPut(
      "tilleuls", {.enableEmailNotifications = false, .enablePushNotifications = true}));
  ASSERT_TRUE(put.isSuccessful()) << put.bodyString;
  // Written on the broker and read on both instances. The two values differ from each other, so a
  // mix-up of the two switches would show.
  for (const auto& core : {api->broker(), api->logistic()}) {
    const auto read = driveGlib(core->userNotificationPreferencesOrganizationLabelGet("tilleuls"));
    ASSERT_TRUE(read.body && read.body->data) << read.bodyString;
    EXPECT_EQ(read.body->data->enableEmailNotifications, false);
    EXPECT_EQ(read.body->data->enablePushNotifications, true);
  }
  // Another organization's preferences are not the carer's to read.
  EXPECT_EQ(driveGlib(api->broker()->userNotificationPreferencesOrganizationLabelGet("beaulieu")).statusCode(), 403);
}

// Three steps for the maker's staff: search the partners, fetch some by id, store one for an
// organization and read it back.
TEST_F(DemoContractTest, OdooPartnersAndTicketingSettingsAnswerWhatTheBlockReads) {
  onGlib.emplace(glib);
  startClients();
  login("support@karvo.demo.example");
  auto broker = api->broker();

  const auto found = driveGlib(broker->adminOdooPartnersSearchGet("Til"));
  ASSERT_TRUE(found.body) << found.bodyString;
  ASSERT_FALSE(found.body->empty());
  // A search returns 20 partners at most.
  EXPECT_LE(found.body->size(), 20u);
  for (const auto& p : *found.body) {
    ASSERT_TRUE(p.id && p.name);
    // Only "il" is looked for, so a name with "Til" or "til" passes whichever case its first
    // letter has.
    EXPECT_NE(p.name->find("il"), std::string::npos) << *p.name;
  }
  const std::int64_t first = *found.body->front().id;
  // A list of two ids, of which 99 has no partner: the unknown one is left out of the answer
  // without an error, and one partner comes back.
  const auto byIds = driveGlib(broker->adminOdooPartnersGet(std::to_string(first) + ",99"));
  ASSERT_TRUE(byIds.body) << byIds.bodyString;
  ASSERT_EQ(byIds.body->size(), 1u);
  EXPECT_EQ(byIds.body->front().id, first);

  const auto* tilleuls = server->state().organization("tilleuls");
  ASSERT_TRUE(tilleuls);
  // The write names the organization by its oid, the read below by its label; the route takes
  // both.
  const auto put = driveGlib(broker->adminEntitiesEnrichedOrganizationsOrganizationIdPut(
      tilleuls->oid, {.label = "tilleuls", .odooTicketingPartnerIds = std::vector<std::int64_t>{first}}));
  ASSERT_TRUE(put.isSuccessful()) << put.bodyString;
  const auto read = driveGlib(broker->adminEntitiesEnrichedOrganizationsOrganizationIdGet("tilleuls"));
  ASSERT_TRUE(read.body && read.body->data) << read.bodyString;
  EXPECT_EQ(read.body->data->id, tilleuls->oid);
  EXPECT_EQ(read.body->data->odooTicketingPartnerIds, std::vector<std::int64_t>{first});
  // The team was not part of the request, so it stays unset.
  EXPECT_EQ(read.body->data->odooTicketingTeamId, std::nullopt);

  // The organization's own administrator is refused.
  login("admin@tilleuls.demo.example");
  // The same search as at the start, refused to an organization's own administrator.
  EXPECT_EQ(driveGlib(broker->adminOdooPartnersSearchGet("Til")).statusCode(), 403);
}

// What the maker's staff may do across organizations: read the report, list people, and open a
// session as someone else. At the end the same calls are tried as an ordinary administrator and
// refused.
TEST_F(DemoContractTest, OrganizationSelectorReportsUsersAndImpersonationForTheMakersStaff) {
  onGlib.emplace(glib);
  startClients();
  login("support@karvo.demo.example");
  auto broker = api->broker();

  const auto report = driveGlib(broker->adminReportOrganizationsGet());
  // This answer is a bare list, without the "data" wrapper that most other answers have.
  ASSERT_TRUE(report.body && report.body->is_array()) << report.bodyString;
  std::map<std::string, Json> byLabel;
  // The entries are copied under their label, so the checks do not depend on the order of the
  // list.
  for (const auto& o : *report.body) byLabel[o["label"].get<std::string>()] = o;
  ASSERT_EQ(byLabel.size(), 4u);
  EXPECT_EQ(byLabel["tilleuls"]["onboardingPhase"], "Live");
  EXPECT_EQ(byLabel["tilleuls"]["hasOdooTicketing"], true);
  EXPECT_EQ(byLabel["beaulieu"]["source"], "openapi");
  // An organization without an onboarding project has the field with a null in it.
  EXPECT_TRUE(byLabel["karvo"]["onboardingPhase"].is_null());
  EXPECT_GT(byLabel["tilleuls"]["sensorCount"].get<int>(), 0);

  const auto people = driveGlib(broker->adminEntitiesUsersGet("tilleuls"));
  ASSERT_TRUE(people.body && people.body->data) << people.bodyString;
  std::vector<std::string> names;
  for (const auto& u : people.body->data->entities) names.push_back(u.username.value_or(""));
  // The list has to come sorted by user name, since it is taken here in the order received.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "infirmier@tilleuls.demo.example"), names.end());
  // Fatal check on the first entry only: every person shown is expected to have a role, and the
  // first stands for them.
  ASSERT_FALSE(people.body->data->entities.front().userRoles.empty());

  const auto stats = driveGlib(api->openapi()->reportOrganizationsWithStatsGet());
  ASSERT_TRUE(stats.body && stats.body->data) << stats.bodyString;
  EXPECT_EQ(stats.body->data->size(), 4u);

  // The open API lists the deleted account and the kiosk to the maker's staff.
  const auto openUsers = driveGlib(api->openapi()->userGet("beaulieu"));
  ASSERT_TRUE(openUsers.body) << openUsers.bodyString;
  // A deleted account stays in the list under a user name with a marker in it, which is what is
  // searched for below.
  bool deleted = false;
  for (const auto& u : (*openUsers.body)["data"])
    deleted = deleted || u["username"].get<std::string>().find("%$%DELETED_") != std::string::npos;
  EXPECT_TRUE(deleted);

  // Each server opens a session of the chosen user, and that session is honoured.
  const auto minted = driveGlib(
      broker->userImpersonatePost({.username = "infirmier@tilleuls.demo.example", .organizationLabel = "tilleuls"}));
  // The token is used further down, so all levels down to it must be there.
  ASSERT_TRUE(minted.body && minted.body->data && minted.body->data->jwt) << minted.bodyString;
  EXPECT_EQ(minted.body->data->username, std::optional<std::string>("infirmier@tilleuls.demo.example"));
  // The open API's request has a password field, which is sent empty: the right to impersonate
  // comes from the caller's own session.
  const auto open = driveGlib(api->openapi()->userImpersonatePost(
      {.username = "infirmier@tilleuls.demo.example", .password = "", .organizationLabel = "tilleuls"}));
  ASSERT_EQ(open.statusCode(), 200) << open.bodyString;
  EXPECT_FALSE((*open.body)["data"]["jwt"].get<std::string>().empty());
  // Replaces the token on the broker alone, so the next call there runs as the carer. The other
  // two servers keep the staff's session.
  tokens->setUserJWT(broker->client()->baseUrl(), *minted.body->data->jwt);
  const auto who = driveGlib(broker->userWhoamiGet());
  ASSERT_TRUE(who.body && who.body->data && who.body->data->user) << who.bodyString;
  // The server names the chosen user as the caller, so the session is that user's own.
  EXPECT_EQ(who.body->data->user->username, std::optional<std::string>("infirmier@tilleuls.demo.example"));

  // Nobody else may impersonate or read the report.
  login("admin@tilleuls.demo.example");
  EXPECT_EQ(driveGlib(broker->userImpersonatePost(
                          {.username = "infirmier@tilleuls.demo.example", .organizationLabel = "tilleuls"}))
                .statusCode(),
            403);
  EXPECT_EQ(driveGlib(broker->adminReportOrganizationsGet()).statusCode(), 403);
}

// The steps run in order on one stock: list it, resolve sensors, swap one in by serial, swap one
// in by room, then add some to a unit. The serials used up by one step are not used again by the
// next.
TEST_F(DemoContractTest, StockAnswersReadThroughTheStockReadersAndChangeThePoll) {
  onGlib.emplace(glib);
  startClients();
  login("admin@horizon.demo.example");
  const std::string broker = server->brokerUrl();
  // Sends a request to the broker with the stored token. The body is optional: without one neither
  // the content type nor a body is set.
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
  // The two stock units keep this order, behind the care units.
  EXPECT_EQ(stockLabels, (std::vector<std::string>{"_To Install", "_Retour SAV"}));
  EXPECT_EQ(units->size(), 5u);               // Bloc A, B, C and the two stock units
  const auto parsed = Json::parse(all.body);  // held: a loop over a temporary's member would read freed memory
  for (const auto& element : parsed["data"]) EXPECT_NO_THROW(ulvicore::Roomset::fromJson(element));
  // Index 3 is the first stock unit, as the three care units take 0 to 2. It holds four sensors.
  EXPECT_EQ(units->at(3).sensors.size(), 4u);
  EXPECT_EQ(units->at(3).sensors[0].serial, "SOT-H-0101");
  // The administrator of one organization may not see the stock of another.
  EXPECT_EQ(call("GET", "/roomset/all-for-org?organizationLabel=tilleuls").status, 403);

  using namespace ulvi::sotra;
  // Compares the whole decoded result: the serial, valid, no reason and the model.
  EXPECT_EQ(decodeSotraResolve(call("GET", "/sotra/sensor/SOT-H-0102/resolve").body),
            (SotraResolveResult{"SOT-H-0102", true, std::nullopt, "sotra-v3"}));
  // Set to a room of "Bloc A", which has a sensor installed.
  const DemoRoom* installed = nullptr;
  for (const auto* rs : server->state().roomsetsOf("horizon"))
    if (rs->label == "Bloc A") installed = server->state().room(rs->roomOids.front());
  ASSERT_TRUE(installed);
  // Copies, because the swap below changes the room's serial while the old one is still needed.
  const std::string roomOid = installed->oid, oldSerial = installed->serialNumber;
  // The two refusals are told apart: a sensor that is known but installed in a room, and a serial
  // that nobody knows.
  EXPECT_EQ(decodeSotraResolve(call("GET", "/sotra/sensor/" + oldSerial + "/resolve").body).reason, "not_in_stock");
  EXPECT_EQ(decodeSotraResolve(call("GET", "/sotra/sensor/NOPE-1/resolve").body).reason, "not_found");

  const auto swap =
      decodeSotraSwap(call("POST", "/sotra/sensor/swap", Json{{"roomOid", roomOid}, {"newSerial", "SOT-H-0101"}}).body);
  EXPECT_EQ(swap.overall, "ok");
  // Four steps are reported. The last one is skipped, and the swap as a whole still counts as
  // done.
  ASSERT_EQ(swap.steps.size(), 4u);
  EXPECT_EQ(swap.steps[3].status, SotraStepStatus::skipped);
  bool seen = false;
  // The swap went to the broker; the poll of the logistic instance has to show the new serial on
  // the same room, whose oid has not changed.
  for (const auto& rs : corePoll("horizon"))
    for (const auto& room : rs.roomList)
      if (room.oid == roomOid) seen = room.userSensor && room.userSensor->serialNumber == "SOT-H-0101";
  EXPECT_TRUE(seen);
  // The sensor that was taken out can be resolved again, so the swap put it back into the stock.
  EXPECT_EQ(decodeSotraResolve(call("GET", "/sotra/sensor/" + oldSerial + "/resolve").body).valid, true);
  const DemoRoom* other = server->state().room(server->state().roomsetsOf("horizon")[1]->roomOids.front());
  ASSERT_TRUE(other);
  // This form names the replacement by its room in the stock and not by its serial. The first room
  // of the second unit is taken, as the first unit's was used above.
  const auto local =
      decodeSotraSwap(call("POST", "/sotra/sensor/swap-local",
                           Json{{"roomOid", other->oid}, {"replacementRoomOid", "stock-room-SOT-H-0201"}})
                          .body);
  EXPECT_EQ(local.overall, "ok");
  // The serial moves into the room, while the room keeps its oid.
  EXPECT_EQ(server->state().room(other->oid)->serialNumber, "SOT-H-0201");

  std::string blocC;
  for (const auto* rs : server->state().roomsetsOf("horizon"))
    if (rs->label == "Bloc C") blocC = rs->oid;
  // The unit has one order open, whose origin is given again when the sensors are added.
  const auto orders = decodeSotraPendingOrders(call("GET", "/sotra/roomset/" + blocC + "/pending-orders").body);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].origin, "SO-2026-014");
  EXPECT_EQ(orders[0].totalQuantity(), 3);
  // Two serials from the stock and one that does not exist, made by adding "-X" to a real one.
  // Good ones are taken even when another fails.
  const auto added = decodeSotraAdd(call("POST", "/sotra/sensor/add-from-stock",
                                         Json{{"roomsetOid", blocC},
                                              {"serials", {"SOT-H-0102", "SOT-H-0103", oldSerial + "-X"}},
                                              {"origin", "SO-2026-014"}})
                                        .body);
  EXPECT_EQ(added.overall, "partial");
  ASSERT_EQ(added.items.size(), 3u);
  // Results come in the order of the serials, so the third is the unknown one, and its first step
  // has already failed.
  EXPECT_EQ(added.items[2].steps.at(0).status, SotraStepStatus::error);
  std::size_t blocCRooms = 0;
  for (const auto& rs : corePoll("horizon"))
    if (rs.oid == blocC) blocCRooms = rs.roomList.size();
  // Ten rooms and the two sensors that could be added.
  EXPECT_EQ(blocCRooms, 12u);
}

// The two-move swap of clients whose room identifiers are not UUIDs (the demonstration's): POST /room takes
// a room into a stock unit, then a stock sensor out of it into the room's old care unit.
TEST_F(DemoContractTest, TwoRoomMovesSwapThroughTheStock) {
  onGlib.emplace(glib);
  startClients();
  login("admin@horizon.demo.example");
  // The ids are copied straight away, since the first move takes the room out of this unit's list.
  const DemoRoomset* blocA = server->state().roomsetsOf("horizon")[0];
  const std::string roomOid = blocA->roomOids.front(), blocAOid = blocA->oid;
  const std::string label = server->state().room(roomOid)->label;
  // The oid, the new unit and the new label go in one request. The label has to be given, because
  // the two moves hand the room's old name from one to the other.
  auto move = [&](const std::string& oid, const std::string& roomset, const std::string& newLabel) {
    return rawPost(server->brokerUrl(), "/room", Json{{"oid", oid}, {"roomsetOID", roomset}, {"label", newLabel}});
  };
  // The installed room goes out first under a changed name, then the stock sensor comes in under
  // the room's name, so the name stands once in the unit.
  ASSERT_EQ(move(roomOid, "stock-H-1", "old - " + label).status, 200);
  ASSERT_EQ(move("stock-room-SOT-H-0104", blocAOid, label).status, 200);
  std::map<std::string, std::string> blocARooms;  // oid to label, in the next poll
  for (const auto& rs : corePoll("horizon"))
    if (rs.oid == blocAOid)
      for (const auto& room : rs.roomList) blocARooms[room.oid.value_or("")] = room.label.value_or("");
  EXPECT_FALSE(blocARooms.contains(roomOid));
  // The unit now has the stock's room under the old label; its oid shows that the room was moved
  // and not rewritten.
  EXPECT_EQ(blocARooms["stock-room-SOT-H-0104"], label);
  // The request is built by a lambda that is called on the spot, so that it can be passed to
  // send() as one expression.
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
  // The room that was taken out stands at the end of the stock unit.
  EXPECT_EQ(toInstall.back(), "old - " + label);
  // Four sensors as before: one left and one came in.
  EXPECT_EQ(toInstall.size(), 4u);
}

// Follows the state of the Wi-Fi configurations as seen by the screen. The list is fetched anew
// after each step, and the numbers of done and pending rooms are compared with those before.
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
  // Fetches the organization's configurations and returns them by name. Every element is put
  // through two readers and through the conversion to a Wi-Fi configuration, so each call tests
  // all three.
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
      // A configuration without a network name could not be applied, so each one must have it
      // after the conversion.
      EXPECT_FALSE(configuration.config.ssid.empty());
      out.emplace(status.name, status);
    }
    return out;
  };

  auto held = statuses();
  ASSERT_EQ(held.size(), 2u);
  // Refers into held, so it may be used only up to the point where held is filled again; the later
  // checks look the entry up anew.
  const auto& demo = held.at("Demo-horizon");
  // 27 done, 2 pending and 1 failed make the organization's 30 rooms.
  EXPECT_EQ(demo.implementationsDone(), 27);
  EXPECT_EQ(demo.implementationsPending(), 2);
  EXPECT_EQ(demo.implementationsFailed(), 1);
  EXPECT_EQ(demo.staleRoomIds().size(), 3u);
  ASSERT_TRUE(demo.latestActiveRequest());
  EXPECT_EQ(demo.latestActiveRequest()->organizationLabel, std::optional<std::string>("horizon"));
  // This one has not been asked for yet, so the request made by hand below is its first.
  EXPECT_FALSE(held.at("Invités").latestActiveRequest());
  EXPECT_EQ(call("GET", "/customization/tilleuls").status, 403);

  // One room by hand: a request with that room, pending at once, done a few seconds later.
  const DemoRoom* room = nullptr;
  // Any room of "Bloc A" will do; the first of the unit is taken.
  for (const auto* rs : server->state().roomsetsOf("horizon"))
    if (rs->label == "Bloc A") room = server->state().room(rs->roomOids.front());
  ASSERT_TRUE(room);
  // Copied out, since held is replaced after the request.
  const std::string oid = held.at("Invités").oid;
  // The rooms go as a list, here with a single entry. The request refers to the configuration by
  // its oid, under a key that is written with a capital letter.
  ASSERT_EQ(call("PUT", "/customization/request",
                 Json{{"CustomizationId", oid},
                      {"label", "manual-Invités"},
                      {"organizationLabel", "horizon"},
                      {"roomId", {room->oid}}})
                .status,
            200);
  held = statuses();
  // The latest request holds just the one room, and it is still pending because the list is read
  // at once.
  ASSERT_EQ(held.at("Invités").implementationsForLatestRequest().size(), 1u);
  EXPECT_EQ(held.at("Invités").implementationsPending(), 1);

  const auto rooms = call("GET", "/admin/entities/enriched/rooms?organizationLabel=horizon&take=500");
  ASSERT_EQ(rooms.status, 200);
  const auto list = ulvicore::ULVIResponseEntityListResponseAdminRoomDto::fromJson(Json::parse(rooms.body));
  ASSERT_TRUE(list.data);
  // The same 30 rooms that the figures above add up to.
  EXPECT_EQ(list.data->entities.size(), 30u);
  // The command's output comes back inside the answer, in stdOut, as if it had run on the room's
  // sensor.
  const auto scan = call("POST", "/room/" + room->oid + "/bcmd", Json{{"author", "t"}, {"command", "nmcli"}});
  const auto envelope = ulvicore::ULVIResponsePostKioskBashResultRequest::fromJson(Json::parse(scan.body));
  ASSERT_TRUE(envelope.data && envelope.data->stdOut);
  // The colons on both sides show that the network name fills a whole field of the listing and is
  // not part of another.
  EXPECT_NE(envelope.data->stdOut->find(":Demo-horizon:"), std::string::npos);

  // An installer's report over Bluetooth: the pending implementation is done, the next load shows it.
  std::string pendingId;
  // There are two pending ones, and the last of them is kept.
  for (const auto& impl : held.at("Demo-horizon").implementationsForLatestRequest())
    if (impl.isPending()) pendingId = impl.id;
  ASSERT_FALSE(pendingId.empty());
  // The first report is accepted. The two after it are refused: one whose success is text and not
  // a boolean, and one for an id that does not exist.
  EXPECT_EQ(call("POST", "/customization/implementation/" + pendingId + "/applied", Json{{"success", true}}).status,
            200);
  EXPECT_EQ(call("POST", "/customization/implementation/" + pendingId + "/applied", Json{{"success", "yes"}}).status,
            400);
  EXPECT_EQ(call("POST", "/customization/implementation/nope/applied", Json{{"success", false}}).status, 404);
  held = statuses();
  // One room has moved from pending to done, 2 to 1 and 27 to 28; the refused reports changed
  // nothing.
  EXPECT_EQ(held.at("Demo-horizon").implementationsPending(), 1);
  EXPECT_EQ(held.at("Demo-horizon").implementationsDone(), 28);
}

// Wi-Fi commands for a room. A command that fails on the sensor still answers 200 and carries its
// failure in the result, while a bad request gets an error status.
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
  // The first online room on the organization's network. The branch order matters: the room on the
  // guests' network must never be taken for this one.
  const tevra::demo::DemoRoom* own = nullptr;
  for (const auto& [oid, room] : server->state().rooms) {
    // An offline sensor could not carry out the commands, so such rooms are left out.
    if (room.organizationLabel != "horizon" || room.condition == tevra::demo::Condition::offline) continue;
    if (room.wifiSsid == "Invites-horizon")
      guest = &room;
    else if (!own)
      own = &room;
  }
  ASSERT_TRUE(guest && own);
  // Sends one command for a connection and returns its result. value() throws when the answer has
  // none, which fails the test at that call.
  auto action = [&](const std::string& oid, const char* verb, const std::string& id) {
    const auto answer = call("/room/" + oid + "/" + verb, Json{{"connectionId", id}});
    EXPECT_EQ(answer.status, 200) << answer.body;
    return ulvicore::ULVIResponseWifiConnectionActionResult::fromJson(Json::parse(answer.body)).data.value();
  };
  EXPECT_TRUE(action(guest->oid, "wifi-up", "Demo-horizon").ok.value_or(false));
  // In this room the network to be deleted is the one in use, so the delete is refused, with the
  // reason in the error output.
  const auto refused = action(own->oid, "wifi-delete", "Demo-horizon");
  EXPECT_FALSE(refused.ok.value_or(true));
  EXPECT_NE(refused.stdErr.value_or("").find("active connection"), std::string::npos);
  // In the other room the same delete goes through, also after the wifi-up above.
  EXPECT_TRUE(action(guest->oid, "wifi-delete", "Demo-horizon").ok.value_or(false));
  // Without a connection id there is nothing to act on, so the request itself is bad.
  EXPECT_EQ(call("/room/" + own->oid + "/wifi-up", Json::object()).status, 400);

  // Uses the application's own command constant. The server has to recognize exactly this text to
  // answer with the listing that the parser below expects.
  const auto listing =
      call("/room/" + guest->oid + "/bcmd",
           Json{{"author", "t"}, {"command", std::string(ulvi::usecase::ExecuteBashCommandUseCase::kWifiListCommand)}});
  const auto envelope = ulvicore::ULVIResponsePostKioskBashResultRequest::fromJson(Json::parse(listing.body));
  ASSERT_TRUE(envelope.data && envelope.data->stdOut);
  // Goes through the parser that the application uses for a real sensor's output.
  const auto networks = ulvi::usecase::ScanWifiNetworksUseCase::parseNmcliTerse(*envelope.data->stdOut);
  ASSERT_EQ(networks.size(), 2u);
  EXPECT_EQ(networks[0].ssid, "Demo-horizon");
  // The address contains colons, the character that also separates the fields of the terse
  // listing, so this checks that the parser keeps them inside the field.
  EXPECT_EQ(networks[0].bssid, "02:5A:00:00:00:01");
  EXPECT_GT(networks[0].signal.value_or(0), 1);
}

// A carer belongs to the organization asked for, so the refusal comes from the role and not from
// the organization.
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
}  // namespace tevra::demo

namespace tevra::demo {
namespace {

// The event video lookups and the clip: a token from both core instances and the open API, none for the oldest
// alert, 404 for an unknown capture or token, and the clip whole or from a byte range, logged masked.
TEST_F(DemoContractTest, EventVideoUrlsAndTheClipAnswerWhatThePlayerReads) {
  onGlib.emplace(glib);
  startClients();
  login("admin@beaulieu.demo.example");
  const auto& alerts = server->state().alerts;
  // Two alerts at least, so that the oldest at the front and the newest at the back are different
  // ones.
  ASSERT_GE(alerts.size(), 2u);
  const std::string capture = "cap-" + alerts.back().id;
  // Filled anew by each core instance; the broker's value is the one left for the comparison with
  // the open API.
  std::string token;
  for (const auto& core : {api->logistic(), api->broker()}) {
    auto r = driveGlib(core->reportVideourlCaptureOIDGet(capture));
    ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
    token = Json::parse(r.bodyString)["data"]["videoUrl"].get<std::string>();
    EXPECT_FALSE(token.empty());
    // An alert without a video is a normal answer: status 200, with the field missing altogether.
    // An unknown capture is a 404.
    auto none = driveGlib(core->reportVideourlCaptureOIDGet("cap-" + alerts.front().id));
    EXPECT_EQ(none.statusCode(), 200);
    EXPECT_FALSE(Json::parse(none.bodyString)["data"].contains("videoUrl"));
    EXPECT_EQ(driveGlib(core->reportVideourlCaptureOIDGet("cap-unknown")).statusCode(), 404);
  }
  auto ng = driveGlib(api->openapi()->reportVideourlngCaptureOIDGet(capture));
  ASSERT_TRUE(ng.body) << ng.error.value_or(ng.bodyString);
  // The open API must give the very token that the core gave, since all of them serve the same
  // clip.
  EXPECT_EQ(ng.body->data.videoUrl.value_or(""), token);

  for (const auto& base : {server->logisticUrl(), server->brokerUrl(), server->openapiUrl()}) {
    // No login goes with the request, as a player only has the address: the token in it is enough.
    // The query is extra and must not disturb the lookup.
    auto whole = driveGlib(http->send(get(base + "/report/video/" + token + "?o=u1")));
    ASSERT_EQ(whole.status, 200) << base;
    EXPECT_GT(whole.body.size(), 1000u);
    // The length is passed along with the literal, so that exactly four bytes are compared.
    EXPECT_EQ(whole.body.substr(0, 4), std::string("\x1a\x45\xdf\xa3", 4)) << "an EBML (WebM) header";
    // Asks for everything from byte 100 on. The answer is 206, and its body must be the whole clip
    // without its first 100 bytes, which is how a player resumes or seeks.
    auto req = get(base + "/report/video/" + token);
    req.headers = {{"Range", "bytes=100-"}};
    auto part = driveGlib(http->send(req));
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, whole.body.substr(100));
    EXPECT_EQ(driveGlib(http->send(get(base + "/report/video/dv-unknown"))).status, 404);
  }
  // The token opens the clip without a login, so no log line may contain it.
  for (const auto& line : serverLines) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

// The alert details of the video answers and the grouped falls of the core rows, as the event video dialog
// reads them: two "children" of the same room before some falls, each child's video known (and the parent's
// by its own id, as the core rows name no capture), and a notification list with calls, SMS and a script in RFC 2822
// times (one without a valid month).
TEST_F(DemoContractTest, GroupedFallsAndTheirNotificationListsInTheVideoAnswers) {
  onGlib.emplace(glib);
  startClients();
  login("medadmin@tilleuls.demo.example");
  auto core = api->broker();
  // The window and the page are wide enough to bring in the organization's falls without paging.
  ulvicore::NgAlertsRequest query{
      .org = "tilleuls", .since = "2000-01-01T00:00:00Z", .to = "2100-01-01T00:00:00Z", .page = 1, .perPage = 500};
  auto r = driveGlib(core->reportNgAlertsPost(query));
  ASSERT_EQ(r.statusCode(), 200) << r.bodyString;
  const Json rows = Json::parse(r.bodyString)["data"]["alerts"];
  // Points to the first row that has children. It refers into rows, which therefore has a name and
  // stays in place to the end of the test.
  const Json* grouped = nullptr;
  for (const auto& row : rows)
    if (row.contains("children") && !grouped) grouped = &row;
  ASSERT_NE(grouped, nullptr) << "no grouped fall among " << rows.size() << " rows";
  EXPECT_EQ((*grouped)["type"], 5);
  // The parent is asked for by its own id, while its children name a capture in "video".
  auto own = driveGlib(core->reportVideourlCaptureOIDGet((*grouped)["id"].get<std::string>()));
  EXPECT_FALSE(Json::parse(own.bodyString)["data"].value("videoUrl", "").empty()) << own.bodyString;
  const Json& children = (*grouped)["children"];
  ASSERT_EQ(children.size(), 2u);
  for (const auto& child : children) {
    EXPECT_EQ(child["room"], (*grouped)["room"]);
    // The children come before the fall that groups them, and they are from the same room.
    EXPECT_LT(ulvi::wire::parseDateTime(child["date"].get<std::string>())->micros,
              ulvi::wire::parseDateTime((*grouped)["date"].get<std::string>())->micros);
    auto answer = driveGlib(core->reportVideourlCaptureOIDGet(child["video"].get<std::string>()));
    ASSERT_EQ(answer.statusCode(), 200) << answer.bodyString;
    const Json data = Json::parse(answer.bodyString)["data"];
    EXPECT_FALSE(data.value("videoUrl", "").empty());
    const Json& list = data["alertDetails"]["twilioList"];
    ASSERT_TRUE(list.is_array());
    std::set<std::string> directions;
    int unreadable = 0;
    for (const auto& item : list) {
      // The entries have two shapes: some wrap the record in "data" and some are the record. The
      // reader has to take both.
      const Json& record = item.contains("data") ? item["data"] : item;
      directions.insert(record.value("Direction", ""));
      if (record.value("Timestamp", "").find(" Xyz ") != std::string::npos) ++unreadable;
    }
    // Calls and SMS bear the one direction, the script the other; both must occur in every child's
    // list.
    EXPECT_EQ(directions, (std::set<std::string>{"outbound-api", "worker2sensor"}));
    // One entry in each list has a month that is no month, to show that a date which cannot be
    // read does not spoil the list.
    EXPECT_EQ(unreadable, 1);
  }
  // The same capture through the open API, whose typed answer must decode a list that has these
  // odd entries in it.
  auto ng = driveGlib(api->openapi()->reportVideourlngCaptureOIDGet(children[0]["video"].get<std::string>()));
  ASSERT_TRUE(ng.body) << ng.error.value_or(ng.bodyString);
  ASSERT_TRUE(ng.body->data.alertDetails);
  EXPECT_FALSE(ng.body->data.alertDetails->twilioList.empty());
}

}  // namespace
}  // namespace tevra::demo

namespace tevra::demo {
namespace {

// An open API notification user created with the configuration the dialog store writes (its golden form
// record), given rights on two care units, reads back whole through GET /user and the roomsets' poll.
TEST_F(DemoContractTest, OpenApiNotificationUserCreatedAndGivenRoomsetRightsReadsBack) {
  onGlib.emplace(glib);
  startClients();
  login("admin@beaulieu.demo.example");
  // The configuration is the file that the dialog store's own test compares with, so the two tests
  // agree on one format. The path starts from the source folder and does not depend on where the
  // test is run.
  std::ifstream in(std::string(TEVRA_SOURCE_DIR) +
                   "/tests/tevra/presentation/features/admin/notifications/component/notification_edit_dialog/"
                   "store/golden/openapi_twilio_call.json");
  ASSERT_TRUE(in);
  const Json golden = Json::parse(in);
  auto open = api->openapi();
  const auto units = server->state().roomsetsOf("beaulieu");
  // Two units get the rights below, so there must be at least two.
  ASSERT_GE(units.size(), 2u);

  openapi::UserCreateRequest create;
  create.firstName = "Veille";
  create.username = "NOTIF_1";
  create.email = "NOTIF_1@notifications.demo.example";
  create.phone = "+32470123456";
  create.isCall = true;
  create.password = "not-used-9f2";
  create.roomsetOID = units[0]->oid;
  // The stored form record is decoded into the client's type and sent from there, so the test
  // covers both directions.
  create.config = openapi::UserUpdateConfig::fromJson(golden.at("openApiConfig"));
  auto created = driveGlib(open->userPut(create));
  ASSERT_TRUE(created.body && created.body->data) << created.bodyString;
  const std::string oid = created.body->data->oid.value_or("");
  ASSERT_FALSE(oid.empty());

  // Rights: only users of the roomset's own organization may be listed.
  const std::string stranger = server->state().user("admin@tilleuls.demo.example")->oid;
  // Each unit is first given a person from another organization, which is refused, and then the
  // new user. The refused list must not leave traces, as the final count shows.
  for (const auto* unit : {units[0], units[1]}) {
    openapi::PutRoomsetCreateRequest rights;
    rights.oid = unit->oid;
    // The list is the full new list of the unit, with a single person in it.
    rights.authorizedUserOIDList = std::vector<std::string>{stranger};
    EXPECT_EQ(driveGlib(open->roomsetPost(rights)).statusCode(), 400);
    rights.authorizedUserOIDList = std::vector<std::string>{oid};
    EXPECT_EQ(driveGlib(open->roomsetPost(rights)).statusCode(), 200);
  }

  auto users = driveGlib(open->userGet("beaulieu"));
  ASSERT_TRUE(users.body) << users.bodyString;
  // Stays empty if the new user is not in the list, which the fatal check below turns into a
  // failure.
  std::optional<openapi::User> back;
  for (const auto& u : (*users.body)["data"])
    if (u.value("oid", "") == oid) back = openapi::User::fromJson(u);
  ASSERT_TRUE(back);
  // The creation above sets no such field itself; the user still has to read back as a
  // notification user.
  EXPECT_TRUE(back->isNotificationUser.value_or(false));
  EXPECT_EQ(back->firstName, "Veille");
  EXPECT_EQ(back->phone, "+32470123456");
  ASSERT_TRUE(back->config);
  const Json config = back->config->toJson();
  // Compares chosen keys and not the whole object, because the record read back may hold more
  // fields than the form wrote.
  for (const char* key : {"preferredLanguage", "enableFallNotification", "enableBedExitNotification",
                          "isNotificationSourceCustomRoomList", "notificationSourceCustomRoomList"})
    EXPECT_EQ(config.at(key), golden.at("openApiConfig").at(key)) << key;

  // Looks at all units as they go out in the poll, so that a right which landed on the wrong one
  // is noticed too.
  std::size_t listing = 0;
  for (const DemoRoomset* rs : server->state().roomsetsOf("beaulieu")) {
    // The count must be exactly 1: a person listed twice in a unit fails as well.
    const Json wire = openapiRoomset(server->state(), *rs).toJson();
    const bool lists =
        wire.contains("authorizedUserOIDList") && std::ranges::count(wire["authorizedUserOIDList"], Json(oid)) == 1;
    // True for the first two units and false for the others, in both directions.
    EXPECT_EQ(lists, rs->oid == units[0]->oid || rs->oid == units[1]->oid) << rs->label;
    listing += lists ? 1 : 0;
  }
  EXPECT_EQ(listing, 2u);
}

TEST_F(DemoContractTest, OnboardingProjectsReadThroughTheOnboardingReaderAndTheOrganizationRecord) {
  using tevra::admin::sotra::OnboardingPhase;
  using tevra::admin::sotra::OnboardingProject;
  onGlib.emplace(glib);
  startClients();
  login("support@karvo.demo.example");
  const std::string broker = server->brokerUrl();
  // Sends a request for one organization's project to the broker, with a body only when one is
  // given.
  auto call = [&](const std::string& method, const std::string& label, std::optional<Json> body = std::nullopt) {
    base::net::HttpRequest req;
    req.method = method;
    req.url = broker + "/api/onboarding-project/" + label;
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(broker).value_or("")},
                   {"Accept", "application/json"}};
    if (body) {
      req.headers.push_back({"Content-Type", "application/json"});
      req.body = body->dump();
    }
    return driveGlib(http->send(req));
  };

  const auto horizon = call("GET", "horizon");
  ASSERT_EQ(horizon.status, 200) << horizon.body;
  const auto project = OnboardingProject::fromJson(Json::parse(horizon.body));
  const auto* lead = server->state().user("admin@horizon.demo.example");
  ASSERT_TRUE(lead);
  EXPECT_EQ(project.organizationLabel, "horizon");
  EXPECT_EQ(project.phase, OnboardingPhase::setup);
  // The project names its lead by user id, the same id that the account has in the server's state.
  EXPECT_EQ(project.techLeadUserIds, std::vector<std::string>{lead->oid});
  // at() throws if the lead has no entry, so this also checks that the tasks are kept under the
  // lead's id.
  EXPECT_FALSE(project.taskAssignments.at(lead->oid).empty());
  EXPECT_EQ(project.pendingTechLeadEmails.size(), 1u);
  const auto tilleuls = OnboardingProject::fromJson(Json::parse(call("GET", "tilleuls").body));
  EXPECT_EQ(tilleuls.phase, OnboardingPhase::live);
  ASSERT_TRUE(tilleuls.lastTransitionToCurrentPhase());
  // The change to the present phase lies 60 days before the end of the fixture's history.
  EXPECT_EQ(tilleuls.lastTransitionToCurrentPhase()->changedAt.micros, kNow - 60LL * 24 * 3600 * 1'000'000);
  // An organization without a project answers 204, success with no content, and not a 404.
  EXPECT_EQ(call("GET", "karvo").status, 204);
  EXPECT_EQ(call("GET", "beaulieu").status, 204);

  // The organization records carry the same projects for the generated reader.
  const auto orgs = driveGlib(api->broker()->organizationGet());
  ASSERT_TRUE(orgs.body) << orgs.bodyString;
  std::map<std::string, std::optional<ulvicore::OnboardingPhase>> phases;
  // Keeps the phase for each organization, or nullopt where the record has no project. The
  // optional lets the checks tell "no project" from any phase.
  for (const auto& o : orgs.body->data)
    phases[o.organizationLabel.value_or("")] =
        o.onboardingProject ? o.onboardingProject->phase : std::optional<ulvicore::OnboardingPhase>();
  EXPECT_EQ(phases["horizon"], ulvicore::OnboardingPhase::setup);
  EXPECT_EQ(phases["tilleuls"], ulvicore::OnboardingPhase::live);
  EXPECT_EQ(phases["karvo"], std::nullopt);

  // A save answers the stored project, with its start kept and the phase change in its history, and tells the
  // organization's core stream.
  auto url = driveGlib(
      api->broker()->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "horizon", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  auto stream = openStream(broker + "/short-polling/spsse/" + *url.body->url);
  ASSERT_EQ(stream.status(), 200);
  // Read before the save, so that the next event can only be about a change made from here on.
  EXPECT_EQ(stream.next()["type"], "idle");
  // A copy, so that the project as it was first read stays available for the comparisons below.
  auto changed = project;
  changed.phase = OnboardingPhase::commissioning;
  const auto put = call("PUT", "horizon", changed.toPutBody());
  ASSERT_EQ(put.status, 200) << put.body;
  const auto saved = OnboardingProject::fromJson(Json::parse(put.body));
  EXPECT_EQ(saved.phase, OnboardingPhase::commissioning);
  // The start is kept by the server, and the history grows by one entry, which names the account
  // that made the change.
  EXPECT_EQ(saved.startedAt, project.startedAt);
  EXPECT_EQ(saved.history.size(), project.history.size() + 1);
  EXPECT_EQ(saved.history.back().changedByUsername, "support@karvo.demo.example");
  // Reading it again gives exactly the answer of the save, so what the save returned is what was
  // stored.
  EXPECT_EQ(OnboardingProject::fromJson(Json::parse(call("GET", "horizon").body)), saved);
  const Json pushed = stream.next();
  EXPECT_EQ(pushed["type"], ulvi::sse::OnboardingProjectEvent::kType);
  // The event names the organization, which tells a listener whose project to load again.
  EXPECT_EQ(ulvi::sse::OnboardingProjectEvent::fromJson(pushed["data"]).organizationLabel, "horizon");
  // A list is not a project, so the body is refused.
  EXPECT_EQ(call("PUT", "horizon", Json::array()).status, 400);

  // Asked for by its label here and not by its oid.
  const auto enriched = driveGlib(api->broker()->adminEntitiesEnrichedOrganizationsOrganizationIdGet("horizon"));
  ASSERT_TRUE(enriched.body && enriched.body->data) << enriched.bodyString;
  EXPECT_EQ(enriched.body->data->label, "horizon");

  // A carer reads the own organization's project and may not write it.
  login("infirmier@tilleuls.demo.example");
  // Reading is allowed in the own organization; another organization's project and any write are
  // refused.
  EXPECT_EQ(call("GET", "tilleuls").status, 200);
  EXPECT_EQ(call("GET", "horizon").status, 403);
  EXPECT_EQ(call("PUT", "tilleuls", tilleuls.toPutBody()).status, 403);
}

}  // namespace
}  // namespace tevra::demo

namespace tevra::demo {
namespace {

// The broker's ticketing as the tickets store reads it: the administrator's open tickets, a thread with the
// e-mail body's script and remote image, four followers, then a reply and a creation that read back.
TEST_F(DemoContractTest, TicketingAnswersWhatTheTicketRecordsRead) {
  using presentation::features::ticketing::Ticket;
  using presentation::features::ticketing::TicketDetail;
  // The numbers build on one another: 3 open tickets of the administrator's own, 6 in the
  // organization, and 4 own ones after the creation.
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto broker = api->broker();

  auto list = driveGlib(broker->ticketingGet("mine", "open"));
  ASSERT_TRUE(list.body) << list.error.value_or(list.bodyString);
  std::vector<Ticket> tickets;
  // Each row passes through two records: the client's, which decoded it, and the application's,
  // which reads its JSON again.
  for (const auto& row : *list.body) tickets.push_back(Ticket::fromJson(row.toJson()));
  ASSERT_EQ(tickets.size(), 3u);
  for (const auto& t : tickets) EXPECT_FALSE(t.isClosed) << t.subject;
  auto all = driveGlib(broker->ticketingGet("org", "all"));
  ASSERT_TRUE(all.body);
  EXPECT_EQ(all.body->size(), 6u);

  // Found by the start of its subject, so the test does not depend on the ticket's number or
  // place.
  const auto thread = std::find_if(tickets.begin(), tickets.end(),
                                   [](const Ticket& t) { return t.subject.starts_with("Détection: fausses"); });
  ASSERT_NE(thread, tickets.end());
  auto detail = driveGlib(broker->ticketingIdGet(thread->id));
  ASSERT_TRUE(detail.body && detail.body->is_object());
  const TicketDetail read = TicketDetail::fromJson(*detail.body);
  // Fatal, since the first and the third message are read by index.
  ASSERT_EQ(read.messages.size(), 3u);
  // The server hands the message out as it is, script included, so it is the reader's task to deal
  // with it.
  EXPECT_NE(read.messages[0].bodyHtml->find("<script>"), std::string::npos);
  // The image's address points back to the demonstration server at the port of this run, so it has
  // to be put in when the answer is made.
  EXPECT_NE(read.messages[0].bodyHtml->find(server->brokerUrl() + "/ticketing/pixel.png"), std::string::npos);
  EXPECT_EQ(read.messages[2].attachments.at(0).name, "planning-nuit.pdf");
  // The last message is the administrator's own, which decides on which side of the thread it is
  // shown.
  EXPECT_TRUE(read.messages[2].isMine);
  auto followers = driveGlib(broker->ticketingIdFollowersGet(thread->id));
  ASSERT_TRUE(followers.body);
  EXPECT_EQ(followers.body->size(), 4u);

  auto replied = driveGlib(
      broker->ticketingIdMessagePost(thread->id, {.bodyHtml = "<p><strong>ok</strong></p>", .attachmentIds = {}}));
  EXPECT_TRUE(replied.isSuccessful());
  auto created = driveGlib(broker->ticketingPost(
      {.subject = "Autre: test", .descriptionHtml = "<p>x</p>", .priority = 2, .attachmentIds = {}}));
  ASSERT_TRUE(created.body && created.body->is_object());
  // The id comes under a key with a capital letter.
  const auto id = (*created.body)["Id"].get<std::int64_t>();
  auto mine = driveGlib(broker->ticketingGet("mine", "open"));
  ASSERT_TRUE(mine.body);
  EXPECT_EQ(mine.body->size(), 4u);
  auto made = driveGlib(broker->ticketingIdGet(id));
  ASSERT_TRUE(made.body);
  EXPECT_EQ(TicketDetail::fromJson(*made.body).descriptionHtml, "<p>x</p>");
  auto again = driveGlib(broker->ticketingIdGet(thread->id));
  // The reply stands at the end of the thread with its markup unchanged.
  EXPECT_EQ(TicketDetail::fromJson(*again.body).messages.back().bodyHtml, "<p><strong>ok</strong></p>");
}

}  // namespace
}  // namespace tevra::demo

namespace tevra::demo {
namespace {

// The orientation bot's messages as the orientation assistant reads them: a frame that decodes as PNG, a direction
// hint, the conversation agent-active, and a reply acknowledged.
TEST_F(DemoContractTest, TheOrientationBotPostsFramesAndHintsAndAnswersAReply) {
  // The GLib scheduler is put in ahead of the clients, as in the other tests that talk to the
  // server over HTTP.
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  ulvi::chat::ChatApiServiceConfig config;
  config.baseUrl = server->brokerUrl();
  // Called whenever the chat client wants a token, so it gets the one stored at that moment;
  // without a login it gets an empty text.
  config.token = [this] { return tokens->getUserJWT(server->brokerUrl()).value_or(""); };
  ulvi::chat::ChatApiService chat(std::move(config));
  std::string roomOid;
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls") roomOid = oid;
  // The room's oid in the marker tells the bot which sensor the conversation is about, and the
  // marker is what makes it post its opening messages.
  const auto conversation = driveGlib(chat.createConversation("[orientation:" + roomOid + "] Chambre @ tilleuls"));
  const ulvi::wire::DateTime at{kNow, true};
  int frames = 0, hints = 0;
  // Read before anything is said, so whatever is in the list was posted by the bot on its own.
  for (const auto& m : driveGlib(chat.getMessages(conversation.id, 30))) {
    const auto parsed = ulvi::OrientationMessage::tryParse(m.content, at);
    // Every opening message must parse. The failure text is cut to 80 characters because a frame
    // is long.
    ASSERT_TRUE(parsed) << m.content.substr(0, 80);
    if (const auto* f = std::get_if<ulvi::OrientationFrame>(&*parsed)) {
      const auto png = base::crypto::base64Decode(f->pngBase64);
      // Checks the length first, then the second byte of the PNG signature, which is the letter P.
      ASSERT_GT(png.size(), 8u);
      EXPECT_EQ(png[1], 'P');
      ++frames;
    } else {
      ++hints;
    }
  }
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(hints, 1);
  const auto listed = driveGlib(chat.getMyConversations());
  ASSERT_FALSE(listed.empty());
  // The conversation counts as taken over by an agent from the start, before the user has written
  // anything.
  EXPECT_EQ(listed.front().statusEnum(), ulvi::ConversationStatus::agentActive);
  driveGlib(chat.sendMessage(conversation.id, "Je suis devant le capteur"));
  const auto after = driveGlib(chat.getMessages(conversation.id, 30));
  ASSERT_GE(after.size(), 2u);
  // The last two messages are the user's text and then the bot's answer; counting from the end
  // leaves the opening messages out of account.
  EXPECT_EQ(after[after.size() - 2].content, "Je suis devant le capteur");
  EXPECT_EQ(after.back().senderType, 1);
  EXPECT_FALSE(ulvi::OrientationMessage::tryParse(after.back().content, at));
}

// The broker's support chat as the chat client reads it: a conversation opened, a message kept with its user
// context, the bot's Markdown answer (bold, a link into the application, a raw script as text), a rating.
TEST_F(DemoContractTest, SupportChatAnswersWhatTheChatClientReads) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  ulvi::chat::ChatApiServiceConfig config;
  config.baseUrl = server->brokerUrl();
  config.token = [this] { return tokens->getUserJWT(server->brokerUrl()).value_or(""); };
  ulvi::chat::ChatApiService chat(std::move(config));

  // The server is new for this test, so the account has no conversation yet.
  EXPECT_TRUE(driveGlib(chat.getMyConversations()).empty());
  const auto conversation = driveGlib(chat.createConversation(std::nullopt));
  // The third argument is the page the user was on. It is stored with the message, as the server's
  // record shows two lines below.
  const auto sent = driveGlib(
      chat.sendMessage(conversation.id, "Comment consulter mes statistiques ?", std::string("/insights/statistics")));
  // One request brings both messages back, the stored question and the bot's answer.
  ASSERT_TRUE(sent.customerMessage && sent.botMessage);
  EXPECT_EQ(server->supportChat().find(conversation.id)->messages.front().userContext, "/insights/statistics");
  const auto answer = ulvi::rich_text::markdownToRichDocument(sent.botMessage->content);
  // One answer has to contain all three; they may be spread over different runs, so each flag is
  // kept once it is set.
  bool bold = false, link = false, scriptAsText = false;
  for (const auto& block : answer.blocks)
    for (const auto& run : block.runs) {
      bold = bold || (run.bold && run.text == "Statistiques");
      link = link || run.link == std::optional<std::string>("/insights/statistics");
      // The tag must arrive as characters in a run's text, which shows that the converter did not
      // take it for markup.
      scriptAsText = scriptAsText || run.text.find("<script>") != std::string::npos;
    }
  EXPECT_TRUE(bold && link && scriptAsText);
  EXPECT_EQ(driveGlib(chat.getMessages(conversation.id)).size(), 2u);

  const auto rated = driveGlib(chat.rateConversation(conversation.id, 4, std::nullopt));
  EXPECT_EQ(rated.rating, 4);
  // Status 3 is what a closed conversation has.
  EXPECT_EQ(driveGlib(chat.closeConversation(conversation.id)).status, 3);
  EXPECT_NE(std::find(serverLines.begin(), serverLines.end(), "chat rating of " + conversation.id + ": 4 (no comment)"),
            serverLines.end());
}

// The e-mailed links: the open reset token of each organization is valid on every instance and sets the
// password the next sign-in takes, after which it counts as used; the used one is refused as used (8314).
TEST_F(DemoContractTest, ResetLinksSetThePasswordOnceAndInvitationTokensAreOpen) {
  onGlib.emplace(glib);
  startClients();
  std::map<std::string, std::string> links;
  // Puts the pairs into a map so they can be fetched by name.
  for (const auto& [name, value] : server->linkTokens()) links[name] = value;
  ASSERT_TRUE(links.contains("DEMO_invitation_token_tilleuls") && links.contains("DEMO_reset_token_tilleuls"));
  const std::string token = links["DEMO_reset_token_tilleuls"];
  const std::string account = links["DEMO_reset_user_tilleuls"];

  // Reading the token on two servers leaves it usable for the change of password that follows on
  // the third.
  EXPECT_TRUE(driveGlib(api->broker()->userPrTokenGet(token)).isSuccessful());
  const auto named = driveGlib(api->openapi()->userPrTokenGet(token));
  ASSERT_TRUE(named.body);
  EXPECT_EQ((*named.body)["data"]["email"], account);
  const auto used = driveGlib(api->logistic()->userPrTokenGet("demo-reset-tilleuls-used"));
  EXPECT_EQ(used.statusCode(), 409);
  // The number is taken out of the error text by the function that the application's error
  // handling uses.
  EXPECT_EQ(ulvi::usecase::ErrorHandlingMixin::extractErrorCode(std::string_view(used.error.value_or(""))), 8314);
  EXPECT_EQ(driveGlib(api->broker()->userPrTokenGet("demo-reset-nobody")).statusCode(), 404);

  ulvicore::ProcessResetPasswordRequestRequest body;
  body.password = "nouveau-secret-1";
  // Sets the password on the logistic instance; the broker then refuses the same token, as both
  // look at the same record.
  EXPECT_TRUE(driveGlib(api->logistic()->userPrTokenPost(token, body)).isSuccessful());
  EXPECT_EQ(driveGlib(api->broker()->userPrTokenPost(token, body)).statusCode(), 409);
  EXPECT_EQ(server->state().user(account)->password, "nouveau-secret-1");

  const DemoInvitation* invitation = server->state().invitation(links["DEMO_invitation_token_tilleuls"]);
  ASSERT_TRUE(invitation);
  // An empty usedAt means that the invitation has not been accepted yet.
  EXPECT_FALSE(invitation->usedAt);
}

// A draft channel's test: the broker names the test notification, logs the room and the alert type but none of
// the body's credentials, and the status, polled three times, rings and then completes as the tracking reads it.
TEST_F(DemoContractTest, AChannelTestRingsThenCompletesAsTheTrackingReadsIt) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  const DemoRoom& room = openFall("tilleuls");
  ulvicore::NotificationChannelCreateRequest draft;
  draft.label = "Garde de jour";
  draft.channelNotificationType = 0;
  // The body has a telephone number and a password. The password is there to be searched for in
  // the log, where it must not appear.
  draft.channelNotification = R"({"phoneNumber":"+32470123456","password":"never-logged"})";
  draft.enableFallNotification = true;
  // The room's id is encoded for the query, since it is set into the address as text.
  const auto started = rawPost(
      server->brokerUrl(),
      "/notificationchannel/test?roomOid=" + base::net::encodeQueryValue(room.oid) + "&alertType=5", draft.toJson());
  ASSERT_EQ(started.status, 200) << started.body;
  // The answer is the bare id of the notification. It ties together the log line, the status
  // address and the tracking model.
  const std::string id = Json::parse(started.body)["data"].get<std::string>();
  EXPECT_NE(std::find(serverLines.begin(), serverLines.end(),
                      "channel test " + id + " for room " + room.oid + " (" + room.label + "), alert type 5"),
            serverLines.end());
  for (const auto& line : serverLines) EXPECT_EQ(line.find("never-logged"), std::string::npos) << line;

  tevra::admin::notifications::TestTrackingModel tracking(id, {}, glib);
  std::vector<int> statuses;
  // Three polls, one status each, with no waiting: the server goes one step on with every request.
  for (int poll = 0; poll < 3; ++poll) {
    base::net::HttpRequest req = get(server->brokerUrl() + "/notifications/" + id + "/status");
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")}};
    const auto answer = driveGlib(http->send(req));
    ASSERT_EQ(answer.status, 200) << answer.body;
    // Feeds the answer to the model directly, so no timer of its own takes part.
    ASSERT_TRUE(tracking._parseStatusResponse(answer.body)) << answer.body;
    statuses.push_back(tracking.statusCode());
  }
  EXPECT_EQ(statuses, (std::vector<int>{4, 1, 2}));
  EXPECT_TRUE(tracking.finished());
  // Three answers leave two call states, so not every poll adds one to the list.
  EXPECT_EQ(tracking.callStatuses(), (std::vector<std::string>{"ringing", "completed"}));
  EXPECT_EQ(tracking._buildSteps().back().labelKey, "admin.notification.test_tracking.completed");
  // An anonymous request is turned away before the id is looked at; with a token the same unknown
  // id gives 404.
  EXPECT_EQ(driveGlib(http->send(get(server->brokerUrl() + "/notifications/unknown/status"))).status, 401);
  base::net::HttpRequest unknown = get(server->brokerUrl() + "/notifications/unknown/status");
  unknown.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")}};
  EXPECT_EQ(driveGlib(http->send(unknown)).status, 404);
}

}  // namespace
}  // namespace tevra::demo

namespace tevra::demo {
namespace {

// The demonstration sensors' sockets: a link is greeted, answers only after the demo secret, then reads the
// sensor's table; a wrong secret closes it.
TEST(DemoSensorRigTest, EachSocketAnswersOnlyAfterTheDemoSecret) {
  // A writable array, because mkdtemp puts the folder's real name over the X characters.
  char tmpl[] = "/tmp/tevra-rig-test-XXXXXX";
  const std::string folder = std::string(::mkdtemp(tmpl)) + "/sockets";
  const std::string secret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  {
    // The folder passed does not exist yet. Its mode is checked right after the rig has made it:
    // open to its owner only.
    DemoSensorRig rig(folder, secret);
    const std::string address = demoSensorAddress("ORBPER-00AA11");
    // The clock given to the sensor always returns the same number, so nothing in its answers
    // changes from run to run.
    rig.add(address, std::make_unique<DemoSensorShell>(DemoSensorShell::Facts{.hostname = "ORBPER-00AA11"},
                                                       [] { return std::int64_t{1767225600}; }));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Connects, sends the lines at once and pumps the loop until the answer is complete, the link
    // is closed or 3 seconds are over. Client and rig share one thread, so the read must not
    // block.
    auto talk = [&](const std::vector<std::string>& lines) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_un sa{};
      sa.sun_family = AF_UNIX;
      const std::string path = folder + "/" + address + ".sock";
      std::strcpy(sa.sun_path, path.c_str());
      EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
      // The cast and the negation quiet the compiler's warning about an unused result; what was
      // written shows in the answer.
      for (const auto& l : lines) (void)!::write(fd, l.data(), l.size());
      std::string got;
      bool closed = false;
      tevra::test::pumpGlib(
          [&] {
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            // End of stream, as opposed to a negative result, which says that nothing is there
            // yet.
            if (n == 0) closed = true;
            return closed || got.find("!!END") != std::string::npos;
          },
          base::async::Millis(3000));
      ::close(fd);
      return std::make_pair(got, closed);
    };
    // The command is sent behind the wrong secret without waiting, to show that it is not carried
    // out before the link closes.
    const auto wrong = talk({"auth=nope\r\n", "ifaces\r\n"});
    EXPECT_EQ(wrong.first, "auth\r\n");
    EXPECT_TRUE(wrong.second) << "a wrong secret closes the link";
    const auto right = talk({"auth=" + secret + "\r\n", "ifaces\r\n"});
    EXPECT_EQ(right.first.rfind("auth\r\nready\r\nifaces=[", 0), 0u) << right.first;
    EXPECT_NE(right.first.find("\"wlan0\""), std::string::npos);
    const auto unknown = talk({"auth=" + secret + "\r\n", "reboot\r\n"});
    // A command outside the table is answered with an error that names it, and the link ends its
    // answer with the usual mark.
    EXPECT_NE(unknown.first.find("error=not in the demonstration sensor's table: reboot!!END"), std::string::npos);
  }
  // Leaving the block destroyed the rig, which has to take its socket file with it.
  EXPECT_FALSE(std::filesystem::exists(folder + "/" + demoSensorAddress("ORBPER-00AA11") + ".sock"));
  // Removes the folder made by mkdtemp, which is the parent of the one given to the rig.
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}

}  // namespace
}  // namespace tevra::demo

namespace tevra::demo {
namespace {

// The sensors in range: six of tilleuls, the rooms its Wi-Fi configuration waits for among them, three of
// horizon, each at the address its name gives.
TEST_F(DemoContractTest, TheSensorsInBluetoothRangeIncludeTheRoomsAConfigurationWaitsFor) {
  char tmpl[] = "/tmp/tevra-rig-range-XXXXXX";
  const std::string folder = ::mkdtemp(tmpl);
  {
    // The secret is 64 equal characters; no link is opened in this test, so its value plays no
    // part.
    DemoSensorRig rig(folder + "/s", std::string(64, 'a'));
    // Stays null when the mock cannot start, and the sensors are then added to the rig alone.
    std::unique_ptr<DemoBluezMock> bluez;
    try {
      bluez = std::make_unique<DemoBluezMock>();
    } catch (const std::exception& e) {
      std::printf("no mock BlueZ (%s): its devices are not checked\n", e.what());
    }
    // Six sensors of the one organization and three of the other, whether or not there is a mock
    // bus.
    EXPECT_EQ(addDemoSensorsInRange(rig, *server, bluez.get()), 9);
    if (bluez) {
      EXPECT_EQ(bluez->busAddress().rfind("unix:path=/", 0), 0u) << bluez->busAddress();
      // A comma would begin a further part of a D-Bus address, so its absence means that the
      // address is nothing but the path.
      EXPECT_EQ(bluez->busAddress().find(','), std::string::npos) << "a lone path, as the plug-in takes it";
      EXPECT_EQ(bluez->devicePaths().size(), 9u);
    }
    // Counts the waiting rooms whose sensor is in range, going from the configuration to the room,
    // to the sensor's name, to the address.
    int pendingInRange = 0;
    for (const auto& c : server->network().customizations) {
      if (c.organizationLabel != "tilleuls") continue;
      for (const auto& impl : c.implementations) {
        if (impl.status != 1 && impl.status != 2) continue;
        const auto* room = server->state().room(impl.roomId);
        ASSERT_TRUE(room);
        // Without an external id the name is "ext-" and the serial. It has to be the rule used
        // when the rig was filled, as the address is computed from it.
        const std::string host = room->externalId.empty() ? "ext-" + room->serialNumber : room->externalId;
        // shell() gives null for an address that has no sensor, so only those in range are
        // counted.
        if (rig.shell(demoSensorAddress(host))) ++pendingInRange;
      }
    }
    EXPECT_GE(pendingInRange, 2);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tevra::demo

namespace tevra::demo {
namespace {

// The support relay's routes through the relay's own client, the agent played through the control endpoint.
TEST_F(DemoContractTest, TheSupportRelayCarriesASessionBetweenTheAgentAndTheRelay) {
  // Three parties take part: the agent, played through control(); the relay, through its own
  // client; and the relay's user, through the core stream. The session goes from refused to open,
  // carries input and output, and is closed.
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  const std::string broker = server->brokerUrl();
  services::support::SupportRelayApi relay(
      broker, [this, broker] { return tokens->getUserJWT(broker).value_or(""); }, loopbackHttp());
  // Plays the agent. These requests go to the control address and carry no token; a null body
  // means that none is sent.
  auto control = [&](const std::string& method, const std::string& path, const Json& body = Json()) {
    base::net::HttpRequest req;
    req.method = method;
    req.url = server->controlUrl() + path;
    if (!body.is_null()) req.body = body.dump();
    return driveGlib(http->send(req));
  };
  const std::string room = server->state().rooms.begin()->first;

  EXPECT_EQ(control("POST", "/support/sessions", Json{{"roomId", room}}).status, 409) << "no relay reported it";
  // The relay's heartbeat reports the room. Until it has come, opening a session for the room is
  // refused, as the call above shows.
  ASSERT_TRUE(driveGlib(relay.postHeartbeat("relay-1", {{room, -60}})));
  // A relay without a session gets an empty answer, not an error.
  EXPECT_FALSE(driveGlib(relay.getActiveForRelay("relay-1")));

  // The relay's user's core stream hears the session open, also when it opens after the session did (a client
  // between two streams): the opening goes again until the relay takes the session up.
  const auto opened = control("POST", "/support/sessions", Json{{"roomId", room}});
  // The session's id is in the answer, so this check is fatal.
  ASSERT_EQ(opened.status, 201) << opened.body;
  const std::string id = Json::parse(opened.body)["id"].get<std::string>();
  auto url = driveGlib(
      api->broker()->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "tilleuls", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url);
  auto stream = openStream(broker + "/short-polling/spsse/" + *url.body->url);
  EXPECT_EQ(stream.next().value("type", ""), "idle");
  // Further idle messages may come between the greeting and the opening, so they are skipped until
  // something else arrives.
  Json event = stream.next();
  while (event.value("type", "") == "idle") event = stream.next();
  EXPECT_EQ(event["type"], "relay:session_open");
  EXPECT_EQ(event["data"]["relayInstanceId"], "relay-1");
  EXPECT_EQ(event["data"]["roomId"], room);
  // The relay asking for its active session gets the one that the agent opened.
  const auto active = driveGlib(relay.getActiveForRelay("relay-1"));
  ASSERT_TRUE(active);
  EXPECT_EQ(active->id, id);

  // The agent's input on the relay's chat stream, the relay's output back to the agent.
  auto chat = ulvi::chat::ChatSSEClient::create(
      broker, [this, broker] { return tokens->getUserJWT(broker).value_or(""); }, {.http = loopbackHttp()});
  // Filled by the listener below, which refers to it. It is declared first so that it is still
  // there while the subscription lasts.
  std::vector<ulvi::chat::ChatSSEEvent> events;
  auto listening = chat->events().listen([&](const ulvi::chat::ChatSSEEvent& e) { events.push_back(e); });
  // Set before connect(), so that the chat stream uses a client without the system's proxy.
  ulvi::sse::ScopedSseHttpClient sseHttp{[] { return loopbackHttp(); }};
  driveGlib(chat->connect());
  EXPECT_EQ(control("POST", "/support/sessions/" + id + "/input", Json{{"text", "echo hi"}}).status, 200);
  // The event comes in on the loop, so the loop is pumped until the listener has stored it.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return !events.empty(); }));
  EXPECT_EQ(events[0].type, "chat:message");
  // The input arrives encoded and not as it was typed. The output travels encoded as well: the
  // "aGkK" appended below reads back as "hi" and a line end.
  EXPECT_EQ(events[0].data["content"], "ZWNobyBoaQo=");
  // The metadata is a text that itself holds JSON, so it needs a second parse.
  EXPECT_EQ(Json::parse(events[0].data["metadata"].get<std::string>())["kind"], "stdin");
  chat->dispose();

  EXPECT_TRUE(driveGlib(relay.appendIo(id, "aGkK", "stdout")));
  // An entry of kind "exit" without content marks the end of the program; the session then reads
  // as exited.
  EXPECT_TRUE(driveGlib(relay.appendIo(id, "", "exit")));
  // An unknown session gives false and not an exception.
  EXPECT_FALSE(driveGlib(relay.appendIo("support-none", "", "exit")));
  Json seen = Json::parse(control("GET", "/support/sessions/" + id).body);
  EXPECT_EQ(seen["output"], "hi\n");
  EXPECT_EQ(seen["exited"], true);
  EXPECT_EQ(control("DELETE", "/support/sessions/" + id).status, 200);
  // After the deletion the close message has to come on the same stream, again behind any idle
  // ones.
  event = stream.next();
  while (event.value("type", "") == "idle") event = stream.next();
  EXPECT_EQ(event["type"], "relay:session_close");
  // With the session closed, the relay has none active any more.
  EXPECT_FALSE(driveGlib(relay.getActiveForRelay("relay-1")));
}

TEST_F(DemoContractTest, CurationMarksStayOnTheNextAlertListAndUnknownIdsCountNothing) {
  onGlib.emplace(glib);
  startClients();
  login("medadmin@tilleuls.demo.example");
  std::vector<std::string> ids;
  // The newest ones, on the list's first page.
  const auto& all = server->state().alerts;
  // Goes backwards from the newest alert and stops after three of the organization's own.
  for (auto a = all.rbegin(); a != all.rend() && ids.size() < 3; ++a)
    if (a->organizationLabel == "tilleuls") ids.push_back(a->id);
  ASSERT_EQ(ids.size(), 3u);

  // Two ids are sent and one of them exists, so the count of changes is 1 and the request still
  // succeeds.
  auto hide = rawPost(server->logisticUrl(), "/report/alerts/hide",
                      Json{{"alertIds", {ids[0], "no-such-alert"}}, {"hidden", true}});
  ASSERT_EQ(hide.status, 200) << hide.body;
  EXPECT_EQ(Json::parse(hide.body)["data"]["updated"], 1);
  // Grouping goes to the broker, hiding went to the logistic instance, and the list below must
  // show both.
  auto group =
      rawPost(server->brokerUrl(), "/report/alerts/group", Json{{"alertIds", {ids[1], ids[2]}}, {"grouped", true}});
  ASSERT_EQ(group.status, 200) << group.body;
  const Json grouped = Json::parse(group.body)["data"];
  EXPECT_EQ(grouped["updated"], 2);
  ASSERT_TRUE(grouped["groupId"].is_string());

  // A page of 500, so that the three newest alerts are sure to be looked for on the first page.
  const auto list = rawPost(server->logisticUrl(), "/report/ng_alerts",
                            Json{{"org", "tilleuls"}, {"since", ""}, {"to", ""}, {"page", 1}, {"perPage", 500}});
  ASSERT_EQ(list.status, 200) << list.body;
  int marked = 0;
  const Json answer = Json::parse(list.body);
  for (const auto& row : answer["data"]["alerts"]) {
    const auto id = row["id"].get<std::string>();
    if (id == ids[0]) {
      EXPECT_TRUE(row.contains("clientHiddenAt"));
      EXPECT_EQ(row["clientHiddenBy"], "medadmin@tilleuls.demo.example");
      ++marked;
    } else if (id == ids[1] || id == ids[2]) {
      // The key is "client:" and the id that the grouping returned. Both alerts carry the same
      // one, which is what puts them together.
      EXPECT_EQ(row["groupKey"], "client:" + grouped["groupId"].get<std::string>());
      ++marked;
    } else {
      // No other alert may be marked as hidden.
      EXPECT_FALSE(row.contains("clientHiddenAt")) << id;
    }
  }
  // All three must have been met; without this count a list that lacks them would pass.
  EXPECT_EQ(marked, 3);
  // A single text in place of the list of ids is a bad request.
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
  std::set<std::string> routes;
  int oriented = 0, installed = 0;
  // Every room has to have its sensor's network values; the ways of connecting are gathered in a
  // set, to be compared as a whole.
  for (const auto& rs : corePoll("tilleuls"))
    for (const auto& room : rs.roomList) {
      ASSERT_TRUE(room.userSensor);
      // The check above is fatal because the optional is dereferenced here.
      const auto& s = *room.userSensor;
      EXPECT_TRUE(s.ipWan && s.ipWan->starts_with("192.168.50.")) << room.oid.value_or("");
      EXPECT_TRUE(s.wanSignal && *s.wanSignal >= 0 && *s.wanSignal <= 100);
      routes.insert(s.defaultRoutingDevice.value_or(""));
      if (room.lastInstalledDate) ++installed;
      if (room.lastOrientedDate) ++oriented;
    }
  // Cable, Wi-Fi and mobile network all have to occur, and nothing else: an empty name from a room
  // without a value would be a fourth entry.
  EXPECT_EQ(routes, (std::set<std::string>{"eth0", "wlan0", "wwan0"}));
  EXPECT_GT(oriented, 0);
  // Fewer rooms have an orientation date than an installation date, so the panel can show a sensor
  // that is installed and not yet oriented.
  EXPECT_LT(oriented, installed);
  // Horizon's offline sensor carries the serial the records mark missing, and its Wi-Fi address.
  login("admin@horizon.demo.example");
  int unknown = 0;
  for (const auto& rs : corePoll("horizon"))
    for (const auto& room : rs.roomList)
      if (room.userSensor && room.userSensor->serialNumber == "wtf") {
        ++unknown;
        // The online state is a number, and -1 is that of the offline sensor. A room without a
        // sensor gives nullopt and fails the comparison.
        EXPECT_EQ(room.sensor ? room.sensor->isOnline : std::nullopt, std::optional<std::int64_t>(-1));
        EXPECT_TRUE(room.userSensor->ipWan.has_value());
      }
  EXPECT_EQ(unknown, 1);

  // The smallest serial in text order, so the choice does not depend on the order of the map.
  std::string serial;
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && (serial.empty() || room.serialNumber < serial))
      serial = room.serialNumber;
  login("support@karvo.demo.example");
  base::net::HttpRequest req;
  req.method = "GET";
  // The search goes by serial over the whole organization scope, with any status and at most 10
  // rows.
  req.url = server->brokerUrl() + "/ticketing?scope=org&status=any&limit=10&serial=" + serial;
  req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")},
                 {"Accept", "application/json"}};
  const auto answer = driveGlib(http->send(req));
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json rows = Json::parse(answer.body);
  ASSERT_EQ(rows.size(), 1u) << answer.body;
  const Ticket ticket = Ticket::fromJson(rows[0]);
  // The ticket belongs to the sensor through its subject, which starts with the serial in square
  // brackets.
  EXPECT_TRUE(ticket.subject.starts_with("[" + serial + "] ")) << ticket.subject;
  EXPECT_FALSE(ticket.isClosed);
}

TEST_F(DemoContractTest, HealthAndWifiHistoryReadThroughTheRoomClient) {
  // Both histories are asked for over the same two days before the fixture's end. One is limited
  // by its period, the other by a number of entries.
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->broker();
  std::string oid;
  for (const auto& [id, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && oid.empty()) oid = id;
  ASSERT_FALSE(oid.empty());
  // 172,800,000,000 microseconds, which needs the 64-bit arithmetic that the LL brings.
  constexpr std::int64_t kTwoDays = 2LL * 24 * 3600 * 1'000'000;
  const std::int64_t now = kNow;  // the fixture's clock

  ulvicore::HealthHistoryRequest health;
  health.sinceUtc = ulvi::wire::DateTime{now - kTwoDays, true};
  auto h = driveGlib(core->roomRoomOidHealthHistoryPost(oid, health));
  ASSERT_TRUE(h.body && h.body->data) << h.error.value_or(h.bodyString);
  const auto& entries = h.body->data->entries;
  // One entry every ten minutes makes 6 an hour and 288 in two days, which lies between the two
  // bounds.
  ASSERT_GT(entries.size(), 250u);  // one every 10 min over two days
  EXPECT_LE(entries.size(), 500u);
  ASSERT_TRUE(entries.front().date);
  // The first entry may not be older than the time asked for.
  EXPECT_GE(entries.front().date->micros, now - kTwoDays);
  // Exactly one of the four temperatures of the last entry has to be above 80, so the display has
  // a hot value to show beside normal ones.
  int hot = 0;
  for (const auto& [name, value] : entries.back().temperature.value().get().items()) {
    (void)name;
    if (value.get<double>() > 80) ++hot;
  }
  EXPECT_EQ(entries.back().temperature->get().size(), 4u);
  EXPECT_EQ(hot, 1);
  EXPECT_TRUE(entries.back().cpuPct && entries.back().ramPct);

  ulvicore::WifiHistoryRequest wifi;
  wifi.sinceUtc = ulvi::wire::DateTime{now - kTwoDays, true};
  wifi.maxEntries = 50;
  auto w = driveGlib(core->roomRoomOidWifiHistoryPost(oid, wifi));
  ASSERT_TRUE(w.body && w.body->data) << w.error.value_or(w.bodyString);
  // The limit cuts the list: two days would bring more, and exactly the 50 asked for come back.
  ASSERT_EQ(w.body->data->entries.size(), 50u);
  // Collects the access points over all entries, as a single scan need not show every one.
  std::set<std::string> bssids;
  for (const auto& e : w.body->data->entries) {
    int inUse = 0;
    for (const auto& n : e.networks) {
      bssids.insert(n.bssid.value_or(""));
      if (n.inUse.value_or(false)) ++inUse;
    }
    // A sensor is connected to one network at a time, so each entry must mark exactly one.
    EXPECT_EQ(inUse, 1);
  }
  EXPECT_GE(bssids.size(), 10u);
  EXPECT_LE(bssids.size(), 12u);

  login("admin@horizon.demo.example");
  auto refused = driveGlib(core->roomRoomOidHealthHistoryPost(oid, health));
  // Here a foreign room is refused with 403, unlike the 404 that the core gives when such a room
  // is taken in charge.
  EXPECT_EQ(refused.statusCode(), 403);
}

// The calibration dialog's two writes through the real client: the calibration is kept as sent and the room's
// calibrated date and name follow in its record; the environment type is kept.
TEST_F(DemoContractTest, ACalibrationAndAnEnvironmentAreKeptByTheRoom) {
  onGlib.emplace(glib);
  startClients();
  login("support@karvo.demo.example");
  // Takes a room whose sensor is neither offline nor still being set up; the last match is kept.
  std::string roomOid;
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && room.condition != Condition::offline &&
        room.condition != Condition::setup)
      roomOid = oid;
  ASSERT_FALSE(roomOid.empty());
  auto core = api->broker();
  ulvicore::PostCalibrationRequest body;
  // The point's fields belong to the record that CalibrationObjectData is built on, which is why
  // there are two pairs of braces.
  body.floor = ulvicore::CalibrationObjectData{{.relative = true, .x = 0.25, .y = 0.5}};
  body.floorPoints = std::vector<ulvicore::CalibrationObjectCoordinates>{{.relative = true, .x = 0.25, .y = 0.5}};
  body.noBed = true;
  const auto sent = driveGlib(core->roomRoomOidCalibratePost(roomOid, body));
  ASSERT_EQ(sent.statusCode(), 200) << sent.bodyString;
  const DemoRoom* room = server->state().room(roomOid);
  // Both sides are compared as JSON, so the order of the keys and the spacing do not matter, but
  // every value does.
  EXPECT_EQ(Json::parse(room->calibrationBody), body.toJson());
  ASSERT_TRUE(room->calibratedAt);
  EXPECT_EQ(room->calibratedBy, "support@karvo.demo.example");
  // The date in the client's record has to be the one stored with the room, to the microsecond.
  EXPECT_EQ(coreRoom(server->state(), *room).lastCalibratedDate->micros, *room->calibratedAt);

  // Writes a single setting of the room through the administration route; an unknown room gets a
  // 404 from it.
  const auto env =
      driveGlib(core->adminEntitiesEnrichedRoomsRoomIdPut(roomOid, {.sensorSettingsEnvironmentType = "toilet"}));
  ASSERT_EQ(env.statusCode(), 200) << env.bodyString;
  EXPECT_EQ(server->state().room(roomOid)->environmentType, "toilet");
  EXPECT_EQ(driveGlib(core->adminEntitiesEnrichedRoomsRoomIdPut("no-such-room", {.sensorSettingsEnvironmentType = "x"}))
                .statusCode(),
            404);
}

}  // namespace
}  // namespace tevra::demo

namespace tevra::demo {
namespace {

// The Bluetooth tools' tickets through the ticketing store, as the tools send them: a diagnostic for a serial
// with an open ticket enriches it, one without a serial creates a ticket; logs with warnings come back with a
// "warn" analysis; each ticket's detail holds the file.
TEST_F(DemoContractTest, BluetoothToolTicketsAreCreatedOrEnrichedWithTheirFile) {
  namespace ticketing = presentation::features::ticketing;
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // Gives the tickets store what the running application would give it: the broker's client, its
  // address, the stored tokens and a way to send plain requests. The fields are filled in by the
  // test before the store is made.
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
    // Passes the arguments on to the plain client unchanged; they are moved, as they were taken by
    // value.
    base::async::Task<base::net::HttpResponse> send(std::string method, std::string target, std::string jwt,
                                                    std::optional<std::string> body) const override {
      return plain->send(std::move(method), std::move(target), std::move(jwt), std::move(body));
    }
  };
  auto servers = std::make_shared<Servers>();
  servers->url = server->brokerUrl();
  servers->client = api->broker();
  servers->tokens = tokens;
  servers->plain = std::make_shared<ulvi::api::PlainHttpClient>(tokens, loopbackHttp());
  // Made after all fields are set, since the store reaches the server only through this object.
  auto store = ticketing::TicketsStore::create(servers);

  const auto bySerial = driveGlib(store->loadOpenTicketsBySerial());
  ASSERT_FALSE(bySerial.empty());
  // Refers into the map, which must therefore stay alive to the end of the test. Any sensor with
  // an open ticket will do, so the first is taken.
  const auto& [serial, ticket] = *bySerial.begin();
  ticketing::SensorTicketContext sensor;
  sensor.serial = serial;
  const std::string doc = R"({"kind":"bt_diagnostic"})";
  // The serial has an open ticket, so the file is added to that one: the result says enriched and
  // bears its id.
  const auto enriched = driveGlib(store->createTicketFromBtDiagnostic(std::vector<std::uint8_t>(doc.begin(), doc.end()),
                                                                      "btdiag-x.json", sensor, "✅ Clock\n"));
  ASSERT_TRUE(enriched) << store->errorMessage().value_or("");
  EXPECT_TRUE(enriched->enriched);
  EXPECT_EQ(enriched->ticketId, ticket.id);
  // An empty sensor context has no serial to look up, so a new ticket is made, with an id of its
  // own.
  const auto created = driveGlib(store->createTicketFromBtDiagnostic(std::vector<std::uint8_t>(doc.begin(), doc.end()),
                                                                     "btdiag-sensor-1.json", {}, "· Clock\n"));
  ASSERT_TRUE(created);
  EXPECT_FALSE(created->enriched);
  EXPECT_NE(created->ticketId, ticket.id);

  // Sample logs made by the demonstration for a fixed sensor and time. They contain warnings,
  // which the analysis has to find.
  const auto logs = demoSensorLogs("ORBPER-00AA11", 1767225600, 64 * 1024);
  const auto fromLogs = driveGlib(store->createTicketFromBluetoothLogs(
      std::vector<std::uint8_t>(logs.begin(), logs.end()), "sensor-logs-unknown-x.json", sensor));
  ASSERT_TRUE(fromLogs) << store->errorMessage().value_or("");
  EXPECT_EQ(fromLogs->analysis.severity, "warn");
  EXPECT_FALSE(fromLogs->analysis.summary.empty());

  auto broker = api->broker();
  // Pairs each ticket with the file that it was sent, so that the three can be checked in one
  // loop.
  for (const auto& [id, file] :
       std::vector<std::pair<std::int64_t, std::string>>{{ticket.id, "btdiag-x.json"},
                                                         {created->ticketId, "btdiag-sensor-1.json"},
                                                         {fromLogs->ticketId, "sensor-logs-unknown-x.json"}}) {
    auto detail = driveGlib(broker->ticketingIdGet(id));
    ASSERT_TRUE(detail.body) << id;
    const auto read = ticketing::TicketDetail::fromJson(*detail.body);
    ASSERT_FALSE(read.messages.empty()) << id;
    ASSERT_FALSE(read.messages.back().attachments.empty()) << id;
    // The file is the last attachment of the last message, which is where a new entry lands both
    // in a new ticket and in an existing one.
    EXPECT_EQ(read.messages.back().attachments.back().name, file);
  }
}

}  // namespace
}  // namespace tevra::demo
