#include "ulvi_common/domain/usecase/notification/get_notification_events_use_case.h"

#include <exception>

#include "base/json/json.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/notification_event.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_notification_events_post_request_body.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;
constexpr const char* kPrefix = "[GetNotificationEventsUseCase] ";
constexpr std::int64_t kPageSize = 50;

std::string text(const std::optional<std::string>& v) { return v ? *v : "null"; }

std::shared_ptr<ObservableOrganization> organizationFor(const GetNotificationEventsParams& params,
                                                        const GetNotificationEventsUseCase::Deps& deps) {
  auto& locator = di::ServiceLocator::current();
  if (!params.organizationLabel) {
    auto current = deps.current ? deps.current : locator.tryGet<CurrentOrganizationInterface>();
    return current ? current->currentOrganization() : nullptr;
  }
  auto fleet = deps.fleet ? deps.fleet : locator.tryGet<FleetStoreInterface>();
  if (fleet) {
    for (const auto& org : fleet->organizationList().toVector()) {
      if (org && org->organizationLabel() == *params.organizationLabel) return org;
    }
  }
  throw UseCaseException("Organization not found");
}

GetNotificationEventsResult succeeded(std::vector<NotificationEventModel> events,
                                      std::optional<NotificationEventsPagination> pagination, const char* server) {
  Logger::instance().debug(std::string(kPrefix) + "Successfully fetched " + std::to_string(events.size()) +
                           " notification events (" + server +
                           ") (total: " + std::to_string(pagination ? pagination->total : 0) + ")");
  return {true, std::move(events), std::move(pagination), std::nullopt};
}

}  // namespace

base::async::Task<GetNotificationEventsResult> GetNotificationEventsUseCase::execute(
    GetNotificationEventsParams params) {
  auto& log = Logger::instance();
  std::string error;
  try {
    auto org = organizationFor(params, deps_);
    if (!org) co_return GetNotificationEventsResult::failure("No organization selected");
    const std::string label = params.organizationLabel.value_or(org->organizationLabel());
    const bool migrated = org->orgIsMigrated();
    log.debug(std::string(kPrefix) + "Fetching notification events: orgLabel=" + label +
              ", dateFrom=" + wire::formatDateTime(params.dateFrom) +
              ", dateTo=" + wire::formatDateTime(params.dateTo) + ", page=" + std::to_string(params.page) +
              ", limit=" + std::to_string(params.limit) + ", type=" + text(params.notificationType) +
              ", recipient=" + text(params.recipient) + ", isMigrated=" + (migrated ? "true" : "false"));
    const auto clients = clientsOr(deps_.clients);
    std::optional<std::string> recipient = params.recipient;
    if (recipient && recipient->empty()) recipient.reset();
    if (migrated) {
      auto client = clients->ulvicoreAt(params.instanceUrl);
      if (!client) client = clients->logistic();
      if (!client)
        co_return GetNotificationEventsResult::failure("No ULVICore client available for " + params.instanceUrl);
      log.debug(std::string(kPrefix) + "[ULVICore] using client for instanceUrl=" + params.instanceUrl);
      ulvicore::NotificationEventsRequest body{.organizationLabel = params.organizationLabel,
                                               .dateFrom = wire::formatDateTime(params.dateFrom),
                                               .dateTo = wire::formatDateTime(params.dateTo),
                                               .notificationType = params.notificationType,
                                               .recipient = recipient,
                                               .page = params.page,
                                               .limit = kPageSize};
      auto answer = co_await client->reportNotificationEventsPost(std::move(body));
      if (!answer.isSuccessful() || !answer.body) {
        const std::string why = "ULVICore API returned status " + std::to_string(answer.statusCode());
        log.apiError(std::string(kPrefix) + why);
        co_return GetNotificationEventsResult::failure(why);
      }
      std::vector<NotificationEventModel> events;
      std::optional<NotificationEventsPagination> pagination;
      if (const auto& data = answer.body->data) {
        for (const auto& row : data->data) {
          try {
            events.push_back(NotificationEventModel::fromJson(row.toJson()));
          } catch (const std::exception& e) {
            log.apiError("Failed to parse ULVICore notification event", LogError(e));
          }
        }
        if (data->pagination) pagination = NotificationEventsPagination::fromJson(data->pagination->toJson());
      }
      co_return succeeded(std::move(events), std::move(pagination), "ULVICore");
    }
    auto client = clients->openapi();
    if (!client) co_return GetNotificationEventsResult::failure("OpenAPI not available");
    openapi::ReportNotificationEventsPost$RequestBody body{.organizationLabel = params.organizationLabel,
                                                           .dateFrom = params.dateFrom,
                                                           .dateTo = params.dateTo,
                                                           .notificationType = params.notificationType,
                                                           .recipient = recipient,
                                                           .page = params.page,
                                                           .limit = kPageSize};
    auto answer = co_await client->reportNotificationEventsPost(std::move(body));
    if (!answer.isSuccessful() || !answer.body) {
      const std::string why = "OpenAPI returned status " + std::to_string(answer.statusCode());
      log.apiError(std::string(kPrefix) + why);
      co_return GetNotificationEventsResult::failure(why);
    }
    const Json& json = *answer.body;
    if (!json.is_object()) throw UseCaseException("OpenAPI answer is not a JSON object");
    std::vector<NotificationEventModel> events;
    std::optional<NotificationEventsPagination> pagination;
    if (auto rows = json.find("data"); rows != json.end() && rows->is_array()) {
      for (const auto& row : *rows) {
        try {
          if (!row.is_object()) throw std::invalid_argument("not an object");
          events.push_back(NotificationEventModel::fromJson(row));
        } catch (const std::exception& e) {
          log.apiError("Failed to parse OpenAPI notification event", LogError(e));
        }
      }
    }
    if (auto block = json.find("pagination"); block != json.end() && !block->is_null())
      pagination = NotificationEventsPagination::fromJson(*block);
    co_return succeeded(std::move(events), std::move(pagination), "OpenAPI");
  } catch (...) {
    error = ErrorHandlingMixin::exceptionText(std::current_exception());
  }
  log.apiError(std::string(kPrefix) + "Unexpected error: " + error);
  co_return GetNotificationEventsResult::failure("Unexpected error: " + error);
}

}  // namespace ulvi::usecase
