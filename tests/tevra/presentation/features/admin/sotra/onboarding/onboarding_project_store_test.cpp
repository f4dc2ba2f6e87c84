// The onboarding project store against a loopback broker: the encoded path and headers, what it caches and
// pushes into the organization, answers it refuses, events during a fetch, and a save finishing during a fetch.
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project_store.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "tests/ulvi_common/presentation/common/sotra/sotra_fixture.h"
#include "tevra/presentation/features/admin/sotra/onboarding/setup_stats.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"

namespace tevra::admin::sotra {
namespace {

using tevra::test::RecordedRequest;
using tevra::test::Reply;

constexpr const char* kPath = "/broker/api/onboarding-project/Org A/B";

class OnboardingProjectStoreTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  OnboardingProjectStoreTest() {
    OnboardingProjectStore::Services services;
    services.brokerUrl = [this] { return brokerUrl; };
    services.userJwt = [this](const std::string& url) -> std::optional<std::string> {
      return url == brokerUrl && !jwt.empty() ? std::optional<std::string>(jwt) : std::nullopt;
    };
    services.http = std::make_shared<ulvi::api::PlainHttpClient>(nullptr, http);
    services.fleet = fleet;
    services.events = bus;
    store = std::make_unique<OnboardingProjectStore>(std::move(services));
    org = coreOrg("Org A/B");
  }

  std::size_t gets() const {
    std::size_t n = 0;
    for (const auto& r : server.requestsTo(kPath)) n += r.method == "GET";
    return n;
  }
  // Answers GET with `reply`, each held until the test releases it.
  void holdGets(Reply reply) {
    reply.hold = [this](std::function<void()> release) { held.push_back(std::move(release)); };
    server.route("GET", kPath, reply);
  }

