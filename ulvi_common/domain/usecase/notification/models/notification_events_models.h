#pragma once

// One page request of notification events, its answer and the paging block the servers send with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/notification/notification_event_model.h"

namespace ulvi::usecase {

struct NotificationEventsPagination {
  std::int64_t page = 1;
  std::int64_t limit = 50;
  std::int64_t total = 0;
  std::int64_t totalPages = 0;
  bool hasNextPage = false;
  bool hasPrevPage = false;

  // Camel-case keys, else snake case; absent ones take their defaults. A present value of the wrong kind
  // throws.
  static NotificationEventsPagination fromJson(const base::json::Json& json);
  base::json::Json toJson() const;
  friend bool operator==(const NotificationEventsPagination&, const NotificationEventsPagination&) = default;
};

struct GetNotificationEventsParams {
  std::optional<std::string> organizationLabel{};  // absent: the current organization
  wire::DateTime dateFrom{};
  wire::DateTime dateTo{};
  std::optional<std::string> notificationType{};
  std::optional<std::string> recipient{};
  std::int64_t page = 1;
  std::int64_t limit = 50;  // the request always asks for 50
  std::string instanceUrl{};

  base::json::Json toJson() const;
  friend bool operator==(const GetNotificationEventsParams&, const GetNotificationEventsParams&) = default;
};

struct GetNotificationEventsResult {
  bool success = false;
  std::vector<NotificationEventModel> events{};
  std::optional<NotificationEventsPagination> pagination{};
  std::optional<std::string> error{};

  static GetNotificationEventsResult failure(std::string error) { return {false, {}, std::nullopt, std::move(error)}; }
};

}  // namespace ulvi::usecase
