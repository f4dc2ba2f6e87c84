// The stock care units store against a loopback broker: which units it keeps, which answers it caches and
// which it tries again, where it goes without a broker token, loads for two organizations, and logout.
#include "tevra/presentation/features/admin/sotra/sensors/stock_roomsets_store.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "base/net/soup_http_client.h"
#include "base/sys/environment.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra {
namespace {

using tevra::test::RecordedRequest;
using tevra::test::Reply;

// Apart from two stock-like units, the answer mixes in what must be dropped or tolerated: an
// ordinary label, a unit without a label, a unit without a roomList, and elements that are not
// objects ("x" and 5).
constexpr const char* kThreeUnits = R"({"data":[
  {"oid":"rs-1","label":"_To Install","roomList":[{"oid":"r-1","label":"Stock 1","serial":"STK-1","hostname":"h1"},
                                                 {"id":"r-2"}, {}, 5]},
  {"oid":"rs-2","label":"Bloc A","roomList":[{"oid":"r-3","serial":"S-3"}]},
  {"id":"rs-3","label":"_Retour SAV"},
  {"oid":"rs-4"}, "x"]})";

// The member order matters: the environment is in place before the logger is built, and the store
// comes last so that it is destroyed first, while the logger it writes to still exists.
class StockRoomsetsStoreTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  StockRoomsetsStoreTest() {
    base::net::SoupHttpClientOptions options;
    options.useSystemProxy = false;
    StockRoomsetsStore::Services services;
    services.brokerUrl = [this] { return brokerUrl; };
    services.logisticUrl = [this] { return coreUrl; };
    // Tokens are looked up by URL on each call, so a test can change or remove them after the
    // store is built.
    services.userJwt = [this](const std::string& url) -> std::optional<std::string> {
      const auto it = jwts.find(url);
      return it == jwts.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    services.http =
        std::make_shared<ulvi::api::PlainHttpClient>(nullptr, std::make_shared<base::net::SoupHttpClient>(options));
    // The store follows this fleet's organizations, which is how the logout test gets its cache
    // emptied.
    services.fleet = fleet;
    store = std::make_unique<StockRoomsetsStore>(std::move(services));
    coreOrg("horizon");
  }
  // Counts requests to the broker only; those sent to the logistic instance have another path and
  // are not included.
  std::size_t fetches() const { return server.requestsTo("/broker/roomset/all-for-org").size(); }

  // The USER lines the store writes, on a logger of the test's own.
  std::vector<std::string> userLines() const {
    std::vector<std::string> out;
    for (const auto& e : logger.logHistory())
      if (e.category == "USER") out.push_back(e.message);
    return out;
  }

  base::sys::FakeEnvironment env{{"ENABLE_LOG_USER", "true"}};
  base::sys::ScopedEnvironment scopedEnv{env};
  base::async::ManualScheduler loggerScheduler;
  ulvi::ScopedConsoleSink sink{[](std::string_view) {}};
  ulvi::Logger logger{loggerScheduler};
  ulvi::ScopedLogger scopedLogger{logger};
  // By default only the broker has a token, so fetches go there unless a test changes the map.
  std::map<std::string, std::string> jwts{{brokerUrl, "broker-jwt"}};
  std::unique_ptr<StockRoomsetsStore> store;
};

TEST_F(StockRoomsetsStoreTest, KeepsTheStockUnitsInTheAnswersOrder) {
  server.route("GET", "/broker/roomset/all-for-org", Reply::json(kThreeUnits));
  // The space in the name checks the query encoding: "la maison" must be sent as "la+maison".
  run(store->fetchForOrg("la maison"));
  const auto entries = store->stockEntriesFor("la maison");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].oid, "rs-1");
  // Three sensors come from four elements: "id" fills in for "oid" in r-2, the empty object is
  // kept with an empty oid and no other values, and the number 5 is skipped.
  EXPECT_EQ(entries[0].sensors, (std::vector<StockSensorDto>{{"r-1", "Stock 1", "STK-1", "h1"},
                                                             {"r-2", std::nullopt, std::nullopt, std::nullopt},
                                                             {"", std::nullopt, std::nullopt, std::nullopt}}));
  EXPECT_EQ(entries[1].oid, "rs-3");  // "id" stands in for a missing "oid"
  EXPECT_FALSE(store->error());
  EXPECT_FALSE(store->isLoading());
  const auto& sent = server.requests().at(0);
  EXPECT_EQ(sent.query, "organizationLabel=la+maison");
  EXPECT_EQ(sent.headers.get("Authorization"), "Bearer broker-jwt");
  EXPECT_EQ(sent.headers.get("Accept"), "application/json");

  run(store->fetchForOrg("la maison"));  // cached: no second request
  // An empty organization name returns without a request, so the count stays at one.
  run(store->fetchForOrg(""));
  EXPECT_EQ(fetches(), 1u);
}

