// The demonstration server's fault modes as a plain HTTP client meets them: what a call answers while a fault
// is on, that the same call answers normally once it lifts, the stream faults on one event stream, and the
// control endpoint. Holds and durations run on a manual scheduler; only the loopback I/O runs for real.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "base/async/manual_scheduler.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/net/errors.h"
#include "base/net/line_splitter.h"
#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/take_charge.h"

namespace tevra::demo {
namespace {

using base::async::Millis;
using base::json::Json;
using namespace std::chrono_literals;

// 2026-03-02T09:00:00Z.
constexpr std::int64_t kFaultsNow = 1'772'442'000'000'000;
constexpr const char* kNurse = "infirmier@tilleuls.demo.example";

// The members are public because the table rows' lambdas, Events and openCoreStream all reach into
// the fixture from outside.
class DemoFaultsTest : public ::testing::Test {
 public:
  // The scheduler is made current before the body runs, so the server is built with the manual
  // scheduler in force and its fault timers move only when a test advances it.
  DemoFaultsTest() : onManual(scheduler) { fresh(); }

  // Replaces the server with a new one at the same start time, which drops faults, state and
  // recorded requests. The old one is destroyed before the new one is built. Tokens, room oids and
  // streams taken earlier belong to the old server and must be fetched again.
  void fresh() {
    server.reset();
    DemoServerOptions o;
    o.nowMicros = kFaultsNow;
    // Discards the lines as they come; the control endpoint test reads them through logLines().
    o.log = [](const std::string&) {};
    server = std::make_unique<DemoServer>(o);
  }

