// The support bridge against a loopback broker and a fake sensor whose bash session is the demo sensor's table.
#include <gtest/gtest.h>

#include "base/async/completer.h"
#include "tests/support/drive.h"
#include "tests/support_relay/support_relay_fixture.h"
#include "tevra/services/support/relay_instance_id_service.h"
#include "tevra/services/support/support_bridge_controller.h"

namespace tevra::test::support_relay {
namespace {

using base::async::Millis;
using services::support::_Phase;

class SupportBridgeTest : public SupportRelayWorld {
 protected:
  void startController() {
    auto start = controller->start();
    settle([&] { return start.isReady(); });
    start.get();
  }
  // A session opened by event, through the handshake into the shell.
  void openSession(const std::string& id = "s1") {
    emitOpen(id);
    settle([&] {
      return controller->activeBridge() && controller->activeBridge()->phase() == _Phase::passthrough &&
             chatStream != nullptr;
    });
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& r : io()) out.push_back(r.kind);
    return out;
  }
  std::string stdoutText() const {
    std::string out;
    for (const auto& r : io())
      if (r.kind == "stdout") out += r.content;
    return out;
  }
};

TEST_F(SupportBridgeTest, CarriesTheAgentsShellAndEndsOnSessionClose) {
  startController();
  EXPECT_TRUE(logged("[SupportBridge] started \xE2\x80\x94 listening for relay:session_*"));
  openSession();
  EXPECT_EQ(sensor.lines().at(0), "auth=" + kSecret);
  EXPECT_EQ(sensor.lines().at(1), "bash");

  // The first post is held: output arriving meanwhile waits for it, and goes in one later post.
  holdIo = true;
  sendStdin("ls\n");  // "bHMK"
  advanceUntil([&] { return heldIo.size() == 1; });
  sendStdin("echo hi\n");
  sendStdin("pwd\n");
  settle([&] { return shellLines().size() == 3; });
  advance(Millis(300));
  EXPECT_EQ(heldIo.size(), 1u) << "never two posts in flight";
  holdIo = false;
  heldIo.front()();
  advanceUntil([&] { return stdoutText() == "config\nfirmware.bin\nlogs\nstate.json\nhi\n/home/ulvi\n"; });
  EXPECT_EQ(io().size(), 2u);

  emitClose("s1");
  settle([&] { return !kinds().empty() && kinds().back() == "exit" && !sensor.connectionId(); });
  EXPECT_EQ(io().back().content, "");
  EXPECT_EQ(controller->activeBridge(), nullptr);
  EXPECT_TRUE(logged("[SupportBridge] session s1 disposed (reason=agent_closed)"));
  // The chat stream went with the bridge: the server finds the connection gone at its next write.
  settle([&] {
    chatStream->comment("ping");
    return !chatStream->open();
  });
  EXPECT_TRUE(closes().empty()) << "a session the server closed is not closed again";
  // Neither the secret nor a byte of the session reaches a log line.
  for (const auto& e : logger.logHistory()) {
    EXPECT_EQ(e.message.find(kSecret), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("firmware.bin"), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("echo hi"), std::string::npos) << e.message;
  }
}

TEST_F(SupportBridgeTest, InputBeforeTheShellWaitsForIt) {
  sensor.script.greeting = FakeSensor::Greeting::late;
  sensor.script.greetingDelay = Millis(1000);
  sensor.script.sendReady = false;  // the sensor's ready comes when the test says
  startController();
  emitOpen("s1");
  settle([&] { return chatStream != nullptr && controller->activeBridge(); });
  sendStdin("echo early\n");
  settle([&] { return true; });
  pumpGlib([] { return false; }, Millis(50));
  EXPECT_TRUE(sensor.lines().empty()) << "nothing reaches the command interpreter before the shell";
  advance(Millis(1000));
  settle([&] { return sensor.authAnswers() == 1; });
  plugin.emitRead(*sensor.connectionId(), std::string("ready\r\n"));
  advanceUntil([&] { return stdoutText() == "early\n"; });
  EXPECT_EQ(sensor.lines().at(1), "bash");
  EXPECT_EQ(sensor.lines().at(2), "echo early");
}

TEST_F(SupportBridgeTest, TheHandshakeIsBounded) {
  struct Case {
    const char* name;
    FakeSensor::Greeting greeting;
    bool ready;
    std::string noise;
  };
  const std::vector<Case> cases{
      {"never greets nor readies", FakeSensor::Greeting::never, false, ""},
      {"greets, never ready", FakeSensor::Greeting::onConnect, false, ""},
      {"noise before the greeting, never ready", FakeSensor::Greeting::onConnect, false, "\x01garbage\xff\r\n"},
  };
  startController();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sensor.script.greeting = c.greeting;
    sensor.script.sendReady = c.ready;
    sensor.script.beforeGreeting = c.noise;
    const std::string id = "h" + std::to_string(++n);
    emitOpen(id);
    settle([&] { return controller->activeBridge() && controller->activeBridge()->phase() != _Phase::connecting; });
    advance(Millis(2000), Millis(100));
    EXPECT_GE(sensor.authAnswers(), 1) << "the line goes after 2 s without a greeting";
    advance(Millis(28000), Millis(500));
    settle([&] { return !closes().empty() && closes().back() == id + ":error"; });
    EXPECT_EQ(io().back().kind, "exit");
    EXPECT_EQ(io().back().sessionId, id);
    EXPECT_EQ(controller->activeBridge(), nullptr) << "the machine can take the next session";
    EXPECT_TRUE(shellLines().empty());
  }
}

