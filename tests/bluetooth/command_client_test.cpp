#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/sys/machine_paths.h"
#include "karvo_bluetooth/connection.h"
#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/drive.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/bt_secret.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::bluetooth {
namespace {

using base::async::Millis;
using tevra::test::FakeSensor;

const std::string kClientAddress = "AA:BB:CC:DD:EE:FF";
const std::string kClientSecret = "5e71e1feedc0ffee5e71e1feedc0ffee5e71e1feedc0ffee5e71e1feedc0ffee";

// The fake plug-in, one sensor at kClientAddress and the pool whose clients know the secret.
struct ClientWorld : tevra::test::BluetoothFixture {
  explicit ClientWorld(std::optional<std::string> secret = kClientSecret)
      : store([secret](const std::string& address) {
          UlviBtClientConfig config;
          config.secret = secret;
          return std::make_shared<UlviBtCommandClient>(address, config);
        }) {
    sensor.on("ifaces", [](const std::string&) { return FakeSensor::Reply{R"(["eth0","wlan0"])"}; });
    sensor.on("echo", [](const std::string& args) { return FakeSensor::Reply{args}; });
    sensor.on("fail", [](const std::string&) { return FakeSensor::Reply{"boom", true}; });
  }
  UlviBtResult run(std::shared_ptr<UlviBtCommandClient> client, std::string verb, Millis timeout,
                   std::optional<std::string> args = std::nullopt) {
    return tevra::test::drive(scheduler, client->runCommand(std::move(verb), timeout, std::move(args)));
  }
  FakeSensor sensor{plugin, kClientAddress, kClientSecret};
  BtClientStore store;
};

TEST(BtClientPoolTest, ASplitReplyIsReassembledAndTheGreetingIsAnsweredOnce) {
  ClientWorld w;
  const std::string wire = R"(ifaces=["eth0","wlan0"]!!END)";
  // "ifaces=[…" / "…]!!EN" / "D"
  w.sensor.script.chunkSizes = {9, wire.size() - 10};
  auto client = w.store.acquire(kClientAddress);
  auto r = w.run(client, "ifaces", Millis(10000));
  EXPECT_EQ(r.output, std::optional<std::string>(R"(["eth0","wlan0"])"));
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(w.sensor.requests(), (std::vector<std::string>{"ifaces"}));
  EXPECT_EQ(w.sensor.authAnswers(), 1);
  EXPECT_EQ(client->state().phase.peek(), UlviBtPhase::ready);
  EXPECT_EQ(client->state().bytesReceived.peek(), static_cast<std::int64_t>(wire.size()));

  // The next command reuses the authenticated link; empty arguments still send "=".
  auto e = w.run(client, "echo", Millis(5000), std::string());
  EXPECT_EQ(e.output, std::optional<std::string>(""));
  EXPECT_EQ(w.sensor.requests().back(), "echo=");
  EXPECT_EQ(w.sensor.connections(), 1);
  EXPECT_EQ(w.sensor.authAnswers(), 1);

  auto f = w.run(client, "fail", Millis(5000));
  EXPECT_EQ(f.error, std::optional<std::string>("boom"));
  EXPECT_EQ(f.output, std::nullopt);

  // A refused request leaves the authenticated link as it was.
  EXPECT_TRUE(w.run(client, "echo", Millis(5000), std::string("a\nb")).error.has_value());
  EXPECT_EQ(w.run(client, "echo", Millis(5000), std::string("again")).output, std::optional<std::string>("again"));
  EXPECT_EQ(w.sensor.connections(), 1);
  EXPECT_EQ(w.sensor.authAnswers(), 1);

  // An input error fails the command and the next one starts on a fresh link.
  auto pendingCommand = client->runCommand("echo", Millis(5000), std::string("x"));
  w.sensor.script.replyDelay = Millis(1000);
  w.scheduler.advance(Millis(10));
  w.plugin.emitReadError(*w.sensor.connectionId(), "io", "link lost");
  auto broken = tevra::test::drive(w.scheduler, pendingCommand);
  EXPECT_EQ(broken.error, std::optional<std::string>("Stream error: io: link lost"));
  w.sensor.script.replyDelay = Millis(0);
  EXPECT_EQ(w.run(client, "echo", Millis(5000), std::string("fresh")).output, std::optional<std::string>("fresh"));
  EXPECT_EQ(w.sensor.connections(), 2);
  w.store.release(kClientAddress);
}

TEST(BtClientPoolTest, WithoutAGreetingTheSecretIsSentOnceAfterTwoSeconds) {
  ClientWorld w;
  w.sensor.script.greeting = FakeSensor::Greeting::never;
  auto client = w.store.acquire(kClientAddress);
  const auto start = w.scheduler.now();
  auto r = w.run(client, "ifaces", Millis(10000));
  EXPECT_TRUE(r.output.has_value()) << r.error.value_or("");
  ASSERT_EQ(w.sensor.authAnswers(), 1);
  EXPECT_EQ(std::chrono::duration_cast<Millis>(w.sensor.authTimes()[0] - start).count(), 2000);
  w.store.release(kClientAddress);
}

TEST(BtClientPoolTest, FiveRefusedConnectsGiveUpAfterTenSeconds) {
  ClientWorld w;
  w.plugin.failConnects(kClientAddress, 5);
  auto client = w.store.acquire(kClientAddress);
  auto r = w.run(client, "ifaces", Millis(10000));
  EXPECT_EQ(r.error, std::optional<std::string>("Bad state: Cannot open RFCOMM after retries"));
  EXPECT_GE(r.duration.count(), 10000);
  EXPECT_EQ(w.plugin.count("connect"), 5);
  EXPECT_EQ(client->state().phase.peek(), UlviBtPhase::error);
  EXPECT_EQ(client->state().errorMessage.peek(), r.error);
  // A later command tries again and gets through.
  EXPECT_TRUE(w.run(client, "ifaces", Millis(10000)).output.has_value());
  w.store.release(kClientAddress);
}

TEST(BtClientPoolTest, ClientsAreSharedPerAddressAndDisconnectedAfterTheGracePeriod) {
  ClientWorld w;
  auto a = w.store.acquire("aa:bb:cc:dd:ee:ff");
  auto b = w.store.acquire(kClientAddress);
  EXPECT_EQ(a, b) << "addresses are compared upper-cased";
  EXPECT_EQ(w.store.refCount(kClientAddress), 2);
  EXPECT_TRUE(w.run(a, "ifaces", Millis(10000)).output.has_value());

  w.store.release(kClientAddress);
  w.store.release("aa:bb:cc:dd:ee:ff");
  w.scheduler.advance(Millis(29000));
  EXPECT_EQ(w.store.acquire(kClientAddress), a) << "re-acquired within the grace period";
  EXPECT_EQ(w.plugin.count("disconnect"), 0);
  w.store.release(kClientAddress);
  w.store.release("11:22");  // never acquired: nothing happens

  w.scheduler.advance(Millis(30000));
  EXPECT_EQ(w.plugin.count("disconnect"), 1);
  EXPECT_FALSE(w.store.contains(kClientAddress));
  EXPECT_EQ(a->state().phase.peek(), UlviBtPhase::disconnected);
  auto fresh = w.store.acquire(kClientAddress);
  EXPECT_NE(fresh, a);
  EXPECT_TRUE(w.run(fresh, "ifaces", Millis(10000)).output.has_value());
  EXPECT_EQ(w.sensor.connections(), 2);
  EXPECT_EQ(w.sensor.authAnswers(), 2);
  w.store.release(kClientAddress);
}

TEST(BtClientPoolTest, RegistersAsALazySingleton) {
  ulvi::di::ServiceLocator locator;
  registerBluetoothServices(locator);
  EXPECT_EQ(locator.get<BtClientStore>(), locator.get<BtClientStore>());
}

TEST(UlviBtCommandClientTest, BondsWhenNeeded) {
  {
    ClientWorld w;
    w.plugin.setBondStates(kClientAddress, {10, 12});
    auto client = w.store.acquire(kClientAddress);
    EXPECT_TRUE(w.run(client, "ifaces", Millis(5000)).output.has_value());
    EXPECT_EQ(w.plugin.count("bondDevice"), 1);
    w.store.release(kClientAddress);
  }
  {
    ClientWorld w;
    w.plugin.setBondStates(kClientAddress, {10, 11, 12});
    auto client = w.store.acquire(kClientAddress);
    EXPECT_EQ(w.run(client, "ifaces", Millis(5000)).error,
              std::optional<std::string>("Bad state: Pairing did not complete"));
    EXPECT_EQ(w.plugin.count("connect"), 0);
    EXPECT_TRUE(w.run(client, "ifaces", Millis(5000)).output.has_value()) << "bonded by the next command";
    w.store.release(kClientAddress);
  }
  {
    ClientWorld w;
    w.plugin.setBondStates(kClientAddress, {10});
    w.plugin.failMethod("bondDevice", engine::PlatformError{"bond_failed", "rejected", engine::Value()});
    auto client = w.store.acquire(kClientAddress);
    EXPECT_EQ(w.run(client, "ifaces", Millis(5000)).error,
              std::optional<std::string>("Bad state: Pairing failed: bond_failed: rejected"));
    w.store.release(kClientAddress);
  }
}

TEST(UlviBtCommandClientTest, RefusedRequestsWriteNothing) {
  struct Case {
    const char* verb;
    std::optional<std::string> args;
    std::optional<std::string> secret;
    const char* error;
  };
  const Case cases[] = {
      {"bash", std::string("ls\nreboot"), kClientSecret, "Bad state: argument contains a line break"},
      {"bash", std::string("ls\rreboot"), kClientSecret, "Bad state: argument contains a line break"},
      {"if\r\naces", std::nullopt, kClientSecret, "Bad state: argument contains a line break"},
      {"ifaces", std::nullopt, std::nullopt, "Bad state: Bluetooth secret not configured"},
  };
  for (const auto& c : cases) {
    ClientWorld w(c.secret);
    auto client = w.store.acquire(kClientAddress);
    auto r = w.run(client, c.verb, Millis(1000), c.args);
    EXPECT_EQ(r.error, std::optional<std::string>(c.error)) << c.verb;
    EXPECT_EQ(w.plugin.count("connect"), 0) << c.verb;
    EXPECT_EQ(w.plugin.count("write"), 0) << c.verb;
    w.store.release(kClientAddress);
  }
}

TEST(UlviBtCommandClientTest, BadPeers) {
  struct Case {
    const char* label;
    std::function<void(FakeSensor::Script&)> script;
    Millis timeout;
    std::optional<std::string> output;
    std::optional<std::string> error;
    Millis minDuration{0};
  };
  const std::string payload = "caf\xC3\xA9";
  const Case cases[] = {
      {"garbage before the greeting", [](auto& s) { s.beforeGreeting = "\x1b[0mUlvi sensor shell v2\r\n"; },
       Millis(5000), std::string("hello"), std::nullopt},
      {"greeting twice", [](auto& s) { s.greeting = FakeSensor::Greeting::twice; }, Millis(5000), std::string("hello"),
       std::nullopt},
      {"late greeting", [](auto& s) { s.greeting = FakeSensor::Greeting::late, s.greetingDelay = Millis(500); },
       Millis(5000), std::string("hello"), std::nullopt},
      {"no ready", [](auto& s) { s.sendReady = false; }, Millis(5000), std::nullopt,
       std::string("Bad state: Authentication timed out"), Millis(10000)},
      {"close mid-reply", [](auto& s) { s.cutAfter = 8; }, Millis(5000), std::nullopt,
       std::string("Connection closed")},
      {"reply after the time-out", [](auto& s) { s.replyDelay = Millis(3000); }, Millis(1000), std::nullopt,
       std::string("Command timeout"), Millis(1000)},
      {"erase bytes in every chunk",
       [](auto& s) {
         s.eraseNoise = true, s.chunkSizes = {6, 3};
       },
       Millis(5000), std::string("hello"), std::nullopt},
      {"a multi-byte character split across chunks",
       [](auto& s) { s.chunkSizes = {9}; },  // "echo=caf\xC3" / "\xA9!!END"
       Millis(5000), std::string("café"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ClientWorld w;
    c.script(w.sensor.script);
    auto client = w.store.acquire(kClientAddress);
    const bool multiByte = std::string(c.label).find("multi-byte") != std::string::npos;
    auto r = w.run(client, "echo", c.timeout, multiByte ? payload : std::string("hello"));
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.error, c.error);
    EXPECT_GE(r.duration.count(), c.minDuration.count());
    // The lock is free again and the next command gets its own reply, whatever came late.
    w.sensor.script = FakeSensor::Script{};
    auto next = w.run(client, "echo", Millis(5000), std::string("second"));
    EXPECT_EQ(next.output, std::optional<std::string>("second")) << next.error.value_or("");
    w.scheduler.advance(Millis(10000));
    w.store.release(kClientAddress);
  }
}

TEST(UlviBtCommandClientTest, OutputThatLooksLikeProtocolIsKept) {
  ClientWorld w;
  // The reply's second chunk begins with "auth" and "ready" appears inside: both are reply data.
  w.sensor.on("bash", [](const std::string&) { return FakeSensor::Reply{"auth ok\nready\n"}; });
  w.sensor.script.chunkSizes = {5};
  auto client = w.store.acquire(kClientAddress);
  auto r = w.run(client, "bash", Millis(5000), std::string("cat status"));
  EXPECT_EQ(r.output, std::optional<std::string>("auth ok\nready\n"));
  w.store.release(kClientAddress);
}

TEST(UlviBtCommandClientTest, BashRunsInTheSensorsFolder) {
  ClientWorld w;
  auto folder = std::filesystem::temp_directory_path() / ("tevra-bt-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "marker.txt") << "x";
  w.sensor.enableBash(folder);
  auto client = w.store.acquire(kClientAddress);
  auto r = w.run(client, "bash", Millis(5000), std::string("ls; echo 'it''s'"));
  EXPECT_EQ(r.output, std::optional<std::string>("marker.txt\nits\n"));
  w.store.release(kClientAddress);
  std::filesystem::remove_all(folder);
}

// The support bridge speaks to the shell itself: greeting, secret, "bash", then raw lines.
TEST(FakeSensorTest, PassthroughFeedsARealShell) {
  tevra::test::BluetoothFixture f;
  FakeSensor sensor(f.plugin, kClientAddress, kClientSecret);
  auto folder = std::filesystem::temp_directory_path() / ("tevra-bt-shell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  sensor.enablePassthrough(folder);
  auto link = tevra::test::drive(f.scheduler, karvo_bluetooth::BluetoothConnection::toAddress(kClientAddress));
  std::string read;
  auto sub = karvo_bluetooth::ByteInput::listen(link->input(),
                                                [&](const engine::Bytes& b) { read.append(b.begin(), b.end()); });
  auto say = [&](const std::string& text) {
    tevra::test::drive(f.scheduler, link->output()->send(engine::Bytes(text.begin(), text.end())));
    f.settle();
  };
  f.settle();
  say("auth=" + kClientSecret + "\r\n");
  say("bash\r\n");
  EXPECT_TRUE(sensor.passthroughRunning());
  say("X=41\n");
  say("echo $((X+1)) > out.txt; cat out.txt\n");
  EXPECT_EQ(read, "auth\r\nready\r\n42\n") << "the shell keeps its state between lines";
  tevra::test::drive(f.scheduler, link->close());
  EXPECT_FALSE(sensor.passthroughRunning());
  std::filesystem::remove_all(folder);
}

TEST(UlviBtCommandClientTest, TheSecretAppearsInNoPrintedOrLoggedLine) {
  ClientWorld w;
  w.environment.set("ENABLE_SMART_PRINT", "true");
  w.environment.set("TEVRA_BT_TRACE_CONTENT", "true");
  w.environment.set("ENABLE_LOG_USER", "true");
  ulvi::Logger logger(w.scheduler);
  auto* previous = ulvi::Logger::setInstance(&logger);
  w.sensor.script.greeting = FakeSensor::Greeting::twice;
  w.plugin.failConnects(kClientAddress, 1);
  auto client = w.store.acquire(kClientAddress);
  auto ok = w.run(client, "ifaces", Millis(5000));
  w.sensor.script.replyDelay = Millis(2000);
  auto late = w.run(client, "ifaces", Millis(1000));
  w.sensor.script.replyDelay = Millis(0);
  w.sensor.script.sendReady = false;
  auto noReady = w.run(client, "ifaces", Millis(5000));
  w.store.release(kClientAddress);
  w.scheduler.advance(Millis(40000));
  ulvi::Logger::setInstance(previous);

  EXPECT_TRUE(ok.output.has_value());
  EXPECT_EQ(late.error, std::optional<std::string>("Command timeout"));
  EXPECT_TRUE(noReady.error.has_value());
  ASSERT_GE(w.sensor.authAnswers(), 3) << "the secret did go to the sensor";
  EXPECT_FALSE(w.printed.empty()) << "traces were on";
  for (const auto& line : w.printed) EXPECT_EQ(line.find(kClientSecret), std::string::npos) << line;
  EXPECT_FALSE(logger.logHistory().empty());
  for (const auto& e : logger.logHistory())
    EXPECT_EQ(e.fullMessage.find(kClientSecret), std::string::npos) << e.fullMessage;
  EXPECT_EQ(client->state().toString().find(kClientSecret), std::string::npos);
}

TEST(UlviBtCommandClientTest, TracesNeedDebugPrinting) {
  ClientWorld w;
  auto client = w.store.acquire(kClientAddress);
  EXPECT_TRUE(w.run(client, "ifaces", Millis(5000)).output.has_value());
  for (const auto& line : w.printed) EXPECT_NE(line.rfind("[UlviBt", 0), 0u) << line;
  w.store.release(kClientAddress);
}

TEST(UlviBtWireTest, EraseBytesAndLenientDecoding) {
  struct EraseCase {
    engine::Bytes in;
    std::string out;
  };
  const EraseCase erase[] = {
      {{'a', 'b', 0x08, 'c'}, "ac"},
      {{0x08, 0x08, 'x'}, "x"},
      {{'a', 0x7F, 0x7F, 'b'}, "b"},
  };
  for (const auto& c : erase) EXPECT_EQ(removeEraseBytes(c.in), c.out);
  EXPECT_EQ(decodeUtf8Lenient("caf\xC3\xA9"), "café");
  EXPECT_EQ(decodeUtf8Lenient("a\xFF"
                              "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(decodeUtf8Lenient("x\xC3"), "x\xEF\xBF\xBD") << "a cut sequence at the end";
  EXPECT_EQ(decodeUtf8Lenient("\xE2\x82"
                              "A"),
            "\xEF\xBF\xBD"
            "A")
      << "resynchronises on the breaking byte";
}

TEST(BluetoothSecretTest, ComesFromAPrivateFileOrTheEnvironment) {
  auto root = std::filesystem::temp_directory_path() / ("tevra-bt-secret-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "etc/tevra");
  base::sys::MachinePaths paths(root);
  base::sys::ScopedMachinePaths scopedPaths(paths);
  base::sys::FakeEnvironment env;
  base::sys::ScopedEnvironment scopedEnv(env);
  const auto file = root / "etc/tevra/bluetooth_secret";
  const std::string other(64, 'a');

  EXPECT_EQ(loadBluetoothSecret(), std::nullopt) << "no built-in value";
  env.set(kBluetoothSecretVariable, "tooshort");
  EXPECT_EQ(loadBluetoothSecret(), std::nullopt);
  env.set(kBluetoothSecretVariable, other);
  EXPECT_EQ(loadBluetoothSecret(), other);

  std::ofstream(file) << kClientSecret << "\n";
  ::chmod(file.c_str(), 0644);
  EXPECT_EQ(loadBluetoothSecret(), other) << "a file others can read is ignored";
  ::chmod(file.c_str(), 0660);
  EXPECT_EQ(loadBluetoothSecret(), other) << "a file its group can change is ignored";
  // root:<the kiosk user's group> 0640 is how a deployment lets a kiosk that is not root read it.
  ::chmod(file.c_str(), 0640);
  EXPECT_EQ(loadBluetoothSecret(), kClientSecret);
  ::chmod(file.c_str(), 0600);
  EXPECT_EQ(loadBluetoothSecret(), kClientSecret);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tevra::services::bluetooth

namespace tevra::services::bluetooth {
namespace {

TEST(UlviBtCommandClientTest, WiFiCommandsAndConfidentialOnesAreNeverPreviewed) {
  ClientWorld w;
  w.environment.set("ENABLE_SMART_PRINT", "true");
  w.environment.set("TEVRA_BT_TRACE_CONTENT", "true");
  const std::string passkey = "Sentinel-Passkey-93";
  w.sensor.on("sw", [&](const std::string&) { return FakeSensor::Reply{"stored " + passkey}; });
  w.sensor.on("tw",
              [&](const std::string&) { return FakeSensor::Reply{"psk " + passkey + " successfully activated"}; });
  w.sensor.on("bash", [&](const std::string&) { return FakeSensor::Reply{"echo " + passkey}; });
  auto client = w.store.acquire(kClientAddress);
  EXPECT_TRUE(w.run(client, "sw", Millis(5000), R"({"SSID":"Home","psk":")" + passkey + R"("})").output);
  EXPECT_TRUE(w.run(client, "tw", Millis(5000), std::string("Home")).output);
  auto keyfile = client->runCommand("bash", Millis(5000), std::string("install " + passkey), true);
  EXPECT_TRUE(tevra::test::drive(w.scheduler, std::move(keyfile)).output);
  ASSERT_FALSE(w.printed.empty()) << "traces were on";
  for (const auto& line : w.printed) EXPECT_EQ(line.find(passkey), std::string::npos) << line;
  // An ordinary command is still previewed.
  w.sensor.on("echo", [](const std::string& a) { return FakeSensor::Reply{a}; });
  EXPECT_TRUE(w.run(client, "echo", Millis(5000), std::string("visible-text")).output);
  bool previewed = false;
  for (const auto& line : w.printed) previewed = previewed || line.find("visible-text") != std::string::npos;
  EXPECT_TRUE(previewed);
  w.store.release(kClientAddress);
}

TEST(UlviBtCommandClientTest, AReplyPastTheBoundFailsAndClosesTheLink) {
  EXPECT_EQ(UlviBtClientConfig{}.maxReplyBytes, 64u * 1024 * 1024) << "the HTTP body cap";
  // The same rule on a small bound: a 65 MiB reply through the fake codec costs seconds.
  tevra::test::BluetoothFixture f;
  FakeSensor sensor{f.plugin, kClientAddress, kClientSecret};
  const std::string big(65 * 1024, 'x');
  sensor.on("big", [&big](const std::string&) { return FakeSensor::Reply{big}; });
  sensor.on("echo", [](const std::string& a) { return FakeSensor::Reply{a}; });
  sensor.script.chunkSizes = std::vector<std::size_t>(64, 1024);
  UlviBtClientConfig config;
  config.secret = kClientSecret;
  config.maxReplyBytes = 64 * 1024;
  auto client = std::make_shared<UlviBtCommandClient>(kClientAddress, config);
  auto r = tevra::test::drive(f.scheduler, client->runCommand("big", Millis(60000)));
  EXPECT_EQ(r.error, std::optional<std::string>("reply too large"));
  EXPECT_EQ(r.output, std::nullopt);
  f.settle();
  // The rest of the reply never reaches the next command: it runs on a fresh link.
  auto next = tevra::test::drive(f.scheduler, client->runCommand("echo", Millis(5000), std::string("next")));
  EXPECT_EQ(next.output, std::optional<std::string>("next"));
  EXPECT_EQ(sensor.connections(), 2);
}

}  // namespace
}  // namespace tevra::services::bluetooth
