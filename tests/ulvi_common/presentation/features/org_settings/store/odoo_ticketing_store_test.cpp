/*
 * Tests the partner picker store and the helpers that save one ticketing setting, using real HTTP
 * clients against local fake servers. The fixture pumps the main loop for network answers and
 * advances a manual scheduler for the typing delay. Selection changes arrive through a callback
 * that fills a list, and the fake broker records the requests, so tests can check both what was
 * reported and what was sent. Several tests hold an answer back to force a particular order of
 * events.
 */
#include "ulvi_common/presentation/features/org_settings/store/odoo_ticketing_store.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"

namespace ulvi::org_settings {
namespace {

using namespace std::chrono_literals;
using base::json::Json;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

// Id 3 comes before 7 here, so a result in the order 7, 3 shows that the store sorted it. Partner
// 7 is inactive and still has to appear.
const char* kPartners = R"([{"Id":3,"Name":"Trois"},{"Id":7,"Name":"Sept","Active":false}])";

class OdooTicketingTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    useServers(logistic_.baseUrl(), broker_.baseUrl(), openapi_.baseUrl(), pellam_.baseUrl());
    api::ApiClientFactory::Options o;
    o.newHttpClient = [] {
      base::net::SoupHttpClientOptions s;
      s.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(s);
    };
    apis_ = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, o));
    // The initialization has to finish before a test asks for a client; get() rethrows an error
    // from it, which then fails the setup.
    auto init = apis_->initialize();
    pumpUntil([&] { return init.isReady(); });
    init.get();
    broker = [this] { return apis_->broker(); };
  }
  void TearDown() override {
    apis_->disposeClients();
    ApiTest::TearDown();
  }
  // Does not advance the scheduler's time. A condition that depends on a delay needs an advance()
  // first, or the wait fails.
  void pumpUntil(tevra::test::FunctionRef<bool()> done) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return done();
    }));
  }
  // The assertion inside pumpUntil() returns from that function alone, so after a failed wait this
  // one still goes on to task.get().
  template <class T>
  T pump(base::async::Task<T> task) {
    pumpUntil([&] { return task.isReady(); });
    if constexpr (std::is_void_v<T>)
      task.get();
    else
      return T(task.get());
  }
  // Takes the ids to begin with and appends the full list to changes at each reported change, so
  // the size of changes is the number of reports.
  std::shared_ptr<OdooPartnerPickerStore> picker(PartnerIds ids) {
    return OdooPartnerPickerStore::create(
        std::move(ids), [this](const PartnerIds& v) { changes.push_back(v); }, broker, &scheduler_);
  }
  // A partner without an id shows as -1, which keeps the list lengths comparable.
  static std::vector<std::int64_t> idsOf(const std::vector<ulvicore::OdooPartnerSummary>& partners) {
    std::vector<std::int64_t> out;
    for (const auto& p : partners) out.push_back(p.id.value_or(-1));
    return out;
  }

  // Declared before apis_, so the servers are destroyed after the clients that use them.
  tevra::test::FakeServer openapi_, logistic_, broker_, pellam_;
  std::shared_ptr<api::KarvoApiService> apis_;
  BrokerClient broker;
  std::vector<PartnerIds> changes;
};

TEST_F(OdooTicketingTest, InitialIdsResolveInTheirOrderWithoutReportingAChange) {
  broker_.route("GET", "/admin/odoo/partners", Reply::json(kPartners));
  auto store = picker({7, 3, 99});
  pumpUntil([&] { return !store->hydrating(); });
  // The commas arrive percent-encoded as %2C, and the three ids travel in one request.
  EXPECT_EQ(broker_.requests().back().query, "ids=7%2C3%2C99");
  // The server answers 3, 7; the store restores the requested order 7, 3. Id 99 is not in the
  // answer and drops out.
  EXPECT_EQ(idsOf(store->selected()), (std::vector<std::int64_t>{7, 3}));
  EXPECT_TRUE(changes.empty());
  store->remove(3);
  // One report, holding what is left after the removal. The unresolved 99 does not come back in
  // it.
  EXPECT_EQ(changes, (std::vector<PartnerIds>{{7}}));
  // The owner hands the saved ids back: nothing to resolve again.
  const auto sent = broker_.requests().size();
  store->setInitialIds({7});
  EXPECT_EQ(broker_.requests().size(), sent);
}

