// Kiosk provisioning against the demonstration server holding a new kiosk account in "karvo": the page's state
// and service, the real kiosk-organization use case and API clients, the terminator injected and time virtual.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/session_api_clients.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_service.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_session.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_store.h"

namespace ulvi::test {
namespace {

using base::async::Millis;
using base::async::Task;

constexpr std::int64_t kNow = 1'772'442'000'000'000;  // 2026-03-02T09:00:00Z
constexpr const char* kKiosk = "kiosk@karvo.demo.example";
constexpr const char* kMaker = "support@karvo.demo.example";
// One password for the kiosk, the administrator and the nurse.
constexpr const char* kDemoPassword = "demo-pass-27";

// Notes the virtual time of each call in place of ending the process, so a test can measure the
// wait before it. It keeps a reference to the scheduler, which has to outlive it.
struct RecordingTerminator : usecase::ApplicationTerminator {
  explicit RecordingTerminator(base::async::Scheduler& s) : scheduler(s) {}
  base::async::Scheduler& scheduler;
  std::vector<base::async::TimePoint> calls;
  Task<void> terminate() override {
    calls.push_back(scheduler.now());
    co_return;
  }
};

// The session as a login leaves it: each core server's user record and JWT in the token store. The fleet's
// organizations are the server's.
struct DemoSession : KioskProvisioningSession {
  DemoSession(std::shared_ptr<api::KarvoApiService> api, std::shared_ptr<TokenStore> tokens,
              tevra::demo::DemoServer& server)
      : api(std::move(api)), tokens(std::move(tokens)), server(server) {}

  std::shared_ptr<api::KarvoApiService> api;
  std::shared_ptr<TokenStore> tokens;
  tevra::demo::DemoServer& server;
  base::rx::Observable<std::shared_ptr<User>> person{nullptr, "demo.person"};
  base::rx::Observable<std::shared_ptr<User>> kiosk{nullptr, "demo.kiosk"};
  std::vector<std::shared_ptr<ObservableOrganization>> list;

  bool isLoggedIn() const override { return person.get() != nullptr; }
  // Compares the role alone; with nobody logged in the answer is false.
  bool isKarvoAdmin() const override { return person.get() && person.get()->role() == std::optional<std::int64_t>(5); }
  std::shared_ptr<User> user() const override { return person.get(); }
  std::shared_ptr<User> kioskUser() const override { return kiosk.get(); }
  std::vector<std::shared_ptr<ObservableOrganization>> organizations() const override { return list; }
  // Built anew from the server's state each time, so a second call does not double the list. There
  // is no real wait: the task is complete at the end of its first run.
  Task<void> waitForOrganizations() override {
    list.clear();
    for (const auto& o : server.state().organizations) {
      auto organization = std::make_shared<ObservableOrganization>();
      organization->setOrganizationLabel(o.label);
      organization->setOid(o.oid);
      list.push_back(organization);
    }
    co_return;
  }
  void setCurrentOrganization(std::shared_ptr<ObservableOrganization>) override {}