TEST_F(SupportBridgeTest, ASecondGreetingIsAnsweredOnceAndNoiseDoesNotCount) {
  sensor.script.greeting = FakeSensor::Greeting::late;
  sensor.script.greetingDelay = Millis(2500);
  sensor.script.sendReady = false;
  startController();
  emitOpen("s1");
  settle([&] { return controller->activeBridge() && controller->activeBridge()->phase() == _Phase::waitingAuth; });
  const auto id = *sensor.connectionId();
  plugin.emitRead(id, std::string("ready\r\n"));  // before any greeting: no shell
  advance(Millis(2100), Millis(100));
  EXPECT_EQ(sensor.authAnswers(), 1);
  advance(Millis(500), Millis(100));
  settle([&] { return sensor.authAnswers() == 2; });
  plugin.emitRead(id, std::string("noise"));
  plugin.emitRead(id, std::string("more noise"));
  advance(Millis(100));
  EXPECT_EQ(sensor.authAnswers(), 2) << "the late greeting is answered once";
  plugin.emitRead(id, std::string("rea"));
  plugin.emitRead(id, std::string("dy\r\n"));
  settle([&] { return controller->activeBridge()->phase() == _Phase::passthrough; });
  EXPECT_EQ(sensor.lines().back(), "bash");
}

TEST_F(SupportBridgeTest, TheLinkLostMidHandshakeClosesTheSession) {
  sensor.script.sendReady = false;
  startController();
  emitOpen("s1");
  settle([&] { return sensor.authAnswers() == 1; });
  plugin.endRead(*sensor.connectionId());
  settle([&] { return !closes().empty(); });
  EXPECT_EQ(closes(), std::vector<std::string>{"s1:relay_lost"});
  EXPECT_EQ(io().back().kind, "exit");
  EXPECT_TRUE(logged("[SupportBridge] BT input closed (peer FIN)"));
}

TEST_F(SupportBridgeTest, ASensorEndingTheShellIsForgottenAndTheNextSessionOpens) {
  startController();
  openSession("s1");
  emitOpen("s2");
  settle([&] { return logged("[SupportBridge] session_open arrived but already bridging s1; ignoring"); });
  plugin.endRead(*sensor.connectionId());
  settle([&] { return controller->activeBridge() == nullptr; });
  EXPECT_EQ(io().back().kind, "exit");
  EXPECT_TRUE(closes().empty()) << "a shell that ran ends with its exit record only";
  openSession("s3");
  EXPECT_EQ(controller->activeBridge()->sessionId(), "s3");
  EXPECT_EQ(sensor.connections(), 2);
}

TEST_F(SupportBridgeTest, InputThatIsNotTheAgentsIsIgnored) {
  startController();
  openSession();
  sendChat("other-conv", R"({"kind":"stdin"})", "ZWNobyBvdGhlcgo=");  // echo other
  sendChat("conv-1", "", "ZWNobyBub21ldGEK");                         // no metadata
  sendChat("conv-1", "{not json", "ZWNobyBiYWRtZXRhCg==");
  sendChat("conv-1", R"(["stdin"])", "ZWNobyBsaXN0Cg==");
  sendChat("conv-1", R"({"kind":"stdout"})", "ZWNobyBzdGRvdXQK");
  sendChat("conv-1", R"({"kind":"stdin"})", "");
  sendChat("conv-1", R"({"kind":"stdin"})", "not base64!");
  sendChat("conv-1", R"({"kind":"stdin"})", "bHM");  // unpadded
  sendStdin("echo last\n");
  advanceUntil([&] { return stdoutText() == "last\n"; });
  EXPECT_EQ(shellLines(), std::vector<std::string>{"echo last"});
}

TEST_F(SupportBridgeTest, SessionEventsThatAreNotForThisBridgeChangeNothing) {
  startController();
  emitOpen("x1", "another-relay");
  emitOpen("", kRelayId);
  emitOpen("x2", kRelayId, "");
  emitOpen("x3", kRelayId, "conv-1", "");
  emitOpen("x4", kRelayId, "conv-1", "room-without-bluetooth");
  settle([&] { return closes().size() == 1; });
  EXPECT_EQ(closes(), std::vector<std::string>{"x4:relay_lost"});
  EXPECT_EQ(sensor.connections(), 0);
  EXPECT_TRUE(anyLogContains("[SupportBridge] session_open missing fields: "));
  openSession("s1");
  emitClose("other");
  advance(Millis(200));
  EXPECT_EQ(controller->activeBridge()->sessionId(), "s1");
  EXPECT_EQ(kinds().size(), 0u);
}

