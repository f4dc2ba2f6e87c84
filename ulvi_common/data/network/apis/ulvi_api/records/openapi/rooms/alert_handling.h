#pragma once

// What happened to an open API alert after the sensor raised it (review, automatic handling, handling by a
// user, the handled mark), and the close follow-up window of a stay. Carried and written back; only the
// creation times of Moderation, Handling and AutoHandling decide whether an alert is active (Alert).
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

struct Moderation {
  std::optional<DateTime> createdAt{};
  std::optional<std::int64_t> code{};
  std::optional<bool> trueAlert{};
  std::optional<std::string> username{};
  std::optional<std::int64_t> viewedVideoFrames{};
  std::optional<std::int64_t> availableVideoFrames{};
  ULVI_WIRE_RECORD(Moderation)
};

struct AutoHandling {
  std::optional<DateTime> createdAt{};
  ULVI_WIRE_RECORD(AutoHandling)
};

struct Handling {
  std::optional<DateTime> createdAt{};
  std::optional<std::int64_t> code{};
  std::optional<std::string> username{};
  ULVI_WIRE_RECORD(Handling)
};

struct Handled {
  std::optional<DateTime> createdAt{};
  std::optional<std::string> username{};
  ULVI_WIRE_RECORD(Handled)
};

// The key holding this record is also "closeFollowUp"; the times are texts as received ("22:00"), never
// parsed.
struct CloseFollowUp {
  std::optional<bool> closeFollowUp{};
  std::optional<bool> getOutOfBed{};
  std::optional<std::string> startTime{};
  std::optional<std::string> endTime{};
  ULVI_WIRE_RECORD(CloseFollowUp)
};

}  // namespace openapi
