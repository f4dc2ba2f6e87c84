#pragma once

// AlertStore: the one process-wide list of the current organization's alerts, merged from both server
// generations and de-duplicated, with the views the screens read (the alerts that pass the alert filters,
// one room's alerts, five day buckets) and the loading state of the alert synchronisation. Cells, computed
// values and actions are named "_AlertStore.<x>". Loop thread only; talks to no server, writes no storage.
//
// The alert syncers hand each fetched batch to updateAlertsFromSP. A merge works on a copy with an id index
// and an event index and writes the list once: an incoming alert takes the place of the held one with its
// id; otherwise it meets the held alert of the same event (same type and millisecond, and the same
// organization and room where both records name one) reported by the other server generation, and the core
// server's record is the one kept, with the open API's video flags. Two alerts of one generation with
// different ids are never merged. An alert already shown as a child of a held group is not added. The list is
// sorted newest first. A full fetch's list (takeFetchedAlerts) is merged a slice a loop turn on that copy and
// written once, so no turn holds the loop for the whole list.
//
// A record that changed after a fetch began is newer than the fetch's copy of it: a held alert changed in place
// (a status from the stream, a hiding, a handler) or merged in since the fetch's start keeps its place against the
// fetch's record of its id. A change of the held list while a take runs does not start the take over: when the
// take lands, what the list gained since is merged into it (winning by id), what it lost is dropped, and alerts
// changed in place win back their places, so a take lands in a fixed number of turns however often the list
// changes. A record without a readable date (ObservableAlert::isUndated) names no event: it meets others by id.
//
// Day buckets are half-open in local time and cover every date: today from today's midnight on (a future
// date counts as today), yesterday, the 5 days before that (last 7 days), the 23 before those (last 30 days),
// and older.
//
// The loading half (alert_store_loading.cpp): loaders bracket their loading with setLoadingState under a key
// and the loading ends with the last of them; totals are kept per "<source>|<organization label>" key;
// switchContext adapts the store to the fleet store's current organization and, 50 ms later, restarts the
// alert syncers it finds through AlertSyncersInterface.
//
// A cleared list of more than kTakeSlice alerts is let go a slice a loop turn after the clear.
//
// Timers on the injected Scheduler: the filter synchronisation 500 ms after the last merge or clear, the
// syncer trigger 50 ms after a switch, and the day rollover: at each local midnight of the wall clock the
// buckets are split again, also when no alert changes (a quiet kiosk). It is armed from the clock each time and
// never further than kBucketRecheck ahead, so a clock set back waits for the real midnight and a clock set
// forward (a kiosk's first time synchronisation) rolls within that.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_map.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_store_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"

namespace ulvi {

namespace di {
class ServiceLocator;
}

class AlertFilterStore;
class AlertSyncersInterface;
class CurrentOrganizationInterface;
class ObservableAlert;
class ObservableRoom;

// The local midnights that bound the five period lists: today, yesterday, 7 and 30 days back. Each list holds
// the alerts from its bound up to the next later one (today: from today on, older: before start30).
struct AlertPeriodBounds {
  std::chrono::system_clock::time_point today;
  std::chrono::system_clock::time_point yesterday;
  std::chrono::system_clock::time_point start7;
  std::chrono::system_clock::time_point start30;
};
AlertPeriodBounds alertPeriodBounds(std::chrono::system_clock::time_point now, std::string_view timeZone);

struct AlertStoreServices {
  std::shared_ptr<AlertFilterStore> filters;
  // The current organization (the fleet store). None: there never is one.
  std::shared_ptr<CurrentOrganizationInterface> fleet;
  // Where the syncer trigger finds the alert syncers. Default: the current service locator at each trigger.
  di::ServiceLocator* locator = nullptr;
  // Timers. Default: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
  // The zone of the day buckets (an IANA id). Empty: the machine's.
  std::string timeZone;
  // A test seam: applied to the hash of every key a merge files (ids, events), to make keys collide.
  std::uint64_t (*mergeKeyHash)(std::uint64_t) = nullptr;
};

class AlertStore : public AlertStoreSwitchInterface, public AlertStoreSessionInterface {
 public:
  using AlertPtr = std::shared_ptr<ObservableAlert>;
  using Alerts = std::vector<AlertPtr>;

