#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "ulvi_common/domain/store/auth/interfaces/network_metrics_service_interface.h"

namespace base::net {
class HttpClient;
}

namespace ulvi {

using WallTime = std::chrono::system_clock::time_point;

enum class NetworkEventType { request, response, error };

// One recorded happening of an API client, kept in the buffer until the next tick.
struct NetworkEvent {
  NetworkEventType type = NetworkEventType::request;
  std::string url;
  std::string method;
  std::optional<int> statusCode;
  std::optional<std::int64_t> bytes;
  std::optional<std::string> error;
  WallTime timestamp;
};

// Counters of one endpoint key or one path key.
struct RequestMetrics {
  static constexpr std::size_t kMaxRecentErrors = 10;

  std::int64_t requestCount = 0;
  std::int64_t responseCount = 0;
  std::int64_t errorCount = 0;
  std::int64_t bytesUp = 0;
  std::int64_t bytesDown = 0;
  std::map<int, std::int64_t> statusCodes;
  std::optional<WallTime> firstRequestAt;
  std::vector<std::string> recentErrors;  // oldest first, at most kMaxRecentErrors

  void recordRequest(std::optional<std::int64_t> bytes, WallTime now);
  void recordResponse(int statusCode, std::optional<std::int64_t> bytes);
  void recordError(std::optional<int> statusCode, std::string error);

  bool operator==(const RequestMetrics&) const = default;
};

// Keyed by the method, a blank and the full URL as recorded.
struct EndpointMetrics : RequestMetrics {
  bool operator==(const EndpointMetrics&) const = default;
};
// Keyed by the method, a blank and the normalised path.
struct PathMetrics : RequestMetrics {
  bool operator==(const PathMetrics&) const = default;
};

// Health of one server base URL.
struct EndpointHealthStatus {
  bool isAccessible = true;
  bool isAuthenticated = true;
  int consecutiveErrors = 0;
  std::optional<WallTime> backoffUntil;  // no attempt before it
  bool unanswered = false;               // its last request got no answer at all
  bool unreadable = false;               // its last poll came back 2xx without an answer that decodes

  bool operator==(const EndpointHealthStatus&) const = default;
};

// How a poll outside the API clients went (the core server's short poll, which no interceptor records).
enum class PollExchange { decoded, undecodable, unanswered };

struct ConnectionAttemptDecision {
  bool shouldAttempt = true;
  std::string reason;
  std::optional<std::chrono::milliseconds> retryAfter;  // only when shouldAttempt is false
};

// How long a syncer the gate held back waits before it asks again: the rest of the back-off (else `fallback`),
// at most `cap` when one is given. A kiosk caps it at the syncer's period: the ladder ends at 600 s, and a
// kiosk that sleeps that long after an outage shows its residents' alerts minutes late.
std::chrono::milliseconds gateWait(const ConnectionAttemptDecision& decision, std::chrono::milliseconds fallback,
                                   std::optional<std::chrono::milliseconds> cap);

// Subscribes a listener to the base URLs of servers that turned reachable again (see
// NetworkMetricsService::endpointReachable); what a gated syncer is given instead of the service itself.
using ListenReachable =
    std::function<base::async::Subscription(std::function<void(const std::string& baseUrl)> listener)>;

// A server whose "/alive" endpoint is probed.
struct AliveServer {
  std::string name;
  std::string baseUrl;
};

// The process-wide HTTP metrics store: what the API clients send and receive, per endpoint and per
// normalised path, and per server base URL whether it is reachable, authenticated and in backoff.
// Recording only appends to a buffer; a 100 ms tick hands the buffer to a deferred batch that
// updates the observable values, so nothing observable changes on the request path.
class NetworkMetricsService final : public NetworkMetricsServiceInterface {
 public:
  // GETs the given URL (the "/alive" endpoint) and gives the status; throws on a transport failure.
  // The service applies its own 5 s time-out around it.
  using AliveCheck = std::function<base::async::Task<int>(std::string url)>;
  // Runs a batch right after the next drawn frame (default: a post on the scheduler).
  using Deferral = std::function<void(std::function<void()>)>;

