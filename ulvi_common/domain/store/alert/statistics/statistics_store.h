#pragma once

// The alert statistics of the current organization for one date range. Loads them through
// FetchStatisticsUseCase from the organization's authoritative server generation, the other one only when
// the first fails; takes the server totals of alert replies; derives the totals, room rows and chart series
// from the alert filters without new requests.
//
// Nothing is loaded before the statistics are first observed (`observe`, called by the screens that show them):
// a machine that never shows statistics, a kiosk, makes no statistics request. The first observation runs the
// deferred first load; from then on logins, organization switches and date changes refresh as they come.
//
// Loads: a request key (organization | start ms | end ms) is skipped while a load of that key is the latest
// one in flight, and within 3 s of the start of the latest request of that key. Loads of different keys may
// overlap: only the latest request's result is kept, an earlier one ending later is dropped. When every
// backend fails, `error` is kFailedError and the previous figures stay.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/cancellation.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/extensions/date_range_extension.h"
#include "ulvi_common/domain/alert/models/statistics_model.h"
#include "ulvi_common/domain/alert/services/statistics_aggregator_service.h"
#include "ulvi_common/domain/store/auth/interfaces/statistics_store_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"

namespace ulvi {

namespace di {
class ServiceLocator;
}
class AlertFilterStore;
class FleetStore;
class FetchStatisticsUseCase;
class UserStoreInterface;

struct StatisticsStoreServices {
  std::shared_ptr<AlertFilterStore> filters;
  std::shared_ptr<FleetStore> fleet;
  std::shared_ptr<UserStoreInterface> user;
  // None: the locator's, taken at construction.
  std::shared_ptr<FetchStatisticsUseCase> fetchStatistics;
  // Where AlertStore is looked up. Default: the current service locator.
  di::ServiceLocator* locator = nullptr;
  // The process-wide demo flag of the demo scenario. Default: never on.
  std::function<bool()> isDemoMode;
  // Whether the edition loads statistics (enable_sync_alert_sp). Default: KarvoApp::currentApp().
  std::function<bool()> statisticsEnabled;
  // Timers and the 3-s rule. Default: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
  // The zone of "today's midnight" (an IANA id). Empty: the machine's.
  std::string timeZone;
};

class StatisticsStore : public StatisticsStoreSwitchInterface, public StatisticsStoreSessionInterface {
 public:
  // The translation key `error` holds when every backend failed.
  static constexpr const char* kFailedError = "insights.statistics.error.load_failed";

  using SeriesByDay = std::optional<DateCounts>;
  using SeriesByHour = std::optional<std::vector<std::int64_t>>;

  explicit StatisticsStore(StatisticsStoreServices services);
  ~StatisticsStore() override;
  StatisticsStore(const StatisticsStore&) = delete;
  StatisticsStore& operator=(const StatisticsStore&) = delete;

