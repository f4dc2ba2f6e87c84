#include "ulvi_common/services/network_metrics_service.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/net/errors.h"
#include "base/net/http_client.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"

namespace ulvi {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kCore = "https://core.example.com";
const std::string kOpen = "https://open.example.com";

// Answers "/alive" probes: a status per URL, an exception, or no answer at all.
struct FakeAlive {
  std::map<std::string, int> status;
  std::map<std::string, std::string> failure;
  std::map<std::string, base::async::Completer<int>> hanging;
  std::vector<std::string> calls;
};

base::async::Task<int> answerAlive(FakeAlive* fake, std::string url) {
  fake->calls.push_back(url);
  if (auto it = fake->failure.find(url); it != fake->failure.end()) throw std::runtime_error(it->second);
  if (auto it = fake->hanging.find(url); it != fake->hanging.end()) co_return co_await it->second.future();
  auto it = fake->status.find(url);
  co_return it == fake->status.end() ? 200 : it->second;
}

// The default probe's transport: records what it is asked and answers by URL.
class RecordingHttpClient final : public base::net::HttpClient {
 public:
  std::vector<base::net::HttpRequest> requests;
  std::map<std::string, int> status;
  std::map<std::string, std::string> body;  // "OK" unless given

  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest request) override {
    requests.push_back(request);
    auto it = status.find(request.url);
    if (it == status.end()) throw base::net::HttpConnectionError("GET " + request.url + ": refused");
    base::net::HttpResponse response;
    response.status = it->second;
    const auto text = body.find(request.url);
    response.body = text == body.end() ? "OK" : text->second;
    co_return response;
  }
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest) override {
    throw std::logic_error("not used");
  }
};

class NetworkMetricsServiceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    service_.reset();
    for (auto& [url, completer] : alive_.hanging) completer.tryComplete(200);
    scheduler_.runUntilIdle();
  }

  NetworkMetricsService& make(std::vector<AliveServer> servers = {}) {
    NetworkMetricsService::Options options;
    options.aliveCheck = [fake = &alive_](std::string url) { return answerAlive(fake, std::move(url)); };
    options.aliveServers = [servers] { return servers; };
    options.scheduler = &scheduler_;
    service_ = std::make_unique<NetworkMetricsService>(options);
    return *service_;
  }

  // Moves wall clock and virtual time together, in tick-sized steps.
  void advance(milliseconds d) {
    for (milliseconds done{0}; done < d;) {
      const auto step = std::min(milliseconds(100), d - done);
      clock_.advance(step);
      scheduler_.advance(step);
      done += step;
    }
    scheduler_.runUntilIdle();
  }
  void flush() { advance(milliseconds(100)); }

  // What the API clients' interceptor records for one answered request.
  void answer(const std::string& url, int status, const std::string& method = "GET") {
    service_->recordRequest(url, method, std::nullopt);
    service_->recordResponse(url, method, status, 12);
    if (status < 200 || status > 299) {
      service_->recordError(url, method, status, "Request failed with status " + std::to_string(status));
    }
  }

  milliseconds backoffLeft(const std::string& baseUrl) {
    const auto status = service_->endpointHealthStatus().lookup(baseUrl);
    if (!status || !status->backoffUntil) return milliseconds(-1);
    return std::chrono::duration_cast<milliseconds>(*status->backoffUntil - clock_.now());
  }

  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scopedScheduler_{scheduler_};
  base::sys::FakeClock clock_;
  base::sys::ScopedClock scopedClock_{clock_};
  FakeAlive alive_;
  std::unique_ptr<NetworkMetricsService> service_;
};