  static constexpr std::chrono::milliseconds kFilterSyncDelay{500};
  static constexpr std::chrono::milliseconds kTriggerDelay{50};
  static constexpr std::chrono::milliseconds kBucketRecheck{3'600'000};
  // A full fetch's list is merged this many alerts a loop turn (each 10,000 a few milliseconds).
  static constexpr std::size_t kTakeSlice = 10'000;

  explicit AlertStore(AlertStoreServices services);
  ~AlertStore() override;
  AlertStore(const AlertStore&) = delete;
  AlertStore& operator=(const AlertStore&) = delete;

  // The text key of an event: the type's position, "_", and the date in whole milliseconds since 1970 UTC.
  static std::string alertKey(const ObservableAlert& alert);

  // ---- observable fields ----
  // Live lists: other parts change them inside their own actions.
  base::rx::ObservableList<AlertPtr>& alerts() { return alerts_; }
  const base::rx::ObservableList<AlertPtr>& alerts() const { return alerts_; }
  base::rx::ObservableList<AlertPtr>& roomAlerts() { return roomAlerts_; }
  const base::rx::ObservableList<AlertPtr>& roomAlerts() const { return roomAlerts_; }
  bool isLoading() const { return isLoading_.get(); }
  bool isLoadingRoomAlerts() const { return isLoadingRoomAlerts_.get(); }
  bool isStarting() const { return isStarting_.get(); }
  bool isLoadingMore() const { return isLoadingMore_.get(); }
  double loadingProgress() const { return loadingProgress_.get(); }
  std::int64_t ignoredBedExitCount() const { return ignoredBedExitCount_.get(); }
  bool forceLoadAllEvents() const { return forceLoadAllEvents_.get(); }
  const base::rx::ObservableMap<std::string, std::int64_t>& totalAlertsExpectedBySource() const {
    return totalAlertsExpectedBySource_;
  }
  const base::rx::ObservableMap<std::string, std::int64_t>& totalAlertsReceivedBySource() const {
    return totalAlertsReceivedBySource_;
  }
  bool compactModeEnabled() const { return compactModeEnabled_.get(); }
  std::int64_t compactSkippedCount() const { return compactSkippedCount_.get(); }
  std::optional<std::string> compactReason() const { return compactReason_.get(); }
  bool forceFullSync() const { return forceFullSync_.get(); }
  std::int64_t currentPage() const { return currentPage_.get(); }
  bool hasMoreData() const { return hasMoreData_.get(); }
  std::optional<std::string> error() const { return error_.get(); }
  // Never set.
  std::shared_ptr<ObservableRoom> selectedRoom() const { return nullptr; }
  Alerts todayEvents() const { return todayEvents_.get(); }
  Alerts yesterdayEvents() const { return yesterdayEvents_.get(); }
  Alerts last7DaysEvents() const { return last7DaysEvents_.get(); }
  Alerts last30DaysEvents() const { return last30DaysEvents_.get(); }
  Alerts olderEvents() const { return olderEvents_.get(); }

  // The compact-mode notice has no action: the syncer writes the cells inside an action of its own.
  void setCompactModeEnabled(bool v) { compactModeEnabled_.set(v); }
  void setCompactSkippedCount(std::int64_t v) { compactSkippedCount_.set(v); }
  void setCompactReason(std::optional<std::string> v) { compactReason_.set(std::move(v)); }

  // ---- computed values ----
  Alerts filteredAlerts() const { return *filteredAlerts_.get(); }
  // The view's size, read as filteredAlerts() is (without a copy of 100,000 pointers).
  std::size_t filteredAlertCount() const { return filteredAlerts_.get()->size(); }
  std::int64_t totalAlertsExpected() const { return totalAlertsExpected_.get(); }
  std::int64_t totalAlertsReceived() const { return totalAlertsReceived_.get(); }
  double globalLoadingProgress() const { return globalLoadingProgress_.get(); }
  bool hasError() const { return hasError_.get(); }