  struct Options {
    // Default: a plain GET with "Accept: application/json" through `httpClient`.
    AliveCheck aliveCheck;
    // The client of the default check; default: a SoupHttpClient of the service's own.
    std::shared_ptr<base::net::HttpClient> httpClient;
    // Default: the running edition's servers ("OpenAPI", "ULVICore Logistic", "ULVICore Broker").
    std::function<std::vector<AliveServer>()> aliveServers;
    Deferral afterFrame;
    base::async::Scheduler* scheduler = nullptr;  // default: Scheduler::current()
  };

  static constexpr std::chrono::milliseconds kTickPeriod{100};
  static constexpr std::chrono::milliseconds kAliveCheckPeriod{15000};
  static constexpr std::chrono::milliseconds kAliveCheckTimeout{5000};

  // Starts both timers and runs one alive check at once.
  NetworkMetricsService();
  explicit NetworkMetricsService(Options options);
  ~NetworkMetricsService() override;
  NetworkMetricsService(const NetworkMetricsService&) = delete;
  NetworkMetricsService& operator=(const NetworkMetricsService&) = delete;

  // ---- recording (the API clients' interceptor) ----
  void recordRequest(std::string url, std::string method, std::optional<std::int64_t> bodyLength);
  void recordResponse(std::string url, std::string method, int statusCode, std::int64_t bodyLength);
  // statusCode 0 when no answer came.
  void recordError(std::string url, std::string method, int statusCode, std::string error);

  // ---- decisions (syncers, before they connect or poll) ----
  ConnectionAttemptDecision shouldAttemptConnection(std::string_view url) const;
  // The base URL (extractBaseUrl's form) of a server that was failing or in back-off and is reachable
  // again: an /alive check passed or an answer succeeded. Syncers waiting out its back-off listen, so that
  // they go on at once rather than at the end of a wait taken while the server was away.
  base::async::Broadcast<std::string>& endpointReachable() { return reachable_; }

  // One /alive check of every server now, outside the schedule (which is not reset).
  void checkAliveNow();

  // ---- timers (login and logout) ----
  void startTimers() override;
  void stopTimers() override;

  // ---- actions ----
  void markEndpointAsAccessible(const std::string& baseUrl);
  // `answered`: the server answered, with a failure (an /alive check's other status); without an answer it counts
  // as leaving its request unanswered.
  void markEndpointAsInaccessible(const std::string& baseUrl, bool answered = false);
  // A poll's outcome on the server of `url`. Unanswered (a time-out, a transport failure) counts as an API
  // client's failed request does. Undecodable (an empty or unreadable 2xx) is as much a failed exchange for the
  // servers-away sign, and lasts until a poll of that server decodes again: the bare 2xx of another request or
  // of an /alive check says nothing of whether the server's answers can be read.
  void recordPollExchange(const std::string& url, PollExchange outcome, const std::string& detail = {});
  void reset();
  void clearEndpointMetrics();
  void clearPathMetrics();

  // ---- observable values (tracked reads) ----
  std::int64_t totalRequests() const { return totalRequests_.get(); }
  std::int64_t totalResponses() const { return totalResponses_.get(); }
  std::int64_t totalErrors() const { return totalErrors_.get(); }
  std::int64_t totalBytesUp() const { return totalBytesUp_.get(); }
  std::int64_t totalBytesDown() const { return totalBytesDown_.get(); }
  std::optional<WallTime> firstRequestTime() const { return firstRequestTime_.get(); }
  std::optional<WallTime> lastRequestTime() const { return lastRequestTime_.get(); }
  const base::rx::ObservableMap<std::string, EndpointMetrics>& endpointMetrics() const { return endpointMetrics_; }
  const base::rx::ObservableMap<std::string, PathMetrics>& pathMetrics() const { return pathMetrics_; }
  // Keyed by server base URL.
  const base::rx::ObservableMap<std::string, EndpointHealthStatus>& endpointHealthStatus() const {
    return endpointHealthStatus_;
  }
  // The status of the server of `url` (any URL of it), or none.
  std::optional<EndpointHealthStatus> healthStatusFor(std::string_view url) const;
  // Whether one of the servers of the /alive checks left its last request unanswered (its connection failed, it
  // timed out, its /alive check failed, or its last poll answer did not decode): what a kiosk shows from the first such
  // request until the server answers again. Its readers hear of it when it turns, not at every failure.
  bool anyServerUnanswered() const { return anyServerUnanswered_.get(); }

