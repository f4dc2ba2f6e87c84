/*
 * Reads the call list out of a raw alert map and registers the two alert repositories with the
 * service locator.
 */
#include "ulvi_common/api/syncer/fetcher/alert/alert_repository_impl.h"

#include <memory>
#include <stdexcept>

#include "base/json/json.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository_impl.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {

base::json::Json AlertRepositoryImpl::extractTwilioList(const base::json::Json& alert) {
  if (alert.is_object()) {
    for (const char* key : {"twiliolist", "twilioList", "twilio_list"}) {
      auto it = alert.find(key);
      // A null value is passed over like a missing key, so a null "twiliolist" still lets
      // "twilioList" answer.
      if (it == alert.end() || it->is_null()) continue;
      if (!it->is_array()) throw std::runtime_error(std::string(key) + " is not a list");
      return *it;
    }
  }
  return base::json::Json::array();
}

void registerStatisticsRepositories(di::ServiceLocator& locator) {
  di::ServiceLocator* l = &locator;
  // The API service is looked up when the repository is built, so it may be registered after this
  // call.
  locator.registerLazySingleton<StatisticsRepository>(
      [l] { return std::make_shared<StatisticsRepositoryImpl>(l->get<api::KarvoApiService>()); });
  locator.registerLazySingleton<AlertRepository>([] { return std::make_shared<AlertRepositoryImpl>(); });
}

}  // namespace ulvi
