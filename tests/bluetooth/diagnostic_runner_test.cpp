/*
 * Drives the Bluetooth diagnostic runner from end to end against a scripted fake sensor, with a
 * fake clock and a scheduler that the tests advance by hand, so timeouts of many seconds cost no
 * real time. A test builds a DiagWorld, replaces the replies it cares about, then runs the checks
 * and compares the final list, the requests the sensor received and the log of stream emissions.
 * Replies must be scripted before the run reaches their verb. The last test stands apart and
 * covers URL host extraction alone.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/drive.h"
#include "tevra/services/bluetooth/bt_diagnostic_runner.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"

namespace tevra::services::bluetooth {
namespace {

using base::async::Millis;
using tevra::test::FakeSensor;

const std::string kDiagAddress = "11:22:33:44:55:66";
// The client and the fake sensor are both built with this same value.
const std::string kDiagSecret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// 2026-01-01T00:00:00Z, the fake clock's start.
constexpr long long kNowEpoch = 1767225600;

const char* kGoodIfaces = R"([{"ifname":"eth0","addr_info":[{"family":"inet","local":"10.0.0.5"}]}])";
const char* kGoodReach = R"({"http_code":200,"time_total_ms":120,"time_dns_ms":10,"time_tls_ms":40})";
const char* kReachedRoute = R"({"hops":[{"addr":"192.168.1.1"},{"addr":"10.1.1.1"}],"reached":true})";

// Only the epoch moves with the argument; the date text stays fixed. Expected details therefore
// share one date while the skew differs: clockReply(90) yields epoch 1767225510, which is 90 s
// behind the fake clock.
std::string clockReply(long long behindSeconds) {
  return R"({"epoch":)" + std::to_string(kNowEpoch - behindSeconds) + R"(,"date_utc":"2026-01-01T00:00:00Z"})";
}

// Starts with a good reply for each of the four verbs, so a test overrides just the one it studies
// and the other checks still succeed. The members are initialised before the constructor body
// runs, which is why the body can already script the sensor.
struct DiagWorld : tevra::test::BluetoothFixture {
  DiagWorld() {
    UlviBtClientConfig config;
    config.secret = kDiagSecret;
    client = std::make_shared<UlviBtCommandClient>(kDiagAddress, config);
    reply("ifaces", kGoodIfaces);
    reply("clock", clockReply(0));
    reply("reach", kGoodReach);
    reply("tr", kReachedRoute);
  }
  // Replaces the handler set earlier for the verb and ignores the request's argument, so one
  // "reach" or "tr" reply serves all three hosts. The payload is captured by value because the
  // handler runs long after this call returns.
  void reply(const std::string& verb, std::string payload, bool error = false) {
    sensor.on(verb, [payload, error](const std::string&) { return FakeSensor::Reply{payload, error}; });
  }
  // Each call starts a fresh event log and replaces the previous subscription. A test that needs
  // the first runner's emissions must read them before calling this again.
  std::shared_ptr<BtDiagnosticRunner> makeRunner() {
    auto r = BtDiagnosticRunner::create(client, BtDiagnosticHosts{"openapi.test", "broker.test", "logistic.test"});
    events = std::make_shared<std::vector<std::vector<BtCheck>>>();
    // The listener holds its own shared pointer to this log, so a later makeRunner() that
    // reassigns events cannot redirect or free the vector it writes to.
    auto sink = events;
    // Listening starts before run(), otherwise the initial all-pending emission could be missed.
    subscription = r->stream().listen([sink](const std::vector<BtCheck>& list) { sink->push_back(list); });
    return r;
  }
  // Returns the list by value, so the results outlive the local runner.
  std::vector<BtCheck> runAll() {
    auto r = makeRunner();
    tevra::test::drive(scheduler, r->run());
    settle();
    return r->current();
  }
  // The reference points into the list passed in, so that list must be a named variable that
  // outlives it. An unknown id throws, since there would be no element to refer to.
  static const BtCheck& byId(const std::vector<BtCheck>& list, const std::string& id) {
    for (const auto& c : list)
      if (c.id == id) return c;
    throw std::runtime_error("no check " + id);
  }

  base::sys::FakeClock clock;
  // Declared after clock so that it is destroyed first, while the clock it refers to still exists.
  base::sys::ScopedClock scopedClock{clock};
  FakeSensor sensor{plugin, kDiagAddress, kDiagSecret};
  std::shared_ptr<UlviBtCommandClient> client;
  std::shared_ptr<std::vector<std::vector<BtCheck>>> events;
  base::async::Subscription subscription;
};

// One scripted reply and the outcome of one check that reads it. An empty detail means that only
// the "parse error: " prefix is compared.
struct CheckCase {
  const char* verb;
  std::string reply;
  bool errorReply;
  const char* id;
  BtCheckState state;
  std::string detail;
};

TEST(BtDiagnosticRunnerTest, EachCheckReadsItsReply) {
  // Some rows pin less obvious rules. An inet6 address does not count as an IP, and one interface
  // with an address is enough for success. An epoch of 1767225600.9 gives 0s, so fractions are cut
  // off, not rounded. A curl error wins over HTTP 200. Hops with an empty address or of the wrong
  // type are not counted, so four entries give "2 hops".
  const std::vector<CheckCase> cases = {
      {"ifaces", kGoodIfaces, false, "ifaces", BtCheckState::success, "eth0 10.0.0.5 · wlan0 absent"},
      {"ifaces", R"([{"ifname":"eth0","addr_info":[{"family":"inet6","local":"fe80::1"}]}])", false, "ifaces",
       BtCheckState::failure, "eth0 no IP · wlan0 absent"},
      {"ifaces", R"([{"ifname":"eth0"},{"ifname":"wlan0","addr_info":[{"family":"inet","local":"10.9.9.9"}]}])", false,
       "ifaces", BtCheckState::success, "eth0 no IP · wlan0 10.9.9.9"},
      {"ifaces", R"({"ifname":"eth0"})", false, "ifaces", BtCheckState::failure,
       "parse error: expected a list, got object"},
      {"ifaces", "not json", false, "ifaces", BtCheckState::failure, ""},  // detail checked by prefix below
      {"ifaces", "Unknown verb", true, "ifaces", BtCheckState::failure, "Unknown verb"},
      {"clock", clockReply(0), false, "clock", BtCheckState::success, "2026-01-01T00:00:00Z · 0s skew vs laptop"},
      {"clock", clockReply(45), false, "clock", BtCheckState::warning, "2026-01-01T00:00:00Z · 45s skew vs laptop"},
      {"clock", clockReply(90), false, "clock", BtCheckState::warning, "2026-01-01T00:00:00Z · 1.5min skew vs laptop"},
      {"clock", clockReply(7200), false, "clock", BtCheckState::failure, "2026-01-01T00:00:00Z · 2.0h skew vs laptop"},
      {"clock", R"({"epoch":1767225600.9})", false, "clock", BtCheckState::success, "sensor: ? · 0s skew vs laptop"},
      {"clock", R"({"date_utc":"x"})", false, "clock", BtCheckState::failure, "clock probe returned no epoch"},
      {"reach", R"({"http_code":301,"time_total_ms":80,"time_dns_ms":5,"time_tls_ms":30})", false, "reach_ulvicore_fr",
       BtCheckState::success, "HTTP 301 · 80ms (DNS 5ms · TLS 30ms)"},
      {"reach", R"({"http_code":404,"time_total_ms":80})", false, "reach_openapi", BtCheckState::failure,
       "HTTP 404 · 80ms · check firewall/DNS"},
      {"reach", R"({"http_code":200,"time_total_ms":1,"error":"Could not resolve host"})", false,
       "reach_ulvicore_logistic", BtCheckState::failure, "curl: Could not resolve host"},
      {"tr", R"({"not_installed":true})", false, "tr_openapi", BtCheckState::skipped,
       "traceroute not installed on this firmware"},
      {"tr", R"({"error":"network unreachable"})", false, "tr_openapi", BtCheckState::failure, "network unreachable"},
      {"tr", R"({"hops":[{"addr":"1.1.1.1"},{"addr":""},"x",{"addr":"2.2.2.2"}],"reached":true})", false, "tr_openapi",
       BtCheckState::success, "Reached (2 hops)"},
      {"tr", R"({"hops":"none"})", false, "tr_openapi", BtCheckState::failure, "unexpected payload shape"},
  };
  for (const auto& c : cases) {
    // A new world per row keeps a scripted reply from leaking into the next one.
    DiagWorld w;
    w.reply(c.verb, c.reply, c.errorReply);
    const auto list = w.runAll();
    const auto& check = DiagWorld::byId(list, c.id);
    // Many rows share a check id, so the verb and reply are needed to tell which row failed.
    SCOPED_TRACE(std::string(c.verb) + " " + c.reply);
    EXPECT_EQ(toString(check.state), toString(c.state));
    if (c.detail.empty()) {
      // rfind with position 0 matches only at the start of the text. A missing detail becomes an
      // empty string, which does not match and so fails the expectation.
      EXPECT_EQ(check.detail.value_or("").rfind("parse error: ", 0), 0u) << check.detail.value_or("");
    } else {
      EXPECT_EQ(check.detail, std::optional<std::string>(c.detail));
    }
  }
}

TEST(BtDiagnosticRunnerTest, RunsTheEightChecksInOrderWithTheConfiguredHostsAndStreamsEveryChange) {
  DiagWorld w;
  const auto list = w.runAll();
  // The sensor logs a bare verb, or verb=argument when there is one. The order matters: local
  // checks first, then the three reach checks, then the three traceroutes.
  EXPECT_EQ(w.sensor.requests(),
            (std::vector<std::string>{"ifaces", "clock", "reach=https://openapi.test/alive",
                                      "reach=https://broker.test/alive", "reach=https://logistic.test/alive",
                                      "tr=openapi.test", "tr=broker.test", "tr=logistic.test"}));
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[3].label, "Reach broker.test");
  EXPECT_EQ(list[7].label, "Traceroute logistic.test");
  for (const auto& c : list) EXPECT_TRUE(isFinal(c.state)) << c.id;
  // First all pending, then running and done for each check; the reached routes need no normalisation, but
  // three hop lists are there, so it emits once more.
  ASSERT_EQ(w.events->size(), 1u + 16u + 1u);
  for (const auto& c : w.events->front()) EXPECT_EQ(c.state, BtCheckState::pending);
  // Each emission carries the whole list, so the first change shows up as element 0 of the second
  // snapshot.
  EXPECT_EQ((*w.events)[1][0].state, BtCheckState::running);

  // A second run does nothing.
  const auto before = w.sensor.requests().size();
  // The sensor's log spans both runners. This new runner's first run adds eight requests and its
  // repeat adds none, hence 8 and not 16.
  auto r = w.makeRunner();
  tevra::test::drive(w.scheduler, r->run());
  tevra::test::drive(w.scheduler, r->run());
  EXPECT_EQ(w.sensor.requests().size(), before + 8);
}

TEST(BtDiagnosticRunnerTest, StoppedRoutesSharingTheirFirstHopsLeftTheCustomerEdge) {
  DiagWorld w;
  w.sensor.on("tr", [](const std::string& host) {
    // Two common hops, then each route its own way; none reached.
    std::string hops = R"([{"addr":"192.168.1.1"},{"addr":"10.0.0.1"})";
    // The logistic route gets no extra hop, so it consists of the shared part alone.
    if (host == "openapi.test") hops += R"(,{"addr":"8.8.8.8"})";
    if (host == "broker.test") hops += R"(,{"addr":"9.9.9.9"},{"addr":"7.7.7.7"})";
    return FakeSensor::Reply{R"({"hops":)" + hops + R"(],"reached":false})"};
  });
  const auto list = w.runAll();
  // The first number is the route's own hop count and the second is the length of the prefix
  // common to all routes. Here 3 hops are compared with the 2 shared ones, and the stop becomes a
  // success.
  EXPECT_EQ(DiagWorld::byId(list, "tr_openapi").detail, std::optional<std::string>("Customer edge reached (3/2 hops)"));
  EXPECT_EQ(DiagWorld::byId(list, "tr_ulvicore_fr").detail,
            std::optional<std::string>("Customer edge reached (4/2 hops)"));
  EXPECT_EQ(DiagWorld::byId(list, "tr_ulvicore_logistic").detail,
            std::optional<std::string>("Customer edge reached (2/2 hops)"));
  for (const char* id : {"tr_openapi", "tr_ulvicore_fr", "tr_ulvicore_logistic"})
    EXPECT_EQ(DiagWorld::byId(list, id).state, BtCheckState::success);
  // Before normalising, the last emission still showed them stopping.
  const auto& beforeLast = (*w.events)[w.events->size() - 2];
  EXPECT_EQ(DiagWorld::byId(beforeLast, "tr_openapi").detail, std::optional<std::string>("Stops at hop 3"));

  // One route with hops: nothing to compare, no extra emission.
  DiagWorld one;
  one.sensor.on("tr", [](const std::string& host) {
    if (host == "openapi.test") return FakeSensor::Reply{R"({"hops":[{"addr":"1.1.1.1"}],"reached":false})"};
    return FakeSensor::Reply{R"({"not_installed":true})"};
  });
  const auto l1 = one.runAll();
  EXPECT_EQ(DiagWorld::byId(l1, "tr_openapi").detail, std::optional<std::string>("Stops at hop 1"));
  // One pending emission plus two for each of the eight checks makes 17.
  EXPECT_EQ(one.events->size(), 1u + 16u);
}

TEST(BtDiagnosticRunnerTest, ACheckPastTheGuardFailsThenShowsItsLateResult) {
  DiagWorld w;
  // Another user holds the client's lock for 50 s: "ifaces" waits behind it.
  w.sensor.on("slow", [](const std::string&) { return FakeSensor::Reply{"done"}; });
  // The delay is in force only while the "slow" request goes out. It is reset afterwards so that
  // the diagnostic replies come at once when their turn arrives.
  w.sensor.script.replyDelay = Millis(50000);
  // The 60 s timeout exceeds the 50 s delay, so the holder keeps the lock until its reply comes
  // instead of giving up early.
  auto holder = w.client->runCommand("slow", Millis(60000));
  w.settle();  // the request is out; its reply is due at 50 s
  w.sensor.script.replyDelay = Millis(0);

  auto r = w.makeRunner();
  auto run = r->run();
  // At 35 s the lock is still held for another 15 s, so "ifaces" has had no chance to finish.
  w.scheduler.advance(Millis(35000));
  w.settle();
  EXPECT_EQ(r->current()[0].state, BtCheckState::failure);
  EXPECT_EQ(r->current()[0].detail, std::optional<std::string>("step did not complete in 35s"));
  EXPECT_EQ(r->current()[1].state, BtCheckState::running) << "the run moved on";
  // Driving on passes the 50 s mark, where the lock is freed. The overdue "ifaces" command then
  // completes and its result overwrites the timeout failure.
  tevra::test::drive(w.scheduler, std::move(run));
  tevra::test::drive(w.scheduler, std::move(holder));
  EXPECT_EQ(r->current()[0].state, BtCheckState::success);
  EXPECT_EQ(r->current()[0].detail, std::optional<std::string>("eth0 10.0.0.5 · wlan0 absent"));
}

TEST(BtDiagnosticRunnerTest, ALinkLostMidRunFailsTheRest) {
  DiagWorld w;
  w.sensor.on("clock", [&w](const std::string&) {
    // The sensor goes away while answering: no reply, no reconnection.
    w.plugin.failConnects(kDiagAddress, 1000);
    w.plugin.endRead(*w.sensor.connectionId());
    return FakeSensor::Reply{""};
  });
  const auto list = w.runAll();
  EXPECT_EQ(list[0].state, BtCheckState::success);
  // Starts at 1 because "ifaces" finished before the link went down. The remaining checks must
  // still end in failure with some explanation; its wording is left open.
  for (std::size_t i = 1; i < list.size(); ++i) {
    EXPECT_EQ(list[i].state, BtCheckState::failure) << list[i].id;
    EXPECT_TRUE(list[i].detail.has_value() && !list[i].detail->empty()) << list[i].id;
  }
}

TEST(BtDiagnosticRunnerTest, CancelDuringATracerouteSendsNoFurtherVerbAndDisposeClosesTheStream) {
  DiagWorld w;
  auto r = w.makeRunner();
  bool closed = false;
  // A second listener, used only for its done callback, which tells whether the stream has closed.
  auto doneSub = r->stream().listen([](const std::vector<BtCheck>&) {}, {}, [&closed] { closed = true; });
  // The first traceroute is cancelled while the sensor works on it.
  w.sensor.on("tr", [&r](const std::string&) {
    r->cancel();
    return FakeSensor::Reply{kReachedRoute};
  });
  auto run = r->run();
  tevra::test::drive(w.scheduler, std::move(run));
  w.settle();
  EXPECT_EQ(w.sensor.requests().back(), "tr=openapi.test");
  // Two local checks, three reach checks and the one traceroute already under way make six.
  EXPECT_EQ(w.sensor.requests().size(), 6u);
  EXPECT_EQ(r->current()[5].state, BtCheckState::success) << "the running check completes";
  // Checks that were never started stay pending; cancelling does not mark them failed or skipped.
  EXPECT_EQ(r->current()[6].state, BtCheckState::pending);
  // Cancelling ends the run but leaves the stream open; it is dispose() that closes it.
  EXPECT_FALSE(closed);
  r->dispose();
  w.settle();
  EXPECT_TRUE(closed);
}

TEST(BtDiagnosticRunnerTest, HostOfUrl) {
  EXPECT_EQ(hostOfUrl("https://api.example.com"), "api.example.com");
  EXPECT_EQ(hostOfUrl("http://127.0.0.1:8443/base"), "127.0.0.1");
  // The brackets of an IPv6 host are kept, and the colons inside them are not mistaken for the
  // port separator.
  EXPECT_EQ(hostOfUrl("https://[::1]:80/x"), "[::1]");
}

}  // namespace
}  // namespace tevra::services::bluetooth
