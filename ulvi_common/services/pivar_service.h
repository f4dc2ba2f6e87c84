#pragma once

// The process-wide client of the Pivar remote-command relay: which sensors are online on which hub (from the
// Pellam API, kept 60 s), and remote commands run strictly one at a time through one queue, falling back to the
// other hub when a hub fails. Loop thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "ulvi_common/constants/build_config.h"

namespace base::net {
class HttpClient;
}

namespace ulvi {

class TokenStore;

namespace di {
class ServiceLocator;
}

enum class PivarHub { openapi, broker };

// "openapi", "broker".
std::string_view pivarHubName(PivarHub hub);
// "PivarHub.openapi", "PivarHub.broker".
std::string toString(PivarHub hub);

// The Pellam API and the two hubs. Production keeps the built-in values; tests point them at loopback.
struct PivarEndpoints {
  std::string pellamUrl = std::string(defaults::pellamUrl);
  std::string openapiHubUrl = std::string(defaults::openapiUrl);
  std::string brokerHubUrl = std::string(defaults::ulvicoreBrokerEuUrl);
};

struct PivarCommandResult {
  bool success = false;
  std::string stdOut;
  std::string stdErr;  // or the time-out text
  std::int64_t exitCode = -1;
  std::string serial;
  std::optional<std::int64_t> duration;

  // The short form ({"result": ...}, under "data" or not) or the full form; throws std::runtime_error on a
  // reply that is not an object or a member of the wrong type.
  static PivarCommandResult fromJson(const base::json::Json& reply);
  // Lengths only: "PivarCommandResult(success: true, exitCode: 0, stdout: 2 bytes, stderr: 0 bytes)".
  std::string toString() const;

  friend bool operator==(const PivarCommandResult&, const PivarCommandResult&) = default;
};

// A command that reached a hub but did not come back within its time; not retried on the other hub.
PivarCommandResult pivarTimeoutResult(std::string serial, std::int64_t timeoutMs);

class PivarService : public std::enable_shared_from_this<PivarService> {
 public:
  static constexpr base::async::Millis kFreshFor{60000};
  static constexpr base::async::Millis kSpacing{100};
  static constexpr base::async::Millis kConnectTimeout{10000};
  static constexpr base::async::Millis kPellamReceiveTimeout{90000};

  struct Options {
    PivarEndpoints endpoints;
    // Default: the locator's TokenStore.
    std::shared_ptr<TokenStore> tokens;
    // Defaults: a SoupHttpClient each (the status client with the 10 s / 90 s bounds).
    std::shared_ptr<base::net::HttpClient> pellamClient;
    std::shared_ptr<base::net::HttpClient> commandClient;
    // The pause between two queued commands.
    base::async::Millis commandSpacing = kSpacing;
  };

  static std::shared_ptr<PivarService> create(Options options);
  PivarService(const PivarService&) = delete;
  PivarService& operator=(const PivarService&) = delete;

  // Fetches when nothing was fetched yet or the last fetch is more than 60 s old; never fails. Concurrent
  // calls share one fetch.
  base::async::Task<void> ensureFresh();
  // One GET /pivar, cache untouched. Throws "No broker authentication token available" or
  // "Failed to fetch Pivar data: ...".
  base::async::Task<base::json::Json> getPivarData();

  // From the cache only (tracked: a successful fetch notifies readers).
  std::vector<PivarHub> onlineHubs(const std::string& serial) const;
  bool isDeviceOnline(const std::string& serial) const { return !onlineHubs(serial).empty(); }
  std::optional<PivarHub> activeHub(const std::string& serial) const;
  // The cached status object of every serial (a JSON object), as the Pellam API gave it.
  const base::json::Json& pivarData() const { return data_; }

  // Queues the command; completes with the relay's result (whatever its success), or fails when every hub
  // failed. A confidential command's reply and output never reach the log, whatever the trace switch says.
  base::async::Task<PivarCommandResult> sendCommand(std::string command, std::string serial, std::int64_t timeoutMs,
                                                    bool confidential = false);

  static std::vector<PivarHub> hubsFromStatus(const base::json::Json& status);
  static std::vector<PivarHub> hubOrderFromStatus(const base::json::Json& status);

  // Bumped after each successful update of the data (the change notification).
  const base::rx::Observable<std::uint64_t>& version() const { return version_; }

 private:
  explicit PivarService(Options options);

  struct QueuedCommand {
    std::string serial;
    std::string command;
    std::int64_t timeoutMs = 0;
    std::vector<PivarHub> hubs;
    base::async::Completer<PivarCommandResult> done;
    bool confidential = false;
  };

  base::async::Task<void> sharedFetch();
  base::async::Task<void> runFetch(base::async::Completer<void> done);
  base::async::Task<void> fetchOnce();
  base::async::Task<std::vector<PivarHub>> determineHubs(std::string serial);
  base::async::Task<void> processQueue();
  base::async::Task<PivarCommandResult> executeCommand(std::string command, PivarHub hub, std::string serial,
                                                       std::int64_t timeoutMs, bool confidential = false);
  const base::json::Json* statusOf(const std::string& serial) const;

  Options options_;
  base::json::Json data_ = base::json::Json::object();
  std::optional<base::async::TimePoint> lastFetch_;
  std::optional<base::async::Completer<void>> inFlight_;
  std::deque<QueuedCommand> queue_;
  bool processing_ = false;
  base::rx::Observable<std::uint64_t> version_{0};
};

// Registers PivarService as a lazy singleton (over the locator's TokenStore).
void registerPivarService(di::ServiceLocator& locator, PivarEndpoints endpoints = {});

// Whether log lines may hold command texts, payloads and outputs: the developer switch
// TEVRA_SHELL_TRACE_CONTENT=true. Off, they give lengths only.
bool shellTraceContent();

}  // namespace ulvi