  // The account's record on each server, or null when a server refused it.
  Task<std::shared_ptr<User>> authenticate(std::string username, std::string password) {
    // The logistic server is asked first, so its record is the one returned for the whole login.
    std::shared_ptr<User> first;
    const std::vector<std::string> urls{server.logisticUrl(), server.brokerUrl()};
    for (const auto& url : urls) {
      auto client = url == server.logisticUrl() ? api->logistic() : api->broker();
      // Named, not a temporary of the await (g++ 12 destroys those twice in a coroutine).
      ulvicore::UserAuthenticateRequest request;
      request.username = username;
      request.password = password;
      // No organization is named here; the record that comes back carries the account's own, which
      // the end of the first test relies on.
      request.organizationLabel = "*";
      auto answer = co_await client->userAuthenticatePost(std::move(request));
      // One refusal or one empty answer ends the whole login. The caller login then writes no
      // token at all, because it stores them only once both servers have accepted.
      if (answer.statusCode() != 200 || !answer.body || !answer.body->data) co_return nullptr;
      auto user = std::make_shared<User>(User::fromJson(answer.body->data->toJson()));
      held.emplace_back(url, user);
      if (!first) first = user;
    }
    co_return first;
  }
  Task<void> login(std::string username, std::string password, std::string) override {
    // Drops what an earlier authentication left. SetUp holds the kiosk first, and without this its
    // records would be written again as those of the person logging in.
    held.clear();
    auto user = co_await authenticate(username, password);
    if (!user) co_return;
    for (const auto& entry : held) {
      tokens->setUser(entry.first, entry.second);
      tokens->setUserJWT(entry.first, *entry.second->jwt());
    }
    // Comes after the tokens, so whoever reacts to the new person finds them in place.
    person.set(user);
  }
  // The machine's kiosk session, on the three servers (the open API knows the account by the same identifier).
  Task<void> holdKiosk() {
    held.clear();
    auto user = co_await authenticate(kKiosk, kDemoPassword);
    for (const auto& entry : held) tokens->setKioskUser(entry.first, entry.second);
    // authenticate asks only the logistic server and the broker, so the open API is given the
    // logistic record.
    tokens->setKioskUser(server.openapiUrl(), user);
    kiosk.set(user);
  }
  std::vector<std::pair<std::string, std::shared_ptr<User>>> held;
};

// Starts a demonstration server per test, holds the kiosk session on it and opens the store.
// Requests are real HTTP, so tests have to pump the loop to see an answer.
class KioskProvisioningDemoTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    env_.set("ENABLE_LOG_USER", "true");
    tevra::demo::DemoServerOptions o;
    o.nowMicros = kNow;
    o.kioskOrganization = "karvo";
    o.kioskKeyPath = (dir() / "kiosk_key.pem").string();
    o.log = [](const std::string&) {};
    server = std::make_unique<tevra::demo::DemoServer>(o);
    useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
    api::ApiClientFactory::Options f;
    f.newHttpClient = [] {
      base::net::SoupHttpClientOptions s;
      // Keeps requests to the test's own server away from a proxy configured on the machine.
      s.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(s);
    };
    apiService = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, f));
    // The clients have to be ready before holdKiosk, which authenticates through them.
    glib(apiService->initialize());
    session = std::make_shared<DemoSession>(apiService, tokens, *server);
    glib(session->holdKiosk());
    // Null when one of the servers refused the account; stopping here names the cause before a
    // store is built on it.
    ASSERT_TRUE(session->kioskUser());
    usecase::UpdateKioskDefaultOrganizationUseCase::Services u;
    u.clients = std::make_shared<api::SessionApiClients>(apiService);
    u.tokens = tokens;
    u.terminator = terminator;
    service = std::make_shared<KioskProvisioningService>(
        session, std::make_shared<usecase::UpdateKioskDefaultOrganizationUseCase>(std::move(u)));
    store = std::make_shared<KioskProvisioningStore>(session, service);
    store->open();
    scheduler_.runUntilIdle();
  }
  // From the user to the used: the store first, then the clients, then the server they talk to.
  // The check covers a SetUp that ended before the clients existed.
  void TearDown() override {
    store.reset();
    if (apiService) apiService->disposeClients();
    server.reset();
    ApiTest::TearDown();
  }

  // HTTP on the GLib loop, timers on virtual time (which moves only when a test advances it).
  bool pump(tevra::test::FunctionRef<bool()> done) {
    // Each turn first runs the tasks that are due and then asks the condition, so an answer that
    // has just arrived is taken into account in the same turn.
    return tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return done();
    });
  }
  // Drives a task to its end and returns its result; get also rethrows what the task threw. It
  // cannot finish a task that waits for a timer, because pumping does not move virtual time.
  template <class T>
  T glib(Task<T> task) {
    EXPECT_TRUE(pump([&] { return task.isReady(); }));
    if constexpr (std::is_void_v<T>) {
      task.get();
    } else {
      return T(task.get());
    }
  }
  // Stands for the user's yes in the confirmation dialog.
  static Task<bool> yes(std::string) { co_return true; }
  // Counts the updates sent to the three servers on which the kiosk session is held. The method is
  // checked because the same path can also be read.
  std::size_t userPosts() const {
    std::size_t n = 0;
    for (auto* s : {&server->logisticServer(), &server->brokerServer(), &server->openapiServer()})
      for (const auto& r : s->requestsTo("/user"))
        if (r.method == "POST") ++n;
    return n;
  }
  // Asks the server's state and not the client's copy, so it tells what really changed. An unknown
  // account gives an empty string.
  std::string kioskOrganization() const {
    for (const auto& u : server->state().users)
      if (u.username == kKiosk) return u.organizationLabel;
    return {};
  }
  std::vector<std::string> shownLabels() const {
    std::vector<std::string> out;
    for (const auto& o : store->shown()) out.push_back(o->organizationLabel());
    return out;
  }

  std::unique_ptr<tevra::demo::DemoServer> server;
  std::shared_ptr<api::KarvoApiService> apiService;
  std::shared_ptr<DemoSession> session;
  std::shared_ptr<RecordingTerminator> terminator = std::make_shared<RecordingTerminator>(scheduler_);
  std::shared_ptr<KioskProvisioningService> service;
  std::shared_ptr<KioskProvisioningStore> store;
};

