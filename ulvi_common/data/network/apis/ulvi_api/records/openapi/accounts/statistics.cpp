#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

using OrganizationsAnswer = ReportOrganizationsWithStatsGet$Response;
using OrganizationsAnswerItem = ReportOrganizationsWithStatsGet$Response$Data$Item;

ULVI_WIRE_FIELDS(TimeData, {"days", &TimeData::days}, {"hours", &TimeData::hours}, {"minutes", &TimeData::minutes},
                 {"seconds", &TimeData::seconds})

ULVI_WIRE_FIELDS(SimpleStatsModel, {"average", &SimpleStatsModel::average}, {"median", &SimpleStatsModel::median},
                 {"standardDeviation", &SimpleStatsModel::standardDeviation})

ULVI_WIRE_FIELDS(RoomAlertsModel, {"roomOid", &RoomAlertsModel::roomOid}, {"roomName", &RoomAlertsModel::roomName},
                 {"roomsetOid", &RoomAlertsModel::roomsetOid}, {"roomsetLabel", &RoomAlertsModel::roomsetLabel},
                 {"estimatedFallsCount", &RoomAlertsModel::estimatedFallsCount},
                 {"fallRate", &RoomAlertsModel::fallRate}, {"totalBEAlerts", &RoomAlertsModel::totalBEAlerts},
                 {"totalLTMAlerts", &RoomAlertsModel::totalLTMAlerts},
                 {"totalNBRAlerts", &RoomAlertsModel::totalNBRAlerts})

ULVI_WIRE_FIELDS(EventHistoryData, {"dates", &EventHistoryData::dates}, {"fall", &EventHistoryData::fall},
                 {"be", &EventHistoryData::be}, {"ltm", &EventHistoryData::ltm}, {"nbr", &EventHistoryData::nbr})

ULVI_WIRE_FIELDS(HourlyDistributionData, {"hours", &HourlyDistributionData::hours},
                 {"fall", &HourlyDistributionData::fall}, {"be", &HourlyDistributionData::be},
                 {"ltm", &HourlyDistributionData::ltm}, {"nbr", &HourlyDistributionData::nbr})

ULVI_WIRE_FIELDS(StatisticsGraphData, {"eventHistory", &StatisticsGraphData::eventHistory},
                 {"hourlyDistribution", &StatisticsGraphData::hourlyDistribution})

ULVI_WIRE_FIELDS(StatisticsModel, {"estimatedFallsCount", &StatisticsModel::estimatedFallsCount},
                 {"totalBEAlerts", &StatisticsModel::totalBEAlerts},
                 {"totalLTMAlerts", &StatisticsModel::totalLTMAlerts},
                 {"totalNBRAlerts", &StatisticsModel::totalNBRAlerts},
                 {"callResponseTime", &StatisticsModel::callResponseTime},
                 {"alertResponseTime", &StatisticsModel::alertResponseTime},
                 {"roomAlerts", &StatisticsModel::roomAlerts}, {"graphData", &StatisticsModel::graphData},
                 {"statistics_by_roomset", &StatisticsModel::statistics_by_roomset})

ULVI_WIRE_REGISTER(ULVIResponseStatisticsModel)

ULVI_WIRE_FIELDS(OrganizationsAnswerItem, {"organizationLabel", &OrganizationsAnswerItem::organizationLabel},
                 {"erpCustomerName", &OrganizationsAnswerItem::erpCustomerName},
                 {"fallCount", &OrganizationsAnswerItem::fallCount},
                 {"bedexitCount", &OrganizationsAnswerItem::bedexitCount},
                 {"ltmCount", &OrganizationsAnswerItem::ltmCount}, {"nbrCount", &OrganizationsAnswerItem::nbrCount},
                 {"totalAlerts", &OrganizationsAnswerItem::totalAlerts},
                 {"firstFallDate", &OrganizationsAnswerItem::firstFallDate},
                 {"firstAlertDate", &OrganizationsAnswerItem::firstAlertDate},
                 {"lastActivityDate", &OrganizationsAnswerItem::lastActivityDate},
                 {"roomCount", &OrganizationsAnswerItem::roomCount}, {"isActive", &OrganizationsAnswerItem::isActive})

ULVI_WIRE_FIELDS(OrganizationsAnswer, {"status", &OrganizationsAnswer::status},
                 {"data", &OrganizationsAnswer::data, ulvi::wire::keepAbsent})

}  // namespace openapi

template struct ulvi::wire::Envelope<std::optional<openapi::StatisticsModel>>;
