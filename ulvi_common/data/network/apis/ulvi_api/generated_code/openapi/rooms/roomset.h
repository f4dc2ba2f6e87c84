#pragma once

// The open API's roomset (care unit). The same record is the body of the roomset writes (PUT and POST
// /roomset) and how every roomset the open API server reports is read: in the fleet short polling, in the
// event stream's roomset messages and in the answer to a creation. "featureBedexitEnabled" has a
// lower-case e, "timezone" is all lower case.
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/rooms/openapi_record.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/rooms/room.h"

namespace openapi {

// The two lists read as [] when absent, so a roomset that came from the server writes both; a body the
// program builds may leave them unset and then sends neither (a creation has none, a rights update only
// authorizedUserOIDList).
struct PutRoomsetCreateRequest {
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  std::optional<DateTime> createdAt{};
  std::optional<std::string> label{};
  std::optional<Location> location{};
  std::optional<bool> featureFallEnabled{};
  std::optional<bool> featureBedexitEnabled{};
  std::optional<bool> featureLongTermMissingEnabled{};
  std::optional<bool> featureNoBedReturnEnabled{};
  std::optional<bool> featureWanderingEnabled{};
  std::optional<bool> featureCloseFollowUpEnabled{};
  std::optional<bool> featureWeeklyReportEnabled{};
  std::optional<bool> featureMonthlyReportEnabled{};
  std::optional<bool> featureYearlyReportEnabled{};
  std::optional<std::int64_t> weeklyReportDayOfWeek{};
  std::optional<std::string> timezone{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::vector<std::string>> authorizedUserOIDList{};
  std::optional<SharedList<Room>> roomList{};  // shared by copies and merges, never copied
  std::optional<bool> isReadyForMigration{};

  // What a roomset update may set; an unset member keeps the current value, so nothing is cleared.
  // oid, version and createdAt always come from the copied record.
  struct Changes {
    std::optional<std::string> label{};
    std::optional<Location> location{};
    std::optional<bool> featureFallEnabled{};
    std::optional<bool> featureBedexitEnabled{};
    std::optional<bool> featureLongTermMissingEnabled{};
    std::optional<bool> featureNoBedReturnEnabled{};
    std::optional<bool> featureWanderingEnabled{};
    std::optional<bool> featureCloseFollowUpEnabled{};
    std::optional<bool> featureWeeklyReportEnabled{};
    std::optional<bool> featureMonthlyReportEnabled{};
    std::optional<bool> featureYearlyReportEnabled{};
    std::optional<std::int64_t> weeklyReportDayOfWeek{};
    std::optional<std::string> timezone{};
    std::optional<std::string> organizationLabel{};
    std::optional<std::vector<std::string>> authorizedUserOIDList{};
    std::optional<SharedList<Room>> roomList{};
    std::optional<bool> isReadyForMigration{};
  };
  PutRoomsetCreateRequest copyWith(Changes changes) const;

  // How the fleet short polling and the event stream read a roomset object: its rooms' detection time
  // ranges repaired first (each range rebuilt with its four numbers, a missing one as 0), then read. A
  // shape the repair cannot walk (roomList not a list, a range that is not an object) fails like any other
  // read, with ulvi::wire::ReadError. Pure, like fromJson.
  static PutRoomsetCreateRequest fromJsonWithTimeRangeRepair(base::json::Json roomset);
  // The same, straight from outside text or its parsed DOM (dom_value.h), with the same record or error, but
  // without a Json: the shapes are checked on the DOM and the reader reads a missing number of a range as 0.
  static PutRoomsetCreateRequest fromTextWithTimeRangeRepair(std::string_view text);
  static PutRoomsetCreateRequest fromDomWithTimeRangeRepair(const ulvi::wire::DomValue& roomset);
  ULVI_WIRE_RECORD(PutRoomsetCreateRequest)
};

}  // namespace openapi