  // Runs the loopback I/O and what is due on virtual time until `done`. The bound only catches a hang: a 50 MB
  // answer under the sanitizers on a loaded machine takes well over the default ten seconds.
  bool pump(tevra::test::FunctionRef<bool()> done) {
    return tevra::test::pumpGlib(
        [&] {
          // Due work runs before the check, so a result that the last I/O made ready is seen in
          // the same turn. Virtual time does not advance here: a held answer stays held however
          // long this pumps.
          scheduler.runUntilIdle();
          return done();
        },
        tevra::test::Millis(120'000));
  }
  template <class T>
  T finish(base::async::Task<T>& task) {
    // The task is taken by reference and must stay alive in the caller while this pumps. A hang
    // throws a plain runtime_error, so it cannot pass for the HttpConnectionError some tests
    // expect, while get() rethrows the task's own failure, which those tests rely on.
    if (!pump([&] { return task.isReady(); })) throw std::runtime_error("no answer");
    return task.get();
  }

  base::net::HttpRequest request(std::string method, std::string url, std::string body = {},
                                 std::optional<std::string> bearer = std::nullopt) {
    base::net::HttpRequest req;
    req.method = std::move(method);
    req.url = std::move(url);
    req.body = std::move(body);
    req.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    // Without a bearer no Authorization header is sent at all, as for the login and the stream's
    // GET.
    if (bearer) req.headers.emplace_back("Authorization", "Bearer " + *bearer);
    return req;
  }
  base::net::HttpResponse send(base::net::HttpRequest req) {
    auto task = http->send(std::move(req));
    return finish(task);
  }
  // Returns the login still in flight, so that a test can look at it while the answer is held;
  // login() waits for the end.
  base::async::Task<base::net::HttpResponse> startLogin() {
    return http->send(
        request("POST", server->logisticUrl() + "/user/authenticate",
                Json{{"username", kNurse}, {"password", "demo-pass-27"}, {"organizationLabel", "*"}}.dump()));
  }
  base::net::HttpResponse login() {
    auto task = startLogin();
    return finish(task);
  }
  std::string token() {
    const auto r = login();
    // EXPECT, since ASSERT needs a function returning void. After a bad status the lines below may
    // still throw, which fails the test too.
    EXPECT_EQ(r.status, 200) << r.body;
    return Json::parse(r.body)["data"]["jwt"].get<std::string>();
  }
  // A normal login answer: 200, a JSON body with its token.
  void expectNormalLogin(const std::string& when) {
    const auto r = login();
    EXPECT_EQ(r.status, 200) << when;
    // A body still cut short would throw here, and a "padding" member would show that hugeBodies
    // is still on.
    const Json body = Json::parse(r.body);
    EXPECT_TRUE(body["data"]["jwt"].is_string()) << when;
    EXPECT_FALSE(body.contains("padding")) << when;
  }

  // A sleeping room of the nurse's organization given a new fall, whose take in charge pushes a "room" then an
  // "alert" event on the organization's streams.
  std::string newFall() {
    for (auto& [oid, room] : server->state().rooms)
      if (room.organizationLabel == "tilleuls" && room.condition == Condition::sleeping) {
        // The alert goes straight into the state, without any HTTP call, so it also works while
        // the servers are stopped.
        server->state().raiseAlert(oid, Condition::fall, kFaultsNow);
        return oid;
      }
    throw std::runtime_error("no sleeping room");
  }
  void takeInCharge(const std::string& jwt, const std::string& roomOid) {
    // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
    const auto r = send(request("POST", server->logisticUrl() + "/room/" + roomOid + "/take-in-charge",
                                ulvicore::PostTakeChargeRequest{.notificationId = "n1"}.toJson().dump(), jwt));
    ASSERT_EQ(r.status, 200) << r.body;
  }

  // Declared first and so destroyed last: the client and the server go before the scheduler they
  // run on.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler onManual;
  std::unique_ptr<DemoServer> server;
  std::shared_ptr<base::net::HttpClient> http = [] {
    base::net::SoupHttpClientOptions options;
    // The requests go straight to the loopback servers, whatever proxy the machine has set.
    options.useSystemProxy = false;
    // The hugeBodies answers are read whole here: what is checked is the server's answer, not a client's bound.
    options.maxBodyBytes = base::net::kDownloadMaxBodyBytes;
    return std::make_shared<base::net::SoupHttpClient>(options);
  }();
};

// An event stream as its reader sees it: "room:<oid>" / "alert:<room oid>" / "idle" per event.
class Events {
 public:
  // Keeps a reference to the fixture, whose pump drives each read, so it must not outlive the
  // test.
  Events(DemoFaultsTest& t, std::unique_ptr<base::net::HttpStream> s) : t_(t), stream_(std::move(s)) {}
  std::string next() {
    // A chunk may complete no data line or several. Reading goes on until one event is there, and
    // any further ones stay queued, in order, for later calls.
    while (events_.empty()) {
      auto read = stream_->nextChunk();
      const auto chunk = t_.finish(read);
      // A clean end of the stream throws here and a broken connection throws from finish() above;
      // a test that expects a cut accepts either.
      if (!chunk) throw std::runtime_error("stream ended");
      for (const auto& line : splitter_.push(*chunk)) {
        // Other lines of the frame are skipped. The space that may follow "data:" is left in, as
        // JSON allows leading blanks.
        if (!line.starts_with("data:")) continue;
        const Json m = Json::parse(line.substr(5));
        const auto type = m["type"].get<std::string>();
        // A message of type "room" with oid "A" becomes "room:A", and an alert with roomOid "A"
        // becomes "alert:A". An absent oid leaves the part after the colon empty.
        events_.push_back(type == "idle" ? type : type + ":" + m.value(type == "room" ? "oid" : "roomOid", ""));
      }
    }
    std::string out = events_.front();
    events_.erase(events_.begin());
    return out;
  }

 private:
  DemoFaultsTest& t_;
  std::unique_ptr<base::net::HttpStream> stream_;
  base::net::LineSplitter splitter_;
  std::vector<std::string> events_;
};

// The core server's event stream of "tilleuls", opened as the client opens it (URL first, then the stream).
Events openCoreStream(DemoFaultsTest& t, const std::string& jwt) {
  const auto url =
      t.send(t.request("POST", t.server->logisticUrl() + "/short-polling/spsseurl",
                       Json{{"fingerprint", ""}, {"organizationLabel", "tilleuls"}, {"tool", "tevra"}}.dump(), jwt));
  // The second request carries no token; the url member of the first answer is all that it passes
  // on.
  auto opening = t.http->openStream(t.request(
      "GET", t.server->logisticUrl() + "/short-polling/spsse/" + Json::parse(url.body)["url"].get<std::string>()));
  return Events(t, t.finish(opening));
}

TEST_F(DemoFaultsTest, EachFaultShowsOnACallAndTheCallAnswersNormallyOnceItLifts) {
  struct Row {
    DemoFault fault;
    std::function<void(DemoFaultsTest&)> during;
  };
  // Each row runs on its own server, with its fault set to lift after 5 s of virtual time. A hold
  // must therefore stay below 5 s, or the lifting, not the hold, would let the answer go.
  const Row rows[] = {
      {{.kind = FaultKind::stopped},
       [](DemoFaultsTest& t) { EXPECT_THROW(t.login(), base::net::HttpConnectionError); }},
      {{.kind = FaultKind::holdHeads, .hold = 2s},
       [](DemoFaultsTest& t) {
         auto task = t.startLogin();
         // The hold counts from the moment the request arrives, so time may advance only once the
         // server has recorded it.
         ASSERT_TRUE(t.pump([&] { return !t.server->logisticServer().requests().empty(); }));
         t.scheduler.advance(1900ms);
         int turns = 0;
         // Turns the loop six times, so that an answer sent too early would have the chance to
         // arrive before the check that none has.
         t.pump([&] { return ++turns > 5; });
         EXPECT_FALSE(task.isReady());
         // 1900 ms and 100 ms make up the 2 s hold exactly.
         t.scheduler.advance(100ms);
         EXPECT_EQ(t.finish(task).status, 200);
       }},
      {{.kind = FaultKind::cutBodies},
       [](DemoFaultsTest& t) { EXPECT_THROW(t.login(), base::net::HttpConnectionError); }},
      {{.kind = FaultKind::malformedJson},
       [](DemoFaultsTest& t) {
         const auto r = t.login();
         EXPECT_EQ(r.status, 200);
         EXPECT_FALSE(r.body.empty());
         // Parsing without exceptions gives a discarded value when the text is no JSON.
         EXPECT_TRUE(Json::parse(r.body, nullptr, false).is_discarded());
       }},
      {{.kind = FaultKind::hugeBodies},
       [](DemoFaultsTest& t) {
         const auto r = t.login();
         ASSERT_EQ(r.status, 200);
         EXPECT_GT(r.body.size(), kHugeBodyPadding);
         ASSERT_TRUE(r.body.starts_with(R"({"padding":"xxxx)"));
         // The answer's own members follow the padding, whole.
         const auto end = r.body.find('"', 12);
         // The opening {"padding":" is 12 characters long, so the search starts at the first
         // padding byte and the closing quote must stand exactly kHugeBodyPadding further on.
         ASSERT_EQ(end, 12 + kHugeBodyPadding);
         // Skips the closing quote and the comma, then puts the brace back, so that only the small
         // remainder is parsed and not the 50 MB.
         EXPECT_TRUE(Json::parse("{" + r.body.substr(end + 2))["data"]["jwt"].is_string());
       }},
      {{.kind = FaultKind::unauthorized}, [](DemoFaultsTest& t) { EXPECT_EQ(t.login().status, 401); }},
      {{.kind = FaultKind::emptyAnswers},
       [](DemoFaultsTest& t) {
         const auto r = t.login();
         EXPECT_EQ(r.status, 200);
         EXPECT_TRUE(r.body.empty());
       }},
      {{.kind = FaultKind::serverErrors},
       [](DemoFaultsTest& t) {
         // The fourth call shows that the turn starts over at 500.
         for (int status : {500, 502, 503, 500}) EXPECT_EQ(t.login().status, status);
       }},
      {{.kind = FaultKind::clockAhead},
       [](DemoFaultsTest& t) {
         const auto r = t.login();
         const auto jwt = Json::parse(r.body)["data"]["jwt"].get<std::string>();
         const auto first = jwt.find('.');
         // The token is three parts joined by dots; the claims are the middle one, between the
         // first and the second dot.
         const auto payload =
             base::crypto::base64UrlDecode(jwt.substr(first + 1, jwt.find('.', first + 1) - first - 1));
         const Json claims = Json::parse(std::string(payload.begin(), payload.end()));
         // kFaultsNow is in microseconds and iat in seconds: 1772442000 plus the default offset of
         // two hours, 7200 s, gives 1772449200, which is 11:00 in the Date header below.
         EXPECT_EQ(claims["iat"], kFaultsNow / 1'000'000 + 7200);
         EXPECT_EQ(r.headers.get("Date").value_or(""), "Mon, 02 Mar 2026 11:00:00 GMT");
         // The server's own dates too: the token's end, 12 h after the server's now.
         EXPECT_EQ(Json::parse(r.body)["data"]["expiresAt"], "2026-03-02T23:00:00.000Z");
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(faultKindName(row.fault.kind)));
    fresh();
    // A copy, as the rows are const.
    DemoFault fault = row.fault;
    fault.duration = 5s;
    server->applyFault(fault);
    ASSERT_EQ(server->activeFaults().size(), 1u);
    row.during(*this);
    // Reaches the end of the duration whatever the row advanced before, so the fault lifts by its
    // own timer, without liftFaults().
    scheduler.advance(5s);
    EXPECT_TRUE(server->activeFaults().empty());
    expectNormalLogin("after the fault");
  }
}

TEST_F(DemoFaultsTest, AStoppedServerKeepsItsPortsAndTheAlertsRaisedMeanwhile) {
  const std::string jwt = token();
  const std::string before = server->logisticUrl();
  // An open stream ends with the server.
  Events events = openCoreStream(*this, jwt);
  EXPECT_EQ(events.next(), "idle");

  server->applyFault({.kind = FaultKind::stopped});
  EXPECT_ANY_THROW(events.next());
  EXPECT_THROW(login(), base::net::HttpConnectionError);
  EXPECT_EQ(server->openStreams(), 0);
  // Raised while nothing listens; finding it after the restart shows that the state was kept and
  // went on changing.
  const std::string room = newFall();
  const std::string alertId = *server->state().rooms.at(room).alertId;

  server->liftFaults();
  EXPECT_EQ(server->logisticUrl(), before);
  // Uses the token from before the stop, so this also shows that it is still accepted.
  const auto alerts = send(request(
      "POST", before + "/report/ng_alerts",
      ulvicore::NgAlertsRequest{.org = "tilleuls", .since = "2026-01-01T00:00:00.000Z", .to = ""}.toJson().dump(),
      jwt));
  ASSERT_EQ(alerts.status, 200) << alerts.body;
  EXPECT_NE(alerts.body.find(alertId), std::string::npos);
}

TEST_F(DemoFaultsTest, StreamFaultsSilenceCutRepeatOrReorderTheEventsOfAStream) {
  struct Row {
    FaultKind kind;
    // The events of one take in charge while the fault is on ("cut": the stream ends mid-event).
    std::vector<std::string> during;
  };
  const Row rows[] = {
      {FaultKind::streamSilent, {}},
      {FaultKind::streamDropMidEvent, {"cut"}},
      {FaultKind::streamRepeat, {"room:A", "room:A", "alert:A", "alert:A"}},
      {FaultKind::streamReorder, {"alert:A", "room:A"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(faultKindName(row.kind)));
    fresh();
    const std::string jwt = token();
    Events events = openCoreStream(*this, jwt);
    // The first event is read before the fault goes on, so that what follows can come only from
    // the take in charge.
    ASSERT_EQ(events.next(), "idle");

    server->applyFault({.kind = row.kind});
    const std::string a = newFall();
    takeInCharge(jwt, a);
    for (const auto& expected : row.during) {
      if (expected == "cut") {
        EXPECT_ANY_THROW(events.next());
      } else {
        // Puts the real oid in place of the row's "A": "room:A" is cut after its colon to "room:"
        // and the oid is added.
        EXPECT_EQ(events.next(), expected.substr(0, expected.find(':') + 1) + a);
      }
    }
    server->liftFaults();
    // This stream has ended, so there is nothing left to read on it.
    if (row.kind == FaultKind::streamDropMidEvent) continue;
    // Once lifted, the next events are the next change's, in order and once: nothing of the silence comes late.
    const std::string b = newFall();
    takeInCharge(jwt, b);
    // For streamSilent this is the first read since the fault: had the events of the first room
    // been kept, they would come out here instead.
    EXPECT_EQ(events.next(), "room:" + b);
    EXPECT_EQ(events.next(), "alert:" + b);
  }
}

TEST_F(DemoFaultsTest, TheControlEndpointAppliesListsAndLiftsFaults) {
  const std::string control = server->controlUrl() + "/faults";
  auto r = send(request("POST", control, R"({"kind":"unauthorized","seconds":5,"server":"broker"})"));
  ASSERT_EQ(r.status, 200) << r.body;
  // Still the full 5 s, as virtual time has not moved since the call.
  EXPECT_EQ(Json::parse(r.body), Json::parse(R"([{"kind":"unauthorized","remainingSeconds":5.0,"server":"broker"}])"));
  EXPECT_EQ(send(request("GET", server->brokerUrl() + "/alive")).status, 401);
  // Only the named server is affected.
  EXPECT_EQ(send(request("GET", server->logisticUrl() + "/alive")).status, 200);

  r = send(request("POST", control, R"({"kind":"holdHeads","holdSeconds":1.5})"));
  ASSERT_EQ(r.status, 200) << r.body;
  ASSERT_EQ(server->activeFaults().size(), 2u);
  // Listed first although applied second, which agrees with the enum's order.
  EXPECT_EQ(server->activeFaults()[0].hold, 1500ms);
  scheduler.advance(2s);
  // The control endpoint must answer despite holdHeads on every server: virtual time stands still
  // during send(), so a held answer would never come.
  r = send(request("GET", control));
  // 5 s less the 2 s advanced leaves 3; a fault without a duration has null.
  EXPECT_EQ(Json::parse(r.body), Json::parse(R"([{"kind":"holdHeads","remainingSeconds":null,"server":""},
                                                 {"kind":"unauthorized","remainingSeconds":3.0,"server":"broker"}])"));

  // Bad input names what is wrong and changes nothing.
  struct Bad {
    const char* body;
    const char* says;
  };
  for (const Bad& bad : {Bad{R"({"kind":"thunder"})", "unknown fault kind: thunder"},
                         Bad{R"({"kind":"stopped","seconds":-1})", "seconds"},
                         Bad{R"({"kind":"stopped","holdSeconds":"ten"})", "holdSeconds"},
                         Bad{R"({"kind":"stopped","server":"moon"})", "unknown server: moon"}, Bad{"{", "not JSON"}}) {
    r = send(request("POST", control, bad.body));
    EXPECT_EQ(r.status, 400) << bad.body;
    EXPECT_NE(r.body.find(bad.says), std::string::npos) << r.body;
  }
  // Still the two from before: none of the refused bodies added or lifted one.
  EXPECT_EQ(server->activeFaults().size(), 2u);

  r = send(request("DELETE", control));
  // DELETE lifts every fault and answers with the list that remains, now empty.
  EXPECT_EQ(Json::parse(r.body), Json::array());
  EXPECT_EQ(send(request("GET", server->brokerUrl() + "/alive")).status, 200);
  const auto& lines = server->logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "fault on: unauthorized 5 s, on broker"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "fault lifted: unauthorized"), lines.end());
}

}  // namespace
}  // namespace tevra::demo