TEST(NetworkMetricsKeys, BaseUrlKeepsOnlyNonDefaultPorts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://core.example.com/api/rooms?x=1", "https://core.example.com"},
      {"https://core.example.com:443/api/rooms", "https://core.example.com"},
      {"http://core.example.com:80/alive", "http://core.example.com"},
      {"https://core.example.com:8443/api", "https://core.example.com:8443"},
      {"HTTPS://Core.Example.com/x", "https://core.example.com"},
      {"https://user:secret@core.example.com/x", "https://core.example.com"},
      {"not a url", "not a url"},
      {"https://core.example.com:port/x", "https://core.example.com:port/x"},
  };
  for (const auto& [url, key] : cases) EXPECT_EQ(NetworkMetricsService::extractBaseUrl(url), key) << url;
}

TEST(NetworkMetricsKeys, PathNormalisationInRuleOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://h/api/room/123/sensor/abcdefghij0123456789AB", "/api/room/{id}/sensor/{token}"},
      {"https://h/api/room/9/sensor/ZYXWVUTSRQ9876543210zz?page=2", "/api/room/{id}/sensor/{token}"},
      {"https://h/api/user/a1B2c3D4-e5f6-4a7b-8c9d-0e1f2a3b4c5d/roles", "/api/user/{uuid}/roles"},
      // The UUID rule runs before the digit rule, so a UUID with leading digits still groups.
      {"https://h/api/user/12345678-e5f6-4a7b-8c9d-0e1f2a3b4c5d", "/api/user/{uuid}"},
      {"https://h/auth/2fa", "/auth/{id}fa"},
      {"https://h/api/short/abcdefghij0123456789", "/api/short/{token}"},
      {"https://h/api/short/abcdefghij012345678", "/api/short/abcdefghij012345678"},
      {"https://h", ""},
      {"garbage", "garbage"},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(NetworkMetricsService::extractPath(url), path) << url;
}

TEST_F(NetworkMetricsServiceTest, RecordingOnlyBuffersUntilTheNextTick) {
  auto& service = make();
  scheduler_.runUntilIdle();
  const auto idleTimers = scheduler_.pendingCount();  // the alive check's period: no tick while nothing waits
  int runs = 0;
  auto disposer = base::rx::autorun([&] {
    (void)service.totalRequests();
    (void)service.totalBytesUp();
    ++runs;
  });
  service.recordRequest(kCore + "/api/a", "POST", 40);
  service.recordRequest(kCore + "/api/b", "GET", std::nullopt);
  service.recordRequest(kCore + "/api/b", "GET", std::nullopt);
  EXPECT_EQ(service.totalRequests(), 0);
  EXPECT_EQ(service.bufferedEventCount(), 3u);
  EXPECT_EQ(scheduler_.pendingCount(), idleTimers + 1) << "one tick for the waiting events";

  flush();
  EXPECT_EQ(service.totalRequests(), 3);
  EXPECT_EQ(service.totalBytesUp(), 40);
  EXPECT_EQ(runs, 2);  // one batch, one notification
  EXPECT_EQ(service.firstRequestTime(), service.lastRequestTime());
  EXPECT_EQ(service.endpointMetrics().lookup("GET " + kCore + "/api/b")->requestCount, 2);
  EXPECT_EQ(service.pathMetrics().lookup("POST /api/a")->bytesUp, 40);
  EXPECT_EQ(scheduler_.pendingCount(), idleTimers) << "the tick goes on with an empty buffer";
  service.recordError(kCore + "/api/c", "GET", 500, "boom");
  flush();
  EXPECT_EQ(service.totalErrors(), 1);
}

TEST_F(NetworkMetricsServiceTest, StoppedTimersKeepEventsUntilRestarted) {
  auto& service = make();
  service.stopTimers();
  answer(kCore + "/api/x", 200);
  advance(seconds(30));
  EXPECT_EQ(service.totalRequests(), 0);
  EXPECT_EQ(service.bufferedEventCount(), 2u);

  service.startTimers();
  flush();
  EXPECT_EQ(service.totalRequests(), 1);
  EXPECT_EQ(service.totalResponses(), 1);
  EXPECT_EQ(service.bufferedEventCount(), 0u);
}

