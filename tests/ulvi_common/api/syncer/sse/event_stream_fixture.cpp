#include "tests/ulvi_common/api/syncer/sse/event_stream_fixture.h"

#include <cstdio>
#include <stdexcept>

#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace ulvi::sse::test {

using base::json::Json;

namespace {

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

}  // namespace

base::async::Task<CommandResult> FakeExecutor::executeCommand(std::string kind, Json argument) {
  calls.push_back("execute:" + kind);
  arguments.push_back(std::move(argument));
  co_return result;
}

base::async::Task<void> FakeExecutor::performTerminalAction(std::string kind) {
  calls.push_back("terminal:" + kind);
  requestsAtTerminal.push_back(requestsSeen ? requestsSeen() : 0);
  co_return;
}

void EventStreamTest::SetUp() {
  ApiTest::SetUp();
  for (auto c : {"SSE", "SYNCER"}) logger_.setCategoryStatus(c, true);
  world.emplace();
  sseHttp.emplace([] { return loopbackHttp(); });
  world->logIn({{"oid", "u"}, {"role", 4}, {"organizationLabel", "care"}, {"username", "u"}});
  auto& store = world->store();
  care = world->org("care");
  auto rs = world->roomset(*care, "rs1", "Wing");
  r1 = world->room(*care, rs.get(), "r1");
  r1->SourceDTO_Rooms().set(coreUrl, ulvicore::Room{.label = "Room 1", .oid = "r1"});
  r1->SourceDTO_Rooms().set(openUrl, openapi::Room::fromJson(Json::parse(R"({
    "oid": "r1", "label": "Room 1", "dashboardPosition": 2, "authorizedUserOIDList": ["u1"],
    "admissionList": [{"id": 10, "patientExternalID": "P-1", "stableState": {"code": 3},
                       "alert": {"oid": "a1", "handled": {"username": "nurse"}}}]})")));
  store.setOrganizationList({care});
  store.setCurrentOrganization(care);
  world->settle();
  api::ApiClientFactory::Options o;
  o.newHttpClient = [] { return loopbackHttp(); };
  core = api::ApiClientFactory(tokens, o).createUlvicoreClient(coreUrl);
  open = api::ApiClientFactory(tokens, o).createOpenApiClient(openUrl);
  executor->requestsSeen = [this] { return server.requests().size(); };
  logger_.clearLogHistory();
}

void EventStreamTest::TearDown() {
  // What the syncer said, for a failure's diagnosis.
  if (HasFailure())
    for (const auto& e : logger_.logHistory())
      std::fprintf(stderr, "  [%s] %s\n", e.category.c_str(), e.message.c_str());
  finish();
  for (auto& s : streams) s->close();
  world->settle();
  syncer.reset();
  streams.clear();
  sseHttp.reset();
  world.reset();
  ApiTest::TearDown();
}

syncer::SyncerEnvironment EventStreamTest::environment() {
  syncer::SyncerEnvironment env;
  env.session = world->session;
  env.fleetStore = [this] {
    world->store();
    return world->store_;
  };
  return env;
}

EventStreamServices EventStreamTest::services() {
  EventStreamServices s;
  s.commands.executor = executor;
  s.commands.isLinuxKiosk = [this] { return kioskMachine; };
  s.commands.httpClient = [] { return loopbackHttp(); };
  s.sseTool = [] { return std::string("tevra"); };
  return s;
}

std::shared_ptr<UlviCoreSSE> EventStreamTest::makeCore() {
  auto s = UlviCoreSSE::create(syncer::ULVIAPI{core, coreUrl, syncer::ULVIAPIType::UlviCore}, tokens, environment(),
                               services());
  syncer = s;
  return s;
}

std::shared_ptr<UlviCoreKioskSSE> EventStreamTest::makeKiosk() {
  auto s = UlviCoreKioskSSE::create(syncer::ULVIAPI{core, coreUrl, syncer::ULVIAPIType::UlviCore}, tokens,
                                    environment(), services());
  syncer = s;
  return s;
}

std::shared_ptr<OldApiSSE> EventStreamTest::makeOpen() {
  auto s = services();
  s.updates.users = [this] { return users; };
  auto sse = OldApiSSE::create(syncer::ULVIAPI{open, openUrl, syncer::ULVIAPIType::OpenAPI}, tokens, environment(), s);
  syncer = sse;
  return sse;
}

void EventStreamTest::pumpUntil(tevra::test::FunctionRef<bool()> done) {
  if (!tevra::test::pumpGlib([&] {
        scheduler_.runUntilIdle();
        world->scheduler.runUntilIdle();
        return done();
      }))
    throw std::runtime_error("did not finish in time");
}

void EventStreamTest::finish() {
  if (!syncer) return;
  syncer->dispose();
  // A run still waiting for an answer holds the syncer; it must end while this test's loop and clock exist.
  pumpUntil([&] { return syncer.use_count() == 1; });
  syncer.reset();
}

void EventStreamTest::advance(std::int64_t ms) { world->scheduler.advance(std::chrono::milliseconds(ms)); }

std::size_t EventStreamTest::logged(const std::string& text) const {
  std::size_t n = 0;
  for (const auto& e : logger_.logHistory())
    if (e.message.find(text) != std::string::npos) ++n;
  return n;
}

void EventStreamTest::serveTokens() {
  server.route("POST", "/short-polling/spsseurl", tevra::test::Reply::json(R"({"url":"tok-core","ska":15000})"));
  server.route("GET", "/kiosk/sseurl", tevra::test::Reply::json(R"({"url":"tok-kiosk","ska":20000})"));
  auto keep = [this](const tevra::test::RecordedRequest&, std::shared_ptr<tevra::test::ServerStream> stream) {
    streams.push_back(std::move(stream));
  };
  server.stream("GET", "/short-polling/spsse/*", keep);
  server.stream("GET", "/kiosk/sse/*", keep);
}

void EventStreamTest::serveOpenToken() {
  openServer.route("POST", "/short-polling/spsseurl", tevra::test::Reply::json(R"({"url":"tok-open"})"));
  openServer.stream("GET", "/short-polling/spsse/*",
                    [this](const tevra::test::RecordedRequest&, std::shared_ptr<tevra::test::ServerStream> stream) {
                      streams.push_back(std::move(stream));
                    });
}

void EventStreamTest::send(const std::string& data) { streams.back()->send("data: " + data + "\n\n"); }

}  // namespace ulvi::sse::test
