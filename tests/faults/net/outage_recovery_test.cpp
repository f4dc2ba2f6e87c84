// The kiosk after its servers were away for minutes. The kiosk is composed as it runs: the HTTP metrics with
// their /alive checks every 15 s, the logistic and broker fleet pollers and event streams gated by them, the
// logistic poll standing aside for the broker once the migrated organization is current. While the servers
// are stopped the back-off climbs to the top of its ladder; falls are raised and an open one is taken in
// charge on the server, none of it reaching the streams. Once the servers are back, every fall raised during
// and after the outage is on its room within one poll period (plus the /alive check's slack), the one taken in
// charge has left the alert state, and the grid stays right for ten minutes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/sys/clock.h"
#include "tests/faults/support/demo_carer.h"
#include "tests/faults/support/kiosk_demo_fixture.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/services/network_metrics_service.h"

namespace tevra::faults {
namespace {

using base::async::Millis;
using namespace ulvi;
using namespace ulvi::syncer;

constexpr Millis kMinute{60'000};
// An /alive check every 15 s sees the server back; the syncers go on from there.
constexpr Millis kAliveSlack{5'000};

class OutageRecoveryTest : public KioskDemoTest {
 protected:
  void SetUp() override {
    KioskDemoTest::SetUp();
    NetworkMetricsService::Options o;
    o.httpClient = loopbackHttp();
    o.aliveServers = [this] {
      return std::vector<AliveServer>{{"ULVICore Logistic", server->logisticUrl()},
                                      {"ULVICore Broker", server->brokerUrl()}};
    };
    o.scheduler = &scheduler_;
    metrics = std::make_shared<NetworkMetricsService>(o);
    locator.registerSingleton<NetworkMetricsService>(metrics);
  }

  void TearDown() override {
    if (logisticStream) {
      logisticStream->dispose();
      pumpUntil([&] { return logisticStream.use_count() == 1; });
      logisticStream.reset();
    }
    if (logistic) logistic->dispose();
    if (metrics) metrics->stopTimers();
    KioskDemoTest::TearDown();
  }

  bool settled() override { return (!core || !core->sp_loading()) && (!logistic || !logistic->sp_loading()); }

  std::int64_t nowMicros() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(base::sys::Clock::current().now().time_since_epoch())
        .count();
  }

  // The carer on both core instances, their pollers (the logistic one first: its first poll, made before the
  // organization is current, files the rooms first, as on the kiosk) and streams, all behind the metrics.
  void composeKiosk() {
    apiService = signInDemoCarer(*server, tokens, *session);
    ASSERT_FALSE(HasFailure());
    auto login = tevra::test::driveGlib(apiService->logistic()->userAuthenticatePost(
        {.username = "infirmier@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
    ASSERT_EQ(login.statusCode(), 200) << login.bodyString;
    tokens->setUserJWT(server->logisticUrl(), *login.body->data->jwt);
    session->users.set(server->logisticUrl(), *session->users.get(server->brokerUrl()));

    SyncerEnvironment env;
    env.scheduler = &scheduler_;
    env.session = session;
    env.fleetStore = [this] { return fleet; };
    FleetPollServices polls = loopbackPollServices();
    polls.connectionGate = [m = metrics](std::string_view url) { return m->shouldAttemptConnection(url); };
    logistic = UlvicoreSPFleet::create(ULVIAPI{apiService->logistic(), server->logisticUrl(), ULVIAPIType::UlviCore},
                                       tokens, env, polls);
    core = UlvicoreSPFleet::create(ULVIAPI{apiService->broker(), server->brokerUrl(), ULVIAPIType::Broker}, tokens, env,
                                   polls);
    pumpUntil([&] { return settled() && logistic->isInitialized() && core->isInitialized(); });
    for (const auto& org : fleet->organizationList().peek())
      if (org->organizationLabel() == "tilleuls") fleet->setCurrentOrganization(org);
    pumpUntil([&] { return !fleet->roomsGroupedByRoomset().empty(); });
    ASSERT_TRUE(fleet->currentOrganization()->orgIsMigrated());

    sse::EventStreamServices streams;
    useLoopbackStream(streams);
    streams.shouldAttemptConnection = [m = metrics](const std::string& url) { return m->shouldAttemptConnection(url); };
    const int before = server->openStreams();
    logisticStream = sse::UlviCoreSSE::create(
        ULVIAPI{apiService->logistic(), server->logisticUrl(), ULVIAPIType::UlviCore}, tokens, env, streams);
    stream = sse::UlviCoreSSE::create(ULVIAPI{apiService->broker(), server->brokerUrl(), ULVIAPIType::Broker}, tokens,
                                      env, streams);
    ASSERT_TRUE(waitVirtual([&] { return server->openStreams() >= before + 2; }, Millis(10'000)));
  }

  std::shared_ptr<ObservableRoom> shownRoom(const std::string& oid) {
    for (const auto& group : fleet->roomsGroupedByRoomset())
      for (const auto& room : group.rooms)
        if (room->oid() == oid) return room;
    return nullptr;
  }

  // A fall in a quiet shown room not used yet, written and pushed as a raise on the server is.
  std::string raiseFall() {
    const auto room = quietShownRoom(used_);
    if (!room) {
      ADD_FAILURE() << "no quiet room left";
      return "";
    }
    used_.insert(*room->oid());
    const std::string id = server->state().raiseAlert(*room->oid(), tevra::demo::Condition::fall, nowMicros()).id;
    server->publishRoom(*room->oid());
    return id;
  }

  // The room of the alert is in alert with that alert held by a core record, and its card shows it.
  bool alertShown(const std::string& alertId) {
    const auto* alert = server->state().alert(alertId);
    if (!alert) return false;
    const auto room = shownRoom(alert->roomOid);
    if (!room || !tevra::kiosk::isAlertStatus(room->getAlertStatus())) return false;
    const auto best = room->getBest();
    const auto* record = best.room ? std::get_if<ulvicore::Room>(&*best.room) : nullptr;
    bool held = false;
    if (record)
      for (const auto& admission : record->admissionList)
        if (admission.alert && admission.alert->oid == alertId) held = true;
    return held && cardShowsAlert(*room);
  }

  bool alertGone(const std::string& roomOid) {
    const auto room = shownRoom(roomOid);
    return room && !tevra::kiosk::isAlertStatus(room->getAlertStatus()) && !cardShowsAlert(*room);
  }

  std::vector<std::string> missing(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const auto& id : ids)
      if (!alertShown(id)) out.push_back(id);
    return out;
  }

  std::size_t logisticPolls() { return server->logisticServer().requestsTo("/short-polling").size(); }

  std::shared_ptr<NetworkMetricsService> metrics;
  std::shared_ptr<UlvicoreSPFleet> logistic;
  std::shared_ptr<sse::UlviCoreSSE> logisticStream;

 private:
  std::set<std::string> used_;
};

TEST_F(OutageRecoveryTest, EveryFallOfASixMinuteOutageIsShownWithinAPollPeriodOfTheReturnAndStaysRight) {
  composeKiosk();
  ASSERT_FALSE(HasFailure());
  showKioskPage();
  quietTheServer();
  // The logistic poll stands aside for the broker: the migrated organization is current.
  const std::size_t logisticBefore = logisticPolls();
  passVirtual(2 * pollPeriod());
  ASSERT_EQ(logisticPolls(), logisticBefore);

  // Shown before the outage; taken in charge on the server while it lasts.
  const std::string handled = raiseFall();
  const std::string handledRoom = server->state().alert(handled)->roomOid;
  ASSERT_TRUE(waitVirtual([&] { return alertShown(handled); }, pollPeriod()));

  tevra::demo::DemoFault stop;
  stop.kind = tevra::demo::FaultKind::stopped;
  stop.duration = 6 * kMinute;
  server->applyFault(stop);

  std::vector<std::string> raised;
  passVirtual(kMinute);
  raised.push_back(raiseFall());
  passVirtual(2 * kMinute);
  ASSERT_TRUE(server->state().takeInCharge(handledRoom, "night@tilleuls.demo.example", nowMicros()));
  passVirtual(2 * kMinute);
  raised.push_back(raiseFall());
  ASSERT_TRUE(waitVirtual([&] { return server->activeFaults().empty(); }, 2 * kMinute));
  // The back-off climbed while the servers were away.
  const auto health = metrics->healthStatusFor(server->brokerUrl());
  ASSERT_TRUE(health && health->consecutiveErrors >= 6) << metrics->toString();
  const auto back = scheduler_.now();

  const Millis bound = pollPeriod() + kAliveSlack;
  EXPECT_TRUE(waitVirtual([&] { return missing(raised).empty() && alertGone(handledRoom); }, bound))
      << "missing " << ::testing::PrintToString(missing(raised)) << ", taken in charge still shown "
      << !alertGone(handledRoom);

  // A fall 3 min 15 s after the return.
  const Millis sinceBack = std::chrono::duration_cast<Millis>(scheduler_.now() - back);
  passVirtual(Millis(195'000) - sinceBack);
  raised.push_back(raiseFall());
  EXPECT_TRUE(waitVirtual([&] { return alertShown(raised.back()); }, bound)) << raised.back();

  // And the grid stays right.
  std::string wrong;
  for (Millis waited{0}; waited < 10 * kMinute && wrong.empty(); waited += Millis(10'000)) {
    passVirtual(Millis(10'000));
    if (!missing(raised).empty()) wrong = "missing " + ::testing::PrintToString(missing(raised));
    if (!alertGone(handledRoom)) wrong += " the fall taken in charge is back";
    if (!wrong.empty()) wrong += " after " + std::to_string(waited.count() / 1000 + 10) + " s";
  }
  EXPECT_EQ(wrong, "");
}

}  // namespace
}  // namespace tevra::faults
