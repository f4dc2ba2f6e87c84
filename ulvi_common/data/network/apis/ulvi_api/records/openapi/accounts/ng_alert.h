#pragma once

// One page of the open API's alert report (GET /report/ng): the page's alerts, paging, the filters the
// server applied and totals. The alert short polling takes data.alerts and groups alerts of one fall by a
// non-empty `fallid`; statistics, filters and compaction are carried, not used. Read and written back only.
// NGAlert's keys mix styles and are the wire format letter for letter ("externaliD", "organizationlabel",
// "twiliolist", "istest", "fallid" against "hasVideo", "videoAvailable", "roomOID"). Not the core server's
// namesakes (camel-case keys, no twiliolist, filters as plain texts).
#include <string>

#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

struct NGAlert {
  std::optional<std::string> id{};
  std::optional<DateTime> date{};
  std::optional<std::int64_t> type{};  // an alert-type code; one that matches no kind means unknown
  std::optional<std::string> room{};
  std::optional<std::string> roomset{};
  std::optional<std::string> roomOID{};
  std::optional<std::string> externaliD{};
  std::optional<std::string> organizationlabel{};
  std::optional<std::string> validation{};
  std::optional<std::string> r{};
  std::optional<std::string> moderation{};  // a text here, not the Moderation record
  std::optional<std::string> t{};
  std::optional<std::string> n{};
  std::optional<std::int64_t> moderation_code{};
  std::optional<std::string> moderation_code_str{};
  std::optional<bool> moderation_result{};
  std::optional<std::string> moderation_user{};
  // The call and message notification records as received (never null). [] after a read, so always
  // written back; unset only in an alert built by the client, and then left out.
  std::optional<std::vector<JsonValue>> twiliolist{};
  std::optional<bool> hasVideo{};
  std::optional<bool> fallinvideo{};
  std::optional<bool> requalify_as_fall{};
  std::optional<std::string> algo_version{};
  std::optional<std::string> vorpen_version{};
  std::optional<JsonValue> tags{};  // any JSON value
  std::optional<std::string> sensor{};
  std::optional<std::string> s3MP4{};
  std::optional<std::string> s3TI{};
  std::optional<std::string> roomset_oid{};
  std::optional<std::string> alert_trigger_image_oid{};
  std::optional<std::string> detection{};
  std::optional<bool> videoAvailable{};
  std::optional<bool> istest{};
  std::optional<DateTime> moderation_date{};
  std::optional<DateTime> handled_date{};
  std::optional<std::string> fallid{};
  ULVI_WIRE_RECORD(NGAlert)
};

struct ReportNgGet$Response$Data$Pagination {
  std::optional<std::int64_t> page{};
  std::optional<std::int64_t> perPage{};
  std::optional<std::int64_t> totalCount{};
  std::optional<std::int64_t> totalPages{};
  std::optional<bool> hasNextPage{};
  std::optional<bool> hasPrevPage{};
  ULVI_WIRE_RECORD(ReportNgGet$Response$Data$Pagination)
};

// The applied range as date-times (the core server's twin keeps texts).
struct ReportNgGet$Response$Data$Filters {
  std::optional<std::string> org{};
  std::optional<DateTime> since{};
  std::optional<DateTime> to{};
  ULVI_WIRE_RECORD(ReportNgGet$Response$Data$Filters)
};

struct NGStatistics {
  std::optional<std::int64_t> totalCount{};
  std::optional<std::int64_t> fallCount{};
  std::optional<std::int64_t> bedExitCount{};
  std::optional<std::int64_t> nbrCount{};
  std::optional<std::int64_t> ltmCount{};
  std::optional<JsonObject> hourlyDistribution{};  // held as received
  std::optional<JsonObject> typeDistribution{};    // held as received
  ULVI_WIRE_RECORD(NGStatistics)
};

struct ReportNgGet$Response$Data {
  std::vector<NGAlert> alerts{};
  std::optional<ReportNgGet$Response$Data$Pagination> pagination{};
  std::optional<ReportNgGet$Response$Data$Filters> filters{};
  std::optional<NGStatistics> statistics{};
  std::optional<JsonObject> statistics_by_roomset{};  // by care unit, held as received
  std::optional<bool> compact{};
  std::optional<std::int64_t> compact_skipped{};
  std::optional<std::string> compact_reason{};
  ULVI_WIRE_RECORD(ReportNgGet$Response$Data)
};

// No member is required: an empty object reads as an answer without data.
struct ReportNgGet$Response {
  std::optional<std::int64_t> status{};
  std::optional<ReportNgGet$Response$Data> data{};
  ULVI_WIRE_RECORD(ReportNgGet$Response)
};

// The sensor identifier of a report row or of an event video's alert detail, for code that holds either.
inline const std::optional<std::string>& alertSensor(const NGAlert& alert) { return alert.sensor; }
inline const std::optional<std::string>& alertSensor(const AlertDetails& alert) { return alert.sensor; }

}  // namespace openapi
