#pragma once

// The open API's body of POST /report/notification-events, the twin of ulvicore::NotificationEventsRequest
// for organizations not yet on the core server. It holds the range as date-times and writes them as
// ISO-8601 texts, so for the same query both bodies are the same JSON. Sent only.
#include <cstdint>
#include <optional>
#include <string>

#include "ulvi_common/data/network/wire/wire_record.h"

namespace openapi {

struct ReportNotificationEventsPost$RequestBody {
  std::optional<std::string> organizationLabel{};
  ulvi::wire::DateTime dateFrom{};
  ulvi::wire::DateTime dateTo{};
  std::optional<std::string> notificationType{};
  std::optional<std::string> recipient{};
  std::int64_t page{1};
  std::int64_t limit{50};
  ULVI_WIRE_RECORD(ReportNotificationEventsPost$RequestBody)
};

}  // namespace openapi
