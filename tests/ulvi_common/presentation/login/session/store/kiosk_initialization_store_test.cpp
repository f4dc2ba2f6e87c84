// The kiosk start-up check against loopback servers, with its time-outs and retries on virtual time.
#include "ulvi_common/presentation/login/session/store/kiosk_initialization_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/net/soup_http_client.h"
#include "base/sys/environment.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_auth_service_interface.h"

namespace ulvi {
namespace {

using namespace std::chrono_literals;
using tevra::test::FakeServer;
using tevra::test::Reply;

// Answers each check with the next of `answers` (true once they run out), or waits for the test when
// `hold` is set.
struct FakeKioskAuth final : KioskAuthServiceInterface {
  // Counted on entry, before any wait, so a test can tell that a held check has begun.
  int checks = 0;
  std::vector<bool> answers;
  std::optional<base::async::Completer<bool>> hold;
  base::async::Task<bool> checkAuthentication() override {
    ++checks;
    // A set hold takes precedence and leaves the queued answers untouched.
    if (hold) co_return co_await hold->future();
    if (answers.empty()) co_return true;
    // The value is copied out before the erase, which would invalidate what front() refers to.
    // With answers = {false}, the first check fails and later ones succeed.
    const bool answer = answers.front();
    answers.erase(answers.begin());
    co_return answer;
  }
};

// Drives the store without a view: three loopback servers supply the probe results, a fake
// supplies the login result, and time-outs and retries wait for advance(). The store is declared
// last, so it is destroyed before the servers, the fake and the scheduler it uses.
class KioskInitializationStoreTest : public ::testing::Test {
 protected:
  KioskInitializationStoreTest() {
    for (auto& server : servers_) {
      server = std::make_unique<FakeServer>();
      // Servers start out healthy, so a test needs to set up just the ones that should fail.
      answer(*server, 200);
    }
  }
  ~KioskInitializationStoreTest() override {
    // Disposing first keeps a pending check or retry from going on while the leftovers are
    // drained. The pointer is null until make() has run.
    if (store_) store_->dispose();
    settle();
  }

  static void answer(FakeServer& server, int status) { server.route("GET", "/alive", Reply::text("OK", status)); }
  // The reply is set an hour late, so it is the time-out that ends the probe.
  static void hang(FakeServer& server) { server.route("GET", "/alive", Reply::text("late").after(1h)); }

  KioskInitializationStore& make() {
    KioskInitializationStore::Options options;
    options.http = http_;
    options.scheduler = &scheduler_;
    for (auto& server : servers_) options.urls.push_back(server->baseUrl());
    // The store gets the same fake the test holds, so answers and hold can still be changed
    // between checks.
    options.kioskAuth = [this] { return auth_; };
    store_ = KioskInitializationStore::create(std::move(options));
    return *store_;
  }

  // Runs the loop and what is due on virtual time until `done`.
  bool until(tevra::test::FunctionRef<bool()> done) {
    return tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return done();
    });
  }
  void settle() {
    tevra::test::pumpGlib([&] { return scheduler_.runUntilIdle() == 0; }, 200ms);
  }
  void advance(base::async::Millis d) {
    // Moving the clock makes timers due; the second call also runs whatever work they queue in
    // turn.
    scheduler_.advance(d);
    scheduler_.runUntilIdle();
  }
  std::vector<ServerReach> reaches() const {
    std::vector<ServerReach> out;
    for (const auto& s : store_->servers()) out.push_back(s.reach);
    return out;
  }
  // The phase alone is not enough, because a new check is refused until the running one has ended.
  bool idleIn(KioskConnectionState phase) const { return !store_->isRunning() && store_->phase() == phase; }

  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
  std::shared_ptr<base::net::SoupHttpClient> http_ = std::make_shared<base::net::SoupHttpClient>();
  std::unique_ptr<FakeServer> servers_[3];
  std::shared_ptr<FakeKioskAuth> auth_ = std::make_shared<FakeKioskAuth>();
  std::shared_ptr<KioskInitializationStore> store_;
};

