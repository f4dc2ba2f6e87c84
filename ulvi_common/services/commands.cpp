#include "ulvi_common/services/commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <utility>

#include "base/json/json.h"
#include "base/storage/atomic_file.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/services/uuid_v4.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logged_url.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/nm_keyfile_value.h"
#include "ulvi_common/utils/smart_logging_extension.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {
namespace {

using base::json::Json;

constexpr std::string_view kDefaultConnectionName = "Tevra-WiFi";
constexpr std::string_view kDisabled = "Remote commands are disabled on this machine";

// Every shell script runs under this interpreter, never through a login shell.
constexpr std::string_view kShell = "/bin/sh";

// The removals of a hard reset (the running user's folders, then /root's elevated): every folder emptied even
// when an earlier one fails, the first failing status reported. The folders come as arguments so that nothing is
// spliced into the text.
constexpr std::string_view kHardResetScript =
    "status=0; for d in \"$@\"; do rm -rf -- \"$d\"/* || { rc=$?; [ $status -eq 0 ] && status=$rc; }; done; "
    "sync || { rc=$?; [ $status -eq 0 ] && status=$rc; }; exit $status";

// Writes the keyfile given on standard input to "$1" with mode 0600 from its creation on, then moves it in
// place (used when the application itself may not write NetworkManager's folder).
constexpr std::string_view kPrivateWriteScript =
    "umask 077 && cat > \"$1.tmp\" && chmod 600 \"$1.tmp\" && mv -f \"$1.tmp\" \"$1\"";

constexpr std::string_view kConnectionsDir = "/etc/NetworkManager/system-connections";

CommandResult fixed(std::string out) {
  CommandResult r;
  r.success = true;
  r.exitCode = 0;
  r.stdOut = std::move(out);
  return r;
}

CommandResult rejected(std::string message) {
  CommandResult r;
  r.success = false;
  r.exitCode = -1;
  r.stdErr = std::move(message);
  return r;
}

CommandResult failedWith(std::string prefix, const std::string& error) {
  CommandResult r = rejected(std::move(prefix) + error);
  r.exception = error;
  return r;
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

void log(std::string_view message) { smartPrint(maskSecretsForLog(message)); }
void logError(std::string_view message, LogError error = {}) {
  if (error.text) error.text = maskSecretsForLog(*error.text);
  smartLogError(maskSecretsForLog(message), std::move(error));
}

bool isKeyBoundary(char c) { return !(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'); }

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  return true;
}

// The connection's file name: letters, digits, '.', '-' and '_' only, never hidden, so that a name from the
// server can neither leave NetworkManager's folder nor hide a file there.
std::string connectionFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    out += ok ? c : '_';
  }
  if (out.empty() || out.front() == '.') out.insert(out.begin(), '_');
  return out + ".nmconnection";
}

}  // namespace

std::string maskSecretsForLog(std::string_view text) {
  static constexpr std::string_view kWords[] = {"password", "psk"};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t wordLen = 0;
    if (i == 0 || isKeyBoundary(text[i - 1])) {
      for (auto w : kWords) {
        if (startsWithNoCase(text, i, w)) wordLen = w.size();
      }
    }
    if (wordLen == 0) {
      out += text[i++];
      continue;
    }
    // The key, then its separators: a closing quote, blanks, one '=' or ':', blanks, an opening quote.
    std::size_t j = i + wordLen;
    if (j < text.size() && (text[j] == '"' || text[j] == '\'')) ++j;
    std::size_t sepStart = j;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < text.size() && (text[j] == '=' || text[j] == ':')) ++j;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j == sepStart && j == i + wordLen) {  // "passwords", "psk-flags": not a key
      out.append(text.substr(i, wordLen));
      i += wordLen;
      continue;
    }
    out.append(text.substr(i, j - i));
    char quote = 0;
    if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
      quote = text[j++];
      out += quote;
    }
    std::size_t end = j;
    if (quote) {
      while (end < text.size() && text[end] != quote) end += (text[end] == '\\' && end + 1 < text.size()) ? 2 : 1;
    } else {
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != ',' &&
             text[end] != '}' && text[end] != ';' && text[end] != '"' && text[end] != '\'')
        ++end;
    }
    if (end > j) out += "***";
    i = end;
  }
  return out;
}

