/*
 * Runs the auth interceptor in front of a scripted end of the chain, with no network. A test fills
 * the token store, queues answers in Downstream and calls send; the interceptor picks a JWT, sets
 * headers and passes the request on to answer, which records it. The tests then read the recorded
 * headers, the token store, the 401 cache, the API log and the metrics. The 401 cache is one
 * shared instance, so a block outlives the interceptor that set it; the base fixture clears it
 * around each test.
 */
#include "ulvi_common/api/dynamic_api_auth_interceptor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <stdexcept>

#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/net/errors.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/admin_session_interface.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/services/network_metrics_service.h"

namespace ulvi::api::test {
namespace {

using namespace std::chrono_literals;
using rest::DynamicResponse;
using rest::Request;

const std::string kCore = "https://core.example.com";
const std::string kKioskOnly = "http://kiosk.example.com:8080";
const std::string kPellam = "https://pellam.example.com";
const std::string kLogistic = "https://logistic.example.com";

// What the rest of the chain saw, and what it answers: queued statuses, else 200; a status of -1 throws a refused
// connection, -2 a closed client's error, -3 a cancellation.
struct Downstream {
  // Requests in order of arrival, as the interceptor passed them on; one that it answers itself
  // does not show up here.
  std::vector<Request> seen;
  std::deque<std::pair<int, std::string>> answers;
};

// Both parameters are taken by value so that the coroutine's frame owns them. The request is
// recorded before any throw, so failed sends count in seen as well. The throws happen inside the
// coroutine and reach the interceptor when it awaits the answer.
base::async::Task<DynamicResponse> answer(std::shared_ptr<Downstream> down, Request request) {
  down->seen.push_back(request);
  auto [status, body] = down->answers.empty() ? std::pair<int, std::string>{200, "{}"} : down->answers.front();
  if (!down->answers.empty()) down->answers.pop_front();
  if (status == -2) throw rest::ClosedClientError("request on a closed client: " + request.baseUrl);
  if (status == -3) throw base::net::HttpCancelledError("GET " + request.url() + ": cancelled");
  // Must come after the checks for -2 and -3, which are below zero too and would otherwise turn
  // into refused connections.
  if (status < 0) throw base::net::HttpConnectionError("GET " + request.url() + ": connection refused");
  DynamicResponse r;
  r.http.status = status;
  r.http.body = body;
  r.bodyString = body;
  co_return r;
}

Request request(const std::string& baseUrl, const std::string& path, std::string method = "GET") {
  Request r;
  r.method = std::move(method);
  r.baseUrl = baseUrl;
  r.path = path;
  return r;
}

struct FakeAdminSession final : AdminSessionInterface {
  bool admin = true;
  std::optional<std::string> own = "karvo";
  bool isKarvoAdmin() const override { return admin; }
  std::optional<std::string> userOrgLabel() const override { return own; }
};

struct FakeCurrentOrganization final : CurrentOrganizationInterface {
  std::shared_ptr<ObservableOrganization> org;
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return org; }
};

class InterceptorTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    DynamicApiAuthInterceptor::Options o;
    o.pellamUrl = [] { return kPellam; };
    o.logisticUrl = [] { return kLogistic; };
    options = o;
  }
  std::unique_ptr<DynamicApiAuthInterceptor> make() {
    return std::make_unique<DynamicApiAuthInterceptor>(tokens, options);
  }
  DynamicResponse send(DynamicApiAuthInterceptor& interceptor, Request r) {
    auto down = downstream;
    rest::Chain chain(std::move(r), rest::AnswerType::none(), [down](Request q) { return answer(down, std::move(q)); });
    return run(interceptor.intercept(std::move(chain)));
  }
  // Needs at least one recorded request. After an answer given locally it would still show the
  // request before, so the test of a blocked request looks at the size of seen instead.
  std::optional<std::string> lastAuthorization() const { return downstream->seen.back().headers.get("Authorization"); }

  DynamicApiAuthInterceptor::Options options;
  std::shared_ptr<Downstream> downstream = std::make_shared<Downstream>();
};

