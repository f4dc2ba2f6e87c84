#pragma once

// REVozodi: keeps the current organization's alerts in AlertStore filled from one server by short polling:
// a full sync (every alert since the organization's stored latest alert date, or 180 days back) at start and
// every 3600 s, and a recent sync (the last 7 days) every 300 s.
//
// The registry makes one per alert-serving client (open API, broker); for an organization only one of them
// fetches (the authority rule: the open API one for "karvo" and for organizations not migrated, the core
// one for migrated organizations); the other takes the lock, arms its timers and ends each sync at once.
//
// A start takes the process-wide alert-sync lock (SyncManager); a refused start is retried after 0.5 s, then
// every 2 s, 30 times at most. The full sync that a start begins releases it. Process-wide too: the
// duplicate guard, which lets one full or recent fetch per base URL and organization through every 15 s.
//
// The fetch engines (sp_alert_ulvicore.cpp, sp_alert_openapi.cpp) page through the raw report endpoints
// ("/report/ng_alerts", "/report/ng"); each page's text is decoded on a background worker, everything else
// runs on the loop. The organization's latest alert date is saved only when paging came to its natural end
// (an empty page or no next page) with nothing given up, refused, aborted or switched away from; otherwise
// the previous date stays, so the next full sync fetches the missed alerts again.
//
// Never throws to its callers: failures are logged in the ALERT category and retried by timer. Loop thread
// only; build it with `create`, which installs the reactions once the object is owned.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/disposer.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"
#include "ulvi_common/api/syncer/sp/alert_cache_manager.h"
#include "ulvi_common/api/syncer/sync_manager.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace base::net {
class HttpClient;
}
namespace ulvi {
class AlertStore;
class CurrentOrganizationInterface;
class FleetStoreInterface;
class ObservableOrganization;
class UserStoreInterface;
}  // namespace ulvi
namespace ulvi::api {
class PlainHttpClient;
}
namespace ulvi::sp {
class AlertCallLog;
}

