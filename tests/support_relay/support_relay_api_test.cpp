// The relay client's wire format, the instance identifier and the heartbeat, against a loopback broker.
#include "tevra/services/support/support_relay_api.h"

#include <gtest/gtest.h>

#include "base/async/combinators.h"
#include "base/async/completer.h"
#include "base/async/state_error.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/rx/observable.h"
#include "base/storage/preferences_file.h"
#include "base/sys/clock.h"
#include "tests/support/drive.h"
#include "tests/support_relay/support_relay_fixture.h"
#include "tevra/services/discovery/discovered_sensors_store.h"
#include "tevra/services/support/relay_heartbeat_service.h"
#include "tevra/services/support/relay_instance_id_service.h"
#include "tevra/services/support/support_bridge_controller.h"
#include "tevra/services/support/support_relay_watcher.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"

namespace tevra::test::support_relay {
namespace {

using base::async::Millis;
using base::json::Json;
using services::support::RelayHeartbeatService;
using services::support::RelayInstanceIdService;
using services::support::SupportRelayActiveSession;
using services::support::SupportRelayApi;
using services::support::SupportRelaySeenSensor;

class FixedClock final : public base::sys::Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return t; }
  std::chrono::system_clock::time_point t = std::chrono::system_clock::time_point(std::chrono::hours(480000));
};

class SupportRelayApiTest : public SupportRelayWorld {
 protected:
  template <class T>
  T run(base::async::Task<T> task) {
    settle([&] { return task.isReady(); });
    return task.get();
  }
  std::vector<Json> heartbeats() const {
    std::vector<Json> out;
    for (const auto& r : broker.requestsTo("/api/support/relay/heartbeat"))
      out.push_back(base::json::parseJsonLenient(r.body));
    return out;
  }
  FixedClock clock;
  base::sys::Clock* previousClock = base::sys::Clock::setCurrent(&clock);
  ~SupportRelayApiTest() override { base::sys::Clock::setCurrent(previousClock); }
};

TEST_F(SupportRelayApiTest, ProbeAnswers) {
  struct Case {
    Reply reply;
    std::optional<SupportRelayActiveSession> expected;
  };
  const std::vector<Case> cases{
      {Reply::text("", 204), std::nullopt},
      {Reply::json(R"([{"id":"s1"}])"), std::nullopt},
      {Reply::json(R"({"id":"s1","conversationId":"c1","roomId":7,"organizationLabel":null})"),
       SupportRelayActiveSession{"s1", "c1", "7", ""}},
  };
  for (const auto& c : cases) {
    activeReply = c.reply;
    EXPECT_EQ(run(api->getActiveForRelay("a b&c")), c.expected) << c.reply.body;
  }
  EXPECT_EQ(broker.requests().back().query, "relayInstanceId=a%20b%26c");

  activeReply = Reply::text("oops", 500);
  auto failed = api->getActiveForRelay(kRelayId);
  settle([&] { return failed.isReady(); });
  try {
    failed.get();
    ADD_FAILURE() << "a 500 must fail";
  } catch (const services::support::SupportRelayHttpError& e) {
    EXPECT_STREQ(e.what(), "get active-for-relay 500");
    EXPECT_EQ(e.address(), broker.baseUrl());
  }
  activeReply = Reply::text("{broken");
  auto broken = api->getActiveForRelay(kRelayId);
  settle([&] { return broken.isReady(); });
  EXPECT_ANY_THROW(broken.get());
}

TEST_F(SupportRelayApiTest, RequestsCarryTheirHeadersBodiesAndTimeLimit) {
  EXPECT_TRUE(run(api->postHeartbeat(kRelayId, {{"r1", std::nullopt}, {"r2", -70}})));
  const auto hb = broker.requestsTo("/api/support/relay/heartbeat").at(0);
  EXPECT_EQ(hb.body, R"({"relayInstanceId":"relay-7","sensors":[{"roomId":"r1"},{"roomId":"r2","rssi":-70}]})");
  EXPECT_EQ(hb.headers.get("Authorization").value_or(""), "Bearer user-jwt");
  EXPECT_EQ(hb.headers.get("Content-Type").value_or(""), "application/json");

  EXPECT_TRUE(run(api->appendIo("s1", "aGk=", "stdout")));
  EXPECT_EQ(broker.requests().back().body, R"({"contentBase64":"aGk=","kind":"stdout"})");
  EXPECT_TRUE(run(api->closeSession("s1", "error")));
  EXPECT_EQ(broker.requests().back().path, "/api/support/session/s1/close");
  EXPECT_EQ(broker.requests().back().body, R"({"reason":"error"})");

  // An id that is not one path segment never leaves.
  const auto before = broker.requests().size();
  for (const char* id : {"", ".", ".."}) {
    EXPECT_FALSE(run(api->appendIo(id, "", "exit"))) << id;
    EXPECT_FALSE(run(api->closeSession(id, "error"))) << id;
  }
  EXPECT_EQ(broker.requests().size(), before);

  // No token: the content type alone.
  SupportRelayApi anonymous(
      broker.baseUrl(), [] { return std::string(); }, nullptr);
  EXPECT_EQ(anonymous._headers(),
            (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));

  // A broker that does not answer: false after 10 s, and the request is ended.
  broker.route("POST", "/api/support/session/*/close", [](const RecordedRequest&) {
    Reply r = Reply::json("{}");
    r.hold = [](std::function<void()>) {};
    return r;
  });
  auto late = api->closeSession("s1", "error");
  settle([&] { return broker.requestsTo("/api/support/session/s1/close").size() == 2; });
  scheduler.advance(Millis(9999));
  EXPECT_FALSE(late.isReady());
  scheduler.advance(Millis(1));
  settle([&] { return late.isReady(); });
  EXPECT_FALSE(late.get());
}

