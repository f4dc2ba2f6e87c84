/*
 * Runs PlainHttpClient and the whoami probe against an in-memory HTTP client, so no socket is
 * opened. A test sets the public fields of PlainFakeHttp, and openStream then records the request
 * and either refuses it or hands out a FakeStream with the chosen status and body. The assertions
 * look at both ends: the requests kept in `seen` and the result the caller got. Time is moved by
 * hand through the fixture's scheduler_, so a timeout of minutes costs no real waiting. The last
 * test needs no client, as it calls whoamiIdentity directly.
 */
#include "ulvi_common/api/plain_http_client.h"

#include <gtest/gtest.h>

#include "base/async/combinators.h"
#include "base/net/errors.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/whoami_probe.h"

namespace ulvi::api::test {
namespace {

using namespace std::chrono_literals;
using base::net::Headers;
using base::net::HttpRequest;
using base::net::HttpResponse;
using base::net::HttpStream;

// Status and headers, then the body in one piece, or silence until closed when `stall` is set.
class FakeStream final : public HttpStream {
 public:
  FakeStream(int status, std::string body, bool stall) : status_(status), body_(std::move(body)), stall_(stall) {}
  int status() const override { return status_; }
  const std::string& reason() const override { return empty_; }
  const Headers& headers() const override { return headers_; }
  const std::string& finalUrl() const override { return empty_; }
  // The first call gives the whole body, even an empty one, and the next gives nullopt as the end.
  // A stalled stream gives no body at all.
  base::async::Task<std::optional<std::string>> nextChunk() override {
    if (stall_) {
      try {
        // The wait hangs on closed_, so close() ends it at once. The cancellation is swallowed to
        // let the reader see a plain end of body. A day is far beyond the 300 s that the timeout
        // test advances, so the delay cannot run out first.
        co_await base::async::delay(std::chrono::hours(24), closed_.token());
      } catch (const base::async::CancelledError&) {
      }
      co_return std::nullopt;
    }
    if (done_) co_return std::nullopt;
    done_ = true;
    co_return body_;
  }
  // Also sets done_, so a read after closing gives nullopt even if the body was never fetched.
  void close() override {
    done_ = true;
    closed_.cancel();
  }

 private:
  int status_;
  std::string body_;
  bool stall_;
  bool done_ = false;
  std::string empty_;
  Headers headers_;
  base::async::CancellationSource closed_;
};

// Answers every request with `status` and `body` (or stalls after the headers); records the requests.
class PlainFakeHttp final : public base::net::HttpClient {
 public:
  int status = 200;
  std::string body = "{}";
  bool stall = false;
  bool refuse = false;
  std::vector<HttpRequest> seen;

