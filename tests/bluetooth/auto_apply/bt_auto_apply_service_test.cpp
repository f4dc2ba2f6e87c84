#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_service.h"

#include <gtest/gtest.h>

#include "base/async/completer.h"
#include "base/crypto/encoding.h"
#include "base/rx/batch.h"
#include "base/rx/observable_list.h"
#include "engine/messenger.h"
#include "karvo_bluetooth/method_channel_karvo_bluetooth.h"
#include "karvo_bluetooth/print.h"
#include "tests/discovery/discovery_fixture.h"
#include "tests/support/bluetooth/fake_karvo_bluetooth_plugin.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/demo/demo_sensor.h"
#include "tests/support/drive.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/bt_diagnostic_runner.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::bluetooth {
namespace {

using base::async::Millis;
using discovery::NearbySensor;
using discovery::NearbySensorPtr;
using tevra::test::FakeSensor;

const std::string kApplySecret = "a1b2c3d4e5f60718a1b2c3d4e5f60718a1b2c3d4e5f60718a1b2c3d4e5f60718";
const std::string kSensorR1 = "AA:00:00:00:00:01";
const std::string kSensorR3 = "AA:00:00:00:00:03";
const std::string kPasskey = "Sentinel-Psk-4471";

ulvi::CustomizationStatus pendingStatus(std::string oid, std::int64_t type, std::string data,
                                        std::vector<std::pair<std::string, std::string>> implByRoom) {
  ulvi::CustomizationStatus s;
  s.oid = oid;
  s.name = "Wi-Fi " + oid;
  s.type = type;
  s.data = std::move(data);
  std::vector<ulvi::CustomizationInstallationRequestImplementation> impls;
  for (auto& [id, room] : implByRoom) {
    ulvi::CustomizationInstallationRequestImplementation i;
    i.id = id;
    i.roomId = room;
    i.status = 1;
    impls.push_back(i);
  }
  s.implementations = impls;
  return s;
}

std::string keyfile() {
  return ulvi::NetworkConfigCustomization::buildNmConnection(
      "Residence", ulvi::NetworkConfigCustomization::createWpaWifiConfig("Residence-Staff", kPasskey));
}

struct Report {
  std::string id;
  bool success;
  std::optional<std::string> description;
};

// The discovery test world (organization "care": r1 "ulvi-r1", r3 "ulvi-r3"), the fake plug-in on its loop,
// a sensor for each of those rooms, and the service over statuses and sightings the test fills directly.
struct ApplyWorld : discovery::test::DiscoveryWorld {
  ApplyWorld() {
    previousSink = karvo_bluetooth::setPrintSink([this](std::string_view line) { printed.emplace_back(line); });
    platform = karvo_bluetooth::MethodChannelKarvoBluetooth::create(messenger.app());
    previousPlatform = karvo_bluetooth::KarvoBluetoothPlatform::setInstance(platform);
    environment.set("ENABLE_SMART_PRINT", "true");
    environment.set("TEVRA_BT_TRACE_CONTENT", "true");
    environment.set("ENABLE_LOG_USER", "true");
    previousLogger = ulvi::Logger::setInstance(&logger);
    for (auto* s : {&sensor1, &sensor3}) {
      s->on("sw", [this, s](const std::string& a) {
        sent.push_back((s == &sensor1 ? "r1 sw=" : "r3 sw=") + a);
        return FakeSensor::Reply{"ok"};
      });
      s->on("tw", [this](const std::string& a) {
        sent.push_back("tw=" + a);
        return FakeSensor::Reply{twAnswer};
      });
      s->on("bash", [this](const std::string& a) {
        sent.push_back("bash=" + a);
        return FakeSensor::Reply{"Connection successfully activated (D-Bus active path: /org/x/1)"};
      });
    }
    BtAutoApplyService::Services s;
    s.bluetoothSensors = [this] { return sightings.items(); };
    s.statuses = [this] { return statuses.items(); };
    s.organization = [this] { return care; };
    s.reloadStatuses = [this]() -> base::async::Task<void> {
      ++reloads;
      co_return;
    };
    s.markApplied = [this](std::string id, bool ok, std::optional<std::string> d) -> base::async::Task<bool> {
      reports.push_back(Report{id, ok, d});
      co_return true;
    };
    s.pool = pool;
    s.alertSound = [this] { ++beeps; };
    s.translate = [](const std::string& key) { return key + ":{err}"; };
    s.now = [this] { return clock.now(); };
    service = std::make_unique<BtAutoApplyService>(std::move(s));
  }
  ~ApplyWorld() {
    service.reset();
    settle();
    ulvi::Logger::setInstance(previousLogger);
    karvo_bluetooth::KarvoBluetoothPlatform::setInstance(previousPlatform);
    platform.reset();
    settle();
    karvo_bluetooth::setPrintSink(std::move(previousSink));
  }
  void see(const std::string& address, const std::string& deviceName) {
    discovery::DiscoveredSensor d;
    d.id = address;
    d.hostname = deviceName;
    d.macAddress = address;
    d.serviceType = "bluetooth";
    auto entry = std::make_shared<const NearbySensor>(NearbySensor{.bluetoothResult = d});
    base::rx::runInAction([&] { sightings.push_back(entry); });
  }
  void setStatuses(std::vector<ulvi::CustomizationStatus> list) {
    base::rx::runInAction([&] {
      statuses.clear();
      for (auto& s : list) statuses.push_back(std::move(s));
    });
  }
  // Starts watching; the prompt answers `answer` at once and records what it was asked.
  void startAnswering(std::optional<bool> answer) {
    service->start(
        [this, answer](std::string host, std::string cfg) -> base::async::Task<std::optional<bool>> {
          prompts.push_back(host + " / " + cfg);
          co_return answer;
        },
        [this](std::string message, bool ok) { outcomes.push_back((ok ? "ok " : "failed ") + message); });
  }
  void run() { scheduler.advance(Millis(1000)); }