TEST_F(SupportBridgeTest, TheRoomResolvesToItsFirstEntryWithBluetooth) {
  // The world's own entry is first; one without Bluetooth for another room goes before a second sensor of it.
  addEntry("sensor-2", "room-2", "");
  addEntry("sensor-3", "room-2", "AA:BB:CC:00:11:33");
  FakeSensor second(plugin, "AA:BB:CC:00:11:33", kSecret);
  second.enablePassthrough([this](const std::string& line) { return shell.shellLine(line); });
  plugin.attachPeer("AA:BB:CC:00:11:33", &second);
  startController();
  emitOpen("s1", kRelayId, "conv-1", "room-2");
  settle([&] { return second.passthroughRunning(); });
  EXPECT_EQ(sensor.connections(), 0);
}

TEST_F(SupportBridgeTest, ALogoutPostsTheLastOutputThenExitAndLeavesTheSessionOpen) {
  startController();
  openSession();
  sendStdin("uname -a\n");
  settle([&] { return shellLines().size() == 1; });
  auto stop = controller->stop();
  settle([&] { return stop.isReady(); });
  EXPECT_EQ(kinds(), (std::vector<std::string>{"stdout", "exit"}));
  EXPECT_NE(stdoutText().find("ORBPER-1A2B3C"), std::string::npos);
  EXPECT_TRUE(closes().empty());
  EXPECT_FALSE(controller->isListening());
  settle([&] { return !sensor.connectionId(); });
}

TEST_F(SupportBridgeTest, ARestartRecoversTheSessionTheServerHolds) {
  activeReply = Reply::json(R"({"id":"s9","conversationId":"conv-1","roomId":"room-1"})");
  startController();
  EXPECT_TRUE(logged("[SupportBridge] recovering session s9 from active-for-relay"));
  settle([&] { return sensor.passthroughRunning(); });
  EXPECT_EQ(controller->activeBridge()->sessionId(), "s9");
  const auto probe = broker.requestsTo("/api/support/session/active-for-relay").at(0);
  EXPECT_EQ(probe.query, "relayInstanceId=" + kRelayId);
}

TEST_F(SupportBridgeTest, AFailedProbeLeavesTheControllerListening) {
  for (const auto& reply : {Reply::json("[1,2]"), Reply::text("not json"), Reply::text("down", 500)}) {
    activeReply = reply;
    logger.clearLogHistory();
    startController();
    EXPECT_TRUE(controller->isListening());
    EXPECT_EQ(controller->activeBridge(), nullptr);
    auto stop = controller->stop();
    settle([&] { return stop.isReady(); });
  }
  EXPECT_TRUE(logged("[SupportBridge] active-for-relay probe failed: get active-for-relay 500"));
}

// An identifier that comes only when the test says.
class HeldIds : public services::support::RelayInstanceIdService {
 public:
  using RelayInstanceIdService::RelayInstanceIdService;
  base::async::Task<std::string> getOrCreate() override {
    co_await gate.future();
    co_return kRelayId;
  }
  base::async::Completer<void> gate;
};

TEST_F(SupportBridgeTest, AStopWhileStartingLeavesNothingBehind) {
  // Waiting for the identifier.
  auto held = std::make_shared<HeldIds>(preferences);
  auto c = makeController(held);
  auto start = c->start();
  auto stop = c->stop();
  settle([&] { return stop.isReady(); });
  held->gate.complete();
  settle([&] { return start.isReady(); });
  EXPECT_FALSE(c->isRunning());
  EXPECT_FALSE(c->isListening());
  EXPECT_TRUE(broker.requestsTo("/api/support/session/active-for-relay").empty());

  // Waiting for the probe, which finds a session: nothing is opened for it.
  activeReply = Reply::json(R"({"id":"s9","conversationId":"conv-1","roomId":"room-1"})");
  activeReply.hold = [this](std::function<void()> release) { heldIo.push_back(std::move(release)); };
  auto start2 = controller->start();
  settle([&] { return heldIo.size() == 1; });
  auto stop2 = controller->stop();
  settle([&] { return stop2.isReady(); });
  heldIo.front()();
  heldIo.clear();
  settle([&] { return start2.isReady(); });
  advance(Millis(200));
  EXPECT_FALSE(controller->isListening());
  EXPECT_EQ(controller->activeBridge(), nullptr);
  EXPECT_EQ(sensor.connections(), 0);
}

}  // namespace
}  // namespace tevra::test::support_relay
