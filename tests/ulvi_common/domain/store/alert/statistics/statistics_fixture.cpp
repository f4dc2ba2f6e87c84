/*
 * Wires a repository and its two API clients to a loopback server, and builds the stores that
 * tests drive. Both clients send through one counting wrapper, and runUntil reads its counter to
 * choose between pumping the GLib loop and moving the manual clock. Stores use the fixture's
 * repository unless a test passes its own.
 */
#include "tests/ulvi_common/domain/store/alert/statistics/statistics_fixture.h"

#include <stdexcept>

#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace ulvi::test {

using base::json::Json;

// Counts the requests under way, so that the pump knows when waiting for the loop is all there is to do.
struct CountingHttp : base::net::HttpClient {
  std::shared_ptr<base::net::HttpClient> inner;
  int inFlight = 0;

  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest request) override {
    ++inFlight;
    try {
      auto response = co_await inner->send(std::move(request));
      --inFlight;
      co_return response;
    } catch (...) {
      // A failed request must lower the count too, or runUntil would keep waiting for a request
      // that has already ended.
      --inFlight;
      throw;
    }
  }
  // Streams pass through uncounted, so an open one does not hold back the manual clock.
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest request) override {
    return inner->openStream(std::move(request));
  }
};

StatisticsTest::StatisticsTest() : http(std::make_shared<CountingHttp>()) {
  base::net::SoupHttpClientOptions options;
  // Loopback requests must go straight to the fake server, whatever proxy the machine has set.
  options.useSystemProxy = false;
  http->inner = std::make_shared<base::net::SoupHttpClient>(options);
  std::shared_ptr<ulvi_api::UlvicoreReportOperations> core = ulvi_api::SwaggerUlvicore::create(coreUrl, http, {});
  std::shared_ptr<ulvi_api::OpenApiOperations> open = ulvi_api::Swagger::create(openUrl, http, {});
  StatisticsRepositoryServices s;
  // The lambdas hold shared pointers, so both clients live as long as the repository's services
  // and each call returns the same one.
  s.openapi = [open] { return open; };
  s.broker = [core] { return core; };
  s.scheduler = &world.scheduler;
  s.timeZone = "Europe/Brussels";
  repository = std::make_shared<StatisticsRepositoryImpl>(std::move(s));
  // "care" with roomsets A and B, current, every roomset selected in the filters.
  care = world.org("care");
  auto a = world.roomset(*care, "rsA", "A");
  auto b = world.roomset(*care, "rsB", "B");
  world.room(*care, a.get(), "r1", 1);
  world.room(*care, b.get(), "r2", 2);
  world.fleet->setCurrentOrganization(care);
  world.settle();
  world.filters->resetDefaultFilters();
}

StatisticsTest::~StatisticsTest() = default;

std::shared_ptr<StatisticsStore> StatisticsTest::makeStore(std::shared_ptr<StatisticsRepository> over, bool observed) {
  StatisticsStoreServices s;
  s.filters = world.filters;
  s.fleet = world.fleet;
  s.user = world.locator.get<UserStoreInterface>();
  s.fetchStatistics = std::make_shared<FetchStatisticsUseCase>(over ? over : repository);
  s.locator = &world.locator;
  // Reads the flag at each call, so a test can flip demo after makeStore; the store must not call
  // this once the fixture is gone.
  s.isDemoMode = [this] { return demo; };
  s.statisticsEnabled = [] { return true; };
  s.scheduler = &world.scheduler;
  s.timeZone = "Europe/Brussels";
  auto store = std::make_shared<StatisticsStore>(std::move(s));
  if (observed) store->observe();
  return store;
}

void StatisticsTest::runUntil(tevra::test::FunctionRef<bool()> done) {
  // The bound turns work that keeps rescheduling itself into an exception instead of a hang.
  for (int rounds = 0; rounds < 10000; ++rounds) {
    if (done()) return;
    if (http->inFlight > 0) {
      if (!tevra::test::pumpGlib([&] { return http->inFlight == 0; }))
        throw std::runtime_error("a request did not finish");
      continue;
    }
    // Work that is already runnable goes before any clock step, then done and the request count
    // are checked again.
    if (world.scheduler.runUntilIdle() > 0) continue;
    if (!world.scheduler.advanceToNext()) {
      // Nothing due on the manual clock: let the loop deliver what it holds, then give up.
      if (!tevra::test::pumpGlib([&] { return done() || http->inFlight > 0; }, base::async::Millis(200)))
        throw std::runtime_error("nothing left to run");
    }
  }
  throw std::runtime_error("did not settle");
}

Json StatisticsTest::coreAnswer() {
  // The figures agree across levels: falls are 1 + 3 = 4 in the rooms, the total and the hourly
  // series. Room ids match those the constructor adds.
  return Json::parse(R"({"status": 200, "data": {
    "estimatedFallsCount": 4, "totalBEAlerts": 2, "totalLTMAlerts": 1, "totalNBRAlerts": 0,
    "roomAlerts": [
      {"roomOid": "r1", "roomName": "101", "roomsetLabel": "A", "estimatedFallsCount": 1, "totalBEAlerts": 2},
      {"roomOid": "r2", "roomName": "_hidden", "roomsetLabel": "B", "estimatedFallsCount": 3, "totalLTMAlerts": 1}
    ],
    "graphData": {"hourlyDistribution": {"hours": ["0"], "fall": [4], "BE": [2], "LTM": [1], "NBR": [0]}}
  }})");
}

Json StatisticsTest::openAnswer(std::int64_t falls) {
  // With falls = 5, the overall count and both of A's counts are 5; B has no entry.
  return Json{{"status", 200},
              {"data",
               {{"estimatedFallsCount", falls},
                {"statistics_by_roomset", {{"A", {{"fallCount", falls}, {"totalCount", falls}}}}}}}};
}

}  // namespace ulvi::test
