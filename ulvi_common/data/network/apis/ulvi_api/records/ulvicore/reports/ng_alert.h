#pragma once

// The core server's alert report: the query for one page of an organization's alerts in a time window and
// the answer with its rows, paging, applied filters and counts. The alert syncer writes each row back with
// toJson() and reads it again by key, so the writer of NgAlertItem is as much a contract as its reader.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// Body of the alert report query. Sent only; every key is always written. The program always asks for
// the first page of 200.
struct NgAlertsRequest {
  std::string org{};    // organization label
  std::string since{};  // ISO-8601 texts made by the caller
  std::string to{};
  std::int64_t page{1};
  std::int64_t perPage{200};
  ULVI_WIRE_RECORD(NgAlertsRequest)
};

// One alert row. Several keys that name a record or a number elsewhere hold texts here (moderation,
// moderationCode, moderationResult, tags).
struct NgAlertItem {
  std::optional<std::string> id{};
  std::optional<DateTime> date{};
  std::optional<std::int64_t> type{};  // alert kind code
  std::optional<std::string> room{};
  std::optional<std::string> roomset{};
  std::optional<std::string> roomOID{};
  std::optional<std::string> externalID{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> validation{};
  std::optional<std::string> r{};
  std::optional<std::string> moderation{};
  std::optional<std::string> t{};
  std::optional<std::string> n{};
  std::optional<std::string> moderationCode{};
  std::optional<std::string> moderationCodeStr{};
  std::optional<std::string> moderationResult{};
  std::optional<std::string> moderationUser{};
  std::optional<bool> hasVideo{};
  std::optional<bool> fallInVideo{};
  std::optional<bool> requalifyAsFall{};
  std::optional<std::string> algoVersion{};
  std::optional<std::string> vorpenVersion{};
  std::optional<std::string> tags{};  // one text, not a list
  std::optional<std::string> sensor{};
  std::optional<std::string> s3MP4{};
  std::optional<std::string> s3TI{};
  std::optional<std::string> roomsetOID{};
  std::optional<std::string> alertTriggerImageOID{};
  std::optional<std::string> detection{};
  std::optional<bool> videoAvailable{};
  std::optional<bool> isTest{};
  std::optional<DateTime> moderationDate{};
  std::optional<DateTime> handledDate{};
  std::optional<std::string> fallId{};
  std::optional<std::string> coveringAlertId{};
  std::optional<std::string> groupKey{};
  std::optional<DateTime> clientHiddenAt{};
  std::optional<std::string> clientHiddenBy{};
  ULVI_WIRE_RECORD(NgAlertItem)
};

struct NgPaginationInfo {
  std::optional<std::int64_t> page{};
  std::optional<std::int64_t> perPage{};
  std::optional<std::int64_t> totalCount{};  // alerts in the whole report
  std::optional<std::int64_t> totalPages{};
  std::optional<bool> hasNextPage{};
  std::optional<bool> hasPrevPage{};
  ULVI_WIRE_RECORD(NgPaginationInfo)
};

// The filters the server applied; the window's ends are carried as texts, never parsed.
struct NgFiltersInfo {
  std::optional<std::string> org{};
  std::optional<std::string> since{};
  std::optional<std::string> to{};
  ULVI_WIRE_RECORD(NgFiltersInfo)
};

struct NgStatistics {
  std::optional<std::int64_t> totalCount{};
  std::optional<std::int64_t> fallCount{};
  std::optional<std::int64_t> bedExitCount{};
  std::optional<std::int64_t> nbrCount{};  // no bed return
  std::optional<std::int64_t> ltmCount{};  // long-term missing
  std::optional<JsonObject> hourlyDistribution{};
  std::optional<JsonObject> typeDistribution{};
  ULVI_WIRE_RECORD(NgStatistics)
};

// One page of the report. When `compact` is true the server left `compact_skipped` alerts out of the list
// for `compact_reason`.
struct NgAlertsResponse {
  std::vector<NgAlertItem> alerts{};
  std::optional<NgPaginationInfo> pagination{};
  std::optional<NgFiltersInfo> filters{};
  std::optional<NgStatistics> statistics{};
  std::optional<bool> compact{};
  std::optional<std::int64_t> compactSkipped{};  // "compact_skipped"
  std::optional<std::string> compactReason{};    // "compact_reason"
  ULVI_WIRE_RECORD(NgAlertsResponse)
};

using ULVIResponseNgAlertsResponse = Envelope<std::optional<NgAlertsResponse>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in ng_alert.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::NgAlertsResponse>>;