TEST_F(KioskInitializationStoreTest, ServersAnswering503ThenOkFillTheRowsAndAuthenticateOnce) {
  for (auto& server : servers_) answer(*server, 503);
  auto& store = make();
  ASSERT_TRUE(store.checkConnectivity());
  EXPECT_EQ(store.phase(), KioskConnectionState::checking);
  EXPECT_EQ(store.statusMessageKey(), "tevra.kiosk.checking_connectivity");
  // One after the other: the first row is in while the others still wait.
  ASSERT_TRUE(until([&] { return reaches()[0] != ServerReach::unknown; }));
  EXPECT_EQ(reaches()[1], ServerReach::unknown);
  // Probes go out in list order, so the second server has not been asked when the first row fills
  // in.
  EXPECT_EQ(servers_[1]->requestsTo("/alive").size(), 0u);
  ASSERT_TRUE(until([&] { return idleIn(KioskConnectionState::error); }));
  // An answer of 503 marks the row unreachable, just as silence does.
  EXPECT_EQ(reaches(), std::vector<ServerReach>(3, ServerReach::unreachable));
  ASSERT_TRUE(store.error());
  EXPECT_EQ(store.error()->reasonKey, KioskInitializationStore::kUnreachableReason);
  EXPECT_EQ(store.error()->failedUrls.size(), 3u);
  // The login is not tried when no server was reached.
  EXPECT_EQ(auth_->checks, 0);

  for (auto& server : servers_) answer(*server, 200);
  answer(*servers_[1], 204);  // only 200 counts
  // No call to checkConnectivity() is made here: the retry set up by the failed check starts
  // attempt 2 once its delay has passed.
  advance(KioskInitializationStore::kRetryDelay);
  EXPECT_EQ(store.attemptCount(), 2);
  ASSERT_TRUE(until([&] { return idleIn(KioskConnectionState::connecting); }));
  // The 204 keeps the middle row unreachable, yet the two others are enough to go on to the login.
  EXPECT_EQ(reaches(),
            (std::vector<ServerReach>{ServerReach::reachable, ServerReach::unreachable, ServerReach::reachable}));
  EXPECT_EQ(store.statusMessageKey(), "tevra.kiosk.connecting");
  EXPECT_FALSE(store.error());
  EXPECT_EQ(auth_->checks, 1);
  // No retry is left behind a check that reached a server.
  advance(KioskInitializationStore::kRetryDelay * 3);
  EXPECT_EQ(store.attemptCount(), 2);
  EXPECT_EQ(auth_->checks, 1);
  for (auto& server : servers_) {
    ASSERT_FALSE(server->requests().empty());
    EXPECT_EQ(server->requests().back().method, "GET");
    EXPECT_EQ(server->requests().back().path, "/alive");
  }
}

TEST_F(KioskInitializationStoreTest, AllThreeSilentGiveTheErrorAfterTheirTimeOutsAndARetryTenSecondsLater) {
  for (auto& server : servers_) hang(*server);
  auto& store = make();
  store.checkConnectivity();
  for (int i = 0; i < 3; ++i) {
    // The request must have arrived before the clock moves. Otherwise the time could pass before
    // that server's probe had started, and its time-out would still lie ahead. The whole check
    // therefore takes three time-outs, one after the other.
    ASSERT_TRUE(until([&] { return servers_[i]->requestsTo("/alive").size() == 1; }));
    advance(KioskInitializationStore::kProbeTimeout);
  }
  ASSERT_TRUE(until([&] { return idleIn(KioskConnectionState::error); }));
  EXPECT_EQ(store.attemptCount(), 1);
  EXPECT_TRUE(store.showDetails());
  EXPECT_EQ(store.statusMessageKey(), "tevra.kiosk.connection_error");

  // One millisecond short of the delay nothing may change; the next millisecond starts the second
  // attempt.
  advance(KioskInitializationStore::kRetryDelay - 1ms);
  EXPECT_EQ(store.phase(), KioskConnectionState::error);
  advance(1ms);
  EXPECT_EQ(store.phase(), KioskConnectionState::checking);
  EXPECT_EQ(store.attemptCount(), 2);
  // A new check clears the rows, so results of the previous attempt are not taken for current
  // ones.
  EXPECT_EQ(reaches(), std::vector<ServerReach>(3, ServerReach::unknown));
  // A check asked for while one runs is refused.
  EXPECT_FALSE(store.checkConnectivity());
  EXPECT_EQ(store.attemptCount(), 2);
  EXPECT_EQ(auth_->checks, 0);
}