  // ---- plain loading fields ----
  const std::vector<std::string>& activeSyncers() const { return activeSyncers_; }
  const std::optional<std::string>& loadingStartedBy() const { return loadingStartedBy_; }
  const std::optional<std::string>& contextOrganizationLabel() const { return contextOrganizationLabel_; }
  bool filterSyncPending() const { return filterSyncTimer_.active(); }

  // ---- the alert list ----
  // `fetchedSince`: the revision count (ObservableAlert::revisionNow) read when the batch's fetch began; a held
  // alert made or changed after it keeps its place against the batch's record of its id. None: the batch wins.
  void updateAlertsFromSP(const Alerts& batch, std::optional<std::uint64_t> fetchedSince = std::nullopt);
  // A full fetch's whole list: merged as updateAlertsFromSP does, over loop turns when it is larger than
  // kTakeSlice, and written in one action. Until then readers see the held list. False (nothing written) when
  // `stillWanted` says no between two turns or the store is gone. `fetchedSince` as above; none: the take's start.
  base::async::Task<bool> takeFetchedAlerts(Alerts batch, std::function<bool()> stillWanted = {},
                                            std::optional<std::uint64_t> fetchedSince = std::nullopt);
  void getRoomAlerts();
  void toggleRoomAlertsLoading(bool loading);
  void clearAlerts() override;
  void clearAlertsForOrganization(const std::string& organizationLabel);
  // The login's store reset: empties both lists, silently.
  void deleteAll();
  void loadMore();

  // ---- loading state and organization switch ----
  void setLoadingState(bool loading, std::optional<std::string> who = std::nullopt);
  void switchContext() override;
  void clearLoadingState() override;
  void setStartingState();
  void setForceFullSync();
  void setLoadingMoreState(bool loading);
  void setError(std::optional<std::string> error);
  void setIgnoredBedExitCount(std::int64_t count);
  void setLoadingProgress(double progress);
  void setCurrentPage(std::int64_t page);
  void setHasMoreData(bool hasMore);
  void setTotalAlertsExpected(const std::string& source, std::int64_t count, const std::string& organizationLabel);
  void setTotalAlertsReceived(const std::string& source, std::int64_t count, const std::string& organizationLabel);
  void clearTotalAlertsExpected();
  void forceClearTotalAlertsExpected();

  std::string toString() const;

 private:
  // The benchmark times the bucket split on its own.
  friend struct AlertStoreTestPeer;
  class Merge;

  // What the filtered view depends on besides the alerts, and the view worked out ahead of the write that
  // needs it (a sliced take's).
  struct FilterContext;
  struct PreparedBuckets;
  struct PreparedPlaces;
  struct PreparedView;
  FilterContext filterContext() const;
  static void filterInto(Alerts& out, const Alerts& all, std::size_t from, std::size_t to, const FilterContext& c);
  using SharedAlerts = std::shared_ptr<const Alerts>;
  SharedAlerts computeFilteredAlerts() const;
  void _recomputeTimeBuckets(const Alerts& filtered);
  void armDayRollover();
  void releaseLater(const Alerts& alerts);
  void releaseSlice(const std::weak_ptr<bool>& alive);
  static void _preserveChildrenGrouping(ObservableAlert& held, ObservableAlert& incoming);
  static bool sameView(const FilterContext& then, const FilterContext& now, const Alerts& all);
  void _debouncedSyncFilters();
  void _triggerImmediateSync();
  base::async::Task<void> restartAlertSyncers(std::weak_ptr<bool> alive);
  void guardedSet(std::string_view actionName, std::string_view what, const std::string& valueText,
                  const std::function<void()>& write);
  std::optional<std::string> currentOrganizationLabel() const;
  std::int64_t sumForCurrentOrganization(const base::rx::ObservableMap<std::string, std::int64_t>& totals,
                                         std::int64_t whenEmpty) const;