TEST_F(KioskProvisioningDemoTest, AMakerAdministratorMovesTheKioskAndTheProcessEnds2sAfterTheServersAnswered) {
  EXPECT_TRUE(service->needsProvisioning());
  glib(store->loginAsAdmin(kMaker, kDemoPassword));
  ASSERT_TRUE(store->makerAdmin()) << (store->error() ? store->error()->key : "");
  std::vector<std::string> all;
  for (const auto& o : server->state().organizations) all.push_back(o.label);
  EXPECT_EQ(shownLabels(), all);
  // The filter ignores case, so TILL leaves tilleuls alone in the list.
  store->filterOrganizations("TILL");
  ASSERT_EQ(shownLabels(), (std::vector<std::string>{"tilleuls"}));
  store->select(store->shown()[0]);

  // Kept and not run through glib: after the servers' answers the task waits 2 s of virtual time,
  // which pumping alone never lets pass.
  auto task = store->provisionKiosk(yes);
  // This log line marks the moment the answers are in and the wait begins. One update per server
  // has been sent by then.
  ASSERT_TRUE(pump([&] { return printed("_restartApplication - Starting application restart"); }));
  EXPECT_EQ(userPosts(), 3u);
  EXPECT_EQ(kioskOrganization(), "tilleuls");
  // Pumping leaves the virtual clock alone, so this is the exact start of the wait and the
  // difference below can be compared to the millisecond.
  const auto answered = scheduler_.now();
  scheduler_.advance(Millis(1999));
  EXPECT_TRUE(terminator->calls.empty());
  scheduler_.advance(Millis(1));
  ASSERT_EQ(terminator->calls.size(), 1u);
  EXPECT_EQ(terminator->calls[0] - answered, Millis(2000));
  EXPECT_EQ(glib(std::move(task)), std::optional<std::string>("tilleuls"));
  // The session's own kiosk user has to follow the move as well, not just the server's account.
  EXPECT_EQ(session->kioskUser()->organizationLabel(), "tilleuls");

  // The next start: discovery hands out the same account, and its login comes up in the client organization.
  auto discovered = glib(apiService->logistic()->kioskDiscoverPut({}));
  EXPECT_EQ(discovered.statusCode(), 200) << discovered.bodyString;
  auto again = glib(apiService->logistic()->userAuthenticatePost(
      {.username = kKiosk, .password = kDemoPassword, .organizationLabel = "*"}));
  ASSERT_EQ(again.statusCode(), 200);
  EXPECT_EQ(again.body->data->organizationLabel, "tilleuls");
}

TEST_F(KioskProvisioningDemoTest, WhenEveryServerRefusesNothingEndsAndThePageShowsTheError) {
  glib(store->loginAsAdmin(kMaker, kDemoPassword));
  ASSERT_TRUE(store->makerAdmin());
  // Each server knows the kiosk account under an identifier it no longer has.
  auto gone = std::make_shared<User>(User::fromJson(
      base::json::Json{{"oid", "user-gone"}, {"username", kKiosk}, {"role", 0}, {"organizationLabel", "karvo"}}));
  for (const auto& url : {server->logisticUrl(), server->brokerUrl(), server->openapiUrl()})
    tokens->setKioskUser(url, gone);
  // The session and the token store are both changed, so no valid identifier is left on either
  // side.
  session->kiosk.set(gone);
  store->filterOrganizations("horizon");
  ASSERT_EQ(store->shown().size(), 1u);
  store->select(store->shown()[0]);

  auto task = store->provisionKiosk(yes);
  // Here pumping is enough to finish the task, since a move that failed everywhere has no 2 s wait
  // at its end.
  ASSERT_TRUE(pump([&] { return task.isReady(); }));
  EXPECT_FALSE(task.get());
  // A refusal does not stop the round: all three servers are tried before the move counts as
  // failed.
  EXPECT_EQ(userPosts(), 3u);
  // Five times the wait of a successful move, so a restart scheduled by mistake would show.
  scheduler_.advance(Millis(10000));
  EXPECT_TRUE(terminator->calls.empty());
  EXPECT_EQ(store->error(), (ProvisioningMessage{"kiosk.provisioning.error.provisioning", "", false}));
  EXPECT_FALSE(store->loading());
  EXPECT_EQ(kioskOrganization(), "karvo");
}

// The login succeeds without the role of an administrator, so the store knows the user's
// organization but refuses the move.
TEST_F(KioskProvisioningDemoTest, ANurseGetsTheAutomaticViewAndItsFailureWithNothingSent) {
  glib(store->loginAsAdmin("infirmier@tilleuls.demo.example", kDemoPassword));
  EXPECT_TRUE(store->adminLoggedIn());
  EXPECT_FALSE(store->makerAdmin());
  EXPECT_EQ(store->userOrganization(), "tilleuls");
  EXPECT_EQ(glib(store->provisionKioskToCurrentOrganization()), std::nullopt);
  // The message carries a second key that names the cause.
  EXPECT_EQ(store->error(), (ProvisioningMessage{"kiosk.provisioning.error.automatic_with",
                                                 "kiosk.provisioning.error.update_failed", true}));
  // The failure comes before the network: no server was asked, so the account is still in karvo.
  EXPECT_EQ(userPosts(), 0u);
  EXPECT_TRUE(terminator->calls.empty());
  EXPECT_EQ(kioskOrganization(), "karvo");
}

}  // namespace
}  // namespace ulvi::test