TEST_F(KioskInitializationStoreTest, ARefusedKioskLoginShowsTheReasonAndRetries) {
  // One refusal is queued; the second check is answered through hold instead.
  auth_->answers = {false};
  auto& store = make();
  store.checkConnectivity();
  ASSERT_TRUE(until([&] { return idleIn(KioskConnectionState::error); }));
  ASSERT_TRUE(store.error());
  EXPECT_EQ(store.error()->reasonKey, KioskInitializationStore::kAuthenticationFailedReason);
  // All servers answered, so no URL is to blame, and the reason key is what separates this error
  // from an unreachable one.
  EXPECT_TRUE(store.error()->failedUrls.empty());
  EXPECT_EQ(reaches(), std::vector<ServerReach>(3, ServerReach::reachable));

  // The retry button during the wait: its check cancels the pending retry, and is the only one while its
  // authentication runs.
  auth_->hold.emplace();
  ASSERT_TRUE(store.checkConnectivity());
  // A second call means the check has passed its probes and is now waiting on hold, which keeps it
  // running for the checks that follow.
  ASSERT_TRUE(until([&] { return auth_->checks == 2; }));
  EXPECT_TRUE(store.isRunning());
  EXPECT_FALSE(store.checkConnectivity());
  EXPECT_EQ(store.attemptCount(), 2);
  auth_->hold->complete(true);
  settle();
  EXPECT_TRUE(idleIn(KioskConnectionState::connecting));
  // Twice the delay would have brought up the retry from the refused login, raising the count to 3
  // had it not been cancelled.
  advance(KioskInitializationStore::kRetryDelay * 2);
  EXPECT_EQ(store.attemptCount(), 2);
  EXPECT_EQ(auth_->checks, 2);
}

TEST_F(KioskInitializationStoreTest, AViewThatWentStopsTheCheckAndItsRetry) {
  hang(*servers_[0]);
  auto& store = make();
  store.checkConnectivity();
  // Waiting for the request makes sure the store is disposed in the middle of a probe.
  ASSERT_TRUE(until([&] { return servers_[0]->requestsTo("/alive").size() == 1; }));
  store.dispose();
  advance(KioskInitializationStore::kProbeTimeout * 10);
  settle();
  // The second server would have answered 200, so the lack of a request shows that the check did
  // not move on after the first time-out.
  EXPECT_EQ(servers_[1]->requestsTo("/alive").size(), 0u);
  EXPECT_EQ(store.attemptCount(), 1);
  EXPECT_EQ(auth_->checks, 0);
  // The fixture still owns the store, so it can be called after dispose(), and it refuses to start
  // again. The destructor disposes it a second time, so dispose() must allow being repeated.
  EXPECT_FALSE(store.checkConnectivity());
}

TEST(KioskStartupServerUrlsTest, FixedUnlessTheTestServerSwitchIsOn) {
  base::sys::FakeEnvironment env{{"API_ulvicoreLogistic_url", "http://127.0.0.1:4102"},
                                 {"TEVRA_TEST_OPENAPI_URL", "http://127.0.0.1:4100"}};
  base::sys::ScopedEnvironment scoped(env);
  // Both overrides are set but the switch is not, so the built-in URLs are returned.
  const auto fixed = kioskStartupServerUrls();
  ASSERT_EQ(fixed.size(), 3u);
  EXPECT_EQ(fixed[2], defaults::ulvicoreLogisticUrl);
  EXPECT_EQ(fixed[0], defaults::openapiUrl);
  env.set("TEVRA_TEST_SERVER", "1");
  // With the switch on, the first and third entries come from the environment; the middle one has
  // no override yet and keeps its default.
  EXPECT_EQ(kioskStartupServerUrls(),
            (std::vector<std::string>{"http://127.0.0.1:4100", std::string(defaults::ulvicoreBrokerEuUrl),
                                      "http://127.0.0.1:4102"}));
  // Even under the switch, a core URL moved off this machine is not probed.
  env.set("API_ulvicoreBrokerEu_url", "https://broker.elsewhere.example");
  env.set("API_ulvicoreLogistic_url", "https://logistic.elsewhere.example");
  // The two core entries fall back to their defaults instead of dropping out, so the list keeps
  // its three places, and the loopback override in the first place still holds.
  EXPECT_EQ(kioskStartupServerUrls(),
            (std::vector<std::string>{"http://127.0.0.1:4100", std::string(defaults::ulvicoreBrokerEuUrl),
                                      std::string(defaults::ulvicoreLogisticUrl)}));
  // The path and query are replaced, not extended, while the scheme, host and any port are kept.
  EXPECT_EQ(aliveUrlOf("https://a.example.com/api/v1?x=1"), "https://a.example.com/alive");
  EXPECT_EQ(aliveUrlOf("http://127.0.0.1:4100"), "http://127.0.0.1:4100/alive");
}

}  // namespace
}  // namespace ulvi
