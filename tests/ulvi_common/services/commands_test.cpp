#include "ulvi_common/services/commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/sys/process_runner.h"
#include "machine_fixture.h"
#include "tests/support/drive.h"

namespace ulvi {
namespace {

using base::json::Json;
using base::sys::FakeProcessRunner;
using Argv = std::vector<std::string>;

class RecordingTerminator final : public MachineTerminator {
 public:
  std::vector<std::string> calls;
  base::async::Task<void> reboot() override {
    calls.push_back("reboot");
    co_return;
  }
  base::async::Task<void> powerOff() override {
    calls.push_back("powerOff");
    co_return;
  }
  void exitApplication(int status) override { calls.push_back("exit " + std::to_string(status)); }
};

class CommandExecutorTest : public test::MachineTest {
 protected:
  CommandExecutor make(bool kiosk = true, bool recordingTerminator = false) {
    CommandExecutor::Options o;
    o.runner = runner_;
    o.isLinuxKiosk = [kiosk] { return kiosk; };
    if (recordingTerminator) o.terminator = terminator_;
    return CommandExecutor(o);
  }
  CommandResult run(CommandExecutor& executor, std::string code, Json args = nullptr) {
    return tevra::test::drive(scheduler_, executor.executeCommand(std::move(code), std::move(args)));
  }
  std::vector<Argv> argvs() const {
    std::vector<Argv> out;
    for (const auto& c : runner_->calls()) out.push_back(c.argv);
    return out;
  }

  std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
  std::shared_ptr<RecordingTerminator> terminator_ = std::make_shared<RecordingTerminator>();
};

TEST_F(CommandExecutorTest, FixedAnswersAndRejectedInputRunNothing) {
  struct Case {
    std::string code;
    Json args;
    bool success;
    std::int64_t exitCode;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"reboot", nullptr, true, 0, "Reboot acknowledged", ""},
      {"shutdown", nullptr, true, 0, "Shutdown acknowledged", ""},
      {"softreset", nullptr, true, 0, "Soft reset acknowledged; restarting", ""},
      {"refresh", nullptr, true, 0, "Refresh action triggered", ""},
      {"healthcheck", nullptr, true, 0, "Placeholder health data: OK", ""},
      {"Reboot", nullptr, false, -1, "", "Unknown command code: Reboot"},
      {"bash", Json::array({"ls"}), false, -1, "", "Invalid arguments for bash command"},
      {"bash", Json{{"command", 42}}, false, -1, "", "Invalid arguments for bash command"},
      {"bash", Json{{"command", "id"}, {"needsSudo", "true"}}, false, -1, "", "Invalid arguments for bash command"},
      {"setwificonfig", "x", false, -1, "", "Invalid arguments for setwificonfig"},
      {"setwificonfig", Json{{"ssid", 5}}, false, -1, "", "Invalid arguments for setwificonfig"},
      {"setwificonfig", Json{{"ssid", "Home"}, {"password", true}}, false, -1, "",
       "Invalid arguments for setwificonfig"},
      {"setwificonfig", Json{{"ssid", "Home"}, {"connectionName", 3}}, false, -1, "",
       "Invalid arguments for setwificonfig"},
      {"setwificonfig", Json{{"ssid", "Home\n[x]"}}, false, -1, "", "Invalid arguments for setwificonfig"},
      {"setwificonfig", Json{{"ssid", "Home"}, {"connectionName", "--help"}}, false, -1, "",
       "Invalid arguments for setwificonfig"},
      {"setwificonfig", Json{{"ssid", ""}, {"password", "pw"}}, false, -1, "", "SSID is required"},
      {"setwificonfig", Json::object(), false, -1, "", "SSID is required"},
  };
  auto executor = make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code + " " + c.args.dump());
    auto r = run(executor, c.code, c.args);
    EXPECT_EQ(r.success, c.success);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.stdOut, c.out);
    EXPECT_EQ(r.stdErr, c.err);
    EXPECT_FALSE(r.exception);
  }
  EXPECT_TRUE(runner_->calls().empty());
  // Argument errors are logged without the arguments.
  EXPECT_EQ(printed().find("needsSudo"), std::string::npos);
}

