#pragma once

// The core server's alert statistics of an organization over a date range (the answer to the AlertFilter
// query): totals per alert kind, response times, the figures per room and the data of the two charts.
// Only read from the server and written back; not the open API's namesakes.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// Three figures of a response time.
struct SimpleStats {
  std::optional<TimeData> average{};
  std::optional<TimeData> median{};
  std::optional<TimeData> standardDeviation{};
  ULVI_WIRE_RECORD(SimpleStats)
};

// Alerts per day, one map from date text to count per alert kind, held as received. The bed-exit,
// long-term-missing and no-bed-return keys are upper case ("BE", "LTM", "NBR").
struct EventHistoryData {
  std::vector<std::string> dates{};
  std::optional<JsonObject> fall{};
  std::optional<JsonObject> be{};
  std::optional<JsonObject> ltm{};
  std::optional<JsonObject> nbr{};
  ULVI_WIRE_RECORD(EventHistoryData)
};

// Alerts per hour of the day, as lists parallel to `hours`; their lengths are carried as received, not
// checked against each other.
struct HourlyDistributionData {
  std::vector<std::string> hours{};
  std::vector<std::int64_t> fall{};
  std::vector<std::int64_t> be{};
  std::vector<std::int64_t> ltm{};
  std::vector<std::int64_t> nbr{};
  ULVI_WIRE_RECORD(HourlyDistributionData)
};

struct StatisticsGraphData {
  std::optional<EventHistoryData> eventHistory{};
  std::optional<HourlyDistributionData> hourlyDistribution{};
  ULVI_WIRE_RECORD(StatisticsGraphData)
};

struct StatisticsResponse {
  std::optional<std::int64_t> estimatedFallsCount{};
  std::optional<std::int64_t> totalBEAlerts{};
  std::optional<std::int64_t> totalLTMAlerts{};
  std::optional<std::int64_t> totalNBRAlerts{};
  std::optional<SimpleStats> callResponseTime{};
  std::optional<SimpleStats> alertResponseTime{};
  std::vector<RoomAlerts> roomAlerts{};
  std::optional<StatisticsGraphData> graphData{};
  ULVI_WIRE_RECORD(StatisticsResponse)
};

using ULVIResponseStatisticsResponse = Envelope<std::optional<StatisticsResponse>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in statistics.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::StatisticsResponse>>;
