/*
 * Fetches notification events page by page through one use case and publishes them, with the
 * filters behind them, in observable fields. The filter actions that load first store their value
 * and then hand over to loadEvents, which records the server context, requests page 1 and replaces
 * the list. loadMore builds its request from the same stored fields and appends the page that
 * follows. A date range has to be stored before either request can go out; setDateRange and
 * resetToDefaults do that on their way to the load.
 */
#include "ulvi_common/domain/store/notification/notification_events_store.h"

#include <chrono>
#include <exception>

#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/domain/usecase/notification/get_notification_events_use_case.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

constexpr const char* kStorePrefix = "[NotificationEventsStore] ";
constexpr std::chrono::seconds kDefaultSpan{7'776'000};  // 90 days of 86,400 s

// Copies a local wall-clock time to the wire type field by field, with no zone conversion. The
// wire type counts microseconds, so 250 ms becomes 250,000.
wire::DateTime localWall(const base::i18n::LocalDateTime& l) {
  return wire::dateTimeOf({.year = l.year,
                           .month = l.month,
                           .day = l.day,
                           .hour = l.hour,
                           .minute = l.minute,
                           .second = l.second,
                           .micro = l.millisecond * 1000},
                          false);
}

std::string orNull(const std::optional<std::string>& v) { return v ? *v : "null"; }

}  // namespace

std::shared_ptr<NotificationEventsStore> NotificationEventsStore::create() { return create(Options{}); }

// The constructor is private, so std::make_shared cannot reach it. The store has to be owned by a
// shared_ptr because its loading actions call shared_from_this.
std::shared_ptr<NotificationEventsStore> NotificationEventsStore::create(Options options) {
  return std::shared_ptr<NotificationEventsStore>(new NotificationEventsStore(std::move(options)));
}

NotificationEventsStore::NotificationEventsStore(Options options)
    : useCase_(options.useCase ? std::move(options.useCase)
                               : std::make_shared<usecase::GetNotificationEventsUseCase>()),
      timeZone_(std::move(options.timeZone)) {}

// False until a first page has been stored. The read goes through pagination(), so an observer of
// this value follows the paging state.
bool NotificationEventsStore::hasMoreData() const {
  const auto& p = pagination();
  return p && p->hasNextPage;
}

// Before anything is loaded this is 1, the page loadEvents asks for.
std::int64_t NotificationEventsStore::currentPage() const {
  const auto& p = pagination();
  return p ? p->page : 1;
}

std::int64_t NotificationEventsStore::totalEvents() const {
  const auto& p = pagination();
  return p ? p->total : 0;
}

// Reads the filters with peek, so building a request subscribes no observer to them. dateRange_
// must hold a value here: both callers test it first, and a new caller has to do the same.
usecase::GetNotificationEventsParams NotificationEventsStore::paramsFor(std::int64_t page) const {
  usecase::GetNotificationEventsParams params;
  params.organizationLabel = currentOrganizationLabel_.peek();
  params.dateFrom = dateRange_.peek()->start;
  params.dateTo = dateRange_.peek()->end;
  params.notificationType = selectedNotificationType_.peek();
  // An empty search leaves recipient unset, so the request carries no recipient filter.
  if (!searchTerm_.peek().empty()) params.recipient = searchTerm_.peek();
  params.page = page;
  params.limit = kPageSize;
  params.instanceUrl = currentInstanceUrl_.peek().value_or("");
  return params;
}

