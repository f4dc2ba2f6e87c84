#include "ulvi_common/services/network_metrics_service.h"

#include "base/sys/clock.h"

namespace ulvi {

void RequestMetrics::recordRequest(std::optional<std::int64_t> bytes, WallTime now) {
  ++requestCount;
  if (!firstRequestAt) firstRequestAt = now;
  if (bytes) bytesUp += *bytes;
}

void RequestMetrics::recordResponse(int statusCode, std::optional<std::int64_t> bytes) {
  ++responseCount;
  ++statusCodes[statusCode];
  if (bytes) bytesDown += *bytes;
}

void RequestMetrics::recordError(std::optional<int> statusCode, std::string error) {
  ++errorCount;
  if (statusCode) ++statusCodes[*statusCode];
  recentErrors.push_back(std::move(error));
  while (recentErrors.size() > kMaxRecentErrors) recentErrors.erase(recentErrors.begin());
}

NetworkMetricsService::NetworkMetricsService() : NetworkMetricsService(Options{}) {}

NetworkMetricsService::NetworkMetricsService(Options options)
    : options_(std::move(options)),
      scheduler_(options_.scheduler ? options_.scheduler : &base::async::Scheduler::current()),
      totalRequests_(0, "_NetworkMetricsService.totalRequests"),
      totalResponses_(0, "_NetworkMetricsService.totalResponses"),
      totalErrors_(0, "_NetworkMetricsService.totalErrors"),
      totalBytesUp_(0, "_NetworkMetricsService.totalBytesUp"),
      totalBytesDown_(0, "_NetworkMetricsService.totalBytesDown"),
      firstRequestTime_(std::nullopt, "_NetworkMetricsService.firstRequestTime"),
      lastRequestTime_(std::nullopt, "_NetworkMetricsService.lastRequestTime"),
      endpointMetrics_("_NetworkMetricsService.endpointMetrics"),
      pathMetrics_("_NetworkMetricsService.pathMetrics"),
      endpointHealthStatus_("_NetworkMetricsService.endpointHealthStatus"),
      uptime_([] { return std::optional<std::chrono::milliseconds>(); }, "_NetworkMetricsService.uptime"),
      averageThroughput_([] { return 0.0; }, "_NetworkMetricsService.averageThroughput"),
      globalHitRate_([] { return 0.0; }, "_NetworkMetricsService.globalHitRate"),
      alive_(std::make_shared<bool>(true)) {}

NetworkMetricsService::~NetworkMetricsService() { *alive_ = false; }

void NetworkMetricsService::recordRequest(std::string url, std::string method, std::optional<std::int64_t> bodyLength) {
  buffer_.push_back({NetworkEventType::request, std::move(url), std::move(method), std::nullopt, bodyLength,
                     std::nullopt, base::sys::Clock::current().now()});
}
void NetworkMetricsService::recordResponse(std::string url, std::string method, int statusCode,
                                           std::int64_t bodyLength) {
  buffer_.push_back({NetworkEventType::response, std::move(url), std::move(method), statusCode, bodyLength,
                     std::nullopt, base::sys::Clock::current().now()});
}
void NetworkMetricsService::recordError(std::string url, std::string method, int statusCode, std::string error) {
  buffer_.push_back({NetworkEventType::error, std::move(url), std::move(method), statusCode, std::nullopt,
                     std::move(error), base::sys::Clock::current().now()});
}

ConnectionAttemptDecision NetworkMetricsService::shouldAttemptConnection(std::string_view) const {
  return {true, "No previous connection attempt", std::nullopt};
}

void NetworkMetricsService::startTimers() {}
void NetworkMetricsService::stopTimers() {
  tickTimer_.cancel();
  aliveTimer_.cancel();
}
void NetworkMetricsService::markEndpointAsAccessible(const std::string&) {}
void NetworkMetricsService::markEndpointAsInaccessible(const std::string&) {}
void NetworkMetricsService::reset() {}
void NetworkMetricsService::clearEndpointMetrics() { endpointMetrics_.clear(); }
void NetworkMetricsService::clearPathMetrics() { pathMetrics_.clear(); }
std::optional<EndpointHealthStatus> NetworkMetricsService::healthStatusFor(std::string_view) const { return {}; }
bool NetworkMetricsService::timersRunning() const { return tickTimer_.active(); }
std::string NetworkMetricsService::toString() const { return "NetworkMetricsService"; }
std::string NetworkMetricsService::extractBaseUrl(std::string_view url) { return std::string(url); }
std::string NetworkMetricsService::extractPath(std::string_view url) { return std::string(url); }

}  // namespace ulvi
