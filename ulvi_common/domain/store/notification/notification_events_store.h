#pragma once

// The notification events screen's state: the filters (date range, notification type, recipient text), the
// events loaded so far and the paging state. Each loading action names the organization's server kind,
// instance URL and label; `loadMore` reuses what the last first-page load recorded. Failures of a first page
// land in `error` (the loaded events stay), those of a further page in the log only; nothing reaches the
// caller or shows a popup.

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/notification/notification_event_model.h"
#include "ulvi_common/domain/usecase/notification/models/notification_events_models.h"

namespace ulvi::di {
class ServiceLocator;
}
namespace ulvi::usecase {
class GetNotificationEventsUseCase;
}

namespace ulvi {

struct NotificationEventsDateRange {
  wire::DateTime start{};
  wire::DateTime end{};
  friend bool operator==(const NotificationEventsDateRange&, const NotificationEventsDateRange&) = default;
};

class NotificationEventsStore : public std::enable_shared_from_this<NotificationEventsStore> {
 public:
  static constexpr std::int64_t kPageSize = 50;

  struct Options {
    // Default: a use case of its own.
    std::shared_ptr<usecase::GetNotificationEventsUseCase> useCase{};
    // The zone of the default range's days; empty: the machine's.
    std::string timeZone{};
  };
  static std::shared_ptr<NotificationEventsStore> create();
  static std::shared_ptr<NotificationEventsStore> create(Options options);
  NotificationEventsStore(const NotificationEventsStore&) = delete;
  NotificationEventsStore& operator=(const NotificationEventsStore&) = delete;

  // ---- observable fields (tracked reads) ----
  const base::rx::ObservableList<NotificationEventModel>& events() const { return events_; }
  bool isLoading() const { return isLoading_.get(); }
  bool isLoadingMore() const { return isLoadingMore_.get(); }
  const std::optional<usecase::NotificationEventsPagination>& pagination() const { return pagination_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  const std::optional<NotificationEventsDateRange>& dateRange() const { return dateRange_.get(); }
  const std::optional<std::string>& selectedDateOption() const { return selectedDateOption_.get(); }
  const std::optional<std::string>& selectedNotificationType() const { return selectedNotificationType_.get(); }
  const std::string& searchTerm() const { return searchTerm_.get(); }
  const std::optional<ApiType>& currentApiType() const { return currentApiType_.get(); }
  const std::optional<std::string>& currentInstanceUrl() const { return currentInstanceUrl_.get(); }
  const std::optional<std::string>& currentOrganizationLabel() const { return currentOrganizationLabel_.get(); }

  // ---- computed values ----
  bool hasMoreData() const;
  std::int64_t currentPage() const;
  std::int64_t totalEvents() const;

  // ---- actions ----
  // The type filter of the next load, without loading.
  void setSelectedNotificationType(std::optional<std::string> type) { selectedNotificationType_.set(std::move(type)); }
  base::async::Task<void> loadEvents(ApiType apiType, std::string instanceUrl, std::string organizationLabel);
  base::async::Task<void> setDateRange(NotificationEventsDateRange range, ApiType apiType, std::string dateOption,
                                       std::string instanceUrl, std::string organizationLabel);
  base::async::Task<void> setNotificationType(std::optional<std::string> type, ApiType apiType, std::string instanceUrl,
                                              std::string organizationLabel);
  base::async::Task<void> setSearchTerm(std::string term, ApiType apiType, std::string instanceUrl,
                                        std::string organizationLabel);
  // Today 23:59:59 back to local midnight 90 days of 86,400 s earlier, all types, no search; then loads.
  base::async::Task<void> resetToDefaults(ApiType apiType, std::string dateOption, std::string instanceUrl,
                                          std::string organizationLabel);
  // The next page, appended; nothing while one loads or when there is none.
  base::async::Task<void> loadMore();

  // The default range for the current time (Clock::current()).
  NotificationEventsDateRange defaultRange() const;

  std::string toString() const;

 private:
  explicit NotificationEventsStore(Options options);
  usecase::GetNotificationEventsParams paramsFor(std::int64_t page) const;

  std::shared_ptr<usecase::GetNotificationEventsUseCase> useCase_;
  std::string timeZone_;
  base::rx::ObservableList<NotificationEventModel> events_{"_NotificationEventsStore.events"};
  base::rx::Observable<bool> isLoading_{false, "_NotificationEventsStore.isLoading"};
  base::rx::Observable<bool> isLoadingMore_{false, "_NotificationEventsStore.isLoadingMore"};
  base::rx::Observable<std::optional<usecase::NotificationEventsPagination>> pagination_{
      std::nullopt, "_NotificationEventsStore.pagination"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_NotificationEventsStore.error"};
  base::rx::Observable<std::optional<NotificationEventsDateRange>> dateRange_{std::nullopt,
                                                                              "_NotificationEventsStore.dateRange"};
  base::rx::Observable<std::optional<std::string>> selectedDateOption_{std::nullopt,
                                                                       "_NotificationEventsStore.selectedDateOption"};
  base::rx::Observable<std::optional<std::string>> selectedNotificationType_{
      std::nullopt, "_NotificationEventsStore.selectedNotificationType"};
  base::rx::Observable<std::string> searchTerm_{std::string(), "_NotificationEventsStore.searchTerm"};
  base::rx::Observable<std::optional<ApiType>> currentApiType_{std::nullopt, "_NotificationEventsStore.currentApiType"};
  base::rx::Observable<std::optional<std::string>> currentInstanceUrl_{std::nullopt,
                                                                       "_NotificationEventsStore.currentInstanceUrl"};
  base::rx::Observable<std::optional<std::string>> currentOrganizationLabel_{
      std::nullopt, "_NotificationEventsStore.currentOrganizationLabel"};
};

// Registers the store as a lazy singleton.
void registerNotificationEventsStore(di::ServiceLocator& locator);

}  // namespace ulvi