TEST_F(SupportRelayApiTest, TheIdentifierIsCreatedOnceAndKept) {
  auto prefs = std::make_shared<ulvi::SharedPreferenceHelper>(
      std::make_shared<base::storage::PreferencesFile>(folder / "fresh.json"));
  RelayInstanceIdService first(prefs);
  try {
    (void)first.cached();
    ADD_FAILURE() << "cached before getOrCreate";
  } catch (const base::async::StateError& e) {
    EXPECT_EQ(e.message(), "RelayInstanceIdService.cached read before getOrCreate()");
  }
  auto a = first.getOrCreate();
  auto b = first.getOrCreate();
  const std::string id = drive(scheduler, a);
  EXPECT_EQ(drive(scheduler, b), id);
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_EQ(first.cached(), id);

  // The next run reads it back.
  RelayInstanceIdService next(std::make_shared<ulvi::SharedPreferenceHelper>(
      std::make_shared<base::storage::PreferencesFile>(folder / "fresh.json")));
  EXPECT_EQ(drive(scheduler, next.getOrCreate()), id);

  // An empty stored value is replaced.
  drive(scheduler, prefs->setString(RelayInstanceIdService::kPreferenceKey, ""));
  RelayInstanceIdService emptied(prefs);
  const std::string renewed = drive(scheduler, emptied.getOrCreate());
  EXPECT_EQ(renewed.size(), 36u);
  EXPECT_EQ(prefs->getString(RelayInstanceIdService::kPreferenceKey), renewed);
}

TEST_F(SupportRelayApiTest, TheHeartbeatReportsRoomsWithFreshSignal) {
  // The world's own entry (room-1, Bluetooth, no sample, no rssi detail), then the Part's four cases.
  addEntry("no-room", std::nullopt, "AA:00:00:00:00:01");
  addEntry("empty-oid", std::string(), "AA:00:00:00:00:02");
  addEntry("no-bt", "room-3", "");
  addEntry("fresh", "room-4", "aa:00:00:00:00:04");
  store->recordRssi("aa:00:00:00:00:04", -70);
  clock.t += std::chrono::seconds(10);
  RelayHeartbeatService heartbeat(store, ids, api);
  auto seen = heartbeat._collectVisibleSensors();
  EXPECT_EQ(seen,
            (std::vector<SupportRelaySeenSensor>{{kRoom, std::nullopt}, {"room-3", std::nullopt}, {"room-4", -70}}));
  // 60 s old: the sighting's own integer detail, else nothing.
  clock.t += std::chrono::seconds(50);
  EXPECT_EQ(heartbeat._collectVisibleSensors().back(), (SupportRelaySeenSensor{"room-4", std::nullopt}));
  services::discovery::NearbySensor withDetail;
  services::discovery::DiscoveredSensor bt;
  bt.id = "aa:00:00:00:00:04";
  bt.macAddress = "aa:00:00:00:00:04";
  bt.details = Json{{"rssi", -55}};
  withDetail.bluetoothResult = bt;
  store->addOrUpdateSensor("fresh", withDetail);
  EXPECT_EQ(heartbeat._collectVisibleSensors().back(), (SupportRelaySeenSensor{"room-4", -55}));
}

// The relay client, counting the heartbeats whose answer came back (so virtual time moves only between them).
class AnsweredApi : public SupportRelayApi {
 public:
  using SupportRelayApi::SupportRelayApi;
  base::async::Task<bool> postHeartbeat(std::string id, std::vector<SupportRelaySeenSensor> sensors) override {
    const bool ok = co_await SupportRelayApi::postHeartbeat(std::move(id), std::move(sensors));
    results.push_back(ok);
    co_return ok;
  }
  std::vector<bool> results;
};

