/*
 * Drives HttpClientWithTimeout over a scripted transport, so answers, silence and stalled bodies
 * can be produced without a network. Each test sets the fake's fields, sends a request through the
 * client, and then checks both the result and the request that the fake recorded. Time-outs run on
 * the fixture's scheduler: a test starts the task, advances the clock and looks at the task before
 * taking its result. The fake and the client live in the fixture and share state within one test,
 * so a flag set early still applies to later sends.
 */
#include "ulvi_common/api/http_client_with_timeout.h"

#include <gtest/gtest.h>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "tests/ulvi_common/api/api_fixture.h"

namespace ulvi::api::test {
namespace {

using namespace std::chrono_literals;
using base::net::Headers;
using base::net::HttpRequest;
using base::net::HttpResponse;
using base::net::HttpStream;

// A stream that gives the canned answer's body in two chunks.
class CannedStream final : public HttpStream {
 public:
  explicit CannedStream(HttpResponse r) : r_(std::move(r)) {
    // Two chunks force the reader to join the body and to add up its size. A body of 99 bytes
    // gives 49 and 50; an empty one gives two empty chunks before the end.
    const auto half = r_.body.size() / 2;
    chunks_ = {r_.body.substr(0, half), r_.body.substr(half)};
  }
  int status() const override { return r_.status; }
  const std::string& reason() const override { return r_.reason; }
  const Headers& headers() const override { return r_.headers; }
  const std::string& finalUrl() const override { return r_.finalUrl; }
  base::async::Task<std::optional<std::string>> nextChunk() override {
    if (next_ >= chunks_.size()) co_return std::nullopt;
    co_return chunks_[next_++];
  }
  // Moving the index to the end makes the next read report the end of the body, so chunks not yet
  // read are dropped.
  void close() override { next_ = chunks_.size(); }

 private:
  HttpResponse r_;
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
};

// Status and headers, then silence until closed.
class StallingStream final : public HttpStream {
 public:
  int status() const override { return 200; }
  const std::string& reason() const override { return reason_; }
  const Headers& headers() const override { return headers_; }
  const std::string& finalUrl() const override { return reason_; }
  // The wait ends when close() cancels the token, and the error is swallowed, so a closed stream
  // looks like a normal end of body. The time-out error that the tests expect must therefore come
  // from the client, not from here.
  base::async::Task<std::optional<std::string>> nextChunk() override {
    try {
      co_await base::async::delay(std::chrono::hours(24), closed_.token());
    } catch (const base::async::CancelledError&) {
    }
    co_return std::nullopt;
  }
  void close() override { closed_.cancel(); }

 private:
  std::string reason_;
  Headers headers_;
  base::async::CancellationSource closed_;
};

// Answers with `canned`, or never when `hang` is set, or stalls after the headers when `stallBody` is
// set; records what it was asked.
class FakeHttp final : public base::net::HttpClient {
 public:
  HttpResponse canned;
  bool hang = false;
  bool stallBody = false;
  std::vector<HttpRequest> seen;