  // Without co_return this is an ordinary function, so it throws at the call itself and not when a
  // task is awaited.
  base::async::Task<HttpResponse> send(HttpRequest) override { throw std::logic_error("send is not used"); }
  base::async::Task<std::unique_ptr<HttpStream>> openStream(HttpRequest request) override {
    // Recorded before `refuse` is looked at, so refused attempts appear in `seen` too.
    seen.push_back(request);
    if (refuse) throw base::net::HttpConnectionError("connection refused");
    co_return std::make_unique<FakeStream>(status, body, stall);
  }
};

class PlainHttpClientTest : public ApiTest {
 protected:
  // Shared with the client under test, so a test can change the answers after the client is built.
  std::shared_ptr<PlainFakeHttp> fake = std::make_shared<PlainFakeHttp>();
};

TEST_F(PlainHttpClientTest, SendsJsonHeadersAndTheUserJwtAndFallsBackToTheKioskJwtOnlyWhenAsked) {
  const std::string core = "https://core.example.com";
  tokens->setKioskJWT(core, "kiosk-jwt");
  PlainHttpClient client(tokens, fake);
  // The kiosk JWT is stored by now, yet a lookup that does not ask for the fallback must not give
  // it.
  EXPECT_EQ(client.jwtFor(core), std::nullopt);
  EXPECT_EQ(client.jwtFor(core, PlainHttpClient::KioskFallback::yes), "kiosk-jwt");
  tokens->setUserJWT(core, "user-jwt");
  EXPECT_EQ(client.jwtFor(core, PlainHttpClient::KioskFallback::yes), "user-jwt");
  EXPECT_EQ(client.jwtFor(core + "/"), std::nullopt);  // exactly that base URL

  (void)run(client.send("POST", core + "/short-polling", client.jwtFor(core), "{}"));
  // A reference into the vector: another request could move the elements and leave it dangling.
  const HttpRequest& sent = fake->seen.back();
  EXPECT_EQ(sent.headers, (std::vector<std::pair<std::string, std::string>>{{"Authorization", "Bearer user-jwt"},
                                                                            {"Accept", "application/json"},
                                                                            {"Content-Type", "application/json"}}));
  EXPECT_EQ(sent.body, "{}");
  // 300000 ms are the same 300 s that the next test crosses in two steps, 299 s and then 1 s.
  EXPECT_EQ(sent.headTimeout, std::chrono::milliseconds(300000));
}

TEST_F(PlainHttpClientTest, AServerThatStallsAfterItsHeadersEndsWithATimeOut) {
  fake->stall = true;
  PlainHttpClient client(tokens, fake);
  auto sending = client.send("GET", "https://core.example.com/roomset/all-for-org", std::nullopt);
  scheduler_.advance(299s);
  EXPECT_FALSE(sending.isReady());
  scheduler_.advance(1s);
  ASSERT_TRUE(sending.isReady());
  EXPECT_THROW(sending.get(), base::net::HttpTimeoutError);
}

TEST_F(PlainHttpClientTest, WhoamiProbeGivesOneResultPerBackendInOrder) {
  const std::string openapi = "https://openapi.example.com";
  const std::string logistic = "https://logistic.example.com";
  tokens->setKioskJWT(openapi, "kiosk-only");  // never used by the probe
  tokens->setUserJWT(logistic, "user-jwt");
  fake->body = R"({"data":{"user":{"email":"ann@example.com","oid":"u1"}}})";
  PlainHttpClient client(tokens, fake);
  const auto results = run(probeWhoamiAllBackends(
      client, {{"ULVICore Servilo", ""}, {"OpenAPI", openapi}, {"ULVICore Logistic", logistic}}));
  // The first two backends end with status 0 and a reason, without a request, which is why `seen`
  // holds one entry for three backends.
  EXPECT_EQ(results, (std::vector<WhoamiResult>{
                         {"ULVICore Servilo", false, 0, std::nullopt, "no url"},
                         {"OpenAPI", false, 0, std::nullopt, "no JWT loaded"},
                         {"ULVICore Logistic", true, 200, "ann@example.com", std::nullopt},
                     }));
  ASSERT_EQ(fake->seen.size(), 1u);
  EXPECT_EQ(fake->seen[0].url, logistic + "/user/whoami");
  // No Content-Type here, unlike the request with a body in the first test.
  EXPECT_EQ(fake->seen[0].headers, (std::vector<std::pair<std::string, std::string>>{
                                       {"Authorization", "Bearer user-jwt"}, {"Accept", "application/json"}}));

  // A server out of reach is a result too, and changes nothing.
  fake->refuse = true;
  const auto refused = run(probeWhoamiAllBackends(client, {{"ULVICore Logistic", logistic}}));
  EXPECT_EQ(refused, (std::vector<WhoamiResult>{{"ULVICore Logistic", true, -1, std::nullopt, "connection refused"}}));
  EXPECT_EQ(tokens->getUserJWT(logistic), "user-jwt");
}

TEST(WhoamiIdentity, ReadsDataOrDataUserByKeyOrder) {
  struct Case {
    const char* body;
    std::optional<std::string> identity;
  };
  // The key decides, not the place in the text: `mail` wins although `oid` comes first. A number
  // is given as text, 42 as "42". An object under `user` is read instead of `data`, hence "bob",
  // but a `user` that is only text is passed over, hence "amy". Other shapes and invalid JSON give
  // nullopt and do not throw.
  const std::vector<Case> cases{
      {R"({"data":{"oid":"o1","mail":"m@x"}})", "m@x"},
      {R"({"data":{"oid":42}})", "42"},
      {R"({"data":{"user":{"userName":"bob"},"username":"ignored"}})", "bob"},
      {R"({"data":[{"username":"x"}]})", std::nullopt},
      {R"({"data":{"user":"text","username":"amy"}})", "amy"},
      {R"([1])", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(whoamiIdentity(c.body), c.identity);
  }
}

}  // namespace
}  // namespace ulvi::api::test
