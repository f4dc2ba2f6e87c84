#include "ulvi_common/domain/alert/services/statistics_aggregator_service.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/json/json.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {
using base::json::Json;

std::size_t sizeOf(const Json& j) { return j.is_object() ? j.size() : 0; }
}  // namespace

std::string AggregatedStatistics::toString() const {
  return "AggregatedStatistics(total=" + std::to_string(total) + ", falls=" + std::to_string(falls) +
         ", bed_exits=" + std::to_string(bedExits) + ", nbr=" + std::to_string(nbr) + ", ltm=" + std::to_string(ltm) +
         ")";
}

std::int64_t StatisticsAggregatorService::figure(const Json& figures, const char* key) {
  if (!figures.is_object()) return 0;
  auto it = figures.find(key);
  if (it == figures.end()) return 0;
  const Json& v = *it;
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Out of range (or NaN) is not a count the servers send; count it as nothing rather than overflow.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
    return static_cast<std::int64_t>(std::trunc(d));
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    std::int64_t out = 0;
    const char* begin = s.data();
    if (!s.empty() && *begin == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && begin != end ? out : 0;
  }
  return 0;
}

AggregatedStatistics StatisticsAggregatorService::aggregateStatistics(const std::vector<std::string>& selectedRoomsets,
                                                                      const Json& byRoomset) const {
  auto& log = Logger::instance();
  const std::size_t inputCount = sizeOf(byRoomset);
  log.debug("📊 [StatisticsAggregator] Aggregating statistics from " + std::to_string(inputCount) + " roomsets");
  std::vector<std::string> toSum;
  if (!selectedRoomsets.empty()) {
    for (const auto& key : selectedRoomsets)
      if (std::find(toSum.begin(), toSum.end(), key) == toSum.end()) toSum.push_back(key);
  } else if (byRoomset.is_object()) {
    for (const auto& [key, _] : byRoomset.items()) toSum.push_back(key);
  }
  log.debug("📊 [StatisticsAggregator] Filtering by roomsets: " + std::to_string(toSum.size()) + "/" +
            std::to_string(inputCount));
  AggregatedStatistics sum;
  for (const auto& key : toSum) {
    auto it = byRoomset.is_object() ? byRoomset.find(key) : byRoomset.end();
    if (!byRoomset.is_object() || it == byRoomset.end()) {
      log.debug("⚠️ [StatisticsAggregator] No stats found for roomset: " + key);
      continue;
    }
    sum.total += figure(*it, "totalCount");
    sum.falls += figure(*it, "fallCount");
    sum.bedExits += figure(*it, "bedExitCount");
    sum.nbr += figure(*it, "nbrCount");
    sum.ltm += figure(*it, "ltmCount");
  }
  log.debug("📊 [StatisticsAggregator] Aggregated: total=" + std::to_string(sum.total) +
            ", falls=" + std::to_string(sum.falls) + ", bed_exits=" + std::to_string(sum.bedExits));
  return sum;
}

AggregatedStatistics StatisticsAggregatorService::aggregateMultipleBackends(
    const std::vector<std::string>& selectedRoomsets, const Json& byBackend) const {
  auto& log = Logger::instance();
  log.debug("📊 [StatisticsAggregator] Aggregating statistics from " + std::to_string(sizeOf(byBackend)) + " backends");
  AggregatedStatistics sum;
  if (byBackend.is_object()) {
    for (const auto& [backend, input] : byBackend.items()) {
      log.debug("📊 [StatisticsAggregator] Processing backend: " + backend + " (" + std::to_string(sizeOf(input)) +
                " roomsets)");
      const auto one = aggregateStatistics(selectedRoomsets, input);
      sum.total += one.total;
      sum.falls += one.falls;
      sum.bedExits += one.bedExits;
      sum.nbr += one.nbr;
      sum.ltm += one.ltm;
    }
  }
  log.debug("📊 [StatisticsAggregator] Final aggregated: total=" + std::to_string(sum.total) +
            ", falls=" + std::to_string(sum.falls) + ", bed_exits=" + std::to_string(sum.bedExits));
  return sum;
}

}  // namespace ulvi