TEST_F(StockRoomsetsStoreTest, RefusalsCacheAnEmptyEntryAndOtherFailuresAreTriedAgain) {
  // The cached flag says whether a second fetch for the same organization must be answered without
  // a request.
  struct Case {
    int status;
    std::string body;
    bool cached;
    std::optional<std::string> error;
  };
  // 403, 404 and 405 count as "no stock" and leave no error. A 200 whose "data" is missing or not
  // an array is a failure like the 500, and none of these is remembered.
  const std::vector<Case> cases{
      {403, "{}", true, std::nullopt},
      {404, "{}", true, std::nullopt},
      {405, "{}", true, std::nullopt},
      {500, "{}", false, "HTTP 500"},
      {200, R"({"data":{}})", false, "Unexpected response shape"},
      {200, R"({"items":[]})", false, "Unexpected response shape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // Each case gets an organization of its own so that no cached entry reaches another. The body
    // is part of the name because two cases share status 200.
    const std::string org = "org-" + std::to_string(c.status) + c.body;
    server.clearRequests();
    server.route("GET", "/broker/roomset/all-for-org", Reply::json(c.body, c.status));
    run(store->fetchForOrg(org));
    EXPECT_EQ(store->error(), c.error);
    EXPECT_TRUE(store->stockEntriesFor(org).empty());
    // The second fetch tells the two outcomes apart: one request in total if the empty entry was
    // cached, two if not. It also shows why a 404 is logged once, as the cached call never reaches
    // the server.
    run(store->fetchForOrg(org));
    EXPECT_EQ(fetches(), c.cached ? 1u : 2u);
  }
  // 404 and 405 say once each that the endpoint is not there yet; nothing else is logged.
  EXPECT_EQ(userLines(),
            (std::vector<std::string>{
                "StockRoomsetsStore: /roomset/all-for-org not deployed yet (404) — Stock tab stays empty.",
                "StockRoomsetsStore: /roomset/all-for-org not deployed yet (405) — Stock tab stays empty."}));
}

// A missing field is tolerated, but one of the wrong type is not. The numeric serial 1234 in the
// second sensor discards the whole answer, including the valid first sensor, and the next fetch
// asks again.
TEST_F(StockRoomsetsStoreTest, AWrongKindFailsTheWholeFetchAndStoresNothing) {
  server.route("GET", "/broker/roomset/all-for-org", Reply::json(R"({"data":[
      {"oid":"rs-1","label":"_To Install","roomList":[{"oid":"r-1","serial":"OK"},{"oid":"r-2","serial":1234}]}]})"));
  run(store->fetchForOrg("horizon"));
  ASSERT_TRUE(store->error());
  // rfind with position 0 is a prefix test. What follows "Error: " is left open, as it is the text
  // of the parsing failure.
  EXPECT_EQ(store->error()->rfind("Error: ", 0), 0u) << *store->error();
  EXPECT_TRUE(store->stockEntriesFor("horizon").empty());
  run(store->fetchForOrg("horizon"));
  EXPECT_EQ(fetches(), 2u);
}

