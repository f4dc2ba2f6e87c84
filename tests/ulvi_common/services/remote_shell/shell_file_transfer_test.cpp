// The file transfer over a scripted transport (command texts, failures) and end to end through the Pivar relay
// to a loopback hub that runs the commands in a folder.
#include "ulvi_common/services/shell_file_transfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "base/crypto/digest.h"
#include "base/crypto/encoding.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/services/remote_shell/remote_shell_fixture.h"
#include "ulvi_common/services/transports/pivar_http_transport.h"

namespace ulvi::test {
namespace {

using base::async::Task;
using Bytes = std::vector<std::uint8_t>;

Bytes randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

Bytes readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Answers each command through a function; records what was sent.
class ScriptedTransport final : public RemoteShellTransport {
 public:
  explicit ScriptedTransport(ShellCapabilities c) : c_(c) {}
  std::function<ShellCommandResult(const std::string&)> answer;
  std::vector<std::pair<std::string, std::int64_t>> sent;

  Task<ShellCommandResult> sendCommand(std::string command, std::int64_t timeoutMs) override {
    sent.emplace_back(command, timeoutMs);
    co_return answer(command);
  }
  Task<void> refreshStatus() override { co_return; }
  bool isOnline() const override { return true; }
  std::string displayName() const override { return "Scripted"; }
  ShellCapabilities caps() const override { return c_; }

