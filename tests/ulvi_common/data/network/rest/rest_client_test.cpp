// The REST client core against a loopback FakeServer: sample operations written the way the operation
// groups write theirs.
#include <gtest/gtest.h>

#include <memory>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/sys/clock.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/rest/cache_buster_interceptor.h"
#include "ulvi_common/data/network/rest/http_exception.h"
#include "ulvi_common/data/network/rest/operation.h"

namespace ulvi::rest {
namespace {

using base::async::Task;
using tevra::test::driveGlib;
using tevra::test::FakeServer;
using tevra::test::Reply;

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  // The system proxy stays off, so a request to the loopback address goes straight to the fake
  // server whatever proxy the machine has configured.
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

// Built on first use and alive until the program ends, so each converter made here can refer to
// the same decoder for as long as its client exists.
const CustomJsonDecoder& decoder() {
  static const CustomJsonDecoder d(generatedMapping());
  return d;
}

// The interceptors run in the order given: the first is the outermost, sees the request first and
// the answer last. Leaving the list out gives a client that talks to the server directly.
std::shared_ptr<RestClient> makeClient(std::string baseUrl,
                                       std::vector<std::shared_ptr<Interceptor>> interceptors = {}) {
  return RestClient::create(std::move(baseUrl), loopbackHttp(), std::make_unique<JsonSerializableConverter>(decoder()),
                            std::move(interceptors));
}

// Operations as a group writes them (ulvicore::GetSSEUrlAnswer stays unregistered: json_decoding_test
// relies on it).
struct SampleOperations {
  // Shared with the test, which can close the client and still call through this struct, as the
  // closed client check further down does.
  std::shared_ptr<RestClient> client;

