#include "ulvi_common/services/organization/organization_services_registration.h"

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/organization/organization_analytics_service.h"
#include "ulvi_common/services/organization/organization_stats_service.h"
#include "ulvi_common/services/organization/stock_fleet_hydrator.h"

namespace ulvi {

void registerOrganizationServices(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<OrganizationAnalyticsService>([] {
    return std::shared_ptr<OrganizationAnalyticsService>(std::shared_ptr<OrganizationAnalyticsService>(),
                                                         &OrganizationAnalyticsService::instance());
  });
  locator.registerLazySingletonIfAbsent<StockFleetHydrator>(
      [] { return std::make_shared<StockFleetHydrator>(StockFleetHydrator::Services{}); });
  locator.registerLazySingletonIfAbsent<LazyStatisticsLoader>([] { return std::make_shared<LazyStatisticsLoader>(); });
  locator.registerLazySingletonIfAbsent<EventLoadingManager>([] { return std::make_shared<EventLoadingManager>(); });
}

}  // namespace ulvi
