#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/rooms/roomset.h"

#include <stdexcept>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/copy_with.h"
#include "ulvi_common/data/network/wire/record_definition.h"
#include "ulvi_common/utils/response_helpers.h"

namespace openapi {

using ulvi::wire::replaceIfGiven;
using Put = PutRoomsetCreateRequest;

ULVI_WIRE_FIELDS(PutRoomsetCreateRequest, {"oid", &Put::oid}, {"version", &Put::version},
                 {"createdAt", &Put::createdAt}, {"label", &Put::label}, {"location", &Put::location},
                 {"featureFallEnabled", &Put::featureFallEnabled},
                 {"featureBedexitEnabled", &Put::featureBedexitEnabled},
                 {"featureLongTermMissingEnabled", &Put::featureLongTermMissingEnabled},
                 {"featureNoBedReturnEnabled", &Put::featureNoBedReturnEnabled},
                 {"featureWanderingEnabled", &Put::featureWanderingEnabled},
                 {"featureCloseFollowUpEnabled", &Put::featureCloseFollowUpEnabled},
                 {"featureWeeklyReportEnabled", &Put::featureWeeklyReportEnabled},
                 {"featureMonthlyReportEnabled", &Put::featureMonthlyReportEnabled},
                 {"featureYearlyReportEnabled", &Put::featureYearlyReportEnabled},
                 {"weeklyReportDayOfWeek", &Put::weeklyReportDayOfWeek}, {"timezone", &Put::timezone},
                 {"organizationLabel", &Put::organizationLabel}, {"authorizedUserOIDList", &Put::authorizedUserOIDList},
                 {"roomList", &Put::roomList}, {"isReadyForMigration", &Put::isReadyForMigration})

Put Put::copyWith(Changes c) const {
  Put out = *this;  // the room list is shared, not copied
  replaceIfGiven(out.label, c.label);
  replaceIfGiven(out.location, c.location);
  replaceIfGiven(out.featureFallEnabled, c.featureFallEnabled);
  replaceIfGiven(out.featureBedexitEnabled, c.featureBedexitEnabled);
  replaceIfGiven(out.featureLongTermMissingEnabled, c.featureLongTermMissingEnabled);
  replaceIfGiven(out.featureNoBedReturnEnabled, c.featureNoBedReturnEnabled);
  replaceIfGiven(out.featureWanderingEnabled, c.featureWanderingEnabled);
  replaceIfGiven(out.featureCloseFollowUpEnabled, c.featureCloseFollowUpEnabled);
  replaceIfGiven(out.featureWeeklyReportEnabled, c.featureWeeklyReportEnabled);
  replaceIfGiven(out.featureMonthlyReportEnabled, c.featureMonthlyReportEnabled);
  replaceIfGiven(out.featureYearlyReportEnabled, c.featureYearlyReportEnabled);
  replaceIfGiven(out.weeklyReportDayOfWeek, c.weeklyReportDayOfWeek);
  replaceIfGiven(out.timezone, c.timezone);
  replaceIfGiven(out.organizationLabel, c.organizationLabel);
  replaceIfGiven(out.authorizedUserOIDList, c.authorizedUserOIDList);
  replaceIfGiven(out.roomList, c.roomList);
  replaceIfGiven(out.isReadyForMigration, c.isReadyForMigration);
  return out;
}

Put Put::fromJsonWithTimeRangeRepair(base::json::Json roomset) {
  try {
    ulvi::fixRoomSensorSettingsTimeRanges(roomset);
  } catch (const std::invalid_argument& e) {
    throw ulvi::wire::ReadError(wireSchema().name(), "roomList", e.what());
  }
  return fromJson(roomset);
}

}  // namespace openapi
