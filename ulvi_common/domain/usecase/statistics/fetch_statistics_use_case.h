#pragma once

// The statistics of one organization over a period from one backend ("ulvicore" or "openapi"), through the
// statistics repository. Never throws: a failure is a result without statistics and with the error's text.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ulvi_common/domain/alert/models/statistics_model.h"
#include "ulvi_common/domain/usecase/base_use_case.h"

namespace ulvi {

namespace di {
class ServiceLocator;
}
class StatisticsRepository;

struct FetchStatisticsParams {
  std::string api;
  std::string organizationLabel;
  std::chrono::system_clock::time_point since;
  std::chrono::system_clock::time_point to;
};

struct FetchStatisticsResult {
  StatisticsModelPtr statistics;     // none on failure
  std::optional<std::string> error;  // the failure's text
};

class FetchStatisticsUseCase : public usecase::BaseUseCase<FetchStatisticsResult, FetchStatisticsParams> {
 public:
  explicit FetchStatisticsUseCase(std::shared_ptr<StatisticsRepository> repository);
  base::async::Task<FetchStatisticsResult> execute(FetchStatisticsParams params) override;

 private:
  std::shared_ptr<StatisticsRepository> repository_;
};

// A lazy singleton built with the locator's StatisticsRepository.
void registerFetchStatisticsUseCase(di::ServiceLocator& locator);

}  // namespace ulvi