TEST_F(StockRoomsetsStoreTest, WithoutABrokerTokenTheLogisticInstanceIsAsked) {
  // Replacing the map removes the broker's token, so the store turns to the logistic URL with that
  // instance's own token and the same endpoint path.
  jwts = {{coreUrl, "core-jwt"}};
  server.route("GET", "/core/roomset/all-for-org", Reply::json(kThreeUnits));
  run(store->fetchForOrg("horizon"));
  ASSERT_EQ(server.requestsTo("/core/roomset/all-for-org").size(), 1u);
  EXPECT_EQ(server.requests()[0].headers.get("Authorization"), "Bearer core-jwt");
  EXPECT_EQ(store->stockEntriesFor("horizon").size(), 2u);

  // With no token for either instance the fetch ends in an error before any request, which is why
  // the count below is still one.
  jwts.clear();
  run(store->fetchForOrg("tilleuls"));
  EXPECT_EQ(store->error(), "No UlviCore JWT available");
  EXPECT_EQ(server.requests().size(), 1u);
}

// Loads are guarded per organization: a load for B started while A's is held goes out and lands, and the
// store reads loading until both ended.
TEST_F(StockRoomsetsStoreTest, ALoadForAnotherOrganizationIsNotLost) {
  std::function<void()> releaseA;
  server.route("GET", "/broker/roomset/all-for-org", [&](const RecordedRequest& req) {
    Reply reply = Reply::json(kThreeUnits);
    // Only A's reply is held: the server passes out a callback, and the answer waits until the
    // test calls it.
    if (req.query == "organizationLabel=A") reply.hold = [&](std::function<void()> r) { releaseA = std::move(r); };
    return reply;
  });
  auto a = store->fetchForOrg("A");
  // The request must have reached the server before going on, because releaseA is an empty
  // function until then and calling it would throw.
  pumpUntil([&] { return static_cast<bool>(releaseA); });
  auto again = store->fetchForOrg("A");  // A is running: not asked twice
  auto b = store->fetchForOrg("B");
  pumpUntil([&] { return b.isReady(); });
  // The repeated call for A has ended although A itself is still held: it returns at once and does
  // not wait for the running load.
  EXPECT_TRUE(again.isReady());
  EXPECT_EQ(store->stockEntriesFor("B").size(), 2u);
  EXPECT_TRUE(store->isLoading());
  releaseA();
  pumpUntil([&] { return a.isReady(); });
  EXPECT_EQ(store->stockEntriesFor("A").size(), 2u);
  EXPECT_FALSE(store->isLoading());
  // Three calls made two requests, one for A and one for B.
  EXPECT_EQ(fetches(), 2u);
}

// The load is held across the logout so that its answer arrives afterwards, when storing it would
// put one person's data in front of the next.
TEST_F(StockRoomsetsStoreTest, LogoutEmptiesTheCacheAndALoadRunningThenWritesNothing) {
  std::function<void()> release;
  server.route("GET", "/broker/roomset/all-for-org", [&](const RecordedRequest& req) {
    Reply reply = Reply::json(kThreeUnits);
    if (req.query == "organizationLabel=late") reply.hold = [&](std::function<void()> r) { release = std::move(r); };
    return reply;
  });
  run(store->fetchForOrg("horizon"));
  ASSERT_EQ(store->stockEntriesFor("horizon").size(), 2u);
  auto late = store->fetchForOrg("late");
  pumpUntil([&] { return static_cast<bool>(release); });
  // Emptying the organizations is the signal the store reacts to, and it does so at once: the next
  // line finds the cache empty without pumping.
  fleet->orgs.clear();  // logout
  EXPECT_TRUE(store->stockEntriesFor("horizon").empty());
  release();
  // The late load still has to finish normally, or the store would read as loading for ever; only
  // its result is dropped.
  pumpUntil([&] { return late.isReady(); });
  EXPECT_TRUE(store->stockEntriesFor("late").empty());
  EXPECT_FALSE(store->isLoading());
  coreOrg("horizon");  // the next person asks again
  // The earlier entry for "horizon" is gone, so this is a real request that fills the cache anew.
  // It also shows that a logout does not block later loads.
  run(store->fetchForOrg("horizon"));
  EXPECT_EQ(store->stockEntriesFor("horizon").size(), 2u);
}

}  // namespace
}  // namespace tevra::admin::sotra