TEST_F(CommandExecutorTest, DesktopRefusesEveryCommandAndEveryTerminalAction) {
  auto executor = make(/*kiosk=*/false, /*recordingTerminator=*/true);
  for (std::string code : {"bash", "reboot", "shutdown", "upgrade", "refresh", "healthcheck", "softreset", "hardreset",
                           "setwificonfig", "getwificonfig", "other"}) {
    SCOPED_TRACE(code);
    auto r = run(executor, code, Json{{"command", "id"}, {"ssid", "Home"}});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.stdErr, "Remote commands are disabled on this machine");
    tevra::test::drive(scheduler_, executor.performTerminalAction(code));
  }
  EXPECT_TRUE(runner_->calls().empty());
  EXPECT_TRUE(terminator_->calls.empty());
}

TEST_F(CommandExecutorTest, BashRunsTheWholeScriptAndReportsItsOwnStatus) {
  CommandExecutor::Options o;
  o.isLinuxKiosk = [] { return true; };  // the real runner, no sudo
  CommandExecutor executor(o);
  auto r = tevra::test::driveGlib(executor.executeCommand("bash", Json{{"command", "printf 'a\\nb'; exit 3"}}));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.stdOut, "a\nb");
  EXPECT_FALSE(r.success);
  EXPECT_FALSE(r.exception);

  auto ok = tevra::test::driveGlib(executor.executeCommand("bash", Json{{"command", "echo '  x  '\necho y >&2"}}));
  EXPECT_TRUE(ok.success);
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.stdOut, "x");
  EXPECT_EQ(ok.stdErr, "y");
}

TEST_F(CommandExecutorTest, ElevatedBashAndUpgradeAndStartFailure) {
  runner_->respondToProgram("sudo", FakeProcessRunner::ok("done\n"));
  auto executor = make();
  auto r = run(executor, "bash", Json{{"command", "whoami"}, {"needsSudo", true}});
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.stdOut, "done");
  auto u = run(executor, "upgrade");
  EXPECT_TRUE(u.success);
  EXPECT_EQ(argvs(), (std::vector<Argv>{{"sudo", "-n", "/bin/sh", "-c", "whoami"},
                                        {"sudo", "-n", "/usr/bin/tevractl", "upgrade"}}));

  CommandExecutor::Options o;
  o.runner = std::make_shared<FakeProcessRunner>();  // unscripted: every call fails to start
  o.isLinuxKiosk = [] { return true; };
  CommandExecutor failing(o);
  auto f = tevra::test::drive(scheduler_, failing.executeCommand("bash", Json{{"command", "true"}}));
  EXPECT_EQ(f.exitCode, -2);
  EXPECT_FALSE(f.success);
  EXPECT_TRUE(f.exception);
  EXPECT_EQ(f.stdErr.rfind("Exception during execution: ", 0), 0u);
}

// Every command runs with a time-out of its kind; one that runs past it is reported as timed out, and output
// that is not UTF-8 (a Latin-1 file name) still makes a result that can be logged and sent.
TEST_F(CommandExecutorTest, CommandsHaveATimeOutAndTheirOutputIsMadeUtf8) {
  auto executor = make();
  runner_->respondToProgram("sudo", FakeProcessRunner::ok("caf\xE9.txt\n"));
  auto latin = run(executor, "bash", Json{{"command", "ls"}, {"needsSudo", true}});
  EXPECT_EQ(latin.stdOut, "caf\xEF\xBF\xBD.txt");
  EXPECT_NO_THROW((void)Json(latin.stdOut).dump());
  (void)run(executor, "upgrade");
  ASSERT_EQ(runner_->calls().size(), 2u);
  EXPECT_EQ(runner_->calls()[0].options.timeout, kBashCommandTimeout);
  EXPECT_EQ(runner_->calls()[1].options.timeout, kUpgradeCommandTimeout);

  base::sys::ProcessResult late;
  late.timedOut = true;
  late.termSignal = 15;
  runner_->respondToProgram("sudo", late);
  auto stopped = run(executor, "bash", Json{{"command", "sleep 3600"}, {"needsSudo", true}});
  EXPECT_FALSE(stopped.success);
  EXPECT_EQ(stopped.exitCode, -2);
  EXPECT_EQ(stopped.exception, "timed out");
}

