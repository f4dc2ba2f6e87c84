#pragma once

// Alert statistics of one organization over a period, from one server generation, and the organizations
// with their alert counts (open API). The service locator holds it under this type.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/alert/models/statistics_model.h"

namespace ulvi {

// One organization with its alert counts, as the open API reports them (no period).
struct OrganizationWithStats {
  std::string organizationLabel;
  std::string erpCustomerName;
  std::int64_t fallCount = 0;
  std::int64_t bedexitCount = 0;
  std::int64_t ltmCount = 0;
  std::int64_t nbrCount = 0;
  std::int64_t totalAlerts = 0;
  std::optional<wire::DateTime> firstFallDate;
  std::optional<wire::DateTime> firstAlertDate;
  std::optional<wire::DateTime> lastActivityDate;
  std::int64_t roomCount = 0;
  bool isActive = false;

  // Absent and null keys take the defaults; a value of the wrong type throws.
  static OrganizationWithStats fromJson(const base::json::Json& json);
  // All twelve keys, dates as ISO-8601 text or null.
  base::json::Json toJson() const;
  bool operator==(const OrganizationWithStats&) const = default;
};

class StatisticsRepository {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~StatisticsRepository() = default;
  // `api` "ulvicore" asks the core server's broker instance, anything else the open API. Throws
  // "Failed to fetch statistics after 3 attempts" when the server gives no usable answer.
  virtual base::async::Task<StatisticsModelPtr> fetchStats(std::string api, std::string organizationLabel,
                                                           TimePoint since, TimePoint to) = 0;
  // Never throws: a failure gives an empty list.
  virtual base::async::Task<std::vector<OrganizationWithStats>> fetchOrganizationsWithStats() = 0;
};

}  // namespace ulvi
