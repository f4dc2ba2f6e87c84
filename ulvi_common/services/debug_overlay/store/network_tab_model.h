#pragma once

// The debug overlay's Network tab without GTK: the recorded requests grouped by API endpoint (scheme, host and
// port), then by normalised path and status code, the figures of a table row, and the tab's text formats.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ulvi_common/services/network_metrics_service.h"

namespace ulvi::debug_overlay {

// The figures of one table row.
struct MetricsData {
  std::int64_t totalRequests = 0;
  double requestsPerMinute = 0;
  double errorPercentage = 0;
  std::int64_t bytesUp = 0;
  std::int64_t bytesDown = 0;
  double bytesUpPerMinute = 0;
  double bytesDownPerMinute = 0;
  bool operator==(const MetricsData&) const = default;
};

struct PathData {
  std::string key;                                               // method, a space and the normalised path
  std::vector<std::pair<std::string, EndpointMetrics>> records;  // by full key, in map order
  std::vector<std::pair<int, std::int64_t>> statusCodes;         // summed, in order of first appearance
};

struct ApiEndpointData {
  std::string name;  // scheme://host[:port], no port for 80 and 443
  std::vector<PathData> paths;
};

// Groups the endpoint metrics (full key = method, a space, the URL) in their order. A key whose URL does not
// parse is its own endpoint and path under its own text.
std::vector<ApiEndpointData> organizeDataByApiEndpoint(
    const std::vector<std::pair<std::string, EndpointMetrics>>& endpointMetrics);

// Whole minutes of `uptime` dividing `count`; 0 without uptime or under a minute.
double perMinute(double count, std::optional<std::chrono::milliseconds> uptime);
MetricsData metricsOf(const std::vector<const EndpointMetrics*>& records,
                      std::optional<std::chrono::milliseconds> uptime);
MetricsData metricsOf(const ApiEndpointData& endpoint, std::optional<std::chrono::milliseconds> uptime);
MetricsData metricsOf(const PathData& path, std::optional<std::chrono::milliseconds> uptime);

// "1023 B", "1.0 KB", "1.0 MB", "1.0 GB".
std::string formatBytes(std::int64_t bytes);
// "N/A", "59s", "1m 1s", "1h 0m", "1d 1h".
std::string formatUptime(std::optional<std::chrono::milliseconds> d);
// Local "3/3/2025 9:5" (no leading zeros).
std::string formatShortDateTime(std::chrono::system_clock::time_point t);
// The URL of a full key (the text after its first space).
std::string urlOfKey(const std::string& fullKey);

}  // namespace ulvi::debug_overlay
