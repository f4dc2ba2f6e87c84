#pragma once

// Statistics from the open API (GET /report/statistics) or the core server's broker instance (POST
// /report/statistics), three attempts each, converted to the application's statistics records. Keeps no
// state between calls.

#include <functional>
#include <memory>
#include <string>

#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository.h"

namespace base::async {
class Scheduler;
}

namespace ulvi {

namespace api {
class KarvoApiService;
}
namespace ulvi_api {
class OpenApiOperations;
class UlvicoreReportOperations;
}  // namespace ulvi_api

struct StatisticsRepositoryServices {
  // The two clients, looked up at each request; none means that server is not enabled.
  std::function<std::shared_ptr<ulvi_api::OpenApiOperations>()> openapi;
  std::function<std::shared_ptr<ulvi_api::UlvicoreReportOperations>()> broker;
  // The waits between and after attempts. Default: Scheduler::current() at each call.
  base::async::Scheduler* scheduler = nullptr;
  // The zone whose calendar day ends the period (an IANA id). Empty: the machine's.
  std::string timeZone;
};

class StatisticsRepositoryImpl : public StatisticsRepository {
 public:
  // The open API and broker clients of the API service.
  explicit StatisticsRepositoryImpl(std::shared_ptr<api::KarvoApiService> api);
  explicit StatisticsRepositoryImpl(StatisticsRepositoryServices services);

  base::async::Task<StatisticsModelPtr> fetchStats(std::string api, std::string organizationLabel, TimePoint since,
                                                   TimePoint to) override;
  base::async::Task<std::vector<OrganizationWithStats>> fetchOrganizationsWithStats() override;

  // The period's end: 23:59:59.999 local time of `to`'s calendar day, in UTC.
  static TimePoint periodEnd(TimePoint to, const std::string& timeZone);

 private:
  base::async::Task<StatisticsModelPtr> _fetchOpenApiStats(std::string org, std::string since, std::string to);
  base::async::Task<StatisticsModelPtr> _fetchUlviCoreStats(std::string org, TimePoint since, TimePoint to);
  base::async::Scheduler& scheduler() const;

  StatisticsRepositoryServices services_;
};

}  // namespace ulvi