TEST_F(SupportRelayApiTest, TheHeartbeatTicksAtOnceThenEveryMinute) {
  auto answered = std::make_shared<AnsweredApi>(
      broker.baseUrl(), [] { return std::string("user-jwt"); }, std::make_shared<base::net::SoupHttpClient>());
  RelayHeartbeatService heartbeat(store, ids, answered);
  auto start = heartbeat.start();
  auto again = heartbeat.start();
  settle([&] { return start.isReady() && again.isReady() && answered->results.size() == 1; });
  EXPECT_EQ(heartbeats().at(0), Json::parse(R"({"relayInstanceId":"relay-7","sensors":[{"roomId":"room-1"}]})"));
  EXPECT_TRUE(logged("[RelayHeartbeat] started (interval=60s)"));
  scheduler.advance(Millis(59999));
  scheduler.runUntilIdle();
  EXPECT_EQ(heartbeats().size(), 1u);
  scheduler.advance(Millis(1));
  settle([&] { return answered->results.size() == 2; });
  scheduler.advance(Millis(60000));
  settle([&] { return answered->results.size() == 3; });
  EXPECT_EQ(heartbeats().size(), 3u) << "one timer for two starts";
  EXPECT_EQ(answered->results, (std::vector<bool>{true, true, true}));

  broker.route("POST", "/api/support/relay/heartbeat", Reply::text("no", 503));
  scheduler.advance(Millis(60000));
  settle([&] { return answered->results.size() == 4; });
  EXPECT_TRUE(logged("[RelayHeartbeat] tick failed (non-2xx)"));
  EXPECT_TRUE(heartbeat.isRunning());

  heartbeat.stop();
  EXPECT_FALSE(heartbeat.hasTimer());
  EXPECT_TRUE(logged("[RelayHeartbeat] stopped"));
  broker.route("POST", "/api/support/relay/heartbeat", Reply::json("{}"));
  scheduler.advance(Millis(120000));
  scheduler.runUntilIdle();
  EXPECT_EQ(heartbeats().size(), 4u);
  auto restart = heartbeat.start();
  settle([&] { return restart.isReady() && answered->results.size() == 5; });
  EXPECT_TRUE(answered->results.back());
}

class HeldIdService : public RelayInstanceIdService {
 public:
  using RelayInstanceIdService::RelayInstanceIdService;
  base::async::Task<std::string> getOrCreate() override {
    if (!released) co_await gate.future();
    co_return kRelayId;
  }
  void release() {
    released = true;
    gate.complete();
  }
  bool released = false;
  base::async::Completer<void> gate;
};

TEST_F(SupportRelayApiTest, TheWatcherFollowsTheLastLoginChange) {
  auto held = std::make_shared<HeldIdService>(preferences);
  auto heartbeat = std::make_shared<RelayHeartbeatService>(store, held, api);
  auto c = makeController(held);
  base::rx::Observable<bool> loggedIn{false, "test.loggedIn"};
  services::support::SupportRelayWatcher watcher([&] { return loggedIn.get(); }, heartbeat, c);
  watcher.start();
  EXPECT_FALSE(watcher.isActive());

  // Login, then logout while the heartbeat waits for the identifier: both end stopped.
  loggedIn.set(true);
  scheduler.runUntilIdle();
  EXPECT_TRUE(logged("[SupportRelay] login detected; starting heartbeat + bridge"));
  loggedIn.set(false);
  scheduler.runUntilIdle();
  held->release();
  settle([&] { return true; });
  pumpGlib([] { return false; }, Millis(20));
  scheduler.runUntilIdle();
  EXPECT_FALSE(heartbeat->isRunning());
  EXPECT_FALSE(heartbeat->hasTimer());
  EXPECT_FALSE(c->isRunning());
  EXPECT_FALSE(c->isListening());
  EXPECT_TRUE(heartbeats().empty());

  // A login that holds: heartbeat at once, the bridge listening; a logout stops both.
  loggedIn.set(true);
  settle([&] { return c->isListening() && heartbeats().size() == 1; });
  EXPECT_TRUE(heartbeat->hasTimer());
  loggedIn.set(false);
  settle([&] { return !c->isRunning(); });
  EXPECT_FALSE(heartbeat->hasTimer());
  EXPECT_FALSE(c->isListening());
  EXPECT_TRUE(logged("[SupportRelay] logout; stopping heartbeat + bridge"));
}

}  // namespace
}  // namespace tevra::test::support_relay
