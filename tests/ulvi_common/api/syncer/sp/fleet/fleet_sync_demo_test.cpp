// Both fleet pollers against the demonstration server: one poll of the logistic instance (a person of the
// core-served organization) and one of the open API (a person of the open-API-served one) fill the fleet
// store with the fixture's roomsets and rooms of both organizations.
#include <gtest/gtest.h>

#include <set>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_oldapi_fleet.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/services/user_access_rights_service.h"

namespace ulvi::syncer::test {
namespace {

using base::json::Json;

constexpr std::int64_t kNow = 1'772'442'000'000'000;  // 2026-03-02T09:00:00Z

// The server runs on this machine, so a proxy set up on the system must not get between it and the
// client.
std::shared_ptr<base::net::HttpClient> demoLoopbackHttp() {
  base::net::SoupHttpClientOptions s;
  s.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(s);
}

// Each test gets a demonstration server of its own. The pollers run on the virtual time of
// `scheduler_`, while their requests travel over real sockets served by the GLib loop, so a test
// has to drive both.
class FleetSyncDemoTest : public api::test::ApiTest {
 protected:
  // The server comes first because the addresses it listens on are what useServers needs.
  void SetUp() override {
    ApiTest::SetUp();
    tevra::demo::DemoServerOptions o;
    o.nowMicros = kNow;
    o.log = [](const std::string&) {};
    server = std::make_unique<tevra::demo::DemoServer>(o);
    useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
    locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());
    fleet = ulvi::test::registerTestFleetStore(locator, session, scheduler_);
  }
  // Goes from the users to what they use: the pollers stop before the store is emptied, the
  // clients close before the server goes away, and the base fixture is last. A test that stops at
  // an early assertion leaves some of these pointers null, hence the checks.
  void TearDown() override {
    // The two pollers have different types, so the casts give the list one element type; a null
    // pointer stays null through them.
    for (auto* s : {static_cast<KarvoDataSyncer*>(core.get()), static_cast<KarvoDataSyncer*>(open.get())})
      if (s) s->dispose();
    if (fleet) fleet->clearStore();
    if (apiService) apiService->disposeClients();
    server.reset();
    ApiTest::TearDown();
  }

  // Runs what is due in virtual time before each check, since an answer that came in through GLib
  // may only have queued its continuation there. It does not advance the clock. On a timeout the
  // ASSERT leaves just this helper: the failure is recorded and the calling test goes on.
  void pumpUntil(tevra::test::FunctionRef<bool()> done) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return done();
    }));
  }

  // The expected side of the comparison, read from the server's own state and not from its
  // answers.
  std::set<std::string> demoRoomsets(const std::string& label) {
    std::set<std::string> out;
    for (const auto* rs : server->state().roomsetsOf(label)) out.insert(rs->oid);
    return out;
  }
  // The server keeps the rooms of all organizations in one map keyed by oid, so they are filtered
  // by the label each room carries.
  std::set<std::string> demoRooms(const std::string& label) {
    std::set<std::string> out;
    for (const auto& [oid, room] : server->state().rooms)
      if (room.organizationLabel == label) out.insert(oid);
    return out;
  }
  // Null when the store holds no organization of that label, so callers check before use.
  std::shared_ptr<ObservableOrganization> organization(const std::string& label) {
    for (const auto& o : fleet->organizationList().peek())
      if (o->organizationLabel() == label) return o;
    return nullptr;
  }

  std::unique_ptr<tevra::demo::DemoServer> server;
  std::shared_ptr<api::KarvoApiService> apiService;
  // The store and both pollers share this one session object, so the user a test sets after SetUp
  // is there for all of them.
  std::shared_ptr<ulvi::test::FakeSession> session = std::make_shared<ulvi::test::FakeSession>();
  std::shared_ptr<FleetStore> fleet;
  std::shared_ptr<UlvicoreSPFleet> core;
  std::shared_ptr<OldApiSPFleet> open;
};