 private:
  ShellCapabilities c_;
};

ShellCommandResult out(std::string text) { return ShellCommandResult{std::move(text), "", 0, {}}; }

template <class T>
T runNow(Task<T> task) {
  EXPECT_TRUE(task.isReady());
  return task.get();
}

// The temporary file name comes from the wall clock: one second per process keeps parallel test processes
// (ctest -j) apart on the shared /tmp.
class TransferTest : public RemoteShellTest {
 protected:
  base::sys::FakeClock clock{base::sys::FakeClock::defaultStart() + std::chrono::seconds(::getpid())};
  base::sys::ScopedClock scopedClock{clock};
};

TEST_F(TransferTest, UploadSplitsTheBase64TextIntoChunksOfWholeQuadruples) {
  EXPECT_EQ(ShellFileTransfer::chunkChars(32768), 43692u);
  struct Case {
    std::size_t bytes;  // 32769 bytes: 43692 characters, 32772: 43696
    std::vector<std::size_t> chunkLengths;
  };
  for (const Case& c : {Case{1, {4}}, Case{32769, {43692}}, Case{32772, {43692, 4}}}) {
    SCOPED_TRACE(c.bytes);
    const Bytes bytes = randomBytes(c.bytes, 7);
    auto t = std::make_shared<ScriptedTransport>(ShellCapabilities{true, 1 << 20, 32768});
    t->answer = [&](const std::string& cmd) {
      return out(cmd.rfind("base64 -d", 0) == 0 ? base::crypto::md5Hex(bytes) + "\n::OK::\n" : "::OK::\n");
    };
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    ShellFileTransfer transfer(t);
    auto r = runNow(transfer.upload(
        bytes, [&](std::int64_t d, std::int64_t n) { progress.emplace_back(d, n); }, "up.bin"));
    EXPECT_EQ(r.remoteMd5, base::crypto::md5Hex(bytes));
    ASSERT_EQ(t->sent.size(), c.chunkLengths.size() + 1);
    const std::string text = base::crypto::base64Encode(bytes);
    std::size_t at = 0;
    for (std::size_t i = 0; i < c.chunkLengths.size(); ++i) {
      const std::string expected = std::string(i == 0 ? "mkdir -p '.' && " : "") + "printf '%s' '" +
                                   text.substr(at, c.chunkLengths[i]) + (i == 0 ? "' > " : "' >> ");
      EXPECT_EQ(t->sent[i].first.substr(0, expected.size()), expected);
      EXPECT_EQ(t->sent[i].second, 60000);
      at += c.chunkLengths[i];
    }
    const auto total = static_cast<std::int64_t>(c.chunkLengths.size() + 1);
    EXPECT_EQ(progress.front().first, 0);
    EXPECT_EQ(progress.front().second, total);
    EXPECT_EQ(progress.back().first, total);
    EXPECT_EQ(progress.size(), c.chunkLengths.size() + 2);
  }
}

TEST_F(TransferTest, FailuresBeforeAndDuringAnUpload) {
  auto t = std::make_shared<ScriptedTransport>(ShellCapabilities{true, 10, 32768});
  int sent = 0;
  t->answer = [&](const std::string&) {
    ++sent;
    return out("");
  };
  ShellFileTransfer transfer(t);
  auto none = [](std::int64_t, std::int64_t) {};
  EXPECT_THROW(runNow(transfer.upload({}, none, "/x")), ShellTransferException);
  try {
    runNow(transfer.upload(Bytes(11, 1), none, "/x"));
    FAIL();
  } catch (const ShellFileTooLargeException& e) {
    EXPECT_STREQ(e.what(), "File too large: 11 bytes (max 10 bytes)");
  }
  EXPECT_EQ(sent, 0);

  // A chunk without the marker: the step fails with its output and the temporary file is removed.
  t->answer = [&](const std::string&) { return ShellCommandResult{"", "No space left on device\n", 1, {}}; };
  try {
    runNow(transfer.upload(Bytes(10, 1), none, "/x"));
    FAIL();
  } catch (const ShellTransferException& e) {
    EXPECT_STREQ(e.what(), "Shell transfer error: Upload failed at chunk 1/1\nstderr: No space left on device");
  }
  ASSERT_EQ(t->sent.size(), 2u);
  EXPECT_EQ(t->sent[1].first.rfind("rm -f /tmp/tevra-upload-", 0), 0u) << t->sent[1].first;
  EXPECT_EQ(t->sent[1].second, 10000);

  // A finalize that reports another digest (upper case still matches the right one).
  const Bytes bytes(10, 1);
  for (auto [digest, ok] :
       {std::pair{std::string("00000000000000000000000000000000"), false}, std::pair{std::string(), true}}) {
    if (ok) {
      digest = base::crypto::md5Hex(bytes);
      for (auto& ch : digest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    t->answer = [d = digest](const std::string& cmd) {
      return out(cmd.rfind("base64 -d", 0) == 0 ? d + "\n::OK::" : "::OK::");
    };
    if (ok) {
      EXPECT_EQ(runNow(transfer.upload(bytes, none, "/x")).remoteMd5, digest);
    } else {
      try {
        runNow(transfer.upload(bytes, none, "/x"));
        FAIL();
      } catch (const ShellTransferCorruptException& e) {
        EXPECT_EQ(std::string(e.what()), "Transfer corruption detected: md5 mismatch: local=" +
                                             base::crypto::md5Hex(bytes) + " remote=" + digest);
      }
    }
  }
}

TEST_F(TransferTest, DownloadFailuresAndItsTimeOut) {
  for (auto [size, ms] : {std::pair<std::int64_t, std::int64_t>{0, 30000},
                          {51199, 30000},
                          {5120000, 130000},
                          {7679999, 179000},
                          {7680000, 180000},
                          {8388608, 180000}})
    EXPECT_EQ(ShellFileTransfer::downloadTimeoutMs(size), ms) << size;

  auto t = std::make_shared<ScriptedTransport>(ShellCapabilities{true, 1 << 20, 32768});
  ShellFileTransfer transfer(t);
  const std::string b64 = base::crypto::base64Encode(std::string("hello"));
  struct Case {
    std::string probe;
    std::string output;
    std::string error;  // empty: the download succeeds
  };
  const Case cases[] = {
      {"MISSING\n", "", "Remote file not found: /d/f"},
      {"  \n", "", "Remote file not found: /d/f"},
      {"12x", "", "Shell transfer error: Unexpected stat output: 12x"},
      {"2000000", "", "File too large: 2000000 bytes (max 1048576 bytes)"},
      {"5\n", b64.substr(0, 4), "Shell transfer error: No exit marker in download response (response truncated?)"},
      {"5\n", b64 + "\n::EXIT::1\n", "Shell transfer error: base64 returned exit 1"},
      {"5\n", "a!b=\n::EXIT::0\n", "Shell transfer error: base64 decode failed: "},
      {"6\n", b64 + "\n::EXIT::0\n", "Transfer corruption detected: Size mismatch: expected 6 bytes, got 5"},
      {"5\n", "::EXIT::9 " + b64 + "\n::EXIT::0\n", "Shell transfer error: base64 decode failed: "},
      {"5\n", b64 + "\n\n::EXIT::0\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.probe + " / " + c.output);
    t->sent.clear();
    t->answer = [&](const std::string& cmd) { return out(cmd.rfind("if [ -f", 0) == 0 ? c.probe : c.output); };
    try {
      auto r = runNow(transfer.download("/d/f"));
      EXPECT_EQ(c.error, "");
      EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "hello");
      EXPECT_EQ(t->sent.back().second, 30000);
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error);
      EXPECT_FALSE(c.error.empty()) << e.what();
    }
  }
  auto bt = std::make_shared<ScriptedTransport>(ShellCapabilities{false, 1 << 20, 32768});
  EXPECT_THROW(runNow(ShellFileTransfer(bt).download("/x")), ShellDownloadUnsupportedException);
  EXPECT_TRUE(bt->sent.empty());
}

TEST_F(TransferTest, EndToEndThroughTheRelayFilesGoAndComeBackIdentical) {
  logIn();
  pellam.route("GET", "/pivar", tevra::test::Reply::json(R"({"S1":{"servilo_pivar_online":true}})"));
  const auto device = dir() / "device";
  std::filesystem::create_directories(device);
  serveDevices(brokerHub, {{"S1", device}});
  auto transport = std::make_shared<PivarHttpTransport>("S1", makePivar(loopbackEndpoints(), base::async::Millis(0)));
  ShellFileTransfer transfer(transport);
  const Bytes bytes = randomBytes(100 * 1024, 42);
  auto none = [](std::int64_t, std::int64_t) {};

  for (const std::string name : {"plain.bin", "it's a $HOME file\nwith`two` lines.bin"}) {
    SCOPED_TRACE(name);
    const std::string target = (device / "sub dir" / name).string();
    auto up = await(transfer.upload(bytes, none, target));
    EXPECT_EQ(up.remoteMd5, base::crypto::md5Hex(bytes));
    EXPECT_EQ(up.size, 100 * 1024);
    EXPECT_EQ(readFile(target), bytes);
    auto down = await(transfer.download(target));
    EXPECT_EQ(down.bytes, bytes);
  }
  // One literal file each, nothing else made from the names, no temporary file left.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(device))
    names.push_back(e.path().lexically_relative(device).string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sub dir", "sub dir/it's a $HOME file\nwith`two` lines.bin",
                                             "sub dir/plain.bin"}));
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
  EXPECT_FALSE(std::filesystem::exists("/tmp/tevra-upload-" + std::to_string(micros) + ".b64"));
  EXPECT_THROW(await(transfer.download((device / "sub dir").string())), ShellFileNotFoundException);
  EXPECT_TRUE(openapiHub.requests().empty());
}

}  // namespace
}  // namespace ulvi::test
