/*
 * Drives the who-am-I use case against scripted server clients and checks the user it returns, the
 * calls it makes, what it stores and when it logs the session out. The tests fill the token store
 * and script the answers, then run the probe and read the session store, the popups and the
 * printed lines. An answer without a delay completes inside execute(), while the logout it may
 * cause waits in the scheduler. Such effects therefore show only after the scheduler has run, and
 * a store must have been made before the probe asks for it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/drive.h"
#include "tests/ulvi_common/domain/usecase/auth/who_am_i_fakes.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/domain/usecase/auth/who_am_i_use_case_impl.h"

namespace tevra::test::session {
namespace {

// The raw JSON answers below spell this name out, so a change here has to be made there too.
constexpr const char* kPerson = "nurse@home.test";

using StoreAccess = ulvi::UserStoreTestPeer;

// Adds the API clients and the broker switch to the session fixture, which supplies the token
// store, the popups and the scheduler.
class WhoAmITest : public SessionTest {
 protected:
  // The broker is switched on after the base set-up, so a test that does not mention it runs with
  // all three servers.
  void SetUp() override {
    SessionTest::SetUp();
    setBroker(true);
  }

  // Changes one flag in a copy of the current keys and leaves the server URLs as they were. The
  // override is static state and not a member of the fixture, so it lasts until the next call; the
  // table test sets it again for each row.
  void setBroker(bool uses) {
    ulvi::SourceKeys keys = ulvi::SourceKeys::current();
    keys.usesBroker = uses;
    ulvi::SourceKeys::setOverride(keys);
  }

  // The clients are handed over as they are now, so replacing clients_ later does not reach a use
  // case already built. The session store is read through a closure when it is asked for, which
  // ties the use case to the lifetime of this fixture.
  ulvi::WhoAmIUseCaseImpl useCase() {
    ulvi::WhoAmIUseCaseImpl::Deps deps;
    deps.tokenStore = tokenStore_;
    deps.clients = clients_;
    deps.errorDisplay = errorDisplay_;
    deps.userStore = [this] { return store_.get(); };
    return ulvi::WhoAmIUseCaseImpl(std::move(deps));
  }

  // The use case stays in a local until run() has returned, because the task works on that object
  // while it is being driven.
  std::shared_ptr<User> probe() {
    auto probe = useCase();
    auto user = run(probe.execute());
    return user;
  }

  // The session's person on `url` with (or without) a user JWT there.
  void holdPerson(const std::string& url, bool withJwt = true) {
    // The held record has role 2, so an answer with role 4 shows whether the record was replaced.
    tokenStore_->setUser(url, makeUser(kPerson, 2, "home"));
    // Leaving the JWT out gives the state "user held, token gone", which the probe counts as
    // expired on the open API.
    if (withJwt) tokenStore_->setUserJWT(url, "jwt-" + url);
  }

  // Unscripted clients answer 200 with an empty body, which leaves the response without a decoded
  // record.
  std::shared_ptr<FakeApiClients> clients_ = std::make_shared<FakeApiClients>();
};

// Which server's user a probe returned: the oid of the scripted answer.
std::string oidOf(const std::shared_ptr<User>& u) { return u ? u->oid().value_or("?") : "none"; }

// A counted server is expired when it answers 401 or when its user is held without a JWT. A
// request that throws does not keep the session alive, while another status such as 500 does. The
// logistic instance never decides about the logout, but its user can be returned.
TEST_F(WhoAmITest, CountsExpiredTokensOnBrokerAndOpenApiOnlyAndLogsOutWhenAllExpired) {
  // Per server: whether the person is held there, with a JWT, and the status it answers (-1: it throws).
  struct Server {
    bool held;
    bool jwt;
    int status;
  };
  // One row: the state of the three servers before the probe, and the outcome expected from it.
  struct Case {
    const char* name;
    bool usesBroker;
    Server logistic, broker, openapi;
    bool logsOut;
    const char* returned;  // oid of the returned user
  };
  // Two rows show the rule best. With the broker disabled and the open API JWT gone, the one
  // counted server is expired, so the result is a logout and "none" although logistic answers 200
  // with a user. With the broker disabled and both others at 200, "oid-logistic" is returned, so
  // logistic comes before the open API.
  const Case cases[] = {
      {"both counted servers answer 401", true, {true, true, 200}, {true, true, 401}, {true, true, 401}, true, "none"},
      {"broker 401, open API alive, no logistic token",
       true,
       {false, false, 200},
       {true, true, 401},
       {true, true, 200},
       false,
       "oid-openapi"},
      {"only the logistic instance answers 401",
       true,
       {true, true, 401},
       {true, true, 200},
       {true, true, 200},
       false,
       "oid-broker"},
      {"open API JWT gone while its user is held, broker alive",
       true,
       {false, false, 200},
       {true, true, 200},
       {true, false, 200},
       false,
       "oid-broker"},
      {"open API JWT gone, broker disabled",
       false,
       {true, true, 200},
       {true, true, 401},
       {true, false, 200},
       true,
       "none"},
      {"broker disabled: its 401 is not asked for",
       false,
       {true, true, 200},
       {true, true, 401},
       {true, true, 200},
       false,
       "oid-logistic"},
      {"broker request fails, open API 401",
       true,
       {false, false, 200},
       {true, true, -1},
       {true, true, 401},
       true,
       "none"},
      {"other statuses count as alive", true, {false, false, 200}, {true, true, 500}, {true, true, 401}, false, "none"},
  };
  // The rows share one fixture, so whatever a row changes is reset here before the next one
  // starts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setBroker(c.usesBroker);
    // New clients bring the call counters back to 0 and drop the scripted answers of the row
    // before.
    clients_ = std::make_shared<FakeApiClients>();
    errorDisplay_->generic.clear();
    // Without this, the first row's logistic JWT would still be held in the second row, which
    // expects no logistic call.
    for (const auto& url : {kOpenapi, kBroker, kLogistic}) {
      tokenStore_->clearUser(url);
      tokenStore_->clearUserJWT(url);
    }
    auto& store = makeStore();
    // Turns a row's status into a scripted answer: -1 becomes a thrown failure, 200 carries a user
    // with the given oid, and other statuses carry an error text that is not decoded as a user.
    auto script = [](Scripted& s, const Server& server, const std::string& oid) {
      if (server.status < 0) {
        s.failure = "connection refused";
      } else {
        s.status = server.status;
        s.body = server.status == 200 ? whoamiBody(kPerson, 2, oid) : "{\"error\":\"expired\"}";
      }
    };
    // The broker first, so that it is the session user's first record wherever it is held.
    if (c.broker.held) holdPerson(kBroker, c.broker.jwt);
    if (c.openapi.held) holdPerson(kOpenapi, c.openapi.jwt);
    if (c.logistic.held) holdPerson(kLogistic, c.logistic.jwt);
    script(clients_->logisticClient->whoami, c.logistic, "oid-logistic");
    script(clients_->brokerClient->whoami, c.broker, "oid-broker");
    script(clients_->openapiClient->whoami, c.openapi, "oid-openapi");

    auto probeCase = useCase();
    auto probing = probeCase.execute();
    // No answer has a delay, so the probe must have finished without the scheduler; get() below
    // relies on that.
    ASSERT_TRUE(probing.isReady());
    EXPECT_EQ(oidOf(probing.get()), c.returned);
    // A server is asked only with a JWT, and the broker only while enabled: in the sixth row its
    // JWT is held, yet the count stays 0.
    EXPECT_EQ(clients_->brokerClient->whoamiCalls, c.usesBroker && c.broker.jwt ? 1 : 0);
    EXPECT_EQ(clients_->logisticClient->whoamiCalls, c.logistic.jwt ? 1 : 0);
    // Only the thrown failure raises a popup; 401 and 500 are answers and stay silent.
    EXPECT_EQ(errorDisplay_->generic.size(), c.broker.status < 0 ? 1u : 0u);
    // The logout is a task of its own, after the probe returned.
    EXPECT_TRUE(store.isLoggedIn());
    // Runs the logout if one was scheduled; a row that expects none must still be logged in
    // afterwards.
    scheduler_.runUntilIdle();
    EXPECT_EQ(!store.isLoggedIn(), c.logsOut);
  }
}

// The three answers differ in expiry (09:00, 10:00, 11:00) and in seconds left (7200, 10800,
// 14400), so a value filed under the wrong server would be noticed.
TEST_F(WhoAmITest, RecordsTokenLifetimesAndRefreshesTheHeldUsers) {
  auto& store = makeStore();
  holdPerson(kBroker);
  holdPerson(kLogistic);
  holdPerson(kOpenapi);
  clients_->brokerClient->whoami.body = whoamiBody(kPerson, 4, "oid-broker", "2026-12-15T09:00:00.000Z", 7200);
  clients_->logisticClient->whoami.body = whoamiBody(kPerson, 4, "oid-logistic", "2026-12-15T10:00:00.000Z", 10800);
  // The open API sends the user's fields directly in data, and whole seconds.
  clients_->openapiClient->whoami.body =
      R"({"data":{"username":"nurse@home.test","oid":"oid-openapi","role":4,
          "lastActionDateAfterExtend":"2026-12-15T07:00:00Z","tokenExpiresAt":"2026-12-15T11:00:00Z",
          "secondsUntilExpiration":14400}})";

  // All three servers give a user, and the broker's is the one returned.
  EXPECT_EQ(oidOf(probe()), "oid-broker");

  ASSERT_TRUE(store.jwtBrokerExpiration());
  EXPECT_EQ(ulvi::wire::formatDateTime(*store.jwtBrokerExpiration()), "2026-12-15T09:00:00.000Z");
  EXPECT_EQ(store.jwtBrokerSecondsUntilExpiration(), 7200.0);
  ASSERT_TRUE(store.jwtLogisticLastAction());
  EXPECT_EQ(ulvi::wire::formatDateTime(*store.jwtLogisticLastAction()), "2026-12-15T07:00:00.000Z");
  EXPECT_EQ(store.jwtLogisticSecondsUntilExpiration(), 10800.0);
  ASSERT_TRUE(store.jwtOpenAPIExpiration());
  // The answer had whole seconds; formatting adds the ".000".
  EXPECT_EQ(ulvi::wire::formatDateTime(*store.jwtOpenAPIExpiration()), "2026-12-15T11:00:00.000Z");
  EXPECT_EQ(store.jwtOpenAPISecondsUntilExpiration(), 14400.0);
  EXPECT_TRUE(
      printed("[JWT DEBUG - Broker] lastActionBefore: 2026-12-15T06:59:00.000Z, lastActionAfter: "
              "2026-12-15T07:00:00.000Z, secondsSince: 60s, expiresAt: 2026-12-15T09:00:00.000Z, "
              "expiresIn: 7200s"));

  // Each server's record replaced the one held for it.
  EXPECT_EQ(tokenStore_->getUser(kBroker)->oid(), "oid-broker");
  EXPECT_EQ(tokenStore_->getUser(kLogistic)->oid(), "oid-logistic");
  EXPECT_EQ(tokenStore_->getUser(kOpenapi)->oid(), "oid-openapi");
  EXPECT_EQ(tokenStore_->getUser(kOpenapi)->role(), 4);
  EXPECT_TRUE(printed("[WhoAmI] Saved OpenAPI user to TokenStore: https://openapi.session.test (role: 4)"));
  EXPECT_TRUE(printed("[WhoAmI OpenAPI] Role from JSON: 4 (type: int)"));
}

// Each server fails to be useful in its own way, and one bad answer must not keep the others from
// being read.
TEST_F(WhoAmITest, AnswersWithoutUsableDataLeaveLifetimesAndGiveNoUser) {
  auto& store = makeStore();
  holdPerson(kBroker);
  holdPerson(kLogistic);
  holdPerson(kOpenapi);
  // Seeds a value that the broker's answer without data must leave alone.
  store.updateJwtLifetime(ulvi::JwtServer::broker, [](ulvi::JwtLifetime& l) { l.secondsUntilExpiration = 99.0; });
  clients_->brokerClient->whoami.body = R"({"status":200})";
  // A role sent as text cannot be read as a user.
  clients_->logisticClient->whoami.body = R"({"data":{"user":{"username":"nurse@home.test","role":"4"}}})";
  // An unparsable expiry is logged; the user is still read.
  clients_->openapiClient->whoami.body =
      R"({"data":{"user":{"username":"nurse@home.test","oid":"oid-openapi","role":2},"tokenExpiresAt":"soon"}})";

  // The broker gives no user and logistic's cannot be read, which leaves the open API's.
  EXPECT_EQ(oidOf(probe()), "oid-openapi");
  EXPECT_EQ(store.jwtBrokerSecondsUntilExpiration(), 99.0);
  EXPECT_FALSE(store.jwtOpenAPIExpiration());
  EXPECT_TRUE(printed("Error parsing OpenAPI JWT dates"));
  EXPECT_TRUE(printed("[WhoAmI Logistic] Failed to parse raw JSON: "));
  EXPECT_TRUE(errorDisplay_->generic.empty());

  // An open API answer without data is an error of its block.
  clients_->openapiClient->whoami.body = R"({"status":200})";
  // The other two clients still hold their unusable answers, so no user is left to return.
  EXPECT_EQ(oidOf(probe()), "none");
  EXPECT_EQ(errorDisplay_->generic, std::vector<std::string>{"network"});
  EXPECT_TRUE(printed("login_usecase login openapi error"));
}

// Role 0 marks the kiosk. Its logistic token is answered with 401, which is not counted, so the
// kiosk must still be logged in once the scheduler is idle.
TEST_F(WhoAmITest, AKioskAloneIsProbedWithItsTokensButNeverPutIntoTheUserMap) {
  auto& store = makeStore();
  holdKioskUser(kLogistic, makeUser("kiosk-1", 0, "home"));
  holdKioskUser(kOpenapi, makeUser("kiosk-1", 0, "home"));
  clients_->logisticClient->whoami = answering(401, "{}");
  clients_->openapiClient->whoami.body = whoamiBody("kiosk-1", 0, "oid-kiosk");

  EXPECT_EQ(oidOf(probe()), "oid-kiosk");
  EXPECT_EQ(clients_->logisticClient->whoamiCalls, 1);
  // The broker is enabled but holds no kiosk token, so it is not asked.
  EXPECT_EQ(clients_->brokerClient->whoamiCalls, 0);
  EXPECT_EQ(clients_->openapiClient->whoamiCalls, 1);
  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_TRUE(store.isKioskLoggedIn());
  EXPECT_TRUE(printed("[WhoAmI] Skipping kiosk user (role=0) save to userMap - stays in kioskUserMap only"));
  scheduler_.runUntilIdle();
  EXPECT_TRUE(store.isKioskLoggedIn());
}

TEST_F(WhoAmITest, ALogoutInProgressStopsTheProbe) {
  auto& store = makeStore();
  holdPerson(kBroker);
  holdPerson(kOpenapi);
  clients_->brokerClient->whoami = answering(401, "{}");
  clients_->openapiClient->whoami = answering(401, "{}");

  // At the start: nothing is asked.
  StoreAccess::setLoggingOut(store, true);
  EXPECT_EQ(probe(), nullptr);
  EXPECT_EQ(clients_->brokerClient->whoamiCalls, 0);
  EXPECT_TRUE(printed("[WhoAmI] Logout in progress, skipping execution"));

  // Begun while the requests were out: nothing is decided, no second logout is scheduled.
  StoreAccess::setLoggingOut(store, false);
  // The hook runs as the request is sent, after the check at the start has passed. Both counted
  // servers answer 401, which would otherwise cause a logout.
  clients_->openapiClient->whoami.onSend = [&] { StoreAccess::setLoggingOut(store, true); };
  EXPECT_EQ(probe(), nullptr);
  EXPECT_TRUE(printed("[WhoAmI] Logout started during execution, discarding results"));
  // The flag is lowered before the scheduler runs, so a logout scheduled by the probe would show
  // in the check below.
  StoreAccess::setLoggingOut(store, false);
  scheduler_.runUntilIdle();
  EXPECT_TRUE(store.isLoggedIn());
}

// Here the logout is over before the probe goes on, and the 200 answer carries a valid user that
// must not be written back.
TEST_F(WhoAmITest, ALogoutThatEndsWhileARequestIsOutDoesNotBringTheUserBack) {
  auto& store = makeStore();
  holdPerson(kOpenapi);
  clients_->openapiClient->whoami = answering(200, whoamiBody(kPerson, 2, "oid-openapi"));
  // The delay keeps the request out while the logout is started and driven to its end.
  clients_->openapiClient->whoami.delay = Millis(500);
  auto probeCase = useCase();
  auto probing = probeCase.execute();
  auto loggingOut = store.logout();
  drive(scheduler_, loggingOut);
  ASSERT_FALSE(store.isLoggedIn());

  drive(scheduler_, probing);
  EXPECT_FALSE(store.isLoggedIn());
  // The token store is checked as well, since a user saved there would outlive the logout.
  EXPECT_EQ(tokenStore_->getUser(kOpenapi), nullptr);
}

}  // namespace
}  // namespace tevra::test::session