TEST_F(CommandExecutorTest, SetWifiConfigKeepsTheKeyOffCommandLinesAndLogs) {
  const std::string secret = "s3cr3t-Key!";
  runner_->respondToProgram("sudo", FakeProcessRunner::ok("Connection activated\n"));
  auto executor = make();
  auto r = run(executor, "setwificonfig", Json{{"ssid", "Care Home"}, {"password", secret}});
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.stdOut, "WiFi configured and connected to Care Home\nConnection activated");
  EXPECT_EQ(argvs(), (std::vector<Argv>{{"sudo", "-n", "nmcli", "connection", "delete", "Tevra-WiFi"},
                                        {"sudo", "-n", "nmcli", "connection", "reload"},
                                        {"sudo", "-n", "nmcli", "connection", "up", "Tevra-WiFi"}}));
  for (const auto& call : runner_->calls()) {
    for (const auto& word : call.argv) EXPECT_EQ(word.find(secret), std::string::npos);
    EXPECT_FALSE(call.options.stdinText);
  }

  const auto keyfile = resolve("/etc/NetworkManager/system-connections/Tevra-WiFi.nmconnection");
  struct stat st {};
  ASSERT_EQ(::stat(keyfile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::stringstream text;
  text << std::ifstream(keyfile).rdbuf();
  EXPECT_NE(text.str().find("id=Tevra-WiFi\n"), std::string::npos);
  EXPECT_NE(text.str().find("ssid=Care Home\n"), std::string::npos);
  EXPECT_NE(text.str().find("key-mgmt=wpa-psk\npsk=" + secret + "\n"), std::string::npos);

  EXPECT_FALSE(printed().empty());
  EXPECT_EQ(printed().find(secret), std::string::npos);
}

TEST_F(CommandExecutorTest, SetWifiConfigWithoutKeyAndWithAFailingReload) {
  runner_->respond({"sudo", "-n", "nmcli", "connection", "reload"}, FakeProcessRunner::failed(4, "reload refused"));
  runner_->respondToProgram("sudo", FakeProcessRunner::ok());
  auto executor = make();
  auto r = run(executor, "setwificonfig", Json{{"ssid", "Open"}, {"password", ""}, {"connectionName", "../Guest"}});
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.stdErr, "reload refused");
  // The connection is not brought up after the failed reload.
  ASSERT_EQ(runner_->calls().size(), 2u);
  std::stringstream text;
  text << std::ifstream(resolve("/etc/NetworkManager/system-connections/_.._Guest.nmconnection")).rdbuf();
  EXPECT_NE(text.str().find("ssid=Open\n"), std::string::npos);
  EXPECT_EQ(text.str().find("wifi-security"), std::string::npos);
}

TEST_F(CommandExecutorTest, SetWifiConfigFallsBackToAnElevatedWriterOnStandardInput) {
  // A file where the folder should be makes the direct write fail.
  write("/etc/NetworkManager/system-connections", "not a folder");
  runner_->respondToProgram("sudo", FakeProcessRunner::ok());
  auto executor = make();
  auto r = run(executor, "setwificonfig", Json{{"ssid", "Home"}, {"password", "pw-123456"}});
  EXPECT_TRUE(r.success);
  ASSERT_EQ(runner_->calls().size(), 4u);
  const auto& writer = runner_->calls()[1];
  ASSERT_GE(writer.argv.size(), 7u);
  EXPECT_EQ(writer.argv[2], "/bin/sh");
  EXPECT_EQ(writer.argv.back(), resolve("/etc/NetworkManager/system-connections/Tevra-WiFi.nmconnection").string());
  ASSERT_TRUE(writer.options.stdinText);
  EXPECT_NE(writer.options.stdinText->find("psk=pw-123456\n"), std::string::npos);
  for (const auto& call : runner_->calls())
    for (const auto& word : call.argv) EXPECT_EQ(word.find("pw-123456"), std::string::npos);
  EXPECT_EQ(printed().find("pw-123456"), std::string::npos);
}

