#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/network/wire/free_json.h"

namespace ulvi {

// One delivery attempt or step of a notification event (a call, an SMS, a kiosk gesture, ...).
struct NotificationEventDetail {
  std::string id{};
  wire::DateTime timestamp{};  // UTC
  std::optional<std::string> status{};
  std::optional<std::int64_t> duration{};
  std::optional<std::int64_t> callDuration{};
  bool isError = false;
  std::optional<std::int64_t> payloadType{};
  std::optional<wire::JsonObject> additionalData{};
  std::optional<wire::JsonObject> diagnostic{};

  // Camel-case keys, else snake case. A time without zone counts as UTC; a missing timestamp, or one
  // that is no text or empty, is the time of decoding. Integers must be integral numbers. Throws
  // wire::ReadError on a value of the wrong type or a time that does not parse.
  static NotificationEventDetail fromJson(const base::json::Json& json);
  // Camel-case keys, all of them, absent values as null.
  base::json::Json toJson() const;

  friend bool operator==(const NotificationEventDetail&, const NotificationEventDetail&) = default;
};

}  // namespace ulvi