TEST_F(NetworkMetricsServiceTest, FailedAnswerCountsTwiceAndBacksOffTenSeconds) {
  auto& service = make();
  const std::string url = kCore + "/api/room/7";
  answer(url, 500);
  flush();

  EXPECT_EQ(service.totalResponses(), 1);
  EXPECT_EQ(service.totalErrors(), 1);
  const auto endpoint = *service.endpointMetrics().lookup("GET " + url);
  const auto path = *service.pathMetrics().lookup("GET /api/room/{id}");
  EXPECT_EQ(endpoint.statusCodes.at(500), 2);
  EXPECT_EQ(path.statusCodes.at(500), 2);
  EXPECT_EQ(endpoint.recentErrors, std::vector<std::string>{"Request failed with status 500"});
  EXPECT_DOUBLE_EQ(service.globalHitRate(), 0.0);

  const auto health = *service.healthStatusFor(url);
  EXPECT_TRUE(health.isAccessible);
  EXPECT_TRUE(health.isAuthenticated);
  EXPECT_EQ(health.consecutiveErrors, 2);
  EXPECT_EQ(backoffLeft(kCore), seconds(10));

  const auto decision = service.shouldAttemptConnection(kCore + "/sse/stream");
  EXPECT_FALSE(decision.shouldAttempt);
  EXPECT_EQ(decision.reason, "In backoff period (2 consecutive errors)");
  EXPECT_EQ(decision.retryAfter, milliseconds(10000));
}

TEST_F(NetworkMetricsServiceTest, UnauthorizedAnswerHalvesTheStepAndIsReportedAfterTheBackoff) {
  auto& service = make();
  answer(kCore + "/api/me", 401);
  flush();
  const auto health = *service.healthStatusFor(kCore);
  EXPECT_TRUE(health.isAccessible);
  EXPECT_FALSE(health.isAuthenticated);
  EXPECT_EQ(health.consecutiveErrors, 2);
  EXPECT_EQ(backoffLeft(kCore), seconds(5));
  EXPECT_FALSE(service.shouldAttemptConnection(kCore).shouldAttempt);

  advance(seconds(5));
  const auto decision = service.shouldAttemptConnection(kCore);
  EXPECT_TRUE(decision.shouldAttempt);
  EXPECT_EQ(decision.reason, "Endpoint accessible but not authenticated (401 errors)");
  EXPECT_EQ(decision.retryAfter, std::nullopt);
}

TEST_F(NetworkMetricsServiceTest, HealthFollowsAnswers) {
  auto& service = make();
  EXPECT_EQ(service.shouldAttemptConnection(kCore).reason, "No previous connection attempt");

  for (int i = 0; i < 7; ++i) service.recordError(kCore + "/api/x", "GET", 0, "Network error: refused");
  flush();
  EXPECT_EQ(service.healthStatusFor(kCore)->consecutiveErrors, 7);
  EXPECT_EQ(backoffLeft(kCore), seconds(600));
  EXPECT_TRUE(service.healthStatusFor(kCore)->isAccessible);  // errors alone do not change accessibility

  // A redirect answer alone says nothing about health.
  service.recordResponse(kCore + "/api/x", "GET", 302, 0);
  flush();
  EXPECT_EQ(service.healthStatusFor(kCore)->consecutiveErrors, 7);
  EXPECT_FALSE(service.endpointHealthStatus().contains(kOpen));

  answer(kCore + "/api/x", 204);
  flush();
  EXPECT_EQ(*service.healthStatusFor(kCore), EndpointHealthStatus{});
  const auto decision = service.shouldAttemptConnection(kCore);
  EXPECT_TRUE(decision.shouldAttempt);
  EXPECT_EQ(decision.reason, "Endpoint healthy");
}