namespace ulvi::syncer {

// What the syncer reads and fills besides its base. Empty members: the current service locator's.
struct REVozodiServices {
  std::shared_ptr<AlertStore> alertStore;
  // isLoggedIn, isKioskLoggedIn.
  std::shared_ptr<UserStoreInterface> session;
  std::shared_ptr<CurrentOrganizationInterface> currentOrganization;
  // The organization list.
  std::shared_ptr<FleetStoreInterface> fleet;
  // Selects the logged-in user's organization when none is current. Default: the locator's FleetStore.
  std::function<void()> selectOrganizationFromUser;
  // The statistics map of a report answer. Default: the locator's StatisticsStore when registered.
  std::function<void(const std::optional<base::json::Json>&)> serverStatistics;
  // The edition's open API base URL, filed into the open API alerts. Default: the running edition's.
  std::function<std::string()> openApiUrl;
  // The raw page requests. Default: a new client of the platform's HTTP stack.
  std::shared_ptr<base::net::HttpClient> http;
  // Default: the process's log.
  sp::AlertCallLog* callLog = nullptr;
};

class REVozodi final : public KarvoDataSyncer {
 public:
  static constexpr std::chrono::seconds kDuplicateWindow{15};
  static constexpr std::chrono::seconds kRecentWindow{604'800};
  static constexpr std::chrono::seconds kRecentEventsWindow{86'400};
  static constexpr std::chrono::seconds kDefaultFullWindow{15'552'000};
  static constexpr std::chrono::seconds kRecentSyncPeriod{300};
  static constexpr std::chrono::seconds kFullSyncPeriod{3600};
  static constexpr std::chrono::milliseconds kFirstRetryDelay{500};
  static constexpr std::chrono::milliseconds kRetryDelay{2000};
  static constexpr int kMaxRetryAttempts = 30;
  static constexpr std::chrono::milliseconds kClearPause{100};
  static constexpr std::chrono::milliseconds kAbortResetDelay{100};
  static constexpr std::chrono::milliseconds kSwitchDelay{500};
  static constexpr int kAttempts = 3;
  // Core server.
  static constexpr int kCorePageSize = 300;
  static constexpr int kCoreRecentPageSize = 200;
  static constexpr std::chrono::milliseconds kCorePagePause{2000};
  static constexpr std::chrono::seconds kCoreRetryStep{10};
  // Open API.
  static constexpr int kOpenApiPageSize = 200;
  static constexpr int kOpenApiEventsPageSize = 100;
  static constexpr std::chrono::milliseconds kOpenApiPagePause{500};
  static constexpr int kOpenApiMaxPageIndex = 1000;
  static constexpr std::chrono::seconds kOpenApiToAhead{86'400};

  // The syncer with its reactions installed and, when the conditions hold, started.
  static std::shared_ptr<REVozodi> create(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                          SyncerEnvironment environment = {}, REVozodiServices services = {});
  // Use create; the constructor installs nothing.
  REVozodi(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, SyncerEnvironment environment,
           REVozodiServices services);
  ~REVozodi() override;

  SyncerKind kind() const override { return SyncerKind::REVozodi; }

  // Clears every guard, timer, retry and the lock, then starts again; the next full sync skips the
  // duplicate guard once.
  void forceRestartSync();
  // Moves the syncer to the fleet's current organization (aborting a running full sync first).
  void OrganizationSwitch();
  void abortCurrentSync();
  // Cancels the full-sync, recent-sync and retry timers; flags and lock stay.
  void stopSyncStrategy() override;
  void scopeChange() override;
  void dispose() override;

  // Forgets the duplicate guard's fetch times (process-wide).
  static void clearFetchHistory();

  // ---- state, for diagnostics ----
  const std::string& instanceId() const { return _instanceId; }
  bool timersArmed() const { return _fullSyncTimer.active() || _recentSyncTimer.active(); }
  bool retryScheduled() const { return _retryScheduled; }
  int retryAttempts() const { return _retryAttempts; }
  bool isRunning() const { return _isRunning; }
  bool syncInProgress() const { return _syncInProgress; }
  const std::optional<std::string>& syncingOrganizationLabel() const { return _syncingOrganizationLabel; }
  bool abortRequested() const { return _abortRequested; }
  const std::optional<SyncTime>& lastFullSyncAt() const { return _lastFullSyncAt; }

  // ---- syncs (each logs and ends on its own failures) ----
  // `lock`: the acquisition the strategy start made, released on every way out.
  base::async::Task<void> _performFullSync(std::optional<SyncLockToken> lock = std::nullopt);
  base::async::Task<void> _updateRecentAlerts();

  // ---- fetch engines ----
  // The alerts of a full fetch, merged and grouped; `complete` when paging reached its natural end with no
  // page given up or refused, no abort and no organization change.
  struct FullFetch {
    AlertList alerts;
    bool complete = false;
  };
  struct RawAnswer {
    std::optional<base::json::Json> body;
    int statusCode = 0;
  };
  // One report page: sends it, decodes the answer on a worker and records the call; a transport failure
  // gives status -1 and no body, logged under `fetchName`.
  base::async::Task<RawAnswer> _sendReportPage(std::string method, std::string uri, std::optional<std::string> jwt,
                                               std::optional<std::string> body, base::async::TimePoint startedAt,
                                               std::string fetchName);
  // A core server report page, decoded on a worker straight into alert rows (no JSON tree).
  struct CorePage {
    std::optional<UlviCoreReportPage> page;
    int statusCode = 0;
  };
  // A transport failure of a page: logged under `fetchName` and recorded with status -1.
  void _recordFailedReportPage(std::exception_ptr failure, const std::string& uri, base::async::TimePoint startedAt,
                               const std::string& fetchName);
  base::async::Task<CorePage> _sendUlviCoreReportPage(std::string uri, std::string jwt, std::string body,
                                                      base::async::TimePoint startedAt);
  base::async::Task<FullFetch> _fetchAllUlviCoreAlerts(std::string sourceLabel);
  base::async::Task<CorePage> _rawUlviCoreReportNgAlertsFetch(std::string label, wire::DateTime since,
                                                              wire::DateTime to, int page);
  base::async::Task<AlertList> _fetchRecentUlviCoreAlerts(std::string sourceLabel, wire::DateTime since);
  AlertList _fetchRecentUlviCoreEvents();
  base::async::Task<FullFetch> _fetchAllOpenApiAlerts(std::string sourceLabel);
  base::async::Task<RawAnswer> _rawOpenApiReportNgFetch(std::string label, int pageIndex, int pageSize,
                                                        wire::DateTime since, wire::DateTime to);
  base::async::Task<AlertList> _fetchRecentOpenApiAlerts(std::string sourceLabel, wire::DateTime since);
  base::async::Task<AlertList> _fetchRecentOpenApiEvents(std::shared_ptr<ObservableOrganization> organization,
                                                         wire::DateTime since);

 private:
  void installReactions();
  void _setupUserObserver();
  void _setupOrganizationObserver();
  void _setupReadinessObservers();
  void _checkAndStartSync();
  void _startSyncStrategy() { _startSyncStrategyBody().detach(); }
  base::async::Task<void> _startSyncStrategyBody();
  base::async::Task<void> _initialFullSync(SyncLockToken lock);
  void _scheduleRetryStart();
  bool _isDuplicateFetch(const std::string& key);
  base::async::Task<void> _loadRecentEventsFirst();
  base::async::Task<AlertList> _fetchRecentEvents(std::shared_ptr<ObservableOrganization> organization);
  void _performOrganizationSwitch();
  void _loadCachedAlertsForOrganization(const std::string& label);
  bool _canRefresh();
  bool _shouldInstanceExecute(const ObservableOrganization& organization);
  std::shared_ptr<ObservableOrganization> _getCurrentOrganizationWithFallback();
  // The same without selecting anything: what log prefixes show.
  std::shared_ptr<ObservableOrganization> resolvedOrganization() const;
  std::string _logPrefix(const std::string& text) const;
  std::optional<std::string> firstTokenUserOrganization() const;
  std::optional<std::string> currentLabel() const;
  bool loggedIn() const;
  std::string loadingIdentity() const;
  std::string kindText() const;
  // The latest date of the alerts of `label` from this syncer's server held in the store, children included (the
  // first of equal instants): what the next full sync starts from. One pass over the held list, no copy of it.
  std::optional<wire::DateTime> latestOwnAlertDate(const std::string& label) const;
  void releaseLock(const std::optional<SyncLockToken>& lock);
  void logAlert(const std::string& text) const;

  REVozodiServices services_;
  std::shared_ptr<api::PlainHttpClient> plainHttp_;
  sp::AlertCacheManager _cacheManager;
  std::string _instanceId;
  base::async::TimerHandle _fullSyncTimer;
  base::async::TimerHandle _recentSyncTimer;
  base::async::TimerHandle _retryTimer;
  base::async::TimerHandle _switchTimer;
  base::async::TimerHandle _abortResetTimer;
  bool _forceNextFullSync = false;
  std::optional<SyncTime> _lastFullSyncAt;
  bool _isRunning = false;
  std::optional<std::string> _syncingOrganizationLabel;
  bool _syncInProgress = false;
  bool _abortRequested = false;
  bool _retryScheduled = false;
  int _retryAttempts = 0;
  base::rx::Disposer _organizationReaction;
  base::rx::Disposer _loginReaction;
  base::rx::Disposer _userOrganizationReaction;
  base::rx::Disposer _organizationCountReaction;
  base::rx::Disposer _authReadyReaction;
  base::rx::Disposer _migrationReaction;
};

// The registry's constructor for this kind.
std::shared_ptr<KarvoDataSyncer> makeAlertSyncer(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore);

}  // namespace ulvi::syncer