TEST_F(OdooTicketingTest, SearchWaitsForTypingToPauseAndFollowsTheLatestText) {
  std::function<void()> releaseFirst;
  broker_.route("GET", "/admin/odoo/partners/search", [&](const RecordedRequest& r) {
    // The trailing "&" matters: "query=abc&limit=20" does not start with "query=ab&", so the
    // second search gets its answer at once.
    if (r.query.find("query=ab&") == 0) {
      Reply held = Reply::json(R"([{"Id":1,"Name":"Old"}])");
      // Hands the release function to the test's local variable, which outlives the route handler.
      // The answer stays back until the test calls it.
      held.hold = [&](std::function<void()> release) { releaseFirst = std::move(release); };
      return held;
    }
    return Reply::json(kPartners);
  });
  auto store = picker({});
  // Trimmed, this is one character, below the minimum of two, so even a full second sends nothing.
  store->onSearchChanged(" a ");
  scheduler_.advance(1s);
  EXPECT_EQ(store->searchesSent(), 0);
  EXPECT_FALSE(store->searching());

  store->onSearchChanged("ab");
  // 299 ms is one short of the delay; the next advance by 1 ms reaches 300 and sends the search.
  scheduler_.advance(299ms);
  EXPECT_TRUE(broker_.requests().empty());
  scheduler_.advance(1ms);
  // Waits for the release function as well as the request, because calling an empty std::function
  // would throw.
  pumpUntil([&] { return broker_.requests().size() == 1 && releaseFirst; });
  EXPECT_EQ(broker_.requests()[0].query, "query=ab&limit=20");

  store->onSearchChanged("abc");
  scheduler_.advance(300ms);
  // The first search is still held here, so searching() follows the latest text and not the number
  // of open requests.
  pumpUntil([&] { return !store->searching(); });
  EXPECT_EQ(idsOf(store->results()), (std::vector<std::int64_t>{3, 7}));
  releaseFirst();  // the older search answers last: dropped
  // Counts the dropped answer too. Waiting for the second one makes sure the old answer has been
  // handled, since the results would otherwise match merely because it had not arrived.
  pumpUntil([&] { return store->searchAnswers() == 2; });
  EXPECT_EQ(idsOf(store->results()), (std::vector<std::int64_t>{3, 7}));

  // Adding one empties the results and reports the selection; the same partner again, or a bad id, does nothing.
  store->select(store->results()[0]);
  EXPECT_TRUE(store->results().empty());
  store->select(ulvicore::OdooPartnerSummary{.id = 3});
  EXPECT_EQ(changes, (std::vector<PartnerIds>{{3}}));
  const auto sent = broker_.requests().size();
  // The request count stays the same as well, so these texts are refused before anything goes to
  // the server.
  for (const char* text : {"0", "-1", "x", ""}) EXPECT_EQ(pump(store->addManualId(text)), std::nullopt) << text;
  EXPECT_EQ(broker_.requests().size(), sent);
}

// The two-character minimum counts characters: one accented letter asks nothing, two ask the server.
TEST_F(OdooTicketingTest, TheSearchMinimumCountsCharacters) {
  broker_.route("GET", "/admin/odoo/partners/search", Reply::json(kPartners));
  auto store = picker({});
  // In UTF-8 the first text has two bytes and the second three between its spaces, so a count of
  // bytes would let both through.
  for (const char* one : {"é", " 李 ", "a"}) {
    store->onSearchChanged(one);
    scheduler_.advance(1s);
    EXPECT_EQ(store->searchesSent(), 0) << one;
    EXPECT_FALSE(store->searching()) << one;
  }
  store->onSearchChanged("éa");
  scheduler_.advance(1s);
  pumpUntil([&] { return broker_.requests().size() == 1; });
  EXPECT_EQ(store->searchesSent(), 1);
}

