#include "ulvi_common/domain/usecase/statistics/fetch_statistics_use_case.h"

#include <exception>

#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {

FetchStatisticsUseCase::FetchStatisticsUseCase(std::shared_ptr<StatisticsRepository> repository)
    : repository_(std::move(repository)) {}

base::async::Task<FetchStatisticsResult> FetchStatisticsUseCase::execute(FetchStatisticsParams params) {
  FetchStatisticsResult result;
  try {
    result.statistics = co_await repository_->fetchStats(params.api, params.organizationLabel, params.since, params.to);
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  co_return result;
}

void registerFetchStatisticsUseCase(di::ServiceLocator& locator) {
  di::ServiceLocator* l = &locator;
  locator.registerLazySingleton<FetchStatisticsUseCase>(
      [l] { return std::make_shared<FetchStatisticsUseCase>(l->get<StatisticsRepository>()); });
}

}  // namespace ulvi
