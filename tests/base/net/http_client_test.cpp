// SoupHttpClient against loopback FakeServers, on the real GLib loop.
#include <gtest/gtest.h>

#include <chrono>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"

using namespace base::net;
using base::async::CancellationSource;
using base::async::Millis;
using base::async::Scheduler;
using base::async::Task;
using base::async::TimerHandle;
using tevra::test::driveGlib;
using tevra::test::FakeServer;
using tevra::test::RecordedRequest;
using tevra::test::Reply;
using tevra::test::ServerStream;

namespace {

// With the system proxy off, loopback requests go straight to the fake server, whatever the proxy
// settings of the machine running the tests.
SoupHttpClientOptions loopbackOptions() {
  SoupHttpClientOptions o;
  o.useSystemProxy = false;
  return o;
}

// Sets the URL alone; the tests that register GET routes rely on the default method being GET.
HttpRequest get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

// Each test gets a fresh fixture, so the request counts start at zero. Two servers give two
// origins: they share a host but listen on different ports, which is what the cross-origin
// redirect test needs.
class HttpClientTest : public ::testing::Test {
 protected:
  SoupHttpClient client{loopbackOptions()};
  FakeServer a;
  FakeServer b;
};

}  // namespace

TEST_F(HttpClientTest, StatusHeadersBodyAndWhatTheServerSaw) {
  // The same header is added twice in different case: both values must survive, in order, and be
  // found under a third spelling.
  Reply reply = Reply::json(R"({"ok":true})");
  reply.headers.emplace_back("X-Custom", "v1");
  reply.headers.emplace_back("x-custom", "v2");
  a.route("POST", "/api/echo", reply);

  HttpRequest r;
  r.method = "POST";
  // The query has b before a, so a client that sorted or rebuilt the parameters would fail the
  // comparisons below.
  r.url = a.url("/api/echo?b=2&a=1");
  r.headers = {{"Content-Type", "application/json"}, {"X-Req", "1"}};
  r.body = R"({"n":1})";
  HttpResponse resp = driveGlib(client.send(r));

  EXPECT_EQ(resp.status, 200);
  EXPECT_EQ(resp.reason, "OK");
  EXPECT_EQ(resp.body, R"({"ok":true})");
  EXPECT_EQ(resp.headers.get("content-type"), "application/json");
  EXPECT_EQ(resp.headers.all("X-CUSTOM"), (std::vector<std::string>{"v1", "v2"}));
  EXPECT_EQ(resp.finalUrl, a.url("/api/echo?b=2&a=1"));

  ASSERT_EQ(a.requests().size(), 1u);
  const RecordedRequest& seen = a.requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/api/echo");
  EXPECT_EQ(seen.query, "b=2&a=1");
  EXPECT_EQ(seen.headers.get("x-req"), "1");
  EXPECT_EQ(seen.body, R"({"n":1})");
}

TEST_F(HttpClientTest, NotFoundIsAResponseWithItsBody) {
  a.route("GET", "/api/rooms/*", Reply::json(R"({"error":"no such room"})", 404));
  HttpResponse routed = driveGlib(client.send(get(a.url("/api/rooms/9"))));
  EXPECT_EQ(routed.status, 404);
  EXPECT_EQ(routed.body, R"({"error":"no such room"})");

  // No route matches here, so the body is the fake server's own. In both cases a 404 comes back as
  // an ordinary response and does not throw.
  HttpResponse unrouted = driveGlib(client.send(get(a.url("/nothing/here"))));
  EXPECT_EQ(unrouted.status, 404);
  EXPECT_EQ(unrouted.body, "not found");
}

// The slow answers below come after the drive's bound (10 s, itself under the client's default time-outs), so
// only the request's own time-out or cancellation can end the request with the error expected: no wall-clock
// check that a loaded machine could miss.
constexpr Millis kNeverInTime(20000);

TEST_F(HttpClientTest, HeadTimeout) {
  a.route("GET", "/slow", Reply::text("late").after(kNeverInTime));
  HttpRequest r = get(a.url("/slow"));
  // 100 ms runs out long before the 20 s answer and the 10 s bound of the drive, so the error can
  // only come from this limit.
  r.headTimeout = Millis(100);
  EXPECT_THROW(driveGlib(client.send(r)), HttpTimeoutError);
}