// What a kiosk shows while the servers are away: from the first request of a checked server left unanswered,
// through answers of another server and failed answers (a reply is an answer), until that server answers.
TEST_F(NetworkMetricsServiceTest, AServerLeavingARequestUnansweredIsSaidUntilItAnswers) {
  auto& service = make({{"ULVICore Logistic", kCore}});
  scheduler_.runUntilIdle();
  EXPECT_FALSE(service.anyServerUnanswered());
  service.recordError("https://elsewhere.example.com/x", "GET", 0, "Network error: refused");
  flush();
  EXPECT_FALSE(service.anyServerUnanswered()) << "a server the checks do not cover";
  service.recordError(kCore + "/api/x", "GET", 0, "Network error: refused");
  flush();
  EXPECT_TRUE(service.anyServerUnanswered()) << "from the first request left unanswered";
  answer(kOpen + "/api/y", 200);
  flush();
  EXPECT_TRUE(service.anyServerUnanswered());
  service.recordResponse(kCore + "/api/x", "GET", 503, 0);
  flush();
  EXPECT_FALSE(service.anyServerUnanswered()) << "a failed answer is still an answer";
  alive_.status[kCore + "/alive"] = 503;
  service.checkAliveNow();
  scheduler_.runUntilIdle();
  EXPECT_FALSE(service.anyServerUnanswered()) << "an /alive check answered with a failure";
  alive_.status.clear();
  alive_.failure[kCore + "/alive"] = "connection refused";
  service.checkAliveNow();
  scheduler_.runUntilIdle();
  EXPECT_TRUE(service.anyServerUnanswered()) << "a failed /alive check";
  alive_.failure.clear();
  service.checkAliveNow();
  scheduler_.runUntilIdle();
  EXPECT_FALSE(service.anyServerUnanswered()) << "gone at the first success";
}

// A poll answered 2xx with nothing that decodes (the core server's short poll, outside the API clients) is a
// failed exchange: the sign shows from the first such answer and stays through bare 2xx answers of other
// requests and /alive checks, until a poll of that server decodes again. A poll left unanswered counts as a
// request of the API clients does.
TEST_F(NetworkMetricsServiceTest, AnUnreadablePollIsAFailedExchangeUntilAPollDecodes) {
  auto& service = make({{"ULVICore Logistic", kCore}});
  scheduler_.runUntilIdle();
  service.recordPollExchange(kCore + "/short-polling", PollExchange::undecodable, "answer is not JSON");
  EXPECT_TRUE(service.anyServerUnanswered());
  answer(kCore + "/api/x", 200);
  flush();
  service.checkAliveNow();
  scheduler_.runUntilIdle();
  EXPECT_TRUE(service.anyServerUnanswered()) << "a bare 2xx says nothing of the poll's answers";
  EXPECT_TRUE(service.healthStatusFor(kCore)->isAccessible);
  service.recordPollExchange(kCore + "/short-polling", PollExchange::decoded);
  EXPECT_FALSE(service.anyServerUnanswered());
  EXPECT_EQ(*service.healthStatusFor(kCore), EndpointHealthStatus{});

  service.recordPollExchange(kCore + "/short-polling", PollExchange::unanswered, "timed out");
  flush();
  EXPECT_TRUE(service.anyServerUnanswered());
  EXPECT_EQ(service.healthStatusFor(kCore)->consecutiveErrors, 1);
  answer(kCore + "/api/x", 200);
  flush();
  EXPECT_FALSE(service.anyServerUnanswered()) << "an answer ends a time-out";
}

