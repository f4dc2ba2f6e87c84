#pragma once

// The remote commands that the servers send to a machine over its event streams (the core-server stream and,
// on a kiosk, the kiosk stream), and the reports of their results to the server that sent them.
//
// A command runs only on a kiosk machine; anywhere else it is logged as ignored and nothing runs or is sent.
// The result goes to "/kiosk/bashresult" or "/kiosk/healthcheck" of the stream's server with the kiosk JWT,
// once, never retried. A command that ends the application or the machine ("softreset", "hardreset",
// "reboot", "shutdown") is carried out only after its report was sent or given up.
//
// Log lines mask "password" and "psk" values (the Wi-Fi configuration's); the body sent keeps them.
// Loop thread only. Several commands may run at once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/json/json.h"
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"
#include "ulvi_common/services/commands.h"

namespace base::net {
class HttpClient;
}
namespace base::async {
class Scheduler;
}
namespace ulvi {
class TokenStore;
}

namespace ulvi::sse {

// What runs a command on the machine: the kiosk's CommandExecutor in production.
class RemoteCommandExecutor {
 public:
  virtual ~RemoteCommandExecutor() = default;
  // Never throws: a failure is a result.
  virtual base::async::Task<CommandResult> executeCommand(std::string kind, base::json::Json argument) = 0;
  // Ends the process or the machine for the terminal kinds; nothing for the others.
  virtual base::async::Task<void> performTerminalAction(std::string kind) = 0;
};

// A RemoteCommandExecutor over a CommandExecutor of its own.
std::shared_ptr<RemoteCommandExecutor> makeMachineCommandExecutor();

struct RemoteCommandServices {
  // Default: makeMachineCommandExecutor().
  std::shared_ptr<RemoteCommandExecutor> executor{};
  // Default: KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk{};
  // A client per report. Default: a new SoupHttpClient.
  std::function<std::shared_ptr<base::net::HttpClient>()> httpClient{};
  // The report's time-out. Default: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
};

class RemoteCommands : public std::enable_shared_from_this<RemoteCommands> {
 public:
  static constexpr std::size_t kMaxOutputCharacters = 2048;
  static constexpr std::chrono::seconds kReportTimeout{45};

  // `baseUrl`: the stream's server, where reports go and whose kiosk JWT they carry.
  RemoteCommands(StreamSide side, std::string baseUrl, std::shared_ptr<TokenStore> tokenStore,
                 RemoteCommandServices services = {});

  // The kinds a stream hands over: "bash", "reboot", "upgrade", "refresh", "healthcheck", "softreset",
  // "hardreset", "setwificonfig", "getwificonfig", and on the kiosk stream "shutdown".
  static bool isCommand(std::string_view kind, StreamSide side);
  static bool isTerminal(std::string_view kind);

  // Starts _executeCommand without waiting.
  void start(std::string kind, base::json::Json argument);
  // Runs the command, reports its result, then carries out its terminal action. Never throws.
  base::async::Task<void> _executeCommand(std::string kind, base::json::Json argument);
  // Sends the report the kind gets on this stream, if any. Never throws.
  base::async::Task<void> _reportResult(std::string kind, base::json::Json argument, std::int64_t exitCode,
                                        std::string stdOut, std::string stdErr, std::optional<std::string> exception);

  // ---- report bodies ----
  base::json::Json bashResultBody(const std::string& kind, const base::json::Json& argument, std::int64_t exitCode,
                                  const std::string& stdOut, const std::string& stdErr,
                                  const std::optional<std::string>& exception) const;
  static base::json::Json healthReportBody(const std::string& stdOut);
  // The first 2048 characters followed by "..." when longer; the text itself otherwise. Characters are
  // counted as code points, so a cut never splits one.
  static std::string cutOutput(std::string_view text);
  // The JSON text with every "password" and "psk" value masked, also inside members that hold JSON text.
  static std::string maskedForLog(const base::json::Json& body);

 private:
  static base::async::Task<void> execute(std::shared_ptr<RemoteCommands> self, std::string kind,
                                         base::json::Json argument);
  static base::async::Task<void> report(std::shared_ptr<RemoteCommands> self, std::string kind,
                                        base::json::Json argument, std::int64_t exitCode, std::string stdOut,
                                        std::string stdErr, std::optional<std::string> exception);

  StreamSide side_;
  std::string baseUrl_;
  std::shared_ptr<TokenStore> tokenStore_;
  RemoteCommandServices services_;
  base::async::Scheduler& scheduler_;
};

}  // namespace ulvi::sse