std::string CommandResult::toString() const {
  return maskSecretsForLog("CommandResult(success: " + std::string(success ? "true" : "false") +
                           ", exitCode: " + std::to_string(exitCode) + ", stdout: " + inQuotes(stdOut) +
                           ", stderr: " + inQuotes(stdErr) + ", exception: " + (exception ? *exception : "null") + ")");
}

// ---- terminator ----

SystemTerminator::SystemTerminator(std::shared_ptr<base::sys::ProcessRunner> runner) : runner_(std::move(runner)) {}

base::async::Task<void> SystemTerminator::reboot() {
  std::vector<std::string> argv = {"sudo", "-n", "reboot"};
  auto r = co_await runner_->run(std::move(argv));
  if (r.startFailed || r.exitCode != 0)
    logError("CommandExecutor: reboot failed", r.startFailed ? r.startError : r.err);
}

base::async::Task<void> SystemTerminator::powerOff() {
  std::vector<std::string> argv = {"sudo", "-n", "shutdown", "-h", "now"};
  auto r = co_await runner_->run(std::move(argv));
  if (r.startFailed || r.exitCode != 0)
    logError("CommandExecutor: shutdown failed", r.startFailed ? r.startError : r.err);
}

void SystemTerminator::exitApplication(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

// ---- executor ----

CommandExecutor::CommandExecutor() : CommandExecutor(Options{}) {}

CommandExecutor::CommandExecutor(Options options) : options_(std::move(options)) {
  if (!options_.runner) options_.runner = std::make_shared<base::sys::GioProcessRunner>();
  if (!options_.terminator) options_.terminator = std::make_shared<SystemTerminator>(options_.runner);
}

bool CommandExecutor::isKiosk() const {
  try {
    return options_.isLinuxKiosk ? options_.isLinuxKiosk() : KarvoApp::isLinuxKiosk();
  } catch (...) {
    return false;
  }
}

base::async::Task<CommandResult> CommandExecutor::executeCommand(std::string code, Json arguments) {
  log("CommandExecutor: Starting command execution...");
  if (!isKiosk()) {
    logError("[CommandExecutor] Refused command " + code + ": not a kiosk machine");
    co_return rejected(std::string(kDisabled));
  }
  std::exception_ptr failure;
  try {
    co_return co_await dispatch(std::move(code), std::move(arguments));
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string text = LogError(failure).text.value_or("unknown error");
  logError("[CommandExecutor] Unhandled exception during command dispatch", text);
  CommandResult r;
  r.success = false;
  r.exitCode = -2;
  r.stdErr = "Unhandled exception: " + text;
  r.exception = text;
  co_return r;
}

base::async::Task<CommandResult> CommandExecutor::dispatch(std::string code, Json arguments) {
  if (code == "bash") co_return co_await runBash(std::move(arguments));
  if (code == "reboot") {
    log("CommandExecutor: Handling Reboot - deferred until result reported");
    co_return fixed("Reboot acknowledged");
  }
  if (code == "shutdown") {
    log("CommandExecutor: Handling Shutdown - deferred until result reported");
    co_return fixed("Shutdown acknowledged");
  }
  if (code == "upgrade") co_return co_await runUpgrade();
  if (code == "refresh") {
    log("CommandExecutor: Handling Refresh command.");
    co_return fixed("Refresh action triggered");
  }
  if (code == "healthcheck") {
    log("CommandExecutor: Handling Healthcheck command.");
    co_return fixed("Placeholder health data: OK");
  }
  if (code == "softreset") {
    log("CommandExecutor: Handling Soft Reset (app restart) - deferred until result reported");
    co_return fixed("Soft reset acknowledged; restarting");
  }
  if (code == "hardreset") co_return co_await hardReset();
  if (code == "setwificonfig") co_return co_await setWifiConfig(std::move(arguments));
  if (code == "getwificonfig") co_return co_await getWifiConfig();
  logError("[CommandExecutor] Error: Unknown command code: " + code);
  co_return rejected("Unknown command code: " + code);
}

base::async::Task<CommandResult> CommandExecutor::runBash(Json arguments) {
  // Wrong types are refused before anything runs; the arguments themselves stay out of the log.
  const bool valid =
      arguments.is_object() && arguments.contains("command") && arguments["command"].is_string() &&
      (!arguments.contains("needsSudo") || arguments["needsSudo"].is_boolean() || arguments["needsSudo"].is_null());
  if (!valid) {
    logError("[CommandExecutor] Error: Invalid arguments for bash command");
    co_return rejected("Invalid arguments for bash command");
  }
  const std::string command = arguments["command"].get<std::string>();
  const bool needsSudo =
      arguments.contains("needsSudo") && arguments["needsSudo"].is_boolean() && arguments["needsSudo"].get<bool>();
  log("CommandExecutor: Processing command...");
  log("CommandExecutor: Executing Bash (Shell: true): " + inQuotes(command) + " " + (needsSudo ? "with sudo" : ""));
  // The whole text is one script, so multi-line commands run in full and report their own status.
  std::vector<std::string> argv = {std::string(kShell), "-c", command};
  co_return co_await runCommand(std::move(argv), needsSudo, kBashCommandTimeout);
}

std::string tevractlProgram(const std::optional<std::string>& configured) {
  constexpr std::string_view kDefault = "/usr/bin/tevractl";
  const std::string path = configured ? *configured : AppConfig::read("TEVRA_TEVRACTL_PATH", kDefault);
  if (std::filesystem::path(path).is_absolute()) return path;
  smartPrint("⚠️ tevractl path is not absolute, using " + std::string(kDefault) + ": " + path);
  return std::string(kDefault);
}

base::async::Task<CommandResult> CommandExecutor::runUpgrade() {
  log("CommandExecutor: Executing Upgrade with tevractl");
  std::vector<std::string> argv = {tevractlProgram(), "upgrade"};
  co_return co_await runCommand(std::move(argv), true, kUpgradeCommandTimeout);
}

base::async::Task<CommandResult> CommandExecutor::setWifiConfig(Json arguments) {
  log("CommandExecutor: Handling Set WiFi Config");
  const auto optionalText = [&](const char* key) {
    return !arguments.contains(key) || arguments[key].is_null() || arguments[key].is_string();
  };
  if (!arguments.is_object() || !optionalText("ssid") || !optionalText("password") || !optionalText("connectionName")) {
    logError("[CommandExecutor] Error: Invalid arguments for setwificonfig");
    co_return rejected("Invalid arguments for setwificonfig");
  }
  const auto text = [&](const char* key) -> std::string {
    return arguments.contains(key) && arguments[key].is_string() ? arguments[key].get<std::string>() : "";
  };
  const std::string ssid = text("ssid");
  std::string password = text("password");
  std::string name = text("connectionName");
  if (!arguments.contains("connectionName") || arguments["connectionName"].is_null()) {
    name = std::string(kDefaultConnectionName);
  }
  if (ssid.empty()) {
    password.assign(password.size(), '\0');
    co_return rejected("SSID is required");
  }

  // The pre-shared key goes into a 0600 keyfile, never onto a command line (the process list is
  // readable by every user).
  // A name starting with '-' would read as an option of nmcli.
  if (name.empty() || name.front() == '-') {
    password.assign(password.size(), '\0');
    logError("[CommandExecutor] Error: Invalid arguments for setwificonfig");
    co_return rejected("Invalid arguments for setwificonfig");
  }
  nm_keyfile::Writer writer;
  writer.group("connection").text("id", name).fixed("uuid", randomUuidV4()).fixed("type", "wifi");
  writer.fixed("autoconnect", "true");
  writer.group("wifi").fixed("mode", "infrastructure").ssid("ssid", ssid);
  if (!password.empty()) writer.group("wifi-security").fixed("key-mgmt", "wpa-psk").text("psk", password);
  writer.group("ipv4").fixed("method", "auto");
  writer.group("ipv6").fixed("addr-gen-mode", "default").fixed("method", "auto");
  password.assign(password.size(), '\0');
  if (const auto failed = writer.failure()) {
    logError("[CommandExecutor] Error: Invalid arguments for setwificonfig: " + failed->group + "." + failed->key +
             (failed->fault == nm_keyfile::Writer::Fault::ssidTooLong ? " is longer than 32 bytes"
                                                                      : " cannot be written to a keyfile"));
    co_return rejected("Invalid arguments for setwificonfig");
  }
  std::string keyfile = writer.keyfile();

  std::optional<std::string> failure;
  std::optional<CommandResult> outcome;
  try {
    // The old profile may not exist: its result does not matter.
    std::vector<std::string> remove = {"nmcli", "connection", "delete", name};
    (void)co_await runCommand(std::move(remove), true, kToolCommandTimeout);

    const auto target =
        base::sys::MachinePaths::current().resolve(std::string(kConnectionsDir) + "/" + connectionFileName(name));
    bool written = false;
    try {
      base::storage::atomicWrite(target, keyfile, 0600);
      written = true;
    } catch (const std::exception& e) {
      logError("CommandExecutor: writing the Wi-Fi profile directly failed; writing it elevated", e);
    }
    if (!written) {
      std::vector<std::string> writer = {std::string(kShell), "-c", std::string(kPrivateWriteScript), "sh",
                                         target.string()};
      std::optional<std::string> input = keyfile;
      auto write = co_await runCommand(std::move(writer), true, kToolCommandTimeout, std::move(input));
      if (write.exitCode != 0) outcome = std::move(write);
    }
    if (!outcome) {
      std::vector<std::string> argv = {"nmcli", "connection", "reload"};
      auto reload = co_await runCommand(std::move(argv), true, kToolCommandTimeout);
      if (reload.exitCode != 0) outcome = std::move(reload);
    }
    if (!outcome) {
      std::vector<std::string> argv = {"nmcli", "connection", "up", name};
      auto up = co_await runCommand(std::move(argv), true, kToolCommandTimeout);
      up.stdOut = "WiFi configured and connected to " + ssid + "\n" + up.stdOut;
      up.success = up.exitCode == 0;
      outcome = std::move(up);
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  keyfile.assign(keyfile.size(), '\0');
  if (failure) {
    logError("CommandExecutor: Error setting WiFi config", *failure);
    co_return failedWith("Set WiFi config failed: ", *failure);
  }
  co_return std::move(*outcome);
}

base::async::Task<CommandResult> CommandExecutor::getWifiConfig() {
  log("CommandExecutor: Handling Get WiFi Config");
  try {
    std::vector<std::string> allArgv = {"nmcli", "-t", "-f", "NAME,TYPE,DEVICE", "connection", "show"};
    auto all = co_await runCommand(std::move(allArgv), true, kToolCommandTimeout);
    std::vector<std::string> visibleArgv = {"nmcli",  "-t",   "-f",  "ACTIVE,SSID,SIGNAL,SECURITY",
                                            "device", "wifi", "list"};
    auto visible = co_await runCommand(std::move(visibleArgv), true, kToolCommandTimeout);
    std::vector<std::string> activeArgv = {"nmcli",      "-t",   "-f",      "NAME,TYPE,DEVICE,STATE",
                                           "connection", "show", "--active"};
    auto active = co_await runCommand(std::move(activeArgv), true, kToolCommandTimeout);
    const auto section = [](const CommandResult& r) { return r.success ? r.stdOut : std::string(); };
    co_return fixed("=== Active Connections ===\n" + section(active) + "\n\n=== All Connections ===\n" + section(all) +
                    "\n\n=== Available WiFi Networks ===\n" + section(visible) + "\n");
  } catch (const std::exception& e) {
    logError("CommandExecutor: Error getting WiFi config", e);
    co_return failedWith("Get WiFi config failed: ", e.what());
  }
}

base::async::Task<CommandResult> CommandExecutor::hardReset() {
  log("CommandExecutor: Handling Hard Reset (full reset) - reboot deferred until result reported");
  try {
    const auto& paths = base::sys::MachinePaths::current();
    // A kiosk that runs as its own user keeps its storage and credentials in that user's homes: those are its
    // own to remove, without sudo. Only /root's need it (a kiosk running as root has them as its homes).
    std::vector<std::string> own;
    for (const auto& folder : {paths.inHome(".cache"), paths.xdgDataHome(), paths.inHome(".config/tevra")}) {
      const std::string text = folder.lexically_normal().string();
      if (std::find(own.begin(), own.end(), text) == own.end()) own.push_back(text);
    }
    std::vector<std::string> rootOnly;
    for (const char* folder : {"/root/.cache", "/root/.local/share", "/root/.config/tevra"}) {
      const std::string text = paths.resolve(folder).lexically_normal().string();
      if (std::find(own.begin(), own.end(), text) == own.end()) rootOnly.push_back(text);
    }
    auto wipe = [](const std::vector<std::string>& folders) {
      std::vector<std::string> argv = {std::string(kShell), "-c", std::string(kHardResetScript), "sh"};
      argv.insert(argv.end(), folders.begin(), folders.end());
      return argv;
    };
    CommandResult user = co_await runCommand(wipe(own), false, kToolCommandTimeout);
    CommandResult root = fixed("");
    if (!rootOnly.empty()) root = co_await runCommand(wipe(rootOnly), true, kToolCommandTimeout);
    if (user.success && root.success) co_return user;
    // Both parts ran; the report says which one failed and how.
    CommandResult out;
    out.success = false;
    out.exitCode = user.success ? root.exitCode : user.exitCode;
    auto part = [](const char* what, const CommandResult& r) {
      std::string line = std::string(what) + " could not be emptied (exit code " + std::to_string(r.exitCode) + ")";
      if (!r.stdErr.empty()) line += ": " + r.stdErr;
      return line;
    };
    if (!user.success) out.stdErr = part("the running user's folders", user);
    if (!root.success) {
      if (!out.stdErr.empty()) out.stdErr += "\n";
      out.stdErr += part("/root's folders (sudo -n)", root);
    }
    logError("CommandExecutor: hard reset incomplete", out.stdErr);
    co_return out;
  } catch (const std::exception& e) {
    logError("CommandExecutor: Error during hard reset", e);
    co_return failedWith("Hard reset failed: ", e.what());
  }
}

base::async::Task<CommandResult> CommandExecutor::runCommand(std::vector<std::string> argv, bool needsSudo,
                                                             std::chrono::milliseconds timeout,
                                                             std::optional<std::string> stdinText) {
  // "-n": a kiosk has nobody to type a password; sudo fails at once instead of waiting.
  if (needsSudo) argv.insert(argv.begin(), {"sudo", "-n"});
  log("CommandExecutor: Executing command...");
  CommandResult result;
  std::optional<std::string> error;
  try {
    base::sys::ProcessOptions options;
    options.stdinText = std::move(stdinText);
    options.timeout = timeout;
    auto r = co_await options_.runner->run(std::move(argv), std::move(options));
    // A file name in Latin-1 is output too: the log line and the report are JSON, which takes UTF-8 only.
    result.stdOut = base::json::toValidUtf8(trimmed(r.out));
    result.stdErr = base::json::toValidUtf8(trimmed(r.err));
    if (r.startFailed) {
      error = r.startError.empty() ? std::string("the program could not be started") : r.startError;
    } else if (r.timedOut) {  // before the signal: a command past its time is ended by one
      error = "timed out";
    } else if (r.termSignal != 0) {
      error = "terminated by signal " + std::to_string(r.termSignal);
    } else {
      result.exitCode = r.exitCode;
    }
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown error";
  }
  if (error) {
    logError("CommandExecutor: Exception during command execution", *error);
    result.exitCode = -2;
    result.stdOut.clear();
    result.stdErr =
        result.stdErr.empty() ? "Exception during execution: " + *error : result.stdErr + "\nException: " + *error;
    result.exception = *error;
    result.success = false;
    co_return result;
  }
  log("CommandExecutor: Command completed...");
  log("[CommandExecutor] Finished. Exit Code: " + std::to_string(result.exitCode));
  if (!result.stdOut.empty()) log("[CommandExecutor] stdout: " + logSafe(result.stdOut));
  if (!result.stdErr.empty()) log("[CommandExecutor] stderr: " + logSafe(result.stdErr));
  result.success = result.exitCode == 0;
  co_return result;
}

base::async::Task<void> CommandExecutor::performTerminalAction(std::string code) {
  // A desktop refused the command; it must not reboot either.
  if (!isKiosk()) {
    if (code == "softreset" || code == "hardreset" || code == "reboot" || code == "shutdown")
      logError("[CommandExecutor] Refused terminal action " + code + ": not a kiosk machine");
    co_return;
  }
  try {
    if (code == "softreset") {
      log("CommandExecutor: performing deferred soft reset (exit " + std::to_string(kRestartExitStatus) + ")");
      options_.terminator->exitApplication(kRestartExitStatus);
    } else if (code == "reboot" || code == "hardreset") {
      log("CommandExecutor: performing deferred reboot");
      co_await options_.terminator->reboot();
    } else if (code == "shutdown") {
      log("CommandExecutor: performing deferred shutdown");
      co_await options_.terminator->powerOff();
    }
  } catch (const std::exception& e) {
    logError("CommandExecutor: terminal action failed", e);
  }
}

}  // namespace ulvi