// Checks the range, records the context, then awaits page 1 and stores the outcome. A failed load
// leaves pagination_ as untouched as the list, so the two still describe each other.
base::async::Task<void> NotificationEventsStore::loadEvents(ApiType apiType, std::string instanceUrl,
                                                            std::string organizationLabel) {
  // Held in the coroutine frame, so the store outlives the suspension even if its last outside
  // owner lets go.
  auto keep = shared_from_this();
  auto& log = Logger::instance();
  // Leaves before isLoading_ is raised, so this path has no flag to take down.
  if (!dateRange_.peek()) {
    log.apiError("Cannot load events without date range");
    error_.set("Date range is required");
    co_return;
  }
  log.debug(std::string(kStorePrefix) + "Loading events: dateFrom=" + wire::formatDateTime(dateRange_.peek()->start) +
            ", dateTo=" + wire::formatDateTime(dateRange_.peek()->end) +
            ", type=" + orNull(selectedNotificationType_.peek()) + ", search=" + searchTerm_.peek());
  // One action, so observers see the flag, the cleared error and the new context as a single
  // change. It has to run before paramsFor(1), which reads the URL and label from these fields.
  base::rx::action("NotificationEventsStore.loadEvents", [&] {
    isLoading_.set(true);
    error_.set(std::nullopt);
    currentApiType_.set(apiType);
    currentInstanceUrl_.set(instanceUrl);
    currentOrganizationLabel_.set(organizationLabel);
  });
  try {
    auto result = co_await useCase_->execute(paramsFor(1));
    // List and paging state change together; otherwise an observer could see new events beside the
    // old total.
    base::rx::action("NotificationEventsStore.loadEvents", [&] {
      if (result.success) {
        events_.replaceAll(std::move(result.events));
        pagination_.set(std::move(result.pagination));
      } else {
        error_.set(result.error.value_or("Unknown error"));
      }
    });
    // result.events has been moved from by now, so the count comes from the store.
    if (result.success) {
      log.debug(std::string(kStorePrefix) + "Loaded " + std::to_string(events_.peek().size()) +
                " events (total: " + std::to_string(totalEvents()) + ")");
    } else {
      log.apiError(std::string(kStorePrefix) + "Failed to load events", LogError(error_.peek().value_or("")));
    }
  } catch (const std::exception& e) {
    // A thrown "timeout" is stored as "Error loading notification events: timeout", whereas an
    // error reported in the result is stored without a prefix.
    error_.set(std::string("Error loading notification events: ") + e.what());
    log.apiError(std::string(kStorePrefix) + "Error loading notification events", LogError(e));
  }
  // Reached after a success, a reported failure and a caught exception alike.
  isLoading_.set(false);
}

// Range and option stay stored when the load fails, so a later load still uses them.
base::async::Task<void> NotificationEventsStore::setDateRange(NotificationEventsDateRange range, ApiType apiType,
                                                              std::string dateOption, std::string instanceUrl,
                                                              std::string organizationLabel) {
  auto keep = shared_from_this();
  base::rx::action("NotificationEventsStore.setDateRange", [&] {
    dateRange_.set(range);
    selectedDateOption_.set(std::move(dateOption));
  });
  co_await loadEvents(apiType, std::move(instanceUrl), std::move(organizationLabel));
}

// No value lifts the type filter.
base::async::Task<void> NotificationEventsStore::setNotificationType(std::optional<std::string> type, ApiType apiType,
                                                                     std::string instanceUrl,
                                                                     std::string organizationLabel) {
  auto keep = shared_from_this();
  selectedNotificationType_.set(std::move(type));
  co_await loadEvents(apiType, std::move(instanceUrl), std::move(organizationLabel));
}

base::async::Task<void> NotificationEventsStore::setSearchTerm(std::string term, ApiType apiType,
                                                               std::string instanceUrl, std::string organizationLabel) {
  auto keep = shared_from_this();
  searchTerm_.set(std::move(term));
  co_await loadEvents(apiType, std::move(instanceUrl), std::move(organizationLabel));
}

// Takes the clock once, so both ends belong to the same day. At 15:30 on day 100 of a year the
// range runs from day 10, 00:00:00, to day 100, 23:59:59. If the offset rose from +1 to +2 hours
// in between, the start reads 23:00 on day 9.
NotificationEventsDateRange NotificationEventsStore::defaultRange() const {
  const auto now = base::sys::Clock::current().now();
  const auto today = base::i18n::toLocal(now, timeZone_);
  auto end = today;
  end.hour = 23;
  end.minute = 59;
  end.second = 59;
  end.millisecond = 0;
  // A fixed span, not calendar days: across a daylight-saving change the start is an hour off midnight.
  const auto start = base::i18n::toLocal(base::i18n::localMidnight(now, timeZone_) - kDefaultSpan, timeZone_);
  return {localWall(start), localWall(end)};
}

