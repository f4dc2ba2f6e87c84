#pragma once

// The wire records of the demonstration state: what each server sends for a room, a care unit, an alert,
// a user or an organization. Built from DemoState only; the server writes them with toJson().
#include <cstdint>

#include "tests/support/demo/demo_state.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"

namespace tevra::demo {

ulvi::wire::DateTime utc(std::int64_t micros);

ulvicore::Room coreRoom(DemoState& state, const DemoRoom& room);
ulvicore::Roomset coreRoomset(DemoState& state, const DemoRoomset& roomset);
ulvicore::Alert coreAlert(const DemoAlert& alert);
ulvicore::NgAlertItem coreAlertRow(DemoState& state, const DemoAlert& alert);
ulvicore::User coreUser(const DemoUser& user);
ulvicore::Organization coreOrganization(const DemoOrganization& organization);
ulvicore::NotificationChannelDto coreChannel(const DemoChannel& channel, std::int64_t nowMicros);
ulvicore::MessageDto coreMessage(const DemoMessage& message, std::int64_t nowMicros);

openapi::Room openapiRoom(DemoState& state, const DemoRoom& room);
openapi::PutRoomsetCreateRequest openapiRoomset(DemoState& state, const DemoRoomset& roomset);
openapi::NGAlert openapiAlertRow(DemoState& state, const DemoAlert& alert);

// The alert statistics of `rows` in the shape both servers answer: totals per kind, response times, the
// figures per room and the two charts (per day, as ISO date-times at midnight UTC, and per hour of the day,
// UTC). With `byRoomset`, also the open API's "statistics_by_roomset" (each roomset's chart data).
base::json::Json statisticsJson(DemoState& state, const std::vector<const DemoAlert*>& rows, bool byRoomset);
// The core server writes the chart series of bed exits, long absences and missing returns as "BE", "LTM" and
// "NBR", and the days and hours of its durations as "Days" and "Hours"; the open API in lower case, as
// `statisticsJson` makes them.
void coreStatisticsKeys(base::json::Json& figures);

// The front-state code (the shared state table) a room shows.
int frontStateOf(const DemoRoom& room);

}  // namespace tevra::demo