TEST_F(CommandExecutorTest, GetWifiConfigReportsFailedListingsAsEmptySections) {
  runner_->respond({"sudo", "-n", "nmcli", "-t", "-f", "NAME,TYPE,DEVICE", "connection", "show"},
                   FakeProcessRunner::ok("Home:802-11-wireless:wlan0\n"));
  runner_->respond({"sudo", "-n", "nmcli", "-t", "-f", "NAME,TYPE,DEVICE,STATE", "connection", "show", "--active"},
                   FakeProcessRunner::ok("Home:802-11-wireless:wlan0:activated"));
  runner_->respondToProgram("sudo", FakeProcessRunner::failed(10, "no wifi device"));
  auto executor = make();
  auto r = run(executor, "getwificonfig");
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.stdOut,
            "=== Active Connections ===\nHome:802-11-wireless:wlan0:activated\n\n=== All Connections ===\n"
            "Home:802-11-wireless:wlan0\n\n=== Available WiFi Networks ===\n\n");
}

TEST_F(CommandExecutorTest, TerminalActionsComeOnlyWhenAskedAndAreElevated) {
  auto executor = make();
  auto r = run(executor, "reboot");
  EXPECT_TRUE(r.success);
  EXPECT_TRUE(runner_->calls().empty());
  runner_->respondToProgram("sudo", FakeProcessRunner::ok());
  tevra::test::drive(scheduler_, executor.performTerminalAction("reboot"));
  tevra::test::drive(scheduler_, executor.performTerminalAction("shutdown"));
  tevra::test::drive(scheduler_, executor.performTerminalAction("refresh"));
  EXPECT_EQ(argvs(), (std::vector<Argv>{{"sudo", "-n", "reboot"}, {"sudo", "-n", "shutdown", "-h", "now"}}));

  auto recording = make(true, true);
  run(recording, "softreset");
  EXPECT_TRUE(terminator_->calls.empty());
  tevra::test::drive(scheduler_, recording.performTerminalAction("softreset"));
  tevra::test::drive(scheduler_, recording.performTerminalAction("hardreset"));
  EXPECT_EQ(terminator_->calls, (std::vector<std::string>{"exit " + std::to_string(kRestartExitStatus), "reboot"}));
}

// Runs what the fake is asked without "sudo -n", so the hard reset's fixed script runs for real on the
// temporary root.
class UnelevatedRunner final : public base::sys::ProcessRunner {
 public:
  std::vector<Argv> calls;
  base::async::Task<base::sys::ProcessResult> run(Argv argv, base::sys::ProcessOptions options) override {
    calls.push_back(argv);
    if (argv.size() > 2 && argv[0] == "sudo" && argv[1] == "-n") argv.erase(argv.begin(), argv.begin() + 2);
    if (argv.front() == "sync") co_return FakeProcessRunner::ok();
    co_return co_await real.run(std::move(argv), std::move(options));
  }
  base::sys::GioProcessRunner real;
};