  std::string jwt = "broker-jwt";
  std::shared_ptr<ulvi::sotra::test::RecordingHttp> http = std::make_shared<ulvi::sotra::test::RecordingHttp>();
  std::shared_ptr<ulvi::sse::OnboardingProjectEventBus> bus = std::make_shared<ulvi::sse::OnboardingProjectEventBus>();
  std::unique_ptr<OnboardingProjectStore> store;
  std::shared_ptr<ulvi::ObservableOrganization> org;
  std::vector<std::function<void()>> held;
};

TEST_F(OnboardingProjectStoreTest, FetchesUnderTheEncodedLabelAndShowsTheProjectInTheOrganization) {
  server.route("GET", kPath, Reply::json(R"({"organizationLabel":"Org A/B","phase":"Live","connectivityStrategy":1})"));
  EXPECT_EQ(store->getOrFetch("Org A/B").phase, OnboardingPhase::setup);  // the default, at once
  EXPECT_EQ(store->getOrFetch("Org A/B").phase, OnboardingPhase::setup);  // still running: no second GET
  pumpUntil([&] { return store->isFetched("Org A/B"); });
  ASSERT_EQ(http->urls.size(), 1u);
  EXPECT_EQ(http->urls[0], server.url("/broker/api/onboarding-project/Org%20A%2FB"));
  const auto& sent = server.requests().at(0);
  EXPECT_EQ(sent.headers.get("Authorization"), "Bearer broker-jwt");
  EXPECT_EQ(sent.headers.get("Accept"), "application/json");
  EXPECT_EQ(store->getOrFetch("Org A/B").phase, OnboardingPhase::live);
  ASSERT_TRUE(org->onboardingProject());
  // The camelCase answer reaches the organization as read, not as a default phase.
  EXPECT_EQ(org->onboardingProject()->phase, ulvicore::OnboardingPhase::live);
  EXPECT_EQ(org->onboardingProject()->connectivityStrategy, ulvicore::OnboardingConnectivityStrategy::ethernet);
  EXPECT_EQ(gets(), 1u);  // cached: getOrFetch asks no more
}

TEST_F(OnboardingProjectStoreTest, AnswersWithoutAProjectChangeNothing) {
  struct Case {
    const char* name;
    Reply reply;
    bool fetched;
  };
  // 204 last: once the server said there is none, the label counts as fetched.
  const std::vector<Case> cases{{"500", Reply::json("{}", 500), false},
                                {"not JSON", Reply::json("{not json"), false},
                                {"an array", Reply::json(R"([{"Phase":2}])"), false},
                                {"204", Reply::json("", 204), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    server.route("GET", kPath, c.reply);
    auto fetching = store->fetch("Org A/B");
    run(std::move(fetching));
    EXPECT_EQ(gets(), 1u);
    EXPECT_EQ(store->isFetched("Org A/B"), c.fetched);
    EXPECT_FALSE(store->project("Org A/B"));
    EXPECT_FALSE(org->onboardingProject());
  }

  jwt.clear();  // no token: nothing is sent, and a save fails at once
  server.clearRequests();
  run(store->fetch("Org A/B"));
  EXPECT_FALSE(run(store->save(OnboardingProject::defaultFor("Org A/B"))));
  EXPECT_TRUE(server.requests().empty());
}

// A first read that got no usable answer is not kept for good: the label is marked, and the next read asks
// again, once; the answer then clears the mark and the label counts as fetched.
TEST_F(OnboardingProjectStoreTest, AFailedFirstReadIsAskedAgainOnTheNextRead) {
  struct Case {
    const char* name;
    std::optional<Reply> reply;  // none: the broker is not reachable
    bool noJwt = false;
  };
  const std::vector<Case> cases{{"500", Reply::json("{}", 500)},
                                {"403", Reply::json("{}", 403)},
                                {"not JSON", Reply::json("{not json")},
                                {"no answer", std::nullopt},
                                {"no JWT", Reply::json(R"({"Phase":1})"), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    std::string url = brokerUrl;
    if (!c.reply) url = "http://127.0.0.1:9/broker";  // the discard port: refused at once
    if (c.reply) server.route("GET", kPath, *c.reply);
    jwt = c.noJwt ? "" : "broker-jwt";
    OnboardingProjectStore::Services services;
    services.brokerUrl = [&url] { return url; };
    services.userJwt = [this](const std::string&) -> std::optional<std::string> {
      return jwt.empty() ? std::nullopt : std::optional<std::string>(jwt);
    };
    services.http = std::make_shared<ulvi::api::PlainHttpClient>(nullptr, http);
    services.fleet = fleet;
    OnboardingProjectStore failing(std::move(services));
    EXPECT_EQ(failing.getOrFetch("Org A/B").phase, OnboardingPhase::setup);
    pumpUntil([&] { return failing.readFailed("Org A/B"); });
    EXPECT_FALSE(failing.isFetched("Org A/B"));

    // The broker answers now: the next read asks again, and only once.
    url = brokerUrl;
    jwt = "broker-jwt";
    server.route("GET", kPath, Reply::json(R"({"organizationLabel":"Org A/B","phase":"Live"})"));
    const std::size_t before = gets();
    EXPECT_EQ(failing.getOrFetch("Org A/B").phase, OnboardingPhase::setup);  // the default while it asks
    failing.getOrFetch("Org A/B");                                           // one request at a time
    pumpUntil([&] { return failing.isFetched("Org A/B"); });
    EXPECT_FALSE(failing.readFailed("Org A/B"));
    EXPECT_EQ(gets(), before + 1);
    EXPECT_EQ(failing.getOrFetch("Org A/B").phase, OnboardingPhase::live);
    EXPECT_EQ(gets(), before + 1);  // fetched: no more requests
  }
}

TEST_F(OnboardingProjectStoreTest, AnEventDuringAFetchGivesExactlyOneMoreFetch) {
  holdGets(Reply::json(R"({"Phase":1})"));
  auto first = store->fetch("Org A/B");
  pumpUntil([&] { return held.size() == 1; });
  bus->emit({"Org A/B"});
  bus->emit({"Org A/B"});
  bus->emit({""});  // no label: ignored
  pumpUntil([&] { return held.size() == 1 && gets() == 1; });
  held[0]();
  pumpUntil([&] { return held.size() == 2; });
  held[1]();
  run(std::move(first));
  EXPECT_EQ(gets(), 2u);
  EXPECT_EQ(store->project("Org A/B")->phase, OnboardingPhase::commissioning);
}

TEST_F(OnboardingProjectStoreTest, ASaveFinishingDuringAFetchKeepsTheSavesAnswer) {
  holdGets(Reply::json(R"({"Phase":"Commissioning"})"));
  server.route("PUT", kPath, Reply::json(R"({"Phase":"Live","TechLeadUserIds":["u-1"]})"));
  auto fetching = store->fetch("Org A/B");
  pumpUntil([&] { return held.size() == 1; });
  auto project = OnboardingProject::defaultFor("Org A/B");
  project.phase = OnboardingPhase::live;
  project.techLeadUserIds = {"u-1"};
  EXPECT_TRUE(run(store->save(project)));
  const auto put = server.requestsTo(kPath).back();
  EXPECT_EQ(put.method, "PUT");
  EXPECT_EQ(put.body, project.toPutBody().dump());
  held[0]();
  run(std::move(fetching));
  EXPECT_EQ(store->project("Org A/B")->phase, OnboardingPhase::live);
  EXPECT_EQ(org->onboardingProject()->phase, ulvicore::OnboardingPhase::live);

  // A 2xx answer without a body is no save: false, cache and organization as they were.
  server.route("PUT", kPath, Reply::json("", 200));
  project.phase = OnboardingPhase::archived;
  EXPECT_FALSE(run(store->save(project)));
  EXPECT_EQ(store->project("Org A/B")->phase, OnboardingPhase::live);
  EXPECT_EQ(org->onboardingProject()->phase, ulvicore::OnboardingPhase::live);
}

}  // namespace
}  // namespace tevra::admin::sotra

namespace tevra::admin::sotra {
namespace {

class SetupStatsTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  // A core room with its label, host name and dates as the sensor reports them.
  std::shared_ptr<ulvi::ObservableRoom> sensor(const std::shared_ptr<ulvi::ObservableOrganization>& o,
                                               const std::shared_ptr<ulvi::ObservableRoomset>& rs,
                                               const std::string& oid, std::optional<std::string> label,
                                               std::optional<std::string> host, bool oriented, bool calibrated) {
    auto room = roomIn(o, rs, oid);
    ulvicore::Room r = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
    r.label = std::move(label);
    r.externalID = std::move(host);
    if (oriented) r.lastOrientedDate = ulvi::wire::parseDateTime("2026-01-01T00:00:00Z");
    if (calibrated) r.lastCalibratedDate = ulvi::wire::parseDateTime("2026-01-02T00:00:00Z");
    room->SourceDTO_Rooms().set(coreUrl, r);
    return room;
  }
};

TEST_F(SetupStatsTest, CountsStockAndUnitRoomsAndTellsTheSensorsSteps) {
  auto o = coreOrg("horizon");
  auto stock = roomsetOf(o, "rs-stock", "_To Install");
  auto stockOnly = SetupStats::from(*o);
  EXPECT_EQ(stockOnly.careUnitCount, 0);
  auto fresh = sensor(o, stock, "r-1", "kvo-0001", "kvo-0001", false, false);
  auto unit = roomsetOf(o, "rs-a", "Bloc A");
  auto orientedOnly = sensor(o, unit, "r-2", "Chambre 1", "kvo-0002", true, false);
  auto validated = sensor(o, unit, "r-3", "Chambre 2", "kvo-0003", true, true);

  const auto stats = SetupStats::from(*o);
  EXPECT_EQ(stats.allRooms.size(), 3u);
  EXPECT_EQ(stats.unitRooms.size(), 2u);
  EXPECT_EQ(stats.careUnitCount, 1);
  EXPECT_FALSE(isLabelled(*fresh));  // its label is still its host name
  EXPECT_FALSE(isLabelledInUnit(*fresh, stats));
  EXPECT_TRUE(isOriented(*orientedOnly));
  EXPECT_FALSE(isProductionValidated(*orientedOnly));  // oriented without calibration
  EXPECT_TRUE(isLabelledInUnit(*orientedOnly, stats));
  EXPECT_TRUE(isProductionValidated(*validated));
  EXPECT_FALSE(isConfigured(*validated, {}));
}

}  // namespace
}  // namespace tevra::admin::sotra
