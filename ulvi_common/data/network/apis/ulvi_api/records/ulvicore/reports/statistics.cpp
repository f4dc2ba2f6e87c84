#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/statistics.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(SimpleStats, {"average", &SimpleStats::average}, {"median", &SimpleStats::median},
                 {"standardDeviation", &SimpleStats::standardDeviation})

ULVI_WIRE_FIELDS(EventHistoryData, {"dates", &EventHistoryData::dates}, {"fall", &EventHistoryData::fall},
                 {"BE", &EventHistoryData::be}, {"LTM", &EventHistoryData::ltm}, {"NBR", &EventHistoryData::nbr})

ULVI_WIRE_FIELDS(HourlyDistributionData, {"hours", &HourlyDistributionData::hours},
                 {"fall", &HourlyDistributionData::fall}, {"BE", &HourlyDistributionData::be},
                 {"LTM", &HourlyDistributionData::ltm}, {"NBR", &HourlyDistributionData::nbr})

ULVI_WIRE_FIELDS(StatisticsGraphData, {"eventHistory", &StatisticsGraphData::eventHistory},
                 {"hourlyDistribution", &StatisticsGraphData::hourlyDistribution})

ULVI_WIRE_FIELDS(StatisticsResponse, {"estimatedFallsCount", &StatisticsResponse::estimatedFallsCount},
                 {"totalBEAlerts", &StatisticsResponse::totalBEAlerts},
                 {"totalLTMAlerts", &StatisticsResponse::totalLTMAlerts},
                 {"totalNBRAlerts", &StatisticsResponse::totalNBRAlerts},
                 {"callResponseTime", &StatisticsResponse::callResponseTime},
                 {"alertResponseTime", &StatisticsResponse::alertResponseTime},
                 {"roomAlerts", &StatisticsResponse::roomAlerts}, {"graphData", &StatisticsResponse::graphData})
ULVI_WIRE_REGISTER(ULVIResponseStatisticsResponse)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::StatisticsResponse>>;
