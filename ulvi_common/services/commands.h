#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"

namespace base::sys {
class ProcessRunner;
}

namespace ulvi {

// The outcome of one remote kiosk command. `stdOut`/`stdErr` hold the command's standard output and
// error (the C library reserves the plain names for macros).
// How long a remote command may run before it is stopped and reported as timed out: a server's script, an
// upgrade (downloads and installs), and one system tool (nmcli, a file write).
inline constexpr std::chrono::milliseconds kBashCommandTimeout = std::chrono::minutes(10);
inline constexpr std::chrono::milliseconds kUpgradeCommandTimeout = std::chrono::minutes(30);
inline constexpr std::chrono::milliseconds kToolCommandTimeout = std::chrono::minutes(2);

struct CommandResult {
  bool success = false;
  // The process's own exit status; 0 for commands that run nothing; -1 for rejected arguments, unknown
  // codes and handler failures; -2 when the process could not be started or was killed.
  std::int64_t exitCode = 0;
  std::string stdOut;
  std::string stdErr;
  std::optional<std::string> exception;

  // "CommandResult(success: true, exitCode: 0, stdout: "...", stderr: "", exception: null)", with
  // password and pre-shared key values masked (it is meant for logs).
  std::string toString() const;

  bool operator==(const CommandResult&) const = default;
};

// The status a server-requested restart ("softreset") exits with: not 0, so the kiosk's user unit
// (Restart=on-failure) starts the program again; a deliberate quit exits 0 and stays down.
inline constexpr int kRestartExitStatus = 75;

// What ends the application or the machine. Only performTerminalAction calls it, after the command's
// result has been reported.
class MachineTerminator {
 public:
  virtual ~MachineTerminator() = default;
  virtual base::async::Task<void> reboot() = 0;
  virtual base::async::Task<void> powerOff() = 0;
  // Ends the process at once with `status`.
  virtual void exitApplication(int status) = 0;
};

// Reboots and powers off through "sudo -n" with the given runner; exits with _Exit after flushing
// standard output (static destructors of a running GTK program are not safe to run from a handler).
class SystemTerminator final : public MachineTerminator {
 public:
  explicit SystemTerminator(std::shared_ptr<base::sys::ProcessRunner> runner);
  base::async::Task<void> reboot() override;
  base::async::Task<void> powerOff() override;
  void exitApplication(int status) override;

 private:
  std::shared_ptr<base::sys::ProcessRunner> runner_;
};

// The tevractl program by its absolute path, never looked up in PATH: `configured` when given, else the
// configuration key "TEVRA_TEVRACTL_PATH", else "/usr/bin/tevractl"; a path that is not absolute gives the
// default.
std::string tevractlProgram(const std::optional<std::string>& configured = std::nullopt);

// Runs the commands the servers send to a kiosk machine. Holds nothing between commands; each owner
// (an event-stream syncer, the volume control) keeps an instance of its own.
class CommandExecutor {
 public:
  struct Options {
    // Default: a GioProcessRunner.
    std::shared_ptr<base::sys::ProcessRunner> runner;
    // Default: a SystemTerminator over `runner`.
    std::shared_ptr<MachineTerminator> terminator;
    // Default: KarvoApp::isLinuxKiosk. Every command is refused when it answers false.
    std::function<bool()> isLinuxKiosk;
  };

  CommandExecutor();
  explicit CommandExecutor(Options options);

  // Never throws. `arguments` is the command's decoded JSON argument (ignored by the codes that take none).
  base::async::Task<CommandResult> executeCommand(std::string code, base::json::Json arguments);
  // For "softreset", "hardreset", "reboot" and "shutdown", after the result has been reported; other
  // codes do nothing. Never throws.
  base::async::Task<void> performTerminalAction(std::string code);

 private:
  base::async::Task<CommandResult> dispatch(std::string code, base::json::Json arguments);
  base::async::Task<CommandResult> runBash(base::json::Json arguments);
  base::async::Task<CommandResult> runUpgrade();
  base::async::Task<CommandResult> setWifiConfig(base::json::Json arguments);
  base::async::Task<CommandResult> getWifiConfig();
  base::async::Task<CommandResult> hardReset();
  // Runs argv (with "sudo -n" in front when `needsSudo`) and reports the process's own status, or "timed out"
  // when it ran past `timeout` (it is then stopped); `stdinText` is handed to its standard input. Its output is
  // made valid UTF-8 before anything logs or reports it. Never throws.
  base::async::Task<CommandResult> runCommand(std::vector<std::string> argv, bool needsSudo,
                                              std::chrono::milliseconds timeout,
                                              std::optional<std::string> stdinText = std::nullopt);
  bool isKiosk() const;

  Options options_;
};

// The text with the value that follows every "password" or "psk" word (as in "psk=...", "password: ...",
// "\"password\":\"...\"" or "wifi-sec.psk ...") replaced by "***". For log lines.
std::string maskSecretsForLog(std::string_view text);

}  // namespace ulvi
