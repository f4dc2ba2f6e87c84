#pragma once

// The open API's statistics answers: the alert statistics of one organization over a period
// (GET /report/statistics, in ULVIResponseStatisticsModel) and the organizations with their alert counts
// (GET /report/organizations-with-stats). Read and written back only. Alert kinds in the keys: falls
// ("fall"), bed exits ("be", "BE"), long-term missing ("ltm", "LTM"), no bed return ("nbr", "NBR"). Not the
// core server's namesakes (whose TimeData keys are capitalised).
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

// A duration in parts; the statistics store counts an absent part as 0.
struct TimeData {
  std::optional<std::int64_t> days{};
  std::optional<std::int64_t> hours{};
  std::optional<std::int64_t> minutes{};
  std::optional<std::int64_t> seconds{};
  ULVI_WIRE_RECORD(TimeData)
};

struct SimpleStatsModel {
  std::optional<TimeData> average{};
  std::optional<TimeData> median{};
  std::optional<TimeData> standardDeviation{};
  ULVI_WIRE_RECORD(SimpleStatsModel)
};

struct RoomAlertsModel {
  std::optional<std::string> roomOid{};
  std::optional<std::string> roomName{};
  std::optional<std::string> roomsetOid{};
  std::optional<std::string> roomsetLabel{};
  std::optional<std::int64_t> estimatedFallsCount{};
  std::optional<TimeData> fallRate{};
  std::optional<std::int64_t> totalBEAlerts{};
  std::optional<std::int64_t> totalLTMAlerts{};
  std::optional<std::int64_t> totalNBRAlerts{};
  ULVI_WIRE_RECORD(RoomAlertsModel)
};

// Alerts per date: one free object per kind from date text to count, held as received (values unconverted).
struct EventHistoryData {
  std::vector<std::string> dates{};
  std::optional<JsonObject> fall{};
  std::optional<JsonObject> be{};
  std::optional<JsonObject> ltm{};
  std::optional<JsonObject> nbr{};
  ULVI_WIRE_RECORD(EventHistoryData)
};

// Alerts per hour of the day, lists parallel to `hours`; lengths are carried as received, not checked.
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

struct StatisticsModel {
  std::optional<std::int64_t> estimatedFallsCount{};
  std::optional<std::int64_t> totalBEAlerts{};
  std::optional<std::int64_t> totalLTMAlerts{};
  std::optional<std::int64_t> totalNBRAlerts{};
  std::optional<SimpleStatsModel> callResponseTime{};
  std::optional<SimpleStatsModel> alertResponseTime{};
  std::vector<RoomAlertsModel> roomAlerts{};
  std::optional<StatisticsGraphData> graphData{};
  // Roomset identifier to that roomset's statistics (graphData with eventHistory and hourlyDistribution),
  // as received: the statistics store reads it as JSON.
  std::optional<JsonObject> statistics_by_roomset{};
  ULVI_WIRE_RECORD(StatisticsModel)
};

using ULVIResponseStatisticsModel = Envelope<std::optional<StatisticsModel>>;

struct ReportOrganizationsWithStatsGet$Response$Data$Item {
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> erpCustomerName{};
  std::optional<std::int64_t> fallCount{};
  std::optional<std::int64_t> bedexitCount{};
  std::optional<std::int64_t> ltmCount{};
  std::optional<std::int64_t> nbrCount{};
  std::optional<std::int64_t> totalAlerts{};
  std::optional<DateTime> firstFallDate{};
  std::optional<DateTime> firstAlertDate{};
  std::optional<DateTime> lastActivityDate{};
  std::optional<std::int64_t> roomCount{};
  std::optional<bool> isActive{};
  ULVI_WIRE_RECORD(ReportOrganizationsWithStatsGet$Response$Data$Item)
};

// `data` is not defaulted: absent or null stays absent and is then left out; [] stays [].
struct ReportOrganizationsWithStatsGet$Response {
  std::optional<std::int64_t> status{};
  std::optional<std::vector<ReportOrganizationsWithStatsGet$Response$Data$Item>> data{};
  ULVI_WIRE_RECORD(ReportOrganizationsWithStatsGet$Response)
};

}  // namespace openapi

// The envelopes' members are compiled once, in statistics.cpp.
extern template struct ulvi::wire::Envelope<std::optional<openapi::StatisticsModel>>;
