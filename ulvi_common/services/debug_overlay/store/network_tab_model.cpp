/*
 * Turns a flat list of per-request metrics into the tree and figures that a table shows. Records
 * are grouped first by base URL and then by method and normalised path, keeping their full keys,
 * and the metricsOf overloads later flatten any branch of that tree back into one list to sum it.
 * Rates and percentages are computed from the sums, not averaged over records. The functions hold
 * no state, so a caller passes the uptime in each time.
 */
#include "ulvi_common/services/debug_overlay/store/network_tab_model.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/i18n/local_time.h"

namespace ulvi::debug_overlay {

std::string urlOfKey(const std::string& fullKey) {
  const auto space = fullKey.find(' ');
  return space == std::string::npos ? fullKey : fullKey.substr(space + 1);
}

std::vector<ApiEndpointData> organizeDataByApiEndpoint(
    const std::vector<std::pair<std::string, EndpointMetrics>>& endpointMetrics) {
  std::vector<ApiEndpointData> out;
  for (const auto& [fullKey, record] : endpointMetrics) {
    const auto space = fullKey.find(' ');
    const std::string method = space == std::string::npos ? std::string() : fullKey.substr(0, space);
    const std::string url = urlOfKey(fullKey);
    // extractBaseUrl and extractPath give an unparsable URL back as it is.
    const std::string name = NetworkMetricsService::extractBaseUrl(url);
    // Without a method the path key is the whole URL, not its extracted path, so such a key stays
    // under its own text.
    const std::string pathKey = method.empty() ? url : method + " " + NetworkMetricsService::extractPath(url);
    // A linear search in a vector keeps endpoints in order of first appearance, which a sorted or
    // hashed map would lose.
    auto endpoint = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.name == name; });
    // The iterator is taken from insert because growing the vector can invalidate earlier ones.
    if (endpoint == out.end()) endpoint = out.insert(out.end(), ApiEndpointData{name, {}});
    auto path =
        std::find_if(endpoint->paths.begin(), endpoint->paths.end(), [&](const auto& p) { return p.key == pathKey; });
    if (path == endpoint->paths.end()) path = endpoint->paths.insert(endpoint->paths.end(), PathData{pathKey, {}, {}});
    path->records.emplace_back(fullKey, record);
    for (const auto& [code, count] : record.statusCodes) {
      auto c = std::find_if(path->statusCodes.begin(), path->statusCodes.end(),
                            [code = code](const auto& p) { return p.first == code; });
      // A new code starts at 0 so that the addition below serves both new and known codes: 200
      // seen 3 times in one record and 2 in another ends at 5.
      if (c == path->statusCodes.end()) c = path->statusCodes.insert(path->statusCodes.end(), {code, 0});
      c->second += count;
    }
  }
  return out;
}

double perMinute(double count, std::optional<std::chrono::milliseconds> uptime) {
  if (!uptime) return 0;
  // The cast drops the started minute: 119 s counts as 1 minute, so 30 requests give 30 per
  // minute, and 59 s gives 0 minutes and a rate of 0.
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(*uptime).count();
  return minutes <= 0 ? 0 : count / static_cast<double>(minutes);
}

MetricsData metricsOf(const std::vector<const EndpointMetrics*>& records,
                      std::optional<std::chrono::milliseconds> uptime) {
  MetricsData m;
  std::int64_t errors = 0;
  for (const auto* r : records) {
    m.totalRequests += r->requestCount;
    errors += r->errorCount;
    m.bytesUp += r->bytesUp;
    m.bytesDown += r->bytesDown;
  }
  // The guard avoids dividing by zero when nothing was requested. With 3 errors in 12 requests the
  // result is 25.
  m.errorPercentage =
      m.totalRequests < 1 ? 0 : static_cast<double>(errors) / static_cast<double>(m.totalRequests) * 100;
  m.requestsPerMinute = perMinute(static_cast<double>(m.totalRequests), uptime);
  m.bytesUpPerMinute = perMinute(static_cast<double>(m.bytesUp), uptime);
  m.bytesDownPerMinute = perMinute(static_cast<double>(m.bytesDown), uptime);
  return m;
}

MetricsData metricsOf(const PathData& path, std::optional<std::chrono::milliseconds> uptime) {
  // The pointers borrow from the caller's path and are used only during this call, which spares
  // copying the records.
  std::vector<const EndpointMetrics*> records;
  for (const auto& [key, r] : path.records) records.push_back(&r);
  return metricsOf(records, uptime);
}

MetricsData metricsOf(const ApiEndpointData& endpoint, std::optional<std::chrono::milliseconds> uptime) {
  std::vector<const EndpointMetrics*> records;
  for (const auto& path : endpoint.paths)
    for (const auto& [key, r] : path.records) records.push_back(&r);
  return metricsOf(records, uptime);
}

std::string formatBytes(std::int64_t n) {
  const double v = static_cast<double>(n);
  // Units step by 1024 and the limits are exclusive: 1023 stays in bytes, 1024 becomes "1.0 KB"
  // and 1536 becomes "1.5 KB".
  if (n < 1024) return fmt::format("{} B", n);
  if (n < 1048576) return fmt::format("{:.1f} KB", v / 1024);
  if (n < 1073741824) return fmt::format("{:.1f} MB", v / 1048576);
  return fmt::format("{:.1f} GB", v / 1073741824);
}

std::string formatUptime(std::optional<std::chrono::milliseconds> d) {
  if (!d) return "N/A";
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(*d).count();
  // Only the two largest units are shown and the rest is cut off: 90061 s gives "1d 1h", dropping
  // the last 61 s.
  if (s >= 86400) return fmt::format("{}d {}h", s / 86400, (s % 86400) / 3600);
  if (s >= 3600) return fmt::format("{}h {}m", s / 3600, (s % 3600) / 60);
  if (s >= 60) return fmt::format("{}m {}s", s / 60, s % 60);
  return fmt::format("{}s", s);
}

std::string formatShortDateTime(std::chrono::system_clock::time_point t) {
  const auto l = base::i18n::toLocal(t);
  return fmt::format("{}/{}/{} {}:{}", l.day, l.month, l.year, l.hour, l.minute);
}

}  // namespace ulvi::debug_overlay