TEST_F(HttpClientTest, CancelDuringASlowRequest) {
  a.route("GET", "/slow", Reply::text("late").after(kNeverInTime));
  CancellationSource source;
  HttpRequest r = get(a.url("/slow"));
  r.cancel = source.token();
  auto task = client.send(r);
  // Waits until the server holds the request, so that the cancel hits one in flight. Cancelled any
  // earlier, it could end with the other error type, the one expected further down for a request
  // that never starts.
  ASSERT_TRUE(a.waitForRequests(1));
  source.cancel();
  EXPECT_THROW(driveGlib(task), HttpCancelledError);

  // Cancelled before it starts: nothing is sent.
  EXPECT_THROW(driveGlib(client.send(r)), base::async::CancelledError);
  // Still the one request from the first send: the second used the same, already cancelled token
  // and never reached the server.
  EXPECT_EQ(a.requests().size(), 1u);
}

TEST_F(HttpClientTest, ErrorsNameTheUrlButNoHeaderValue) {
  int port = 0;
  {
    // The inner scope destroys this server at once, which leaves a port number that was just in
    // use but no longer has a listener, so connecting to it fails.
    FakeServer gone;
    port = gone.port();
  }
  HttpRequest r = get("http://127.0.0.1:" + std::to_string(port) + "/x?token=hidden");
  r.headers = {{"Authorization", "Bearer s3cret"}};
  try {
    (void)driveGlib(client.send(r));
    FAIL() << "no error";
  } catch (const HttpConnectionError& e) {
    const std::string what = e.what();
    // Scheme, host, port and path stay in the message to help find the fault. The query is left
    // out as well as the header values, since it can carry a token: "hidden" stands after the "?".
    EXPECT_NE(what.find("http://127.0.0.1:" + std::to_string(port) + "/x"), std::string::npos) << what;
    EXPECT_EQ(what.find("s3cret"), std::string::npos) << what;
    EXPECT_EQ(what.find("hidden"), std::string::npos) << what;
  }
}

TEST_F(HttpClientTest, CrossOriginRedirectDropsCredentials) {
  a.route("GET", "/start", Reply::redirect(302, b.url("/landing")));
  b.route("GET", "/landing", Reply::text("landed"));
  HttpRequest r = get(a.url("/start"));
  r.headers = {{"Authorization", "Bearer s3cret"}, {"Cookie", "c=1"}, {"X-Token", "t"}, {"X-Trace", "keep"}};
  // Written in lower case on purpose: the name must match the X-Token header regardless of case.
  // Authorization and Cookie are dropped without being listed, and X-Trace, which is not listed,
  // goes through.
  r.sensitiveHeaders = {"x-token"};
  HttpResponse resp = driveGlib(client.send(r));

  EXPECT_EQ(resp.status, 200);
  EXPECT_EQ(resp.body, "landed");
  EXPECT_EQ(resp.finalUrl, b.url("/landing"));
  ASSERT_EQ(a.requestsTo("/start").size(), 1u);
  // The first hop still gets the credentials; they are removed only when the redirect leaves the
  // origin.
  EXPECT_EQ(a.requestsTo("/start")[0].headers.get("Authorization"), "Bearer s3cret");
  ASSERT_EQ(b.requestsTo("/landing").size(), 1u);
  const base::net::Headers landed = b.requestsTo("/landing")[0].headers;
  EXPECT_FALSE(landed.has("Authorization"));
  EXPECT_FALSE(landed.has("Cookie"));
  EXPECT_FALSE(landed.has("X-Token"));
  EXPECT_EQ(landed.get("X-Trace"), "keep");
}

TEST_F(HttpClientTest, SameOriginRedirectKeepsCredentials) {
  // The target is a bare path, which resolves against the server that sent it. The origin stays
  // the same, so both Authorization and the header listed as sensitive must be sent again.
  a.route("GET", "/same", Reply::redirect(301, "/landing"));
  a.route("GET", "/landing", Reply::text("here"));
  HttpRequest r = get(a.url("/same"));
  r.headers = {{"Authorization", "Bearer s3cret"}, {"X-Token", "t"}};
  r.sensitiveHeaders = {"X-Token"};
  HttpResponse resp = driveGlib(client.send(r));
  EXPECT_EQ(resp.body, "here");
  EXPECT_EQ(resp.finalUrl, a.url("/landing"));
  ASSERT_EQ(a.requestsTo("/landing").size(), 1u);
  EXPECT_EQ(a.requestsTo("/landing")[0].headers.get("Authorization"), "Bearer s3cret");
  EXPECT_EQ(a.requestsTo("/landing")[0].headers.get("X-Token"), "t");
}