  // Now minus firstRequestTime; none before the first request.
  std::optional<std::chrono::milliseconds> uptime() const { return uptime_.get(); }
  // Bytes per second over the whole seconds of uptime; 0 under 1 s.
  double averageThroughput() const { return averageThroughput_.get(); }
  // Percentage of requests without an error; 0 without requests.
  double globalHitRate() const { return globalHitRate_.get(); }

  // Events recorded and not yet processed.
  std::size_t bufferedEventCount() const { return buffer_.size(); }
  bool timersRunning() const;

  std::string toString() const;

  // Endpoint and path maps keep at most this many keys; the oldest key is dropped first.
  static constexpr std::size_t kMaxEndpointKeys = 500;
  static constexpr std::size_t kMaxPathKeys = 500;
  // The method, a blank and the URL without its query, capability-token path segments masked.
  static std::string endpointKey(std::string_view method, std::string_view url);

  // Scheme, "://", host and a port other than 80 and 443; the text unchanged when it does not parse.
  static std::string extractBaseUrl(std::string_view url);
  // The URL's path with numeric, UUID and long token segments replaced by "{id}", "{uuid}", "{token}".
  static std::string extractPath(std::string_view url);

 private:
  struct Alive;

  void tick();
  void armTick();
  void tickOnNextTurn();
  void processBatch(const std::vector<NetworkEvent>& events);
  void onRequest(const NetworkEvent& e);
  void onResponse(const NetworkEvent& e);
  void onError(const NetworkEvent& e);
  void applyBackoff(EndpointHealthStatus& status, bool halved) const;
  // Sets `key` healthy; announces it when it was not.
  // Sets `key` healthy; announces it when it was not. An unreadable poll stays so unless `readable`.
  void setHealthy(const std::string& key, bool readable = false);
  void checkAliveEndpoints();
  base::async::Task<void> checkOne(AliveServer server);

  Options options_;
  base::async::Scheduler* scheduler_;

  base::rx::Observable<std::int64_t> totalRequests_;
  base::rx::Observable<std::int64_t> totalResponses_;
  base::rx::Observable<std::int64_t> totalErrors_;
  base::rx::Observable<std::int64_t> totalBytesUp_;
  base::rx::Observable<std::int64_t> totalBytesDown_;
  base::rx::Observable<std::optional<WallTime>> firstRequestTime_;
  base::rx::Observable<std::optional<WallTime>> lastRequestTime_;
  base::rx::ObservableMap<std::string, EndpointMetrics> endpointMetrics_;
  base::rx::ObservableMap<std::string, PathMetrics> pathMetrics_;
  base::rx::ObservableMap<std::string, EndpointHealthStatus> endpointHealthStatus_;
  base::rx::Computed<std::optional<std::chrono::milliseconds>> uptime_;
  base::rx::Computed<double> averageThroughput_;
  base::rx::Computed<double> globalHitRate_;
  base::rx::Computed<bool> anyServerUnanswered_;

  base::async::Broadcast<std::string> reachable_;
  std::vector<NetworkEvent> buffer_;
  base::async::TimerHandle tickTimer_;  // armed while the buffer holds events (a post once one is an answer)
  bool ticking_ = false;
  base::async::TimerHandle aliveTimer_;
  // Cleared on destruction so that deferred batches and late alive answers do nothing.
  std::shared_ptr<bool> alive_;
};

}  // namespace ulvi
