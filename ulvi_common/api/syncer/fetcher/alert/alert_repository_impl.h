#pragma once

#include "base/json/json_fwd.h"
#include "ulvi_common/api/syncer/fetcher/alert/alert_repository.h"

namespace ulvi {

namespace di {
class ServiceLocator;
}

class AlertRepositoryImpl : public AlertRepository {
 public:
  // The notification call list of an alert's raw map: "twiliolist", else "twilioList", else "twilio_list";
  // a new empty list when none is present. The first present value must be a list (else std::runtime_error).
  static base::json::Json extractTwilioList(const base::json::Json& alert);
};

// Lazy singletons under StatisticsRepository (built with the locator's KarvoApiService) and AlertRepository.
void registerStatisticsRepositories(di::ServiceLocator& locator);

}  // namespace ulvi
