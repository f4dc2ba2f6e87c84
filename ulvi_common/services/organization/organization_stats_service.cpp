#include "ulvi_common/services/organization/organization_stats_service.h"

#include <exception>

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository_impl.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

OrganizationStatsService::OrganizationStatsService(std::shared_ptr<StatisticsRepository> repository)
    : repository_(std::move(repository)) {}

OrganizationStatsService& OrganizationStatsService::instance() {
  static auto* service = new OrganizationStatsService();
  return *service;
}

base::async::Task<std::vector<OrganizationWithStats>> OrganizationStatsService::getOrganizationsWithStats() {
  std::vector<OrganizationWithStats> organizations;
  std::string failure;
  try {
    if (!repository_) {
      repository_ =
          std::make_shared<StatisticsRepositoryImpl>(di::ServiceLocator::current().get<api::KarvoApiService>());
    }
    auto fetched = repository_->fetchOrganizationsWithStats();
    organizations = co_await fetched;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) {
    smartPrint("❌ [OrganizationStatsService] " + failure);
    co_return std::vector<OrganizationWithStats>{};
  }
  if (organizations.empty()) smartPrint("⚠️ Aucune organisation trouvée");
  co_return organizations;
}

}  // namespace ulvi