TEST_F(InterceptorTest, ChoosesTheJwtOfTheRequestsServerAndLogsOnlyItsSource) {
  tokens->setUserJWT(kCore, "user-core");
  tokens->setKioskJWT(kCore, "kiosk-core");
  tokens->setKioskJWT(kKioskOnly, "kiosk-only");
  tokens->setUserJWT("https://empty.example.com", "");
  tokens->setKioskJWT("https://empty.example.com", "kiosk-empty");
  tokens->setUserJWT(kLogistic, "user-logistic");
  tokens->setKioskJWT(kPellam, "kiosk-pellam");
  tokens->setUserJWT("https://slash.example.com/", "never-matched");
  struct Case {
    std::string baseUrl, path;
    std::optional<std::string> jwt;
    std::string source;
  };
  // The path decides first: an anonymous path gets no JWT even when one is stored. Otherwise a
  // server's user JWT comes before its kiosk JWT. Pellam takes the logistic server's user JWT,
  // although it has a kiosk JWT of its own here. In the last row nothing is found, yet the source
  // line still reads "kiosk", so that line alone does not prove that a token was sent.
  const std::vector<Case> cases{
      {kCore, "/user", "user-core", "user"},
      {"https://core.example.com:443", "/user", "user-core", "user"},  // default port dropped
      {kKioskOnly, "/roomset", "kiosk-only", "kiosk"},
      {"https://empty.example.com", "/user", "kiosk-empty", "kiosk"},  // an empty user JWT counts as none
      {kPellam, "/hubs", "user-logistic", "pellam"},
      {kCore, "/user/authenticate", std::nullopt, "none"},
      {kCore, "/user/authenticate/2fa", std::nullopt, "none"},
      {kCore, "/user/rset", std::nullopt, "none"},
      {kCore, "/user/pr", std::nullopt, "none"},
      {kCore, "/kiosk/discover", std::nullopt, "none"},
      {kCore, "/sensor/rediscovery/list", std::nullopt, "none"},  // "discover" anywhere
      {kCore, "/user/invitation/abc123", std::nullopt, "none"},
      {kCore, "/user/invitation", "user-core", "user"},  // without the slash: not anonymous
      {kCore, "/user/authenticate/other", "user-core", "user"},
      {"https://slash.example.com/", "/user", std::nullopt, "kiosk"},  // a trailing slash never matches
  };
  auto interceptor = make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baseUrl + c.path);
    takeApiLines();
    send(*interceptor, request(c.baseUrl, c.path));
    EXPECT_EQ(lastAuthorization(), c.jwt ? std::optional<std::string>("Bearer " + *c.jwt) : std::nullopt);
    const auto lines = takeApiLines();
    EXPECT_TRUE(logged(lines, "JWT source: " + c.source));
    const bool anonymous = c.source == "none";
    // What follows /user/invitation/ is a one-time token, so the log shows stars in its place; the
    // other paths here are logged as they are.
    const std::string shownPath = c.path == "/user/invitation/abc123" ? "/user/invitation/***" : c.path;
    EXPECT_TRUE(logged(lines, "Path: " + shownPath + " (anonymous: " + (anonymous ? "true" : "false") + ")"));
    const std::string full = downstream->seen.back().url();
    // Checks both directions: the warning must be there when a non-anonymous request finds no JWT,
    // which here is only the trailing-slash row, and must be absent otherwise.
    EXPECT_EQ(logged(lines, "WARNING: No JWT available for request to " + full), !anonymous && !c.jwt);
    for (const auto& line : lines) {
      // The prefix "kiosk-" covers all the kiosk JWTs set above and does not match the host
      // kiosk.example.com, which is allowed in a log line.
      for (const char* secret : {"user-core", "kiosk-", "user-logistic", "never-matched"})
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

// One-time tokens in paths and anything in a query never reach the API log.
TEST_F(InterceptorTest, TokensInPathsAndQueriesAreNotLogged) {
  auto interceptor = make();
  for (const char* path :
       {"/user/pr/reset-secret", "/user/invitation/invite-secret/accept", "/short-polling/spsse/stream-secret",
        "/kiosk/sse/kiosk-secret", "/api/chat/sse/chat-secret/x", "/report/video/video-secret", "/report/ng"}) {
    SCOPED_TRACE(path);
    takeApiLines();
    Request r = request(kCore, path);
    r.query.emplace_back("org", rest::QueryValue(std::string("query-secret")));
    send(*interceptor, std::move(r));
    const auto lines = takeApiLines();
    EXPECT_FALSE(lines.empty());
    // Every planted value ends in "-secret", so one search covers the path tokens and the query
    // value; /report/ng has no token and tests the query alone.
    for (const auto& line : lines) EXPECT_EQ(line.find("-secret"), std::string::npos) << line;
  }
}

TEST_F(InterceptorTest, PellamWithoutALogisticUserTakesThePellamKioskJwt) {
  tokens->setKioskJWT(kPellam, "kiosk-pellam");
  // This one must not be chosen: only the logistic server's user JWT may stand in for Pellam's
  // own.
  tokens->setKioskJWT(kLogistic, "kiosk-logistic");
  auto interceptor = make();
  send(*interceptor, request(kPellam, "/hubs"));
  EXPECT_EQ(lastAuthorization(), "Bearer kiosk-pellam");
}

TEST_F(InterceptorTest, SetsJsonHeadersKeepsOthersAndNamesTheAdminOrganization) {
  tokens->setUserJWT(kCore, "user-core");
  auto session = std::make_shared<FakeAdminSession>();
  auto fleet = std::make_shared<FakeCurrentOrganization>();
  fleet->org = std::make_shared<ObservableOrganization>();
  fleet->org->setOrganizationLabel("care-north");
  auto interceptor = make();

  Request r = request(kCore, "/user/authenticate", "POST");
  // Header names match without regard to case, so this value must be replaced, not joined by a
  // second Content-Type: all() below has to give exactly one entry.
  r.headers.add("content-type", "text/plain");
  r.headers.add("X-Trace", "7");
  r.headers.add("Authorization", "Bearer stale");
  send(*interceptor, r);
  auto sent = downstream->seen.back().headers;
  EXPECT_EQ(sent.all("Content-type"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(sent.get("Accept"), "application/json");
  EXPECT_EQ(sent.get("X-Trace"), "7");
  EXPECT_FALSE(sent.has("Authorization"));      // anonymous requests never carry one
  EXPECT_FALSE(sent.has("X-Karvo-Admin-Org"));  // nothing registered

  // Registered only now, after the interceptor has been built and used: it looks these up for each
  // request, so a session that starts later is picked up.
  locator.registerSingleton<AdminSessionInterface>(session);
  locator.registerSingleton<CurrentOrganizationInterface>(fleet);
  struct Case {
    bool admin;
    std::optional<std::string> own;
    std::string current;
    std::optional<std::string> header;
  };
  // The header needs an admin, a current organization with a non-empty label, and a label that
  // differs from the admin's own. An unknown own label (nullopt) counts as different from
  // "care-north", so the header is sent.
  const std::vector<Case> cases{
      {true, "karvo", "care-north", "care-north"},
      {true, std::nullopt, "care-north", "care-north"},
      {true, "care-north", "care-north", std::nullopt},  // own organization
      {true, "karvo", "", std::nullopt},
      {false, "karvo", "care-north", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    session->admin = c.admin;
    session->own = c.own;
    fleet->org->setOrganizationLabel(c.current);
    send(*interceptor, request(kCore, "/kiosk/discover"));  // anonymous ones too
    EXPECT_EQ(downstream->seen.back().headers.get("X-Karvo-Admin-Org"), c.header);
  }
  fleet->org = nullptr;
  send(*interceptor, request(kCore, "/user"));
  EXPECT_FALSE(downstream->seen.back().headers.has("X-Karvo-Admin-Org"));
}

TEST_F(InterceptorTest, A401ClearsTheUserJwtBlocksItAndTheNextRequestFallsBackToTheKioskJwt) {
  tokens->setUserJWT(kCore, "user-core");
  tokens->setKioskJWT(kCore, "kiosk-core");
  auto interceptor = make();
  // "user-core" carries no "exp" claim, so the refusal clears it at once; the next test covers
  // tokens that do carry one.
  downstream->answers = {{401, "{\"message\":\"expired\"}"}};
  auto refused = send(*interceptor, request(kCore, "/user"));
  EXPECT_EQ(refused.statusCode(), 401);  // passed on unchanged
  EXPECT_EQ(refused.bodyString, "{\"message\":\"expired\"}");
  const auto lines = takeApiLines();
  EXPECT_TRUE(logged(lines, "401 Unauthorized - caching JWT for " + kCore + "/user to avoid repeated calls"));
  EXPECT_TRUE(logged(lines, "Clearing expired user JWT for " + kCore));
  EXPECT_FALSE(tokens->getUserJWT(kCore));
  // The block is kept per URL and JWT, so the same URL stays open to another token, as the kiosk
  // JWT going out just below shows.
  EXPECT_TRUE(Jwt401Cache::instance().isJwtCached(kCore + "/user", "user-core"));

  send(*interceptor, request(kCore, "/user"));
  EXPECT_EQ(lastAuthorization(), "Bearer kiosk-core");
  EXPECT_EQ(downstream->seen.size(), 2u);

  // The kiosk JWT refused too: cleared, and the next request goes without authorization.
  downstream->answers = {{401, "{}"}};
  send(*interceptor, request(kCore, "/roomset"));
  EXPECT_FALSE(tokens->getKioskJWT(kCore));
  takeApiLines();
  send(*interceptor, request(kCore, "/roomset"));
  EXPECT_FALSE(lastAuthorization());
  EXPECT_TRUE(logged(takeApiLines(), "WARNING: No JWT available for request to " + kCore + "/roomset"));
}

// A JWT with claims: a refusal clears it only when its "exp" has passed on the installed clock; one still valid
// stays (a server refusing for a while must not end the session), blocked for the URL all the same.
TEST_F(InterceptorTest, A401KeepsAJwtWhoseExpClaimHasNotPassed) {
  // The interceptor judges "exp" by the installed clock, so the fake one must be in place before a
  // request is sent. nowSeconds is read from the same clock, which keeps the offsets below exact.
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock(clock);
  const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
  // A JWT is three parts joined by dots, with the claims in the middle one as base64url. Only that
  // part changes between the cases; the outer two are fixed text.
  const auto jwtExpiringAt = [](std::int64_t exp) {
    const std::string claims = base::json::Json{{"sub", "u"}, {"exp", exp}}.dump();
    return "eyJhbGciOiJIUzI1NiJ9." +
           base::crypto::base64UrlEncode(
               base::crypto::ByteView(reinterpret_cast<const std::uint8_t*>(claims.data()), claims.size())) +
           ".c2ln";
  };
  struct Case {
    std::int64_t exp;
    bool kept;
  };
  // With an expiry one hour ahead the token is kept, one second past it is cleared. The cache is
  // emptied for each case, so the block checked at the end was set by that case.
  for (const auto& c : {Case{nowSeconds + 3600, true}, Case{nowSeconds - 1, false}}) {
    Jwt401Cache::instance().clear();
    const std::string jwt = jwtExpiringAt(c.exp);
    tokens->setUserJWT(kCore, jwt);
    auto interceptor = make();
    downstream->answers = {{401, "{}"}};
    EXPECT_EQ(send(*interceptor, request(kCore, "/short-polling/spsseurl", "POST")).statusCode(), 401);
    EXPECT_EQ(tokens->getUserJWT(kCore).has_value(), c.kept) << c.exp - nowSeconds;
    EXPECT_TRUE(Jwt401Cache::instance().isJwtCached(kCore + "/short-polling/spsseurl", jwt));
  }
}

TEST_F(InterceptorTest, ARequestNamingTheKioskJwtCarriesItAndItsRefusalLeavesTheUserJwt) {
  tokens->setUserJWT(kCore, "user-core");
  tokens->setKioskJWT(kCore, "kiosk-core");
  auto interceptor = make();
  Request named = request(kCore, "/kiosk/sseurl");
  // The choice travels with the request, so the user JWT, which would otherwise come first, is
  // passed over.
  named.jwt = rest::JwtChoice::kiosk;
  send(*interceptor, named);
  EXPECT_EQ(lastAuthorization(), "Bearer kiosk-core");

  downstream->answers = {{401, "{}"}};
  send(*interceptor, named);
  EXPECT_FALSE(tokens->getKioskJWT(kCore));
  EXPECT_EQ(tokens->getUserJWT(kCore), "user-core");
  // Without a kiosk JWT the named request goes without one rather than with the user's.
  send(*interceptor, named);
  EXPECT_FALSE(lastAuthorization());
  // The block on this URL was set for the kiosk JWT, so the user JWT may still go out to it.
  send(*interceptor, request(kCore, "/kiosk/sseurl"));
  EXPECT_EQ(lastAuthorization(), "Bearer user-core");

  // Operations take the choice from the scope they are started in.
  {
    // Leaving the braces destroys the scope and puts the earlier choice back, which the check
    // after them relies on.
    rest::JwtScope kioskOnly(rest::JwtChoice::kiosk);
    EXPECT_EQ(rest::JwtScope::current(), rest::JwtChoice::kiosk);
  }
  EXPECT_EQ(rest::JwtScope::current(), rest::JwtChoice::automatic);
}

TEST_F(InterceptorTest, ABlockedPellamJwtIsAnsweredLocallyWithTheRemainingTime) {
  tokens->setUserJWT(kLogistic, "user-logistic");
  auto interceptor = make();
  downstream->answers = {{401, "{}"}};
  // This request carries the logistic server's user JWT. Pellam's refusal must not end the
  // logistic session, so the JWT is only blocked for this URL.
  send(*interceptor, request(kPellam, "/hubs"));
  EXPECT_EQ(tokens->getUserJWT(kLogistic), "user-logistic");  // a Pellam JWT is not cleared
  // The answer below reports 289 seconds left, which fits a block of 300 seconds: 300 - 10.5 =
  // 289.5, cut down to whole seconds.
  scheduler_.advance(10500ms);
  takeApiLines();

  Request again = request(kPellam, "/hubs");
  again.query = {{"page", "2"}};  // a query string does not escape the block
  auto blocked = send(*interceptor, again);
  EXPECT_EQ(downstream->seen.size(), 1u);  // not sent
  EXPECT_EQ(blocked.statusCode(), 401);
  EXPECT_EQ(blocked.headers().get("content-type"), "application/json");
  // The local answer has text only, with neither a decoded body nor an error object, so a caller
  // must judge it by its status and bodyString.
  EXPECT_FALSE(blocked.body);
  EXPECT_FALSE(blocked.error);
  EXPECT_EQ(base::json::Json::parse(blocked.bodyString),
            (base::json::Json{{"error", "JWT temporarily blocked due to previous 401 error"}, {"remainingTime", 289}}));
  // Compares the whole list: a blocked request logs this one line and none of the usual path or
  // source lines, and its query appears only as "?…".
  EXPECT_EQ(takeApiLines(), std::vector<std::string>{"JWT en cache d'erreur 401 pour " + kPellam +
                                                     "/hubs?… - attente de 289s restantes"});

  // Another path with the same JWT still goes out.
  send(*interceptor, request(kPellam, "/templates"));
  EXPECT_EQ(downstream->seen.size(), 2u);
}

// The stored user JWT was not sent with the request, so the refusal says nothing about it. A
// failed login must not end a session that is already there.
TEST_F(InterceptorTest, A401OnAnAnonymousPathBlocksAndClearsNothing) {
  tokens->setUserJWT(kCore, "user-core");
  auto interceptor = make();
  downstream->answers = {{401, "{}"}};
  send(*interceptor, request(kCore, "/user/authenticate", "POST"));
  EXPECT_EQ(tokens->getUserJWT(kCore), "user-core");
  EXPECT_EQ(Jwt401Cache::instance().size(), 0u);
}

TEST_F(InterceptorTest, ReportsRequestsAnswersAndErrorsToTheMetricsService) {
  NetworkMetricsService::Options mo;
  mo.aliveServers = [] { return std::vector<AliveServer>{}; };
  mo.afterFrame = [](std::function<void()> f) { f(); };
  auto metrics = std::make_shared<NetworkMetricsService>(mo);
  locator.registerSingleton<NetworkMetricsService>(metrics);
  tokens->setUserJWT(kCore, "user-core");
  auto interceptor = make();

  // The four POSTs take the first four answers and the GET takes the -1. The same URL thus gets
  // two metric entries, one for each method: 4 responses with 2 errors for POST, and a single
  // network error for GET.
  downstream->answers = {{204, ""}, {299, ""}, {300, "moved"}, {500, "boom"}, {-1, ""}};
  for (int i = 0; i < 4; ++i) send(*interceptor, request(kCore, "/user", "POST"));
  takeApiLines();
  EXPECT_THROW(send(*interceptor, request(kCore, "/user")), base::net::HttpConnectionError);
  const auto lines = takeApiLines();
  EXPECT_TRUE(logged(lines, "Network error on GET " + kCore + "/user: GET " + kCore + "/user: connection refused"));
  scheduler_.advance(NetworkMetricsService::kTickPeriod);

  // The refused connection counts as a request and as an error but not as a response, hence 5
  // against 4.
  EXPECT_EQ(metrics->totalRequests(), 5);
  EXPECT_EQ(metrics->totalResponses(), 4);
  EXPECT_EQ(metrics->totalErrors(), 3);  // 300, 500 and the network error; 204 and 299 are successes
  const auto* post = metrics->endpointMetrics().get("POST " + kCore + "/user");
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(post->responseCount, 4);
  EXPECT_EQ(post->errorCount, 2);
  const auto* get = metrics->endpointMetrics().get("GET " + kCore + "/user");
  ASSERT_NE(get, nullptr);
  ASSERT_EQ(get->recentErrors.size(), 1u);
  EXPECT_NE(get->recentErrors[0].find("Network error: "), std::string::npos);
}

// Only a request that went out and got no answer says its server is away: one made on a client a restart closed,
// or given up, never reached it.
TEST_F(InterceptorTest, OnlyARequestThatWentOutCanLeaveItsServerUnanswered) {
  NetworkMetricsService::Options mo;
  mo.aliveServers = [] { return std::vector<AliveServer>{{"Core", kCore}}; };
  // The check itself reports the server as alive, so an unanswered server can only come from a
  // failed request.
  mo.aliveCheck = [](std::string) -> base::async::Task<int> { co_return 200; };
  mo.afterFrame = [](std::function<void()> f) { f(); };
  auto metrics = std::make_shared<NetworkMetricsService>(mo);
  locator.registerSingleton<NetworkMetricsService>(metrics);
  tokens->setUserJWT(kCore, "user-core");
  auto interceptor = make();
  scheduler_.runUntilIdle();

  // The closed client and the cancellation come first: after them neither an error nor an
  // unanswered server may be on record. Only the refused connection then changes the state.
  downstream->answers = {{-2, ""}, {-3, ""}, {-1, ""}};
  EXPECT_THROW(send(*interceptor, request(kCore, "/organization")), rest::ClosedClientError);
  EXPECT_THROW(send(*interceptor, request(kCore, "/organization")), base::async::CancelledError);
  scheduler_.advance(NetworkMetricsService::kTickPeriod);
  EXPECT_FALSE(metrics->anyServerUnanswered());
  EXPECT_EQ(metrics->totalErrors(), 0);
  EXPECT_THROW(send(*interceptor, request(kCore, "/organization")), base::net::HttpConnectionError);
  scheduler_.advance(NetworkMetricsService::kTickPeriod);
  EXPECT_TRUE(metrics->anyServerUnanswered());
}

// Error answers may echo what was sent: the log gets the status, the length and a bounded, masked excerpt.
TEST_F(InterceptorTest, FailedAnswersLogTheirStatusAndAMaskedBoundedBody) {
  const std::string longText(600, 'x');
  auto repeat = [](std::string_view text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  struct Case {
    const char* name;
    int status;
    std::string body;
    // The length in this line is that of the body as received, before masking and cutting. Masking
    // goes by key, in upper or lower case: a key containing password, token, JWT or secret loses
    // its whole value, be it text, object, array or null.
    std::string bodyLine;
  };
  // In the last row the body has 27 + 600 + 2 = 629 characters. Masking shortens the start from 27
  // to 23, which leaves room for 512 - 23 = 489 "é" before the cut. The limit counts characters,
  // not bytes, so a letter of two bytes is not split.
  const std::vector<Case> cases{
      {"plain text", 500, "trace", "Response body: status 500, 5 characters: trace"},
      {"secrets at every depth", 400,
       R"({"error":"bad","Password":"hunter2","data":{"accessToken":"tok-1","list":[{"user_JWT":"eyJ.x.y"}],)"
       R"("clientSecret":{"v":"s3"}},"tokens":["a","b"],"passwordHint":null})",
       R"(Response body: status 400, 164 characters: {"error":"bad","Password":"***","data":{"accessToken":"***",)"
       R"("list":[{"user_JWT":"***"}],"clientSecret":"***"},"tokens":"***","passwordHint":"***"})"},
      {"long text is cut", 404, longText,
       "Response body: status 404, 600 characters: " + longText.substr(0, 512) + "…"},
      {"cut after masking, never inside a character", 422, R"({"password":"hunter2","m":")" + repeat("é", 600) + "\"}",
       R"(Response body: status 422, 629 characters: {"password":"***","m":")" + repeat("é", 489) + "…"},
  };
  // None of the cases is a 401, so the JWT set once here lasts for the whole loop.
  tokens->setUserJWT(kCore, "user-core");
  auto interceptor = make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    downstream->answers = {{c.status, c.body}};
    send(*interceptor, request(kCore, "/user"));
    const auto lines = takeApiLines();
    EXPECT_TRUE(logged(lines, "GET " + kCore + "/user -> " + std::to_string(c.status)));
    EXPECT_EQ(logged(lines, "ERROR 500 on " + kCore + "/user"), c.status == 500);
    EXPECT_TRUE(logged(lines, "Request failed with status " + std::to_string(c.status)));
    EXPECT_TRUE(logged(lines, c.bodyLine)) << ::testing::PrintToString(lines);
    for (const auto& line : lines)
      for (const char* secret : {"hunter2", "tok-1", "eyJ.x.y", "s3\""})
        EXPECT_EQ(line.find(secret), std::string::npos);
  }
}

}  // namespace
}  // namespace ulvi::api::test