  base::sys::FakeEnvironment environment;
  base::sys::ScopedEnvironment scopedEnvironment{environment};
  engine::Messenger messenger{scheduler};
  tevra::test::FakeKarvoBluetoothPlugin plugin{messenger.platform()};
  std::shared_ptr<karvo_bluetooth::MethodChannelKarvoBluetooth> platform;
  std::shared_ptr<karvo_bluetooth::KarvoBluetoothPlatform> previousPlatform;
  karvo_bluetooth::PrintSink previousSink;
  std::vector<std::string> printed;
  ulvi::Logger logger{scheduler};
  ulvi::Logger* previousLogger = nullptr;
  FakeSensor sensor1{plugin, kSensorR1, kApplySecret};
  FakeSensor sensor3{plugin, kSensorR3, kApplySecret};
  std::string twAnswer = "Connection successfully activated";
  std::shared_ptr<BtClientStore> pool = std::make_shared<BtClientStore>([](const std::string& address) {
    UlviBtClientConfig c;
    c.secret = kApplySecret;
    return std::make_shared<UlviBtCommandClient>(address, c);
  });
  base::rx::ObservableList<NearbySensorPtr> sightings;
  base::rx::ObservableList<ulvi::CustomizationStatus> statuses;
  std::vector<std::string> sent, prompts, outcomes;
  std::vector<Report> reports;
  int reloads = 0;
  int beeps = 0;
  std::unique_ptr<BtAutoApplyService> service;
};

TEST(BtAutoApplyServiceTest, ASensorInRangeIsPromptedAndItsKeyfileInstalledAndReported) {
  ApplyWorld w;
  w.setStatuses(
      {pendingStatus("c-type3", 3, "{}", {{"i-3", "r1"}}), pendingStatus("c-wifi", 2, keyfile(), {{"impl-1", "r1"}})});
  w.startAnswering(true);
  w.see("AA:00:00:00:00:99", "ulvi-nowhere");  // no room has that host name
  w.run();
  EXPECT_TRUE(w.prompts.empty());
  w.see(kSensorR1, "ulvi-r1");
  w.run();
  EXPECT_EQ(w.prompts, (std::vector<std::string>{"ulvi-r1 / Wi-Fi c-wifi"})) << "type 3 is never offered";
  EXPECT_EQ(w.beeps, 1);
  ASSERT_EQ(w.sent.size(), 1u);
  const std::string& line = w.sent[0];
  EXPECT_EQ(line.rfind("bash=timeout 90s bash -c ", 0), 0u) << line;
  EXPECT_NE(line.find(base::crypto::base64Encode(keyfile())), std::string::npos) << "the keyfile travels as Base64";
  EXPECT_NE(line.find("nmcli connection up id"), std::string::npos);
  ASSERT_EQ(w.reports.size(), 1u);
  EXPECT_EQ(w.reports[0].id, "impl-1");
  EXPECT_TRUE(w.reports[0].success);
  EXPECT_EQ(w.reports[0].description, std::nullopt);
  EXPECT_EQ(w.reloads, 1);
  EXPECT_EQ(w.outcomes, (std::vector<std::string>{"ok sotra.bt_auto_apply.outcome.success:"}));
  EXPECT_EQ(w.service->lastOutcome(), std::optional<std::string>("sotra.bt_auto_apply.outcome.success:"));
  EXPECT_FALSE(w.service->isBusy());
  EXPECT_EQ(w.pool->refCount(kSensorR1), 0);
  w.advance(30000);
  EXPECT_EQ(w.service->lastOutcome(), std::nullopt);
  // The passkey is in no trace and no log line, though content traces were on.
  ASSERT_FALSE(w.printed.empty());
  for (const auto& p : w.printed) EXPECT_EQ(p.find(kPasskey), std::string::npos) << p;
  for (const auto& e : w.logger.logHistory())
    EXPECT_EQ(e.fullMessage.find(kPasskey), std::string::npos) << e.fullMessage;
}

TEST(BtAutoApplyServiceTest, JsonConfigurationsGoAsOneLineSwThenTw) {
  struct Case {
    std::string data;
    std::string twAnswer;
    std::vector<std::string> sent;
    bool success;
    std::optional<std::string> description;
  };
  const std::vector<Case> cases = {
      {"{\n  \"SSID\": \"Home\",\n  \"psk\": \"" + kPasskey + "\"\n}",
       "Connection successfully activated",
       {R"(r1 sw={"SSID":"Home","psk":")" + kPasskey + R"("})", "tw=Home"},
       true,
       std::nullopt},
      {R"({"ssid":"Low"})",
       "Error: no network with SSID 'Low'",
       {R"(r1 sw={"ssid":"Low"})", "tw=Low"},
       false,
       "Error: no network with SSID 'Low'"},
      {R"({"hidden":true})", "", {R"(r1 sw={"hidden":true})"}, true, std::nullopt},  // no SSID: sw alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    ApplyWorld w;
    w.twAnswer = c.twAnswer;
    w.setStatuses({pendingStatus("c1", 1, c.data, {{"impl-9", "r1"}})});
    w.startAnswering(true);
    w.see(kSensorR1, "ulvi-r1");
    w.run();
    EXPECT_EQ(w.sent, c.sent);
    ASSERT_EQ(w.reports.size(), 1u);
    EXPECT_EQ(w.reports[0].success, c.success);
    EXPECT_EQ(w.reports[0].description, c.description);
    EXPECT_EQ(w.pool->refCount(kSensorR1), 0);
  }
}

TEST(BtAutoApplyServiceTest, AKeyfileWithoutWiFiFailsWithoutSendingAnything) {
  ApplyWorld w;
  w.setStatuses({pendingStatus("c-eth", 2, "[connection]\nid=Wired\ntype=ethernet\n", {{"impl-e", "r1"}})});
  w.startAnswering(true);
  w.see(kSensorR1, "ulvi-r1");
  w.run();
  EXPECT_TRUE(w.sent.empty());
  ASSERT_EQ(w.reports.size(), 1u);
  EXPECT_FALSE(w.reports[0].success);
  EXPECT_EQ(w.reports[0].description, std::optional<std::string>("sw failed: no Wi-Fi configuration in customization"));
  EXPECT_EQ(w.outcomes, (std::vector<std::string>{
                            "failed sotra.bt_auto_apply.outcome.sw_failed:no Wi-Fi configuration in customization"}));
}

TEST(BtAutoApplyServiceTest, ASkippedOfferWaitsAnHourWhileOtherRoomsAreStillOffered) {
  ApplyWorld w;
  w.setStatuses({pendingStatus("c1", 1, R"({"SSID":"Home"})", {{"impl-1", "r1"}, {"impl-3", "r3"}})});
  w.startAnswering(false);
  w.see(kSensorR1, "ulvi-r1");
  w.run();
  EXPECT_EQ(w.prompts.size(), 1u);
  EXPECT_TRUE(w.sent.empty());
  EXPECT_TRUE(w.reports.empty());

  // A new sighting scans again: r1 is snoozed, r3 is offered.
  w.see(kSensorR3, "ulvi-r3");
  w.run();
  EXPECT_EQ(w.prompts, (std::vector<std::string>{"ulvi-r1 / Wi-Fi c1", "ulvi-r3 / Wi-Fi c1"}));

  // After an hour, the next scan offers r1 again (r3 was skipped later, so it still waits).
  w.clock.advance(std::chrono::seconds(3601));
  w.setStatuses({pendingStatus("c1", 1, R"({"SSID":"Home"})", {{"impl-1", "r1"}, {"impl-3", "r3"}}),
                 pendingStatus("c2", 4, "{}", {})});
  w.run();
  EXPECT_EQ(w.prompts.size(), 3u);
  EXPECT_EQ(w.prompts.back(), "ulvi-r1 / Wi-Fi c1");
}

TEST(BtAutoApplyServiceTest, WhatIsKnownWhenWatchingStartsIsOfferedOnce) {
  // Sensors in range and statuses read before the screen opened: no count moves, yet the room is offered.
  ApplyWorld w;
  w.setStatuses({pendingStatus("c1", 1, R"({"SSID":"Home"})", {{"impl-1", "r1"}})});
  w.see(kSensorR1, "ulvi-r1");
  w.startAnswering(false);
  EXPECT_TRUE(w.prompts.empty()) << "not within start itself";
  w.run();
  EXPECT_EQ(w.prompts, (std::vector<std::string>{"ulvi-r1 / Wi-Fi c1"}));
  w.run();
  EXPECT_EQ(w.prompts.size(), 1u);

  // Stopped before that scan ran: nothing is offered.
  ApplyWorld v;
  v.setStatuses({pendingStatus("c1", 1, R"({"SSID":"Home"})", {{"impl-1", "r1"}})});
  v.see(kSensorR1, "ulvi-r1");
  v.startAnswering(true);
  v.service->stop();
  v.run();
  EXPECT_TRUE(v.prompts.empty());
  EXPECT_TRUE(v.sent.empty());
}

TEST(BtAutoApplyServiceTest, APromptAnsweredAfterTheScreenClosedSendsNothing) {
  ApplyWorld w;
  w.setStatuses({pendingStatus("c1", 1, R"({"SSID":"Home"})", {{"impl-1", "r1"}})});
  base::async::Completer<std::optional<bool>> answer;
  w.service->start([&](std::string, std::string) { return answer.future(); }, [](std::string, bool) {});
  w.see(kSensorR1, "ulvi-r1");
  w.run();
  EXPECT_TRUE(w.service->isBusy());
  w.service->stop();
  answer.complete(true);
  w.run();
  EXPECT_TRUE(w.sent.empty());
  EXPECT_TRUE(w.reports.empty());
  EXPECT_FALSE(w.service->isBusy());
  EXPECT_FALSE(w.pool->contains(kSensorR1));
}

TEST(BtAutoApplyServiceTest, ApplyImmediatelyRefusesAnImplementationAlreadyUnderWay) {
  ApplyWorld w;
  auto status = pendingStatus("c1", 1, R"({"SSID":"Home"})", {{"impl-1", "r1"}});
  const auto impl = status.implementations->front();
  w.sensor1.script.replyDelay = Millis(1000);
  auto first = w.service->applyImmediately(kSensorR1, impl, status);
  auto second = w.service->applyImmediately(kSensorR1, impl, status);
  EXPECT_TRUE(second.isReady());
  EXPECT_FALSE(tevra::test::drive(w.scheduler, std::move(second)));
  EXPECT_TRUE(tevra::test::drive(w.scheduler, std::move(first)));
  EXPECT_EQ(w.sent, (std::vector<std::string>{R"(r1 sw={"SSID":"Home"})", "tw=Home"}));
  EXPECT_EQ(w.reports.size(), 1u);
  EXPECT_EQ(w.pool->refCount(kSensorR1), 0);
  EXPECT_FALSE(w.service->isBusy()) << "applyImmediately leaves isBusy alone";
  // Two applies within 30 s: the message stays 30 s after the second.
  w.advance(20000);
  EXPECT_TRUE(tevra::test::drive(w.scheduler, w.service->applyImmediately(kSensorR1, impl, status)));
  w.advance(20000);
  EXPECT_TRUE(w.service->lastOutcome().has_value());
  w.advance(11000);
  EXPECT_EQ(w.service->lastOutcome(), std::nullopt);
  // An empty implementation id is refused at once.
  ulvi::CustomizationInstallationRequestImplementation none;
  EXPECT_FALSE(tevra::test::drive(w.scheduler, w.service->applyImmediately(kSensorR1, none, status)));
}

TEST(BtAutoApplyServiceTest, OneLineData) {
  EXPECT_EQ(BtAutoApplyService::oneLineData(std::nullopt), "{}");
  EXPECT_EQ(BtAutoApplyService::oneLineData(std::string("{\"a\":1}")), "{\"a\":1}");
  EXPECT_EQ(BtAutoApplyService::oneLineData(std::string("{\r\n \"a\": [1,\n2]\n}")), "{\"a\":[1,2]}");
  EXPECT_EQ(BtAutoApplyService::oneLineData(std::string("not\njson")), "not json");
}

// The demonstration sensor's table behind the fake plug-in: what the tools send reaches its state.
void attachDemoShell(FakeSensor& sensor, tevra::demo::DemoSensorShell& shell) {
  for (const auto& verb : tevra::demo::DemoSensorShell::verbs())
    sensor.on(verb, [&shell, verb](const std::string& args) {
      const auto r = shell.answer(verb, args);
      return FakeSensor::Reply{r.payload, r.error};
    });
}

TEST(DemoSensorShellTest, TheAutoApplyInstallsItsKeyfileAndTheDiagnosticsReadItsAnswers) {
  ApplyWorld w;
  tevra::demo::DemoSensorShell shell(
      {.hostname = "ORBPER-1A2B3C", .tracerouteStops = true, .clockSkewSeconds = 45},
      [&w] { return std::chrono::duration_cast<std::chrono::seconds>(w.clock.now().time_since_epoch()).count(); });
  attachDemoShell(w.sensor1, shell);
  w.setStatuses({pendingStatus("c-wifi", 2, keyfile(), {{"impl-1", "r1"}})});
  w.startAnswering(true);
  w.see(kSensorR1, "ulvi-r1");
  w.run();
  ASSERT_EQ(shell.keyfiles().size(), 1u);
  EXPECT_EQ(shell.keyfiles().begin()->first, "Residence.nmconnection");
  EXPECT_EQ(shell.keyfiles().begin()->second, keyfile());
  EXPECT_EQ(shell.activeConnection(), std::optional<std::string>("Residence"));
  ASSERT_EQ(w.reports.size(), 1u);
  EXPECT_TRUE(w.reports[0].success);

  auto client = w.pool->acquire(kSensorR1);
  auto runner = BtDiagnosticRunner::create(client, BtDiagnosticHosts{"openapi.test", "broker.test", "logistic.test"});
  tevra::test::drive(w.scheduler, runner->run());
  w.pool->release(kSensorR1);
  const auto checks = runner->current();
  EXPECT_EQ(checks[0].detail, std::optional<std::string>("eth0 no IP · wlan0 192.168.50.20"));
  EXPECT_EQ(checks[1].state, BtCheckState::warning) << checks[1].detail.value_or("");
  EXPECT_EQ(checks[2].state, BtCheckState::success);
  // All three routes stop after the same two hops: they left the customer's edge.
  EXPECT_EQ(checks[5].detail, std::optional<std::string>("Customer edge reached (2/2 hops)"));

  // Anything else is refused by name; nothing runs.
  EXPECT_EQ(shell.answer("reboot", "").payload, "not in the demonstration sensor's table: reboot");
  EXPECT_TRUE(shell.answer("bash", "timeout 5s bash -c 'rm -rf /' 2>&1").error);
  EXPECT_EQ(tevra::demo::demoSensorName("ulvi-r1"), tevra::demo::demoSensorName("ulvi-r1"));
  EXPECT_EQ(tevra::demo::demoSensorName("ulvi-r1").rfind("ORBP", 0), 0u);
}

}  // namespace
}  // namespace tevra::services::bluetooth
