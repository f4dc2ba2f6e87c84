#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(NgAlertsRequest, {"org", &NgAlertsRequest::org}, {"since", &NgAlertsRequest::since},
                 {"to", &NgAlertsRequest::to}, {"page", &NgAlertsRequest::page}, {"perPage", &NgAlertsRequest::perPage})

ULVI_WIRE_FIELDS(NgAlertItem, {"id", &NgAlertItem::id}, {"date", &NgAlertItem::date}, {"type", &NgAlertItem::type},
                 {"room", &NgAlertItem::room}, {"roomset", &NgAlertItem::roomset}, {"roomOID", &NgAlertItem::roomOID},
                 {"externalID", &NgAlertItem::externalID}, {"organizationLabel", &NgAlertItem::organizationLabel},
                 {"validation", &NgAlertItem::validation}, {"r", &NgAlertItem::r},
                 {"moderation", &NgAlertItem::moderation}, {"t", &NgAlertItem::t}, {"n", &NgAlertItem::n},
                 {"moderationCode", &NgAlertItem::moderationCode},
                 {"moderationCodeStr", &NgAlertItem::moderationCodeStr},
                 {"moderationResult", &NgAlertItem::moderationResult}, {"moderationUser", &NgAlertItem::moderationUser},
                 {"hasVideo", &NgAlertItem::hasVideo}, {"fallInVideo", &NgAlertItem::fallInVideo},
                 {"requalifyAsFall", &NgAlertItem::requalifyAsFall}, {"algoVersion", &NgAlertItem::algoVersion},
                 {"vorpenVersion", &NgAlertItem::vorpenVersion}, {"tags", &NgAlertItem::tags},
                 {"sensor", &NgAlertItem::sensor}, {"s3MP4", &NgAlertItem::s3MP4}, {"s3TI", &NgAlertItem::s3TI},
                 {"roomsetOID", &NgAlertItem::roomsetOID}, {"alertTriggerImageOID", &NgAlertItem::alertTriggerImageOID},
                 {"detection", &NgAlertItem::detection}, {"videoAvailable", &NgAlertItem::videoAvailable},
                 {"isTest", &NgAlertItem::isTest}, {"moderationDate", &NgAlertItem::moderationDate},
                 {"handledDate", &NgAlertItem::handledDate}, {"fallId", &NgAlertItem::fallId},
                 {"coveringAlertId", &NgAlertItem::coveringAlertId}, {"groupKey", &NgAlertItem::groupKey},
                 {"clientHiddenAt", &NgAlertItem::clientHiddenAt}, {"clientHiddenBy", &NgAlertItem::clientHiddenBy})

ULVI_WIRE_FIELDS(NgPaginationInfo, {"page", &NgPaginationInfo::page}, {"perPage", &NgPaginationInfo::perPage},
                 {"totalCount", &NgPaginationInfo::totalCount}, {"totalPages", &NgPaginationInfo::totalPages},
                 {"hasNextPage", &NgPaginationInfo::hasNextPage}, {"hasPrevPage", &NgPaginationInfo::hasPrevPage})

ULVI_WIRE_FIELDS(NgFiltersInfo, {"org", &NgFiltersInfo::org}, {"since", &NgFiltersInfo::since},
                 {"to", &NgFiltersInfo::to})

ULVI_WIRE_FIELDS(NgStatistics, {"totalCount", &NgStatistics::totalCount}, {"fallCount", &NgStatistics::fallCount},
                 {"bedExitCount", &NgStatistics::bedExitCount}, {"nbrCount", &NgStatistics::nbrCount},
                 {"ltmCount", &NgStatistics::ltmCount}, {"hourlyDistribution", &NgStatistics::hourlyDistribution},
                 {"typeDistribution", &NgStatistics::typeDistribution})

ULVI_WIRE_FIELDS(NgAlertsResponse, {"alerts", &NgAlertsResponse::alerts}, {"pagination", &NgAlertsResponse::pagination},
                 {"filters", &NgAlertsResponse::filters}, {"statistics", &NgAlertsResponse::statistics},
                 {"compact", &NgAlertsResponse::compact}, {"compact_skipped", &NgAlertsResponse::compactSkipped},
                 {"compact_reason", &NgAlertsResponse::compactReason})
ULVI_WIRE_REGISTER(ULVIResponseNgAlertsResponse)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::NgAlertsResponse>>;