TEST_F(OdooTicketingTest, AHydrationAnsweringAfterTheUserChangedTheSelectionLeavesIt) {
  std::function<void()> release;
  broker_.route("GET", "/admin/odoo/partners", [&](const RecordedRequest&) {
    Reply held = Reply::json(kPartners);
    held.hold = [&](std::function<void()> r) { release = std::move(r); };
    return held;
  });
  auto store = picker({7, 3});
  // Holding the lookup guarantees that the selection below is made while the initial ids are still
  // being resolved.
  pumpUntil([&] { return static_cast<bool>(release); });
  store->select(ulvicore::OdooPartnerSummary{.id = 12, .name = "Douze"});
  release();
  pumpUntil([&] { return !store->hydrating(); });
  // Partner 12 stands alone: the late answer adds neither 7 nor 3.
  EXPECT_EQ(idsOf(store->selected()), (std::vector<std::int64_t>{12}));
}

TEST_F(OdooTicketingTest, IntegersAndOneFieldSaves) {
  EXPECT_EQ(parseInteger(" 12 "), 12);
  EXPECT_EQ(parseInteger("-3"), -3);
  // The last text has 20 digits and is above the 64-bit maximum of 9223372036854775807, so it is
  // refused instead of wrapping around. Fractions and exponents are not cut down to their leading
  // digits.
  for (const char* refused : {"12.5", "", "  ", "abc", "1e3", "99999999999999999999"})
    EXPECT_EQ(parseInteger(refused), std::nullopt) << refused;
  EXPECT_FALSE(openableUrl(std::string("javascript:alert(1)")));
  EXPECT_FALSE(openableUrl(std::nullopt));
  EXPECT_TRUE(openableUrl(std::string("https://odoo.example.com/web#id=3")));

  broker_.route("PUT", "/admin/entities/enriched/organizations/*", Reply::json(R"({"status":200})"));
  auto org = std::make_shared<Json>(Json::parse(R"({"id":"org-1","label":"tilleuls"})"));
  // The body carries the label and the one changed field; the id goes into the path and not into
  // the body.
  pump(saveTicketingSetting(org, "odooTicketingDelayCreateMinutes", std::int64_t{45}, broker));
  EXPECT_EQ(broker_.requests().back().path, "/admin/entities/enriched/organizations/org-1");
  EXPECT_EQ(Json::parse(broker_.requests().back().body),
            Json::parse(R"({"label":"tilleuls","odooTicketingDelayCreateMinutes":45})"));
  // The shared map takes the new value once the save has succeeded, as the refused save further
  // down shows by contrast.
  EXPECT_EQ((*org)["odooTicketingDelayCreateMinutes"], 45);

  // An empty id: the label names the organization; the whole partner list goes, empty as [].
  auto byLabel = std::make_shared<Json>(Json::parse(R"({"id":"","label":"les tilleuls"})"));
  pump(saveTicketingSetting(byLabel, std::string(kPartnerIdsKey), PartnerIds{}, broker));
  EXPECT_EQ(broker_.requests().back().path, "/admin/entities/enriched/organizations/les tilleuls");
  EXPECT_EQ(Json::parse(broker_.requests().back().body),
            Json::parse(R"({"label":"les tilleuls","odooTicketingPartnerIds":[]})"));

  // A refusal leaves the map as it was.
  broker_.route("PUT", "/admin/entities/enriched/organizations/*", Reply::json(R"({"message":"no"})", 403));
  // Not run through pump(), because get() has to throw inside EXPECT_THROW.
  auto task = saveTicketingSetting(org, "odooTicketingTeamId", std::int64_t{2}, broker);
  pumpUntil([&] { return task.isReady(); });
  EXPECT_THROW(task.get(), std::runtime_error);
  EXPECT_FALSE(org->contains("odooTicketingTeamId"));
}

}  // namespace
}  // namespace ulvi::org_settings
