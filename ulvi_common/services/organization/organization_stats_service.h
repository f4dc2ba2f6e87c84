#pragma once

#include <memory>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository.h"

namespace ulvi {

// The organizations with their statistics, for the organization target selector.
class OrganizationStatsService {
 public:
  // Default: a StatisticsRepositoryImpl over the locator's KarvoApiService, made at first use.
  explicit OrganizationStatsService(std::shared_ptr<StatisticsRepository> repository = nullptr);

  static OrganizationStatsService& instance();

  // Empty when nothing is found or on any failure (logged).
  base::async::Task<std::vector<OrganizationWithStats>> getOrganizationsWithStats();

 private:
  std::shared_ptr<StatisticsRepository> repository_;
};

// Process-wide singletons that the statistics store and the service locator create; they hold nothing.
class LazyStatisticsLoader {};
class EventLoadingManager {};

}  // namespace ulvi