// The syncers waiting out a back-off listen: a server is announced once when it turns reachable again,
// whether an /alive check or an answer says so, and never while it stays healthy.
TEST_F(NetworkMetricsServiceTest, ServerTurningReachableIsAnnouncedOnce) {
  alive_.failure[kCore + "/alive"] = "refused";
  auto& service = make({{"Core", kCore}, {"Open", kOpen}});
  std::vector<std::string> heard;
  auto listening = service.endpointReachable().listen([&](const std::string& url) { heard.push_back(url); });
  advance(seconds(30));  // three failed checks of the core server; the open one stays healthy
  EXPECT_TRUE(heard.empty());
  EXPECT_GT(backoffLeft(kCore), seconds(0));

  alive_.failure.clear();
  advance(seconds(15));
  EXPECT_EQ(heard, std::vector<std::string>{kCore});
  advance(seconds(30));  // healthy checks say nothing more
  EXPECT_EQ(heard, std::vector<std::string>{kCore});

  // An answer after failed requests says it as well, in the base URL's form.
  for (int i = 0; i < 3; ++i) service.recordError(kCore + ":443/api/x", "GET", 0, "Network error: refused");
  flush();
  answer(kCore + "/api/x?_t=1", 200);
  flush();
  EXPECT_EQ(heard, (std::vector<std::string>{kCore, kCore}));
}