TEST_F(CommandExecutorTest, HardResetEmptiesTheUsersFoldersItselfAndOnlyRootsElevated) {
  write("/root/.cache/a/b", "x");
  write("/root/.local/share/tevra/boxes.sqlite3", "x");
  write("/root/.config/tevra/settings", "x");
  write("/root/.config/other/keep", "x");
  // The running user's own homes (the test's home is /home/test).
  write("/home/test/.cache/tevra/boxes", "x");
  write("/home/test/.local/share/tevra/secure", "x");
  write("/home/test/.config/tevra/settings", "x");
  write("/home/test/.config/other/keep", "x");
  auto runner = std::make_shared<UnelevatedRunner>();
  CommandExecutor::Options o;
  o.runner = runner;
  o.isLinuxKiosk = [] { return true; };
  o.terminator = terminator_;
  CommandExecutor executor(o);
  auto r = tevra::test::driveGlib(executor.executeCommand("hardreset", nullptr));
  EXPECT_TRUE(r.success) << r.toString();
  ASSERT_EQ(runner->calls.size(), 2u);
  EXPECT_EQ(runner->calls[0][0], "/bin/sh");  // the user's own folders: no sudo
  EXPECT_EQ(
      std::vector<std::string>(runner->calls[0].begin() + 4, runner->calls[0].end()),
      (std::vector<std::string>{resolve("/home/test/.cache").string(), resolve("/home/test/.local/share").string(),
                                resolve("/home/test/.config/tevra").string()}));
  EXPECT_EQ(runner->calls[1][0], "sudo");
  EXPECT_EQ(runner->calls[1].size(), 4u + 2u + 3u);  // sudo -n, the script, and /root's three folders
  EXPECT_TRUE(std::filesystem::is_empty(resolve("/root/.cache")));
  EXPECT_TRUE(std::filesystem::is_empty(resolve("/root/.local/share")));
  EXPECT_TRUE(std::filesystem::is_empty(resolve("/root/.config/tevra")));
  EXPECT_TRUE(std::filesystem::exists(resolve("/root/.config/other/keep")));
  EXPECT_TRUE(std::filesystem::is_empty(resolve("/home/test/.cache")));
  EXPECT_TRUE(std::filesystem::is_empty(resolve("/home/test/.local/share")));
  EXPECT_TRUE(std::filesystem::is_empty(resolve("/home/test/.config/tevra")));
  EXPECT_TRUE(std::filesystem::exists(resolve("/home/test/.config/other/keep")));
  EXPECT_TRUE(terminator_->calls.empty());
}

// With no sudoers rule sudo refuses at once: the user's folders are emptied all the same, and the report names
// the part that failed; a failure of the user's part is named as such.
TEST_F(CommandExecutorTest, HardResetReportsWhichPartFailed) {
  struct Case {
    base::sys::ProcessResult user, root;
    bool success;
    std::vector<std::string> named, notNamed;
  };
  const std::string userPart = "the running user's folders could not be emptied (exit code 1)";
  const std::string rootPart =
      "/root's folders (sudo -n) could not be emptied (exit code 1): sudo: a password is required";
  const std::vector<Case> cases = {
      {FakeProcessRunner::ok(),
       FakeProcessRunner::failed(1, "sudo: a password is required"),
       false,
       {rootPart},
       {userPart}},
      {FakeProcessRunner::failed(1), FakeProcessRunner::ok(), false, {userPart}, {"/root"}},
      {FakeProcessRunner::ok(), FakeProcessRunner::ok(), true, {}, {userPart, "/root"}},
  };
  for (const auto& c : cases) {
    auto runner = std::make_shared<FakeProcessRunner>();
    runner->respondToProgram("/bin/sh", c.user);
    runner->respondToProgram("sudo", c.root);
    CommandExecutor::Options o;
    o.runner = runner;
    o.isLinuxKiosk = [] { return true; };
    o.terminator = terminator_;
    CommandExecutor executor(o);
    auto r = tevra::test::driveGlib(executor.executeCommand("hardreset", nullptr));
    SCOPED_TRACE(r.toString());
    EXPECT_EQ(r.success, c.success);
    ASSERT_EQ(runner->calls().size(), 2u);  // both parts always run
    for (const auto& text : c.named) EXPECT_NE(r.stdErr.find(text), std::string::npos);
    for (const auto& text : c.notNamed) EXPECT_EQ(r.stdErr.find(text), std::string::npos);
  }
}

TEST(CommandResultText, MasksSecretsAndNamesEveryField) {
  CommandResult r;
  r.success = true;
  r.stdOut = "psk=abc";
  EXPECT_EQ(r.toString(),
            "CommandResult(success: true, exitCode: 0, stdout: \"psk=***\", stderr: \"\", exception: null)");

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\"password\":\"p w\",\"ssid\":\"x\"}", "{\"password\":\"***\",\"ssid\":\"x\"}"},
      {"wifi-sec.key-mgmt wpa-psk wifi-sec.psk hunter2 x", "wifi-sec.key-mgmt wpa-psk wifi-sec.psk *** x"},
      {"PASSWORD: hunter2", "PASSWORD: ***"},
      {"passwords psk-flags=1", "passwords psk-flags=1"},
      {"802-11-wireless-security.psk:abc", "802-11-wireless-security.psk:***"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(maskSecretsForLog(in), out) << in;
}

}  // namespace
}  // namespace ulvi