TEST_F(HttpClientTest, PostSeeOtherBecomesGetAndTemporaryRedirectKeepsPost) {
  a.route("POST", "/submit", Reply::redirect(303, "/result"));
  a.route("GET", "/result", Reply::text("done"));
  a.route("POST", "/keep", Reply::redirect(307, "/kept"));
  // Echoes the body, so the reply itself proves that the payload was sent a second time after the
  // 307.
  a.route("POST", "/kept", [](const RecordedRequest& req) { return Reply::text("got " + req.body); });

  HttpRequest post;
  post.method = "POST";
  post.url = a.url("/submit");
  post.headers = {{"Content-Type", "text/plain"}};
  post.body = "payload";
  HttpResponse seeOther = driveGlib(client.send(post));
  EXPECT_EQ(seeOther.body, "done");
  ASSERT_EQ(a.requestsTo("/result").size(), 1u);
  EXPECT_EQ(a.requestsTo("/result")[0].method, "GET");
  EXPECT_EQ(a.requestsTo("/result")[0].body, "");
  // A 303 turns the POST into a GET without a body, so the header describing that body has to go
  // too.
  EXPECT_FALSE(a.requestsTo("/result")[0].headers.has("Content-Type"));

  post.url = a.url("/keep");
  HttpResponse kept = driveGlib(client.send(post));
  EXPECT_EQ(kept.body, "got payload");
  ASSERT_EQ(a.requestsTo("/kept").size(), 1u);
  EXPECT_EQ(a.requestsTo("/kept")[0].method, "POST");
}

TEST_F(HttpClientTest, RedirectLoopEnds) {
  // The route points at itself, so only the client's redirect limit can end the chain: the answer
  // to the tenth redirect is yet another redirect, and that one raises the error.
  a.route("GET", "/loop", Reply::redirect(302, "/loop"));
  EXPECT_THROW(driveGlib(client.send(get(a.url("/loop")))), HttpRedirectError);
  EXPECT_EQ(a.requests().size(), 11u);  // the first and ten redirects
}

TEST_F(HttpClientTest, ParallelRequestsToOneHostRunTogether) {
  // No answer goes out before all eight requests are in: sent one after another, they never would be.
  std::vector<std::shared_ptr<ServerStream>> held;
  // Declared outside the handler so that the handle is still alive when the posted callback runs,
  // after the handler has returned.
  TimerHandle release;
  a.stream("GET", "/poll/*", [&](const RecordedRequest&, std::shared_ptr<ServerStream> s) {
    held.push_back(std::move(s));
    // The first seven calls only store their stream; the eighth schedules the answers for all of
    // them.
    if (held.size() < 8) return;
    // Once the last handler has returned and its head is under way.
    release = Scheduler::current().post([&] {
      for (auto& h : held) {
        h->send("ok");
        h->close();
      }
    });
  });
  std::vector<Task<HttpResponse>> tasks;
  for (int i = 0; i < 8; ++i) tasks.push_back(client.send(get(a.url("/poll/" + std::to_string(i)))));
  // Takes over the tasks and gives one outcome for each, so a single failed request would show up
  // in its own value() below.
  auto all = base::async::whenAll(std::move(tasks));
  auto outcomes = driveGlib(all);
  ASSERT_EQ(outcomes.size(), 8u);
  for (auto& o : outcomes) EXPECT_EQ(o.value().body, "ok");
}

TEST_F(HttpClientTest, WaitForRequests) {
  a.route("GET", "/ping", Reply::text("pong"));
  auto t1 = client.send(get(a.url("/ping")));
  auto t2 = client.send(get(a.url("/ping")));
  EXPECT_TRUE(a.waitForRequests(2));
  // Both requests are already in when this is called, so the task must be ready at once instead of
  // waiting for a further request.
  auto until = a.untilRequests(2);
  EXPECT_TRUE(until.isReady());
  (void)driveGlib(t1);
  (void)driveGlib(t2);
}