TEST(NetworkMetricsGateWait, TheRestOfTheBackoffCutToTheCap) {
  struct Case {
    std::optional<milliseconds> retryAfter;
    std::optional<milliseconds> cap;
    milliseconds expected;
  };
  const Case cases[] = {
      {milliseconds(590'000), std::nullopt, milliseconds(590'000)},
      {milliseconds(590'000), milliseconds(30'000), milliseconds(30'000)},
      {milliseconds(4'000), milliseconds(30'000), milliseconds(4'000)},
      {std::nullopt, milliseconds(30'000), milliseconds(5'000)},  // the fallback
      {milliseconds(590'000), milliseconds(0), milliseconds(590'000)},
  };
  for (const auto& c : cases) {
    ConnectionAttemptDecision decision{false, "In backoff period", c.retryAfter};
    EXPECT_EQ(gateWait(decision, milliseconds(5'000), c.cap), c.expected)
        << (c.retryAfter ? c.retryAfter->count() : -1) << " capped at " << (c.cap ? c.cap->count() : -1);
  }
}

TEST_F(NetworkMetricsServiceTest, PerKeyRecordsKeepTenErrorsAndAreNotCreatedByAnswers) {
  auto& service = make();
  const std::string url = kCore + "/api/a";
  service.recordRequest(url, "GET", std::nullopt);
  for (int i = 1; i <= 11; ++i) service.recordError(url, "GET", 0, "e" + std::to_string(i));
  // An answer or error of a key that never had a request creates no record.
  service.recordResponse(kCore + "/api/other", "GET", 200, 5);
  service.recordError(kCore + "/api/other", "GET", 500, "x");
  flush();

  const auto metrics = *service.endpointMetrics().lookup("GET " + url);
  ASSERT_EQ(metrics.recentErrors.size(), 10u);
  EXPECT_EQ(metrics.recentErrors.front(), "e2");
  EXPECT_EQ(metrics.recentErrors.back(), "e11");
  EXPECT_EQ(metrics.statusCodes.at(0), 11);
  EXPECT_EQ(service.endpointMetrics().size(), 1u);
  EXPECT_EQ(service.pathMetrics().size(), 1u);
  EXPECT_EQ(service.totalBytesDown(), 5);
}

TEST_F(NetworkMetricsServiceTest, EndpointKeysLeaveOutTheQueryAndMaskTokensAndMapsAreBounded) {
  auto& service = make();
  service.recordRequest(kCore + "/version?environment=staging&_t=1", "GET", std::nullopt);
  service.recordRequest(kCore + "/version?environment=staging&_t=2", "GET", std::nullopt);
  service.recordResponse(kCore + "/version?environment=staging&_t=2", "GET", 200, 5);
  service.recordRequest(kCore + "/kiosk/sse/stream-secret", "GET", std::nullopt);
  flush();
  EXPECT_EQ(service.endpointMetrics().keys(),
            (std::vector<std::string>{"GET " + kCore + "/version", "GET " + kCore + "/kiosk/sse/***"}));
  EXPECT_EQ(service.endpointMetrics().lookup("GET " + kCore + "/version")->requestCount, 2);
  EXPECT_EQ(service.endpointMetrics().lookup("GET " + kCore + "/version")->responseCount, 1);

  // Ever new URLs: the oldest keys go, the newest stay.
  const auto limit = NetworkMetricsService::kMaxEndpointKeys;
  for (std::size_t i = 0; i < limit + 5; ++i) {
    service.recordRequest(kCore + "/room/r" + std::to_string(i) + "x/sensor/s" + std::to_string(i) + "y", "GET",
                          std::nullopt);
  }
  flush();
  EXPECT_EQ(service.endpointMetrics().size(), limit);
  EXPECT_LE(service.pathMetrics().size(), NetworkMetricsService::kMaxPathKeys);
  EXPECT_FALSE(service.endpointMetrics().contains("GET " + kCore + "/version"));
  EXPECT_TRUE(service.endpointMetrics().contains("GET " + kCore + "/room/r" + std::to_string(limit + 4) + "x/sensor/s" +
                                                 std::to_string(limit + 4) + "y"));
}

TEST_F(NetworkMetricsServiceTest, ThroughputAndHitRateAndReset) {
  auto& service = make();
  service.recordRequest(kCore + "/a", "POST", 1000);
  service.recordResponse(kCore + "/a", "POST", 200, 1000);
  service.recordRequest(kCore + "/b", "GET", std::nullopt);
  service.recordResponse(kCore + "/b", "GET", 404, 0);
  service.recordError(kCore + "/b", "GET", 404, "Request failed with status 404");
  flush();
  EXPECT_DOUBLE_EQ(service.globalHitRate(), 50.0);
  EXPECT_EQ(service.uptime(), milliseconds(100));
  EXPECT_DOUBLE_EQ(service.averageThroughput(), 0.0);  // under one second

  advance(milliseconds(1900));  // uptime 2 s: 2000 bytes over 2 whole seconds
  EXPECT_DOUBLE_EQ(service.averageThroughput(), 1000.0);
  EXPECT_NE(service.toString().find("totalRequests: 2"), std::string::npos);

  service.recordRequest(kCore + "/c", "GET", std::nullopt);  // buffered, dropped by reset
  service.reset();
  flush();
  EXPECT_EQ(service.totalRequests(), 0);
  EXPECT_EQ(service.firstRequestTime(), std::nullopt);
  EXPECT_EQ(service.uptime(), std::nullopt);
  EXPECT_TRUE(service.endpointMetrics().empty());
  EXPECT_TRUE(service.endpointHealthStatus().empty());
  EXPECT_DOUBLE_EQ(service.globalHitRate(), 0.0);
  EXPECT_TRUE(service.timersRunning());
}

TEST_F(NetworkMetricsServiceTest, UnreachableServerClimbsOneStepPerAliveCheck) {
  alive_.failure[kCore + "/alive"] = "connection refused";
  auto& service = make({{"ULVICore Logistic", kCore}, {"OpenAPI", kOpen}});
  scheduler_.runUntilIdle();
  EXPECT_EQ(alive_.calls, (std::vector<std::string>{kCore + "/alive", kOpen + "/alive"}));

  const std::vector<int> expectedSeconds = {5, 10, 30, 60, 300, 600};
  for (std::size_t i = 0; i < expectedSeconds.size(); ++i) {
    if (i > 0) advance(seconds(15));
    const auto health = *service.healthStatusFor(kCore);
    EXPECT_FALSE(health.isAccessible) << i;
    EXPECT_EQ(health.consecutiveErrors, int(i) + 1);
    EXPECT_EQ(backoffLeft(kCore), seconds(expectedSeconds[i])) << "failure " << i + 1;
  }
  EXPECT_EQ(clock_.now() - base::sys::FakeClock::defaultStart(), seconds(75));
  EXPECT_EQ(*service.healthStatusFor(kOpen), EndpointHealthStatus{});  // the other server is not affected
}

TEST_F(NetworkMetricsServiceTest, AliveCheckNeedsExactly200AndAnswersWithinFiveSeconds) {
  const std::string slow = "https://slow.example.com";
  alive_.status[kOpen + "/alive"] = 204;
  alive_.hanging[slow + "/alive"];
  auto& service = make({{"OpenAPI", kOpen}, {"Slow", slow}});
  scheduler_.runUntilIdle();
  EXPECT_FALSE(service.healthStatusFor(kOpen)->isAccessible);
  EXPECT_FALSE(service.endpointHealthStatus().contains(slow));

  advance(seconds(5));
  EXPECT_FALSE(service.healthStatusFor(slow)->isAccessible);
  EXPECT_EQ(service.shouldAttemptConnection(slow).reason, "In backoff period (1 consecutive errors)");
}

TEST_F(NetworkMetricsServiceTest, SuccessfulAliveCheckClearsAnUnauthorizedState) {
  auto& service = make({{"ULVICore Logistic", kCore}});
  scheduler_.runUntilIdle();
  answer(kCore + "/api/me", 401);
  answer(kCore + "/api/me", 500);
  flush();
  EXPECT_EQ(service.healthStatusFor(kCore)->consecutiveErrors, 4);

  advance(seconds(15));
  EXPECT_EQ(*service.healthStatusFor(kCore), EndpointHealthStatus{});
  EXPECT_EQ(service.shouldAttemptConnection(kCore).reason, "Endpoint healthy");

  answer(kCore + "/api/me", 500);  // the ladder starts again
  flush();
  EXPECT_EQ(backoffLeft(kCore), seconds(10));
}

TEST_F(NetworkMetricsServiceTest, StartTimersChecksAtOnceAndRestartsThePeriod) {
  make({{"OpenAPI", kOpen}});
  scheduler_.runUntilIdle();
  ASSERT_EQ(alive_.calls.size(), 1u);
  advance(seconds(10));
  service_->startTimers();
  EXPECT_EQ(alive_.calls.size(), 2u);
  advance(seconds(10));  // 20 s after construction, 10 s after the restart
  EXPECT_EQ(alive_.calls.size(), 2u);
  advance(seconds(5));
  EXPECT_EQ(alive_.calls.size(), 3u);
  service_->stopTimers();
  advance(seconds(60));
  EXPECT_EQ(alive_.calls.size(), 3u);
}

TEST_F(NetworkMetricsServiceTest, DefaultProbeIsAPlainJsonGetOfAlive) {
  auto http = std::make_shared<RecordingHttpClient>();
  http->status[kOpen + "/alive"] = 200;
  NetworkMetricsService::Options options;
  options.httpClient = http;
  options.aliveServers = [] { return std::vector<AliveServer>{{"OpenAPI", kOpen}, {"ULVICore Logistic", kCore}}; };
  options.scheduler = &scheduler_;
  NetworkMetricsService service(options);
  scheduler_.runUntilIdle();

  ASSERT_EQ(http->requests.size(), 2u);
  const auto& probe = http->requests[0];
  EXPECT_EQ(probe.method, "GET");
  EXPECT_EQ(probe.url, kOpen + "/alive");
  EXPECT_EQ(probe.headers, (std::vector<std::pair<std::string, std::string>>{{"Accept", "application/json"}}));
  EXPECT_EQ(probe.headTimeout, NetworkMetricsService::kAliveCheckTimeout);
  EXPECT_EQ(*service.healthStatusFor(kOpen), EndpointHealthStatus{});
  EXPECT_FALSE(service.healthStatusFor(kCore)->isAccessible);
  EXPECT_EQ(service.totalRequests(), 0);  // probes are not API traffic
  // A 200 without a word is no server answering.
  http->body[kOpen + "/alive"] = "";
  service.checkAliveNow();
  scheduler_.runUntilIdle();
  EXPECT_FALSE(service.healthStatusFor(kOpen)->isAccessible);
  EXPECT_TRUE(service.anyServerUnanswered());
}

}  // namespace
}  // namespace ulvi
