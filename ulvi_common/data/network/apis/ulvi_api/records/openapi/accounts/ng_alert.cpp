/*
 * Maps the nested alert report to its JSON keys, from the outer response through its data down to
 * the alerts, paging, filters and totals. Each level has its own table, and a level is reached
 * through the member of the level above. The hourly and type distributions and the per-roomset
 * statistics are kept as raw JSON objects, so the keys inside them appear in no table. The aliases
 * only shorten the long names with a dollar sign.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/ng_alert.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

using Pagination = ReportNgGet$Response$Data$Pagination;
using Filters = ReportNgGet$Response$Data$Filters;
using ReportData = ReportNgGet$Response$Data;

// Several keys differ by little and need care when edited: "roomset", "roomset_oid" and "roomOID"
// are three separate texts, as are "moderation", "moderation_code_str" and "moderation_user". All
// of these are optional strings, so binding "room" to the roomset member, for example, would
// compile and silently put the value in the wrong place. Only a mix-up between different types,
// such as "moderation_date" with a text member, changes the type that is read.
ULVI_WIRE_FIELDS(NGAlert, {"id", &NGAlert::id}, {"date", &NGAlert::date}, {"type", &NGAlert::type},
                 {"room", &NGAlert::room}, {"roomset", &NGAlert::roomset}, {"roomOID", &NGAlert::roomOID},
                 {"externaliD", &NGAlert::externaliD}, {"organizationlabel", &NGAlert::organizationlabel},
                 {"validation", &NGAlert::validation}, {"r", &NGAlert::r}, {"moderation", &NGAlert::moderation},
                 {"t", &NGAlert::t}, {"n", &NGAlert::n}, {"moderation_code", &NGAlert::moderation_code},
                 {"moderation_code_str", &NGAlert::moderation_code_str},
                 {"moderation_result", &NGAlert::moderation_result}, {"moderation_user", &NGAlert::moderation_user},
                 {"twiliolist", &NGAlert::twiliolist}, {"hasVideo", &NGAlert::hasVideo},
                 {"fallinvideo", &NGAlert::fallinvideo}, {"requalify_as_fall", &NGAlert::requalify_as_fall},
                 {"algo_version", &NGAlert::algo_version}, {"vorpen_version", &NGAlert::vorpen_version},
                 {"tags", &NGAlert::tags}, {"sensor", &NGAlert::sensor}, {"s3MP4", &NGAlert::s3MP4},
                 {"s3TI", &NGAlert::s3TI}, {"roomset_oid", &NGAlert::roomset_oid},
                 {"alert_trigger_image_oid", &NGAlert::alert_trigger_image_oid}, {"detection", &NGAlert::detection},
                 {"videoAvailable", &NGAlert::videoAvailable}, {"istest", &NGAlert::istest},
                 {"moderation_date", &NGAlert::moderation_date}, {"handled_date", &NGAlert::handled_date},
                 {"fallid", &NGAlert::fallid})

ULVI_WIRE_FIELDS(Pagination, {"page", &Pagination::page}, {"perPage", &Pagination::perPage},
                 {"totalCount", &Pagination::totalCount}, {"totalPages", &Pagination::totalPages},
                 {"hasNextPage", &Pagination::hasNextPage}, {"hasPrevPage", &Pagination::hasPrevPage})

ULVI_WIRE_FIELDS(Filters, {"org", &Filters::org}, {"since", &Filters::since}, {"to", &Filters::to})

ULVI_WIRE_FIELDS(NGStatistics, {"totalCount", &NGStatistics::totalCount}, {"fallCount", &NGStatistics::fallCount},
                 {"bedExitCount", &NGStatistics::bedExitCount}, {"nbrCount", &NGStatistics::nbrCount},
                 {"ltmCount", &NGStatistics::ltmCount}, {"hourlyDistribution", &NGStatistics::hourlyDistribution},
                 {"typeDistribution", &NGStatistics::typeDistribution})

ULVI_WIRE_FIELDS(ReportData, {"alerts", &ReportData::alerts}, {"pagination", &ReportData::pagination},
                 {"filters", &ReportData::filters}, {"statistics", &ReportData::statistics},
                 {"statistics_by_roomset", &ReportData::statistics_by_roomset}, {"compact", &ReportData::compact},
                 {"compact_skipped", &ReportData::compact_skipped}, {"compact_reason", &ReportData::compact_reason})

ULVI_WIRE_FIELDS(ReportNgGet$Response, {"status", &ReportNgGet$Response::status}, {"data", &ReportNgGet$Response::data})

}  // namespace openapi