// Logs in at both servers, lets each poller finish one poll, then compares the ids held in the
// store with those in the server's state. The pollers run one after the other, into the same
// store.
TEST_F(FleetSyncDemoTest, OnePollOfEachServerFillsTheStoreWithBothOrganizations) {
  api::ApiClientFactory::Options o;
  o.newHttpClient = [] { return demoLoopbackHttp(); };
  apiService = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, o));
  tevra::test::driveGlib(apiService->initialize());
  const auto logistic = apiService->logistic();
  const auto openapi = apiService->openapi();
  ASSERT_TRUE(logistic && openapi);

  auto coreLogin = tevra::test::driveGlib(logistic->userAuthenticatePost(
      {.username = "admin@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
  ASSERT_EQ(coreLogin.statusCode(), 200) << coreLogin.bodyString;
  // Tokens are kept per server address. Both pollers are given this same token store, so the
  // logins must be done before they are created.
  tokens->setUserJWT(server->logisticUrl(), *coreLogin.body->data->jwt);
  auto openLogin = tevra::test::driveGlib(openapi->userAuthenticatePost(
      {.username = "admin@beaulieu.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
  ASSERT_EQ(openLogin.statusCode(), 200) << openLogin.bodyString;
  tokens->setUserJWT(server->openapiUrl(), (*openLogin.body)["data"]["jwt"].get<std::string>());
  // One person whose account reaches both organizations, so the fleet store keeps both.
  session->users.set(server->logisticUrl(),
                     ulvi::test::FleetWorld::makeUser({{"oid", "u1"},
                                                       {"role", 2},
                                                       {"organizationLabel", "tilleuls"},
                                                       {"username", "admin@tilleuls.demo.example"},
                                                       {"extraOrganization", {{{"organizationLabel", "beaulieu"}}}}}));

  // One environment serves both pollers. Its store function captures the fixture, which is why
  // TearDown disposes the pollers while the fixture is still whole.
  SyncerEnvironment env;
  env.scheduler = &scheduler_;
  env.session = session;
  env.fleetStore = [this] { return fleet; };
  FleetPollServices services;
  services.http = demoLoopbackHttp();
  services.connectionGate = [](std::string_view) { return ConnectionAttemptDecision{}; };
  // Completes at once without loading anything, so the polls bring in fleet data only.
  services.loadMessages = []() -> base::async::Task<void> { co_return; };
  core =
      UlvicoreSPFleet::create(ULVIAPI{logistic, server->logisticUrl(), ULVIAPIType::UlviCore}, tokens, env, services);
  pumpUntil([&] { return !core->sp_loading(); });
  open = OldApiSPFleet::create(ULVIAPI{openapi, server->openapiUrl(), ULVIAPIType::OpenAPI}, tokens, env, services);
  // The open API's poller makes its first poll after this delay of virtual time. Without the
  // advance nothing would start it, as pumpUntil leaves the clock where it is.
  scheduler_.advance(OldApiSPFleet::kFirstPollDelay);
  pumpUntil([&] { return !open->sp_loading(); });

  // Pairs each organization with the server expected to supply it: tilleuls with the logistic
  // instance, beaulieu with the open API.
  for (const auto& [label, key] : {std::pair{std::string("tilleuls"), server->logisticUrl()},
                                   std::pair{std::string("beaulieu"), server->openapiUrl()}}) {
    SCOPED_TRACE(label);
    const auto org = organization(label);
    ASSERT_TRUE(org);
    std::set<std::string> roomsets, rooms;
    // Records are held per source address. A roomset counts only if this server's address has a
    // record in it, so one known from the other source alone would show up as missing.
    for (const auto& rs : org->dtoRoomsets().peek())
      if (rs->SourceDTO_Roomset().get(key)) roomsets.insert(rs->oid());
    // A room without an id goes in as "?", which makes the comparison fail where skipping it would
    // hide it.
    for (const auto& room : org->allRooms().peek())
      if (room->SourceDTO_Rooms().get(key)) rooms.insert(room->oid().value_or("?"));
    // Two empty sets are equal, so without this check a poll that brought nothing could match a
    // server that has nothing for the label.
    EXPECT_FALSE(roomsets.empty());
    EXPECT_EQ(roomsets, demoRoomsets(label));
    EXPECT_EQ(rooms, demoRooms(label));
  }
  EXPECT_TRUE(core->isInitialized());
  EXPECT_TRUE(open->isInitialized());

  // The stock hydrator's fetch: the core poller is the hydrator's fetcher, and tells an answer (a refusal
  // included) from nothing asked.
  auto fetcher =
      std::dynamic_pointer_cast<AdminRoomsetsFetcherInterface>(std::static_pointer_cast<KarvoDataSyncer>(core));
  // The cast gives null if the poller does not implement the interface, and the calls below go
  // through this pointer.
  ASSERT_TRUE(fetcher);
  using Outcome = AdminRoomsetsFetcherInterface::Outcome;
  // An empty label leaves nothing to ask for, so the outcome is noAnswer; the label "tilleuls"
  // below gets a reply and gives answered.
  auto none = fetcher->fetchAdminAllRoomsets("");
  pumpUntil([&] { return none.isReady(); });
  EXPECT_EQ(none.get(), Outcome::noAnswer);
  auto asked = fetcher->fetchAdminAllRoomsets("tilleuls");
  pumpUntil([&] { return asked.isReady(); });
  EXPECT_EQ(asked.get(), Outcome::answered);
}

}  // namespace
}  // namespace ulvi::syncer::test