  // Throws so that a client taking this route instead of openStream fails the test at once.
  base::async::Task<HttpResponse> send(HttpRequest) override { throw std::logic_error("send is not used"); }
  base::async::Task<std::unique_ptr<HttpStream>> openStream(HttpRequest request) override {
    // Recorded before any wait, so a test can inspect a request that never gets an answer. The
    // copy leaves request.cancel usable below.
    seen.push_back(request);
    // Hangs until the request is cancelled, as a real client's request would end.
    if (hang) co_await base::async::delay(std::chrono::hours(24), request.cancel);
    if (stallBody) co_return std::make_unique<StallingStream>();
    co_return std::make_unique<CannedStream>(canned);
  }
};

class HttpClientWithTimeoutTest : public ApiTest {
 protected:
  // Sends one request for the canned answer and runs it to its end. X-A is there to show whether
  // the original headers survive, and the final URL differs from the requested one so that a
  // mix-up of the two shows.
  HttpResponse fetch(int status, std::string contentType, std::string body) {
    fake->canned = HttpResponse{status, "Reason", Headers{{"Content-Type", contentType}, {"X-A", "1"}}, body,
                                "https://core.example.com/user"};
    HttpRequest r;
    // A token in the path or the query never reaches the log.
    r.url = "https://core.example.com/kiosk/sse/s3cr3t";
    return run(client.send(r));
  }
  // Must stay declared before client, whose initializer uses it.
  std::shared_ptr<FakeHttp> fake = std::make_shared<FakeHttp>();
  HttpClientWithTimeout client{fake};
};

TEST_F(HttpClientWithTimeoutTest, RewritesCaptivePortalPagesTo511AndPassesEverythingElse) {
  struct Case {
    std::string contentType, body;
    bool portal;
  };
  // The content type decides first: portal-like markup under JSON or with no type passes through.
  // Under an HTML type, a leading html tag counts in either case and after white space, while a
  // doctype needs a further sign such as the form or the script redirect. The plain "Service
  // unavailable" page is therefore kept as a real 503.
  const std::vector<Case> cases{
      {"application/json", "<html><script>window.location='x'</script>", false},
      {"", "<html>", false},
      {"text/html; charset=utf-8", "<html><body>Login</body></html>", true},
      {"TEXT/HTML", " \n\t<HTML lang=en>", true},
      {"text/html", "<!DOCTYPE html><form action=\"/fgtauth?abc\">", true},
      {"text/html", "<!doctype html><script>Window.Location.href='/login'</script>", true},
      {"text/html", "<!DOCTYPE html><p>Service unavailable</p>", false},
      {"text/html", "\xff\xfe<p>not a portal</p>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType + " | " + c.body);
    // Drains lines left from before this case, so the checks below see only what this fetch logs.
    takeApiLines();
    const HttpResponse r = fetch(503, c.contentType, c.body);
    if (c.portal) {
      EXPECT_EQ(r.status, 511);
      EXPECT_EQ(r.reason, "Network Authentication Required (captive portal)");
      // The headers are replaced, not merged: X-A is gone and the type now matches the JSON body.
      EXPECT_EQ(r.headers.entries(), (std::vector<Headers::Entry>{{"content-type", "application/json"}}));
      EXPECT_EQ(r.body,
                "{\"data\":null,\"error\":\"captive_portal\",\"message\":\"Network authentication required (captive "
                "portal blocking the request)\"}");
      // The line names the requested URL with its last segment masked, and the type in lower case
      // without parameters, so "text/html; charset=utf-8" and "TEXT/HTML" log the same text.
      EXPECT_EQ(takeApiLines(),
                std::vector<std::string>{"⚠️ CAPTIVE PORTAL detected on GET https://core.example.com/"
                                         "kiosk/sse/*** (HTTP 503, text/html) — rewriting to 511"});
    } else {
      EXPECT_EQ(r.status, 503);
      EXPECT_EQ(r.reason, "Reason");
      EXPECT_EQ(r.body, c.body);
      EXPECT_EQ(r.headers.get("X-A"), "1");
      EXPECT_TRUE(takeApiLines().empty());
    }
    // Holds for both outcomes: a rewrite keeps the URL the answer came from.
    EXPECT_EQ(r.finalUrl, "https://core.example.com/user");
  }
}

TEST_F(HttpClientWithTimeoutTest, GivesUpAfterThreeHundredSecondsWithoutAnAnswer) {
  fake->hang = true;
  HttpRequest r;
  r.url = "https://core.example.com/user?secret=1";
  auto sending = client.send(r);
  // 299 s leaves the task pending and one more second reaches the 300 s bound exactly, which pins
  // the limit from both sides.
  scheduler_.advance(299s);
  EXPECT_FALSE(sending.isReady());
  scheduler_.advance(1s);
  ASSERT_TRUE(sending.isReady());
  // Caught by hand because the message matters too: the query of the URL must not show up in it.
  try {
    sending.get();
    FAIL() << "no time-out";
  } catch (const base::net::HttpTimeoutError& e) {
    EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
  }
  // The wrapped client was asked to bound the head the same way, and its request was cancelled.
  EXPECT_EQ(fake->seen.at(0).headTimeout, std::chrono::milliseconds(300000));
  // The test cancelled nothing itself, so this token was cancelled by the client when its time ran
  // out.
  EXPECT_TRUE(fake->seen.at(0).cancel.isCancelled());

  // The caller's own token still reaches the wrapped request.
  base::async::CancellationSource caller;
  // The fake still hangs and the clock no longer moves, so only the caller's cancellation can end
  // this second request. It must surface as CancelledError, not as a time-out.
  r.cancel = caller.token();
  auto cancelled = client.send(r);
  caller.cancel();
  EXPECT_THROW(run(std::move(cancelled)), base::async::CancelledError);
  EXPECT_TRUE(fake->seen.at(1).cancel.isCancelled());
}

// The headers arrive at once here, so this covers the wait for the body, which has the same 300 s
// default.
TEST_F(HttpClientWithTimeoutTest, AServerThatStallsAfterItsHeadersEndsWithATimeOut) {
  fake->stallBody = true;
  HttpRequest r;
  r.url = "https://core.example.com/user";
  auto sending = client.send(r);
  scheduler_.advance(299s);
  EXPECT_FALSE(sending.isReady());
  scheduler_.advance(1s);
  ASSERT_TRUE(sending.isReady());
  EXPECT_THROW(sending.get(), base::net::HttpTimeoutError);

  // A request's own bound wins.
  r.bodyTimeout = 5s;
  auto shorter = client.send(r);
  scheduler_.advance(5s);
  ASSERT_TRUE(shorter.isReady());
  EXPECT_THROW(shorter.get(), base::net::HttpTimeoutError);
  EXPECT_EQ(fake->seen.back().bodyTimeout, std::chrono::milliseconds(5000));
}

TEST_F(HttpClientWithTimeoutTest, ABodyOverTheRequestsMaximumIsRefused) {
  fake->canned = HttpResponse{200, "OK", Headers{}, std::string(100, 'x'), "https://core.example.com/big"};
  HttpRequest r;
  r.url = "https://core.example.com/big?token=hidden";
  // The maximum is inclusive: 100 bytes pass at 100 and fail at 99. The canned answer has no
  // length header, so the excess shows only when the second chunk of 50 brings the sum to 100.
  r.maxBodyBytes = 100;
  EXPECT_EQ(run(client.send(r)).body.size(), 100u);
  r.maxBodyBytes = 99;
  try {
    (void)run(client.send(r));
    FAIL() << "a body over the maximum was accepted";
  } catch (const base::net::HttpBodyTooLargeError& e) {
    // The whole query is cut to "?...", which keeps the token out of the message.
    EXPECT_EQ(std::string(e.what()), "GET https://core.example.com/big?...: body larger than the maximum of 99 bytes");
  }
  // Without a bound of its own a request is held to the few megabytes of ordinary answers.
  fake->canned.body.assign(base::net::kDefaultMaxBodyBytes + 1, 'x');
  r.maxBodyBytes.reset();
  EXPECT_THROW((void)run(client.send(r)), base::net::HttpBodyTooLargeError);
  // The same body, one byte over the default, passes once the request asks for the larger bound.
  r.maxBodyBytes = base::net::kDownloadMaxBodyBytes;
  EXPECT_EQ(run(client.send(r)).body.size(), base::net::kDefaultMaxBodyBytes + 1);
}

TEST_F(HttpClientWithTimeoutTest, AClosedClientRefusesRequests) {
  client.close();
  EXPECT_TRUE(client.isClosed());
  HttpRequest r;
  r.url = "https://core.example.com/user";
  // The call and the run are both inside the macro, so the refusal may come from either.
  EXPECT_THROW(run(client.send(r)), std::logic_error);
}

}  // namespace
}  // namespace ulvi::api::test