  // ---- observable state ----
  StatisticsModelPtr statistics() const { return statistics_.get(); }
  std::optional<std::int64_t> serverTotalCount() const { return serverTotalCount_.get(); }
  std::optional<std::int64_t> serverFallCount() const { return serverFallCount_.get(); }
  std::optional<std::int64_t> serverBedExitCount() const { return serverBedExitCount_.get(); }
  std::optional<std::int64_t> serverNbrCount() const { return serverNbrCount_.get(); }
  std::optional<std::int64_t> serverLtmCount() const { return serverLtmCount_.get(); }
  const std::optional<std::map<int, std::int64_t>>& serverHourlyDistribution() const {
    return serverHourlyDistribution_.get();
  }
  const std::optional<std::map<int, std::int64_t>>& serverTypeDistribution() const {
    return serverTypeDistribution_.get();
  }
  bool isLoading() const { return isLoading_.get(); }
  bool isStarting() const { return isStarting_.get(); }
  // The figures held are those of the current organization and date range (always in demo mode).
  bool hasCurrentFigures() const { return hasCurrentFigures_.get(); }
  // What a view shows as its loading state: a load is running, or the figures held belong to another period or
  // organization and no failure was reported. Never the previous period's numbers before the new answer.
  bool awaitingFigures() const { return awaitingFigures_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  const std::optional<std::string>& selectedDateOption() const { return selectedDateOption_.get(); }
  const std::optional<DateRange>& dateRange() const { return dateRange_.get(); }
  // Backend name to (roomset key to an object of figures); at most one entry.
  const base::json::Json& statisticsByBackend() const;

  // ---- computed values ----
  bool hasServerStats() const { return hasServerStats_.get(); }
  bool hasError() const { return hasError_.get(); }
  std::int64_t totalFalls() const { return totalFalls_.get(); }
  std::int64_t totalBedExits() const { return totalBedExits_.get(); }
  std::int64_t totalLongTermMissing() const { return totalLongTermMissing_.get(); }
  std::int64_t totalNoBedReturn() const { return totalNoBedReturn_.get(); }
  std::vector<RoomAlertsModel> roomStatistics() const { return roomStatistics_.get(); }
  SeriesByDay filteredFallEventHistory() const { return fallByDay_.get(); }
  SeriesByDay filteredBedExitEventHistory() const { return bedExitByDay_.get(); }
  SeriesByDay filteredLtmEventHistory() const { return ltmByDay_.get(); }
  SeriesByDay filteredNbrEventHistory() const { return nbrByDay_.get(); }
  SeriesByHour filteredFallHourlyDistribution() const { return fallByHour_.get(); }
  SeriesByHour filteredBedExitHourlyDistribution() const { return bedExitByHour_.get(); }
  SeriesByHour filteredLtmHourlyDistribution() const { return ltmByHour_.get(); }
  SeriesByHour filteredNbrHourlyDistribution() const { return nbrByHour_.get(); }

  // ---- actions ----
  void setDateRange(std::optional<DateRange> range);
  void setDateRange(SwitchDateRange range) override;
  void setDateOption(std::string option) override;
  // Loads nothing before `observe`: logs why and ends.
  base::async::Task<void> refresh() override;
  // Something shows the statistics: the first call starts the deferred first load; later calls change nothing.
  void observe();
  bool observed() const { return observed_; }
  base::async::Task<void> loadStatisticsDelayed();
  base::async::Task<void> loadStatisticsForCurrentDateRange();
  void switchContext() override;
  void clearServerStats();
  // The `statistics` object of an alert reply. A count key holding a non-integer throws.
  void updateFromServerStats(const std::optional<base::json::Json>& stats);
  base::async::Task<void> deleteAll();
  void injectDemoData(StatisticsModelPtr model);

  std::string toString() const;

 private:
  void _initializeRefresh();
  void _initializeFilterReaction();
  bool _canRefresh() const;
  bool _allRoomsetsSelected() const;
  bool demoMode() const;
  void clear();
  // organization | start ms | end ms of the current organization and date range.
  std::string currentRequestKey() const;
  std::int64_t total(const char* name, const char* typeName, const std::optional<std::int64_t>& serverCount,
                     std::optional<std::int64_t> StatisticsModel::*modelTotal, const char* serverName,
                     const char* modelName) const;
  SeriesByDay byDay(const char* series, std::optional<DateCounts> EventHistoryData::*member) const;
  SeriesByHour byHour(const char* series,
                      std::optional<std::vector<std::int64_t>> HourlyDistributionData::*member) const;

  StatisticsStoreServices services_;
  base::async::Scheduler* scheduler_;
  StatisticsAggregatorService aggregator_;
  // Cancelled when the store goes, so that no timer or load touches it afterwards.
  base::async::CancellationSource lifetime_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  // Loads: every load in flight by key (a count), the latest request with its start, and its sequence number.
  std::map<std::string, int> inFlight_;
  std::optional<std::string> lastRequestKey_;
  std::optional<base::async::TimePoint> lastRequestTime_;
  std::uint64_t requestSequence_ = 0;

  bool observed_ = false;
  std::vector<base::async::TimerHandle> demoTimers_;
  base::rx::Disposer dateOrOrganizationReaction_;
  base::rx::Disposer roomsetReaction_;

  base::rx::Observable<StatisticsModelPtr> statistics_;
  base::rx::Observable<std::optional<std::int64_t>> serverTotalCount_{std::nullopt,
                                                                      "_StatisticsStore.serverTotalCount"};
  base::rx::Observable<std::optional<std::int64_t>> serverFallCount_{std::nullopt, "_StatisticsStore.serverFallCount"};
  base::rx::Observable<std::optional<std::int64_t>> serverBedExitCount_{std::nullopt,
                                                                        "_StatisticsStore.serverBedExitCount"};
  base::rx::Observable<std::optional<std::int64_t>> serverNbrCount_{std::nullopt, "_StatisticsStore.serverNbrCount"};
  base::rx::Observable<std::optional<std::int64_t>> serverLtmCount_{std::nullopt, "_StatisticsStore.serverLtmCount"};
  base::rx::Observable<std::optional<std::map<int, std::int64_t>>> serverHourlyDistribution_{
      std::nullopt, "_StatisticsStore.serverHourlyDistribution"};
  base::rx::Observable<std::optional<std::map<int, std::int64_t>>> serverTypeDistribution_{
      std::nullopt, "_StatisticsStore.serverTypeDistribution"};
  base::rx::Observable<bool> isLoading_{false, "_StatisticsStore.isLoading"};
  base::rx::Observable<bool> isStarting_{true, "_StatisticsStore.isStarting"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_StatisticsStore.error"};
  // The request key of the figures held in `statistics`; none for the empty statistics.
  base::rx::Observable<std::optional<std::string>> figuresKey_{std::nullopt, "_StatisticsStore.figuresKey"};
  base::rx::Observable<std::optional<std::string>> selectedDateOption_{std::string("last_3_months"),
                                                                       "_StatisticsStore.selectedDateOption"};
  base::rx::Observable<std::optional<DateRange>> dateRange_;
  // Behind a pointer so that this header needs only the JSON declarations.
  std::unique_ptr<base::rx::Observable<base::json::Json>> statisticsByBackend_;

  base::rx::Computed<bool> hasServerStats_;
  base::rx::Computed<bool> hasError_;
  base::rx::Computed<bool> hasCurrentFigures_;
  base::rx::Computed<bool> awaitingFigures_;
  base::rx::Computed<std::int64_t> totalFalls_;
  base::rx::Computed<std::int64_t> totalBedExits_;
  base::rx::Computed<std::int64_t> totalLongTermMissing_;
  base::rx::Computed<std::int64_t> totalNoBedReturn_;
  base::rx::Computed<std::vector<RoomAlertsModel>> roomStatistics_;
  base::rx::Computed<SeriesByDay> fallByDay_, bedExitByDay_, ltmByDay_, nbrByDay_;
  base::rx::Computed<SeriesByHour> fallByHour_, bedExitByHour_, ltmByHour_, nbrByHour_;
};

// A lazy singleton under its own type and the two interfaces the fleet switch and the session call, built
// with `given` where it names a collaborator, else the locator's AlertFilterStore, FleetStore and
// UserStoreInterface.
void registerStatisticsStore(di::ServiceLocator& locator, StatisticsStoreServices given = {});

}  // namespace ulvi