base::async::Task<void> NotificationEventsStore::resetToDefaults(ApiType apiType, std::string dateOption,
                                                                 std::string instanceUrl,
                                                                 std::string organizationLabel) {
  auto keep = shared_from_this();
  auto& log = Logger::instance();
  log.debug(std::string(kStorePrefix) + "Resetting filters to defaults (3 months, all types)");
  // Computed once, so the range loaded and the range logged below agree even if midnight passes
  // during the load.
  const auto range = defaultRange();
  // Both filters are cleared before setDateRange, because that call starts the load that reads
  // them.
  base::rx::action("NotificationEventsStore.resetToDefaults", [&] {
    selectedNotificationType_.set(std::nullopt);
    searchTerm_.set("");
  });
  co_await setDateRange(range, apiType, std::move(dateOption), std::move(instanceUrl), std::move(organizationLabel));
  log.debug(std::string(kStorePrefix) + "Filters reset to defaults: dateRange=" + wire::formatDateTime(range.start) +
            " - " + wire::formatDateTime(range.end));
}

// Asks for the page after the last one stored: with page 2 held, it requests page 3. A failure
// leaves pagination_ alone, so the next call tries the same page again.
base::async::Task<void> NotificationEventsStore::loadMore() {
  auto keep = shared_from_this();
  auto& log = Logger::instance();
  // The recorded context and the range are required because paramsFor reads them; before the first
  // load there is no paging state either, so the call ends here.
  if (isLoadingMore_.peek() || !hasMoreData() || !currentApiType_.peek() || !currentInstanceUrl_.peek() ||
      !dateRange_.peek())
    co_return;
  const std::int64_t next = currentPage() + 1;
  log.debug(std::string(kStorePrefix) + "Loading more events: page=" + std::to_string(next));
  isLoadingMore_.set(true);
  try {
    auto result = co_await useCase_->execute(paramsFor(next));
    if (result.success) {
      base::rx::action("NotificationEventsStore.loadMore", [&] {
        // Passed without std::move, since the log line below still counts result.events.
        events_.addAll(result.events);
        pagination_.set(std::move(result.pagination));
      });
      log.debug(std::string(kStorePrefix) + "Loaded " + std::to_string(result.events.size()) +
                " more events (total in store: " + std::to_string(events_.peek().size()) + ")");
    } else {
      log.apiError(std::string(kStorePrefix) + "Failed to load more events", LogError(result.error.value_or("")));
    }
  } catch (const std::exception& e) {
    log.apiError(std::string(kStorePrefix) + "Error loading more events", LogError(e));
  }
  isLoadingMore_.set(false);
}

// Uses the tracked getters, so calling this inside a reaction subscribes it to the fields printed.
// Absent values print as "null".
std::string NotificationEventsStore::toString() const {
  auto range = [](const std::optional<NotificationEventsDateRange>& r) {
    return r ? wire::formatDateTime(r->start) + " - " + wire::formatDateTime(r->end) : std::string("null");
  };
  return "events: " + std::to_string(events().size()) + "\nisLoading: " + (isLoading() ? "true" : "false") +
         "\nisLoadingMore: " + (isLoadingMore() ? "true" : "false") +
         "\npagination: " + (pagination() ? pagination()->toJson().dump() : std::string("null")) +
         "\nerror: " + orNull(error()) + "\ndateRange: " + range(dateRange()) +
         "\nselectedDateOption: " + orNull(selectedDateOption()) +
         "\nselectedNotificationType: " + orNull(selectedNotificationType()) + "\nsearchTerm: " + searchTerm() +
         "\ncurrentApiType: " +
         (currentApiType() ? std::string(ulvi::toString(*currentApiType())) : std::string("null")) +
         "\ncurrentInstanceUrl: " + orNull(currentInstanceUrl()) +
         "\ncurrentOrganizationLabel: " + orNull(currentOrganizationLabel()) +
         "\nhasMoreData: " + (hasMoreData() ? "true" : "false") + "\ncurrentPage: " + std::to_string(currentPage()) +
         "\ntotalEvents: " + std::to_string(totalEvents());
}

void registerNotificationEventsStore(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<NotificationEventsStore>([] { return NotificationEventsStore::create(); });
}

}  // namespace ulvi