  // A plain function that hands on the task from call, not a coroutine, and so are the other
  // operations here. The call therefore runs while the JwtScope or CancellationScope of its caller
  // is still open. The name in braces has to match a key of the path arguments.
  Task<Response<ulvicore::ULVIResponseBoolean>> userPrTokenGet(std::string token) {
    return client->call<answer::Record<ulvicore::ULVIResponseBoolean>>("GET", "/user/pr/{token}", {{"token", token}});
  }
  // The two empty braces hold the places of the path and query arguments, since the body comes
  // after them.
  Task<Response<ulvicore::ULVIResponseBoolean>> kioskEvPost(ulvicore::ULVIResponseString body) {
    return client->call<answer::Record<ulvicore::ULVIResponseBoolean>>("POST", "/kiosk/ev", {}, {}, body);
  }
  // With RawJson the answer stays a Json value and is not read into a record. The bool goes out as
  // the text false and is not dropped.
  Task<Response<base::json::Json>> adminReportOrganizationsGet() {
    return client->call<answer::RawJson>("GET", "/admin/report/organizations", {}, {{"includeOpenapi", false}});
  }
  // Both arguments are optional, and an empty one leaves its key out of the query altogether:
  // staging without a platform gives environment=staging and nothing more.
  Task<Response<openapi::VersionInfo>> versionGet(std::optional<openapi::VersionGetEnvironment> environment,
                                                  std::optional<std::string> platform) {
    return client->call<answer::Record<openapi::VersionInfo>>(
        "GET", "/version", {}, {{"environment", enumQueryValue(environment)}, {"platform", platform}});
  }
  // The query follows the order of the braces, so query comes before limit. With no query given,
  // limit=20 is the whole string.
  Task<Response<std::vector<openapi::GetSSEUrlAnswer>>> partners(std::optional<std::string> query) {
    return client->call<answer::ListOf<openapi::GetSSEUrlAnswer>>("GET", "/admin/odoo/partners/search", {},
                                                                  {{"query", query}, {"limit", 20}});
  }
};

// Records what passes, in both directions, under a name.
class RecordingInterceptor : public Interceptor {
 public:
  // The log is not owned and has to outlive the interceptor. In these tests it is the fixture's
  // member, which outlives the clients made in the test bodies.
  RecordingInterceptor(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  Task<DynamicResponse> intercept(Chain chain) override {
    // Works on its own copy, so the header added below travels only with the request that is
    // passed on.
    Request request = chain.request();
    // Written before this interceptor adds its header. The content type in the entry tells whether
    // the body had been encoded by the time the request got here.
    log_->push_back(name_ + " > " + request.url() + " ct=" + request.headers.get("content-type").value_or("-"));
    request.headers.add("X-" + name_, "1");
    Task<DynamicResponse> rest = chain.proceed(std::move(request));
    DynamicResponse response = co_await rest;
    // Runs once the inner part of the chain has answered, so these entries come in reverse order
    // of the first ones. A set body means that the answer was already decoded further in.
    log_->push_back(name_ + " < " + std::to_string(response.statusCode()) + (response.body ? " decoded" : " raw"));
    co_return response;
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Answers itself, as the authentication interceptor does for a blocked token.
class BlockingInterceptor : public Interceptor {
 public:
  // The chain is never asked to proceed, so whatever lies further in, the transport included, is
  // skipped.
  Task<DynamicResponse> intercept(Chain) override {
    // Only the HTTP part and the body text are filled in. The decoded body and the error stay
    // empty, which an outer RecordingInterceptor logs as raw.
    DynamicResponse blocked;
    blocked.http.status = 401;
    blocked.http.headers.add("content-type", "application/json");
    blocked.http.body = R"({"error":"JWT temporarily blocked due to previous 401 error","remainingTime":300})";
    blocked.bodyString = blocked.http.body;
    co_return blocked;
  }
};

// GoogleTest makes a new fixture object for each test, so routes, recorded requests and log
// entries do not carry over from one test to the next.
class RestClientTest : public ::testing::Test {
 protected:
  FakeServer server;
  std::vector<std::string> log;
};

TEST_F(RestClientTest, RecordAnswerWithThePathArgumentAsOneSegment) {
  server.route("GET", "/user/pr/*", Reply::json(R"({"data":true,"status":200})"));
  SampleOperations ops{makeClient(server.baseUrl())};
  // The token holds a slash, a question mark and a blank, which would each break the path if sent
  // as they are. They leave as %2F, %3F and %20.
  Response<ulvicore::ULVIResponseBoolean> response = driveGlib(ops.userPrTokenGet("a/b?c d"));
  ASSERT_EQ(server.requests().size(), 1u);
  // The fake server records the path decoded; the URL as sent keeps the one segment.
  EXPECT_EQ(response.http.finalUrl, server.url("/user/pr/a%2Fb%3Fc%20d"));
  EXPECT_TRUE(response.isSuccessful());
  // ASSERT rather than EXPECT, because the next line dereferences the optional and must not run
  // when it is empty.
  ASSERT_TRUE(response.body);
  EXPECT_EQ(response.body->data, true);
  EXPECT_FALSE(response.error);
}

TEST_F(RestClientTest, ADotOrEmptyPathArgumentFailsBeforeAnythingIsSent) {
  // This route would answer any GET, so the empty request list at the end proves that the argument
  // was refused by the client and not by a missing route.
  server.route("GET", "*", Reply::json(R"({"data":true,"status":200})"));
  SampleOperations ops{makeClient(server.baseUrl())};
  // A parent segment, an empty segment, and the parent segment already percent-encoded, which must
  // not slip through as ordinary text.
  for (const char* bad : {"..", "", "%2E%2E"}) {
    SCOPED_TRACE(bad);
    // The operation is started inside the macro, so the check holds whether the exception comes
    // from the call itself or out of the awaited task.
    EXPECT_THROW(driveGlib(ops.userPrTokenGet(bad)), std::invalid_argument);
  }
  EXPECT_TRUE(server.requests().empty());
}

// Records the JWT each request names.
class JwtChoiceRecorder : public Interceptor {
 public:
  std::vector<JwtChoice> seen;
  Task<DynamicResponse> intercept(Chain chain) override {
    // Reads the choice from the request itself, so what is recorded is what an interceptor of the
    // client gets to see.
    seen.push_back(chain.request().jwt);
    co_return co_await chain.proceed(chain.request());
  }
};

TEST_F(RestClientTest, AnOperationStartedInAJwtScopeNamesThatJwt) {
  server.route("GET", "/user/pr/*", Reply::json(R"({"data":true,"status":200})"));
  auto recorder = std::make_shared<JwtChoiceRecorder>();
  SampleOperations ops{makeClient(server.baseUrl(), {recorder})};
  // No scope is open here, so the request carries the automatic choice.
  driveGlib(ops.userPrTokenGet("a"));
  // The scope ends when the lambda returns, before the task is driven. Seeing kiosk below
  // therefore means that the choice was taken while the operation was being started, not when its
  // answer was awaited.
  Task<Response<ulvicore::ULVIResponseBoolean>> named = [&] {
    JwtScope kioskOnly(JwtChoice::kiosk);
    return ops.userPrTokenGet("b");
  }();
  driveGlib(std::move(named));
  EXPECT_EQ(recorder->seen, (std::vector<JwtChoice>{JwtChoice::automatic, JwtChoice::kiosk}));
}

TEST_F(RestClientTest, StatusDecidesBetweenBodyAndError) {
  // The flag body says whether a decoded record is expected, and error holds the exact text
  // expected for a failing status.
  struct Case {
    Reply reply;
    bool successful;
    bool body;
    std::optional<std::string> error;
  };
  // A status from 200 to 299 counts as success: 299 decodes its body, while 300 with the same text
  // does not. A success with empty text has neither body nor error, even at 200. A failing status
  // is not decoded, so the JSON of the 404 comes back as plain text in error.
  const std::vector<Case> cases = {
      {Reply::json(R"({"data":false})"), true, true, std::nullopt},
      {Reply::json("", 204), true, false, std::nullopt},
      {Reply::json("", 200), true, false, std::nullopt},
      {Reply::json(R"({"code":12,"message":"no"})", 404), false, false, R"({"code":12,"message":"no"})"},
      {Reply::text("down", 503), false, false, "down"},
      {Reply::json("{}", 299), true, true, std::nullopt},
      {Reply::json("{}", 300), false, false, "{}"},
  };
  SampleOperations ops{makeClient(server.baseUrl())};
  for (const Case& c : cases) {
    // Each pass registers the same method and path again, and the checks hold only if the newest
    // reply takes the place of the one before.
    server.route("GET", "/user/pr/t", c.reply);
    Response<ulvicore::ULVIResponseBoolean> r = driveGlib(ops.userPrTokenGet("t"));
    EXPECT_EQ(r.statusCode(), c.reply.status);
    EXPECT_EQ(r.isSuccessful(), c.successful) << c.reply.status;
    EXPECT_EQ(r.body.has_value(), c.body) << c.reply.status;
    EXPECT_EQ(r.error, c.error) << c.reply.status;
    // The text as received is kept in each case, decoded or not.
    EXPECT_EQ(r.bodyString, c.reply.body);
  }
}

TEST_F(RestClientTest, ChainOrderBodyEncoderFirstAndDecodedAnswersBack) {
  server.route("POST", "/api/kiosk/ev", Reply::json(R"({"data":true})"));
  // The base URL ends in a slash and the operation path starts with one. They are joined with a
  // single slash, giving /api/kiosk/ev.
  auto client = makeClient(server.url("/api/"), {std::make_shared<RecordingInterceptor>("A", &log),
                                                 std::make_shared<RecordingInterceptor>("B", &log)});
  SampleOperations ops{client};
  ulvicore::ULVIResponseString body{.data = "é"};
  Response<ulvicore::ULVIResponseBoolean> r = driveGlib(ops.kioskEvPost(body));
  EXPECT_EQ(r.body->data, true);
  const std::string url = server.url("/api/kiosk/ev");
  // A already sees the content type, so the body was encoded before the first interceptor ran. B,
  // the inner one, gets the answer back first, and by then it is decoded.
  EXPECT_EQ(log, (std::vector<std::string>{"A > " + url + " ct=application/json", "B > " + url + " ct=application/json",
                                           "B < 200 decoded", "A < 200 decoded"}));
  ASSERT_EQ(server.requests().size(), 1u);
  const auto& seen = server.requests()[0];
  EXPECT_EQ(seen.body, "{\"data\":\"\xC3\xA9\"}");
  EXPECT_EQ(seen.headers.get("content-type"), "application/json");  // no charset added
  EXPECT_TRUE(seen.headers.has("X-A"));
  EXPECT_TRUE(seen.headers.has("X-B"));
}

TEST_F(RestClientTest, AnswerMadeByAnInterceptorIsNotDecodedAndNothingIsSent) {
  // The recorder comes first so that it encloses the blocker and still sees the answer made there.
  auto client = makeClient(
      server.baseUrl(), {std::make_shared<RecordingInterceptor>("A", &log), std::make_shared<BlockingInterceptor>()});
  SampleOperations ops{client};
  Response<ulvicore::ULVIResponseBoolean> r = driveGlib(ops.userPrTokenGet("t"));
  EXPECT_EQ(r.statusCode(), 401);
  EXPECT_FALSE(r.body);
  // A failing answer from the server puts its text into error, as the 404 case above shows. This
  // one did not come through that step, so its text is found only in bodyString.
  EXPECT_FALSE(r.error);
  EXPECT_NE(r.bodyString.find("JWT temporarily blocked"), std::string::npos);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(log.back(), "A < 401 raw");
}

TEST_F(RestClientTest, QueryOrderAbsentArgumentsAndRawJson) {
  // The null between the two objects is dropped even from a raw answer, so two of the three
  // elements are left below.
  server.route("GET", "/admin/report/organizations", Reply::json(R"([{"id":1}, null, {"id":2}])"));
  server.route("GET", "/admin/odoo/partners/search", Reply::json(R"([{"url":"p1"}])"));
  SampleOperations ops{makeClient(server.baseUrl())};

  Response<base::json::Json> orgs = driveGlib(ops.adminReportOrganizationsGet());
  EXPECT_EQ(server.requests().back().query, "includeOpenapi=false");
  ASSERT_TRUE(orgs.body);
  EXPECT_EQ(base::json::dumpJson(*orgs.body), R"([{"id":1},{"id":2}])");

  Response<std::vector<openapi::GetSSEUrlAnswer>> none = driveGlib(ops.partners(std::nullopt));
  EXPECT_EQ(server.requests().back().query, "limit=20");
  Response<std::vector<openapi::GetSSEUrlAnswer>> some = driveGlib(ops.partners("a&b"));
  // The ampersand inside the value is sent as %26, since a bare one would start another argument.
  EXPECT_EQ(server.requests().back().query, "query=a%26b&limit=20");
  ASSERT_TRUE(some.body);
  ASSERT_EQ(some.body->size(), 1u);
  EXPECT_EQ((*some.body)[0].url, "p1");
}

TEST_F(RestClientTest, VersionGetsAFreshCacheBusterLast) {
  // The fake clock stands still until it is advanced, so the interceptor and the expectation read
  // the same millisecond. It is declared before the scope that installs it and is therefore
  // destroyed after that scope.
  base::sys::FakeClock clock;
  base::sys::ScopedClock scoped(clock);
  server.route("GET", "/version", Reply::json(R"({"version":"1.2.3"})"));
  SampleOperations ops{makeClient(server.baseUrl(), {std::make_shared<CacheBusterInterceptor>()})};
  // Reads the clock at each call, so the value expected after the advance is 1500 higher than the
  // first one.
  const auto epochMillis = [&] {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
  };
  (void)driveGlib(ops.versionGet(openapi::VersionGetEnvironment::staging, "linux"));
  EXPECT_EQ(server.requests().back().query, "environment=staging&platform=linux&_t=" + epochMillis());
  clock.advance(std::chrono::milliseconds(1500));
  (void)driveGlib(ops.versionGet(openapi::VersionGetEnvironment::staging, std::nullopt));
  EXPECT_EQ(server.requests().back().query, "environment=staging&_t=" + epochMillis());
}

TEST(CacheBusterTest, OnlyGetRequestsOfVersionAndConfigPaths) {
  base::sys::FakeClock clock;
  base::sys::ScopedClock scoped(clock);
  // Computed once, which is enough because the clock is not advanced in this test.
  const std::string t =
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
  struct Case {
    const char* method;
    const char* path;
    Query query;
    std::string expected;
  };
  // The method has to be GET in capitals, so POST and get pass through unchanged. A matching word
  // may stand inside the path, as in /kiosk/version/latest. A _t already present gets the new
  // value where it stands and is not added a second time.
  const std::vector<Case> cases = {
      {"GET", "/version", {}, "_t=" + t},
      {"GET", "/app/config.json", {{"a", 1}}, "a=1&_t=" + t},
      {"GET", "/kiosk/version/latest", {{"_t", 5}, {"b", 2}}, "_t=" + t + "&b=2"},  // replaced in its place
      {"POST", "/version", {{"a", 1}}, "a=1"},
      {"get", "/version", {}, ""},
      {"GET", "/user", {{"a", 1}}, "a=1"},
  };
  for (const Case& c : cases) {
    Request r;
    r.method = c.method;
    // With version in the base URL, the /user case would gain a _t if the whole URL were searched.
    r.baseUrl = "http://h/version";  // only the operation path counts
    r.path = c.path;
    r.query = c.query;
    EXPECT_EQ(buildQueryString(CacheBusterInterceptor::bust(r).query), c.expected) << c.method << " " << c.path;
  }
}

TEST(CacheBusterTest, InterceptPassesTheBustedRequestOnAndTheAnswerBack) {
  base::sys::FakeClock clock;
  base::sys::ScopedClock scoped(clock);
  // Static so that the lambda below can write to it without a capture.
  static std::string seenQuery;
  // The method is left at its default. The _t expected at the end shows that the default is GET,
  // since other methods get none.
  Request version;
  version.path = "/version";
  // Stands in for the end of the chain: it notes the query it receives and answers 204 without any
  // network.
  Chain chain(version, AnswerType::rawJson(), [](Request r) -> Task<DynamicResponse> {
    seenQuery = buildQueryString(r.query);
    DynamicResponse answer;
    answer.http.status = 204;
    co_return answer;
  });
  CacheBusterInterceptor buster;
  DynamicResponse r = driveGlib(buster.intercept(chain));
  EXPECT_EQ(r.statusCode(), 204);
  EXPECT_EQ(seenQuery, "_t=1767225600000");  // 2026-01-01T00:00:00Z
}

TEST_F(RestClientTest, TransportFailuresAndClosedClientsReachTheCaller) {
  int port = 0;
  {
    // The server picks a port and gives it up at the end of the block, which leaves a port number
    // that very likely nobody listens on.
    FakeServer gone;
    port = gone.port();
  }
  SampleOperations unreachable{makeClient("http://127.0.0.1:" + std::to_string(port))};
  EXPECT_THROW(driveGlib(unreachable.userPrTokenGet("t")), base::net::HttpError);

  auto client = makeClient(server.baseUrl());
  // The test keeps its own reference to the service. The null after close therefore means that the
  // client let go of it, not that the object had died.
  auto holder = std::make_shared<int>(1);
  client->bindService(holder);
  EXPECT_EQ(client->service<int>(), holder);
  client->close();
  EXPECT_TRUE(client->isClosed());
  EXPECT_EQ(client->service<int>(), nullptr);
  EXPECT_EQ(client->httpClient(), nullptr);
  SampleOperations closed{client};
  // A closed client is told apart from an unreachable server: the first gives a logic_error, the
  // second an HttpError.
  EXPECT_THROW(driveGlib(closed.userPrTokenGet("t")), std::logic_error);
  // The base URL is checked when the client is made, so an unsupported scheme or a relative URL
  // fails before there is any operation.
  EXPECT_THROW(makeClient("ftp://h/x"), std::invalid_argument);
  EXPECT_THROW(makeClient("/relative"), std::invalid_argument);
}

TEST_F(RestClientTest, AnOperationStartedInACancellationScopeIsCancelledWithIt) {
  // The reply is held back for 30 seconds, long enough that the request is still open when it is
  // cancelled.
  server.route("GET", "/user/pr/*", Reply::json(R"({"data":true,"status":200})").after(std::chrono::seconds(30)));
  SampleOperations ops{makeClient(server.baseUrl())};
  base::async::CancellationSource source;
  // An optional, so that the task can be started inside the scope's block and still exist after
  // it.
  std::optional<Task<Response<ulvicore::ULVIResponseBoolean>>> sending;
  {
    base::async::CancellationScope scope(source.token());
    sending.emplace(ops.userPrTokenGet("t"));
  }
  // Waits until the server has the request. Without this the cancel could come before anything was
  // sent, and the test would cover another case.
  ASSERT_TRUE(server.waitForRequests(1));
  source.cancel();
  EXPECT_THROW(driveGlib(*sending), base::async::CancelledError);
}

// Answers at once with one canned JSON body, so that only the decode can wait.
class CannedHttp : public base::net::HttpClient {
 public:
  explicit CannedHttp(std::string body) : body_(std::move(body)) {}
  // Finishes without waiting for anything, so a task that is not ready afterwards can only be
  // waiting for the decode.
  Task<base::net::HttpResponse> send(base::net::HttpRequest) override {
    base::net::HttpResponse response;
    response.status = 200;
    response.headers.add("content-type", "application/json");
    response.body = body_;
    co_return response;
  }
  // Without a co_return or co_await this is an ordinary function, so it throws at the call and not
  // out of a task.
  Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest) override {
    throw std::logic_error("no streams");
  }

 private:
  std::string body_;
};

// An answer above 256 KB is parsed and read on a worker and handed back on the loop; a small one inline.
TEST(RestClientDecodeTest, LargeAnswersDecodeOffTheLoop) {
  // Work handed to this scheduler waits until the test drives it, which makes the isReady check
  // below independent of how fast the worker is.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler current(scheduler);
  // One size far below the limit and one above it by the message alone, so the few bytes of JSON
  // around the message do not matter.
  for (const std::size_t size : {std::size_t{1000}, kBackgroundDecodeBytes + 1000}) {
    SCOPED_TRACE(size);
    const std::string message(size, 'm');
    auto client = RestClient::create("http://unused.invalid",
                                     std::make_shared<CannedHttp>(R"({"data":true,"message":")" + message + "\"}"),
                                     std::make_unique<JsonSerializableConverter>(decoder()), {});
    SampleOperations ops{client};
    Task<Response<ulvicore::ULVIResponseBoolean>> task = ops.userPrTokenGet("t");
    EXPECT_EQ(task.isReady(), size < kBackgroundDecodeBytes);  // the large one waits for the worker
    // Runs the scheduler until the task is done. For the large answer this is where the worker's
    // result is taken over.
    Response<ulvicore::ULVIResponseBoolean> response = tevra::test::drive(scheduler, task);
    ASSERT_TRUE(response.body);
    EXPECT_EQ(response.body->data, true);
    EXPECT_EQ(response.body->message->size(), size);
  }
}

TEST(HttpExceptionTest, TextFormHasOneBlankAfterTheComma) {
  EXPECT_EQ(HttpException("Not found", "http://h/x").toString(), "HttpException(Not found, uri=http://h/x)");
}

}  // namespace
}  // namespace ulvi::rest