  AlertStoreServices services_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  base::rx::ObservableList<AlertPtr> alerts_{"_AlertStore.alerts"};
  base::rx::ObservableList<AlertPtr> roomAlerts_{"_AlertStore.roomAlerts"};
  base::rx::Observable<bool> isLoading_{false, "_AlertStore.isLoading"};
  base::rx::Observable<bool> isLoadingRoomAlerts_{false, "_AlertStore.isLoadingRoomAlerts"};
  base::rx::Observable<bool> isStarting_{false, "_AlertStore.isStarting"};
  base::rx::Observable<bool> isLoadingMore_{false, "_AlertStore.isLoadingMore"};
  base::rx::Observable<double> loadingProgress_{0.0, "_AlertStore.loadingProgress"};
  base::rx::Observable<std::int64_t> ignoredBedExitCount_{0, "_AlertStore.ignoredBedExitCount"};
  base::rx::Observable<bool> forceLoadAllEvents_{false, "_AlertStore.forceLoadAllEvents"};
  base::rx::ObservableMap<std::string, std::int64_t> totalAlertsExpectedBySource_{
      "_AlertStore.totalAlertsExpectedBySource"};
  base::rx::ObservableMap<std::string, std::int64_t> totalAlertsReceivedBySource_{
      "_AlertStore.totalAlertsReceivedBySource"};
  base::rx::Observable<bool> compactModeEnabled_{false, "_AlertStore.compactModeEnabled"};
  base::rx::Observable<std::int64_t> compactSkippedCount_{0, "_AlertStore.compactSkippedCount"};
  base::rx::Observable<std::optional<std::string>> compactReason_{std::nullopt, "_AlertStore.compactReason"};
  base::rx::Observable<bool> forceFullSync_{false, "_AlertStore.forceFullSync"};
  base::rx::Observable<std::int64_t> currentPage_{1, "_AlertStore.currentPage"};
  base::rx::Observable<bool> hasMoreData_{true, "_AlertStore.hasMoreData"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_AlertStore.error"};
  base::rx::Observable<Alerts> todayEvents_{{}, "_AlertStore.todayEvents", base::rx::Notify::Always};
  base::rx::Observable<Alerts> yesterdayEvents_{{}, "_AlertStore.yesterdayEvents", base::rx::Notify::Always};
  base::rx::Observable<Alerts> last7DaysEvents_{{}, "_AlertStore.last7DaysEvents", base::rx::Notify::Always};
  base::rx::Observable<Alerts> last30DaysEvents_{{}, "_AlertStore.last30DaysEvents", base::rx::Notify::Always};
  base::rx::Observable<Alerts> olderEvents_{{}, "_AlertStore.olderEvents", base::rx::Notify::Always};

  base::rx::Computed<SharedAlerts> filteredAlerts_;
  base::rx::Computed<std::int64_t> totalAlertsExpected_;
  base::rx::Computed<std::int64_t> totalAlertsReceived_;
  base::rx::Computed<double> globalLoadingProgress_;
  base::rx::Computed<bool> hasError_;

  std::vector<std::string> activeSyncers_;
  std::optional<std::string> loadingStartedBy_;
  std::optional<std::string> contextOrganizationLabel_;

  base::async::TimerHandle filterSyncTimer_;
  base::async::TimerHandle triggerTimer_;
  base::async::TimerHandle dayRollover_;
  // Today's local midnight as the buckets were last split.
  std::optional<std::chrono::system_clock::time_point> bucketsDay_;
  base::rx::Disposer bucketReaction_;
  // Counts the held list's changes, whoever made them: a take merges them in when it lands.
  std::uint64_t alertsVersion_ = 0;
  base::rx::Disposer versionWatch_;
  // A cleared list's alerts, let go a slice a turn.
  Alerts released_;
  base::async::TimerHandle releaseTimer_;
  // Read once by the filtered view's run in the take's write, then gone; its day buckets likewise by the bucket
  // reaction that run sets off.
  mutable std::unique_ptr<PreparedView> prepared_;
  mutable std::unique_ptr<PreparedBuckets> preparedBuckets_;
  // Read by the filter synchronisation after a take, then gone.
  std::unique_ptr<PreparedPlaces> preparedPlaces_;
};

// Registers one lazy instance under AlertStore, AlertStoreSwitchInterface and AlertStoreSessionInterface,
// made with the locator's AlertFilterStore and FleetStore.
void registerAlertStore(di::ServiceLocator& locator);

}  // namespace ulvi
