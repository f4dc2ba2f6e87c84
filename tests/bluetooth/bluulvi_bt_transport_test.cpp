// The Bluetooth shell transport over the fake sensor, whose "bash" runs the request with `bash -c` in a folder.
#include "tevra/services/bluetooth/bluulvi_bt_transport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/crypto/digest.h"
#include "base/sys/clock.h"
#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/drive.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/services/shell_file_transfer.h"

namespace tevra::services::bluetooth {
namespace {

using tevra::test::FakeSensor;

const std::string kAddress = "AA:BB:CC:DD:EE:01";
const std::string kSecret = "5e71e1feedc0ffee5e71e1feedc0ffee5e71e1feedc0ffee5e71e1feedc0ffee";

struct World : tevra::test::BluetoothFixture {
  World() {
    UlviBtClientConfig config;
    config.secret = kSecret;
    client = std::make_shared<UlviBtCommandClient>(kAddress, config);
    transport = std::make_shared<BluulviBtTransport>(client);
    std::filesystem::create_directories(folder);
    sensor.enableBash(folder);
  }
  ~World() { std::filesystem::remove_all(folder); }
  ulvi::ShellCommandResult run(std::string command, std::int64_t timeoutMs = 5000) {
    return tevra::test::drive(scheduler, transport->sendCommand(std::move(command), timeoutMs));
  }
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tevra-bt-transport-" + std::to_string(::getpid()));
  FakeSensor sensor{plugin, kAddress, kSecret};
  std::shared_ptr<UlviBtCommandClient> client;
  std::shared_ptr<BluulviBtTransport> transport;
};

TEST(BluulviBtTransportTest, TheLineForTheSensorsShell) {
  struct Case {
    std::string command;
    std::int64_t timeoutMs;
    std::string line;
  };
  const Case cases[] = {
      {"uptime", 1500, "timeout 2s bash -c 'uptime' 2>&1"},
      {"echo it's", 40000, "timeout 40s bash -c 'echo it'\\''s' 2>&1"},
      {"a\nb", 1000, "timeout 1s bash -c \"$(printf '%s' 'YQpi' | base64 -d)\" 2>&1"},
      {"a\rb", 1001, "timeout 2s bash -c \"$(printf '%s' 'YQ1i' | base64 -d)\" 2>&1"},
      {"a\tb", 1000, "timeout 1s bash -c \"$(printf '%s' 'YQli' | base64 -d)\" 2>&1"},
  };
  for (const auto& c : cases) EXPECT_EQ(BluulviBtTransport::wrapForShell(c.command, c.timeoutMs), c.line);
}

TEST(BluulviBtTransportTest, TheSensorRunsAnyTextExactlyAndNoRequestLineBreaks) {
  World w;
  EXPECT_FALSE(w.transport->isOnline());
  std::string name = w.transport->displayName();
  EXPECT_EQ(name, "Bluetooth · " + kAddress);
  EXPECT_EQ(w.transport->caps(), (ulvi::ShellCapabilities{false, 1048576, 32768}));

  const std::vector<std::string> alphabet = {"a", "Z", "0", " ", "'", "\"", "`", "$", "\\", "\n", "\t", ";",  "&",
                                             "|", "(", ")", "*", "?", "!",  "#", "~", "{",  "}",  "é",  "日", "%"};
  std::mt19937 gen(2026);
  std::size_t sent = 0;
  for (int i = 0; i < 40; ++i) {
    std::string text;
    const int n = 1 + static_cast<int>(gen() % 30);
    for (int k = 0; k < n; ++k) text += alphabet[gen() % alphabet.size()];
    auto r = w.run("printf '%s' " + ulvi::shellSingleQuote(text));
    ++sent;
    EXPECT_EQ(r.stdOut, text);
    EXPECT_EQ(r.exitCode, 0);
  }
  // A multi-line script keeps its lines; FakeSensor fails the test on a line break inside a request line.
  EXPECT_EQ(w.run("x=1\nif [ $x = 1 ]; then\n  echo one\nfi").stdOut, "one\n");
  EXPECT_EQ(w.sensor.requests().size(), sent + 1);
  EXPECT_TRUE(w.transport->isOnline());
}

TEST(BluulviBtTransportTest, ErrorRepliesBecomeExitCodeMinusOne) {
  World w;
  for (std::string text : {"boom", ""}) {
    w.sensor.on("bash", [text](const std::string&) { return FakeSensor::Reply{text, true}; });
    auto r = w.run("true");
    EXPECT_EQ(r.stdOut, "");
    EXPECT_EQ(r.stdErr, text);
    EXPECT_EQ(r.exitCode, -1);
  }
}

TEST(BluulviBtTransportTest, AnUploadOverTheLinkGivesOneLiteralFile) {
  World w;
  // The upload's temporary file is named by the wall clock: one second per process on the shared /tmp.
  base::sys::FakeClock clock{base::sys::FakeClock::defaultStart() + std::chrono::seconds(::getpid())};
  base::sys::ScopedClock scopedClock{clock};
  std::mt19937 gen(7);
  std::vector<std::uint8_t> bytes(100 * 1024);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
  ulvi::ShellFileTransfer transfer(w.transport);
  const std::string target = (w.folder / "up dir" / "it's $x\nfile").string();
  auto result = tevra::test::drive(w.scheduler, transfer.upload(
                                                    bytes, [](std::int64_t, std::int64_t) {}, target));
  EXPECT_EQ(result.remoteMd5, base::crypto::md5Hex(bytes));
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), bytes);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(w.folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
  EXPECT_THROW(tevra::test::drive(w.scheduler, transfer.download(target)), ulvi::ShellDownloadUnsupportedException);
}

}  // namespace
}  // namespace tevra::services::bluetooth
