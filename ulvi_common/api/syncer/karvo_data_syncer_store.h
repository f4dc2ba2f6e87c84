#pragma once

// KarvoDataSyncerStore: the registry of every running syncer. It creates the syncers for the API service's
// clients, at most one per family and base URL, keeps them in one observable list in creation order
// ("_KarvoDataSyncerStore.syncers"), stops and restarts them on login, logout and identity changes, narrows
// them for the maker's administrators to the server generation that holds the chosen organization, watches that
// organization for a migration between generations, and answers readiness waits and a status summary.
//
// Creation order (initializeSyncers): the fleet syncers (open API, logistic, broker), the alert syncers
// (every client but the logistic one), the user and notification-channel syncers, the event streams (open
// API, logistic, broker), and on a kiosk machine the kiosk event stream of the logistic server; each kind only
// when the edition's switch for it is on. Which class a kind is made of comes from the factory table the
// registry is given (a kind without a constructor yet is skipped with a SYNCER line), and which syncers block
// a new one from the family table (syncer_kind.h).
//
// Restarts are serialized: any number of restartSyncers calls during one restart cause exactly one more,
// run by the caller that started the first. A restart that would change nothing is left out: every syncer in
// the list was made by initializeSyncers without a scope under what holds now (the same clients, the same
// credentials, the same current organization and migration flag), and the fleet pollers' first polls are all
// still out, so a restart would only dispose them and ask the same again (the login starts the syncers, then
// restarts them a few milliseconds later). Once any poller has answered, a restart is done as asked: it is
// then a retry.
//
// It implements the session's KarvoDataSyncerStoreInterface and the fleet switch's SyncerScopeSwitchInterface.
// Loop thread only. Operations are actions named "_KarvoDataSyncerStore.<operation>".

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/disposer.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"

namespace ulvi {
class FleetSessionInterface;
class KarvoApp;
class ObservableOrganization;
class TokenStore;
}  // namespace ulvi

namespace ulvi::syncer {

class FetchOrganizationsForAdminInterface;
class SyncerFleetInterface;
class UserListRefreshInterface;

// Builds a syncer of one kind for a server.
using SyncerFactory = std::function<std::shared_ptr<KarvoDataSyncer>(ULVIAPI api, std::shared_ptr<TokenStore>)>;
using SyncerFactories = std::map<SyncerKind, SyncerFactory>;

struct KarvoDataSyncerStoreServices {
  std::shared_ptr<api::KarvoApiService> apiService;
  std::shared_ptr<TokenStore> tokenStore;
  // One constructor per syncer kind.
  SyncerFactories factories;
  // Who is logged in, and whether a maker's administrator is.
  std::shared_ptr<FleetSessionInterface> session;
  std::shared_ptr<SyncerFleetInterface> fleet;
  // Default: looked up in the current service locator when needed.
  std::function<std::shared_ptr<FetchOrganizationsForAdminInterface>()> adminOrganizations;
  // Default: the locator's UserListRefreshInterface when registered, else none (nothing is refreshed).
  std::function<std::shared_ptr<UserListRefreshInterface>()> userList;
  // Default: KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk;
  // Default: KarvoApp::currentApp.
  std::function<const KarvoApp*()> currentApp;
  // The API service's rebuild during a restart. Default: its initialize and disposeClients.
  std::function<base::async::Task<void>()> initializeApi;
  std::function<void()> disposeApiClients;
  // The migration watch and the readiness wait. Default: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
};

class KarvoDataSyncerStore final : public KarvoDataSyncerStoreInterface, public SyncerScopeSwitchInterface {
 public:
  using SyncerPtr = std::shared_ptr<KarvoDataSyncer>;
  using Scope = std::optional<std::string>;

  static constexpr std::chrono::seconds kMigrationWatchPeriod{60};
  static constexpr std::chrono::seconds kReadyWaitLimit{30};
  static constexpr std::chrono::milliseconds kReadyPollInterval{500};

  // Installs the organization and migration-flag reactions (neither runs at installation).
  explicit KarvoDataSyncerStore(KarvoDataSyncerStoreServices services);
  ~KarvoDataSyncerStore() override;
  KarvoDataSyncerStore(const KarvoDataSyncerStore&) = delete;
  KarvoDataSyncerStore& operator=(const KarvoDataSyncerStore&) = delete;

  // ---- the session's interface ----
  // The API service's clients, then the syncers without a scope. Syncers already there stay.
  base::async::Task<void> initialize() override;
  // Disposes every syncer and empties the list; clients, migration watch and restart state stay.
  void logout() override;
  // Disposes, rebuilds the clients and creates the syncers again; calls during a restart fold into one replay.
  base::async::Task<void> restartSyncers() override;
  // Until the organizations are there: the fleet store's wait, or the maker's light fetch.
  base::async::Task<void> waitInitialLoad(StatusCallback onStatusUpdate = {}) override;
  std::size_t syncerCount() const override { return syncers_.size(); }
  std::vector<std::string> syncerTypeNames() const override;

  // ---- the fleet switch's interface ----
  // scopeChange on every syncer, in list order.
  void SwitchContext() override;

  // ---- creation ----
  // Fails when no edition runs, and on a kiosk machine without a logistic client; syncers added before a
  // failure stay.
  base::async::Task<void> initializeSyncers(Scope scopedSource = std::nullopt);
  void addOrUpdateSpSyncer(const std::string& url, const api::KarvoApiService::Client& client, ULVIAPIType type);
  void addOrUpdateAlertSyncer(const std::string& url, const api::KarvoApiService::Client& client, ULVIAPIType type);
  void addOrUpdateUserAndNotificationSyncer(const std::string& url, const api::KarvoApiService::Client& client,
                                            ULVIAPIType type);
  void addOrUpdateSseSyncer(const std::string& url, const api::KarvoApiService::Client& client, ULVIAPIType type);
  void addOrUpdateSseKioskSyncer(const std::string& url, std::shared_ptr<ulvi_api::SwaggerUlvicore> client);
  // The fleet and event-stream syncers of every client of `clients` in scope, in map order.
  void _updateSyncers(const api::KarvoApiService::ClientMap& clients, Scope scopedSource);
  // None and "ulvicore-pending" take every client; "openapi" the open API one, "ulvicore" the core-server ones;
  // a client of another kind (or none) is in scope.
  static bool _isBackendInScope(const api::KarvoApiService::Client* client, const Scope& scopedSource);
  bool _isKarvoAdminWithoutOrg() const;
  // Disposes every syncer and empties the list, silently.
  void _stopAllSyncers();

  // ---- readiness and diagnostics ----
  // True once every active fleet syncer is ready (at once when there is none), false after 30 s.
  base::async::Task<bool> waitForAllSyncersReady();
  const base::rx::ObservableList<SyncerPtr>& syncers() const { return syncers_; }
  // "total", "active", "critical", "nonCritical", "ready", "initialized", "errors", "criticalReady",
  // "criticalInitialized" and "details" (one map per active syncer). Computed, recomputed on change.
  base::json::Json syncersStatus() const;
  std::string toString() const;

  // ---- the API service's clients ----
  std::shared_ptr<ulvi_api::Swagger> openapi() const;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> broker() const;

  bool migrationWatchRunning() const { return migrationWatch_.active(); }

 private:
  struct Alive {};
  struct Status;
  // What syncers are made under: the creation's scope, the API service's clients (base URL and object, in map
  // order), the credentials for them, and the current organization with its migration flag.
  struct Footing {
    Scope scope;
    std::vector<std::pair<std::string, const void*>> clients;
    std::size_t credentials = 0;  // a hash of every client's user and kiosk JWT, in client order
    std::optional<std::string> organization;
    bool migrated = false;
    bool operator==(const Footing&) const = default;
  };
  Footing footingNow(const Scope& scopedSource) const;
  // Every syncer in the list made under the footing of now without a scope, none disposed, and every fleet
  // poller's first poll still out.
  bool restartChangesNothing() const;

  void addIfMissing(std::string_view action, SyncerKind kind, const std::string& url,
                    const api::KarvoApiService::Client& client, ULVIAPIType type);
  base::async::Task<void> initializeBody();
  base::async::Task<void> initializeSyncersBody(Scope scopedSource);
  bool isMakerSession() const;
  base::async::Task<void> waitInitialLoadBody(StatusCallback onStatusUpdate);
  base::async::Task<void> fetchOrganizationsLight(StatusCallback onStatusUpdate);
  base::json::Json computeStatus() const;
  base::async::Task<void> fleetStep(const KarvoApp* app, bool openapiInScope, bool ulvicoreInScope);
  base::async::Task<void> _performRestartSyncers();
  void _onCurrentOrganizationChanged(std::shared_ptr<ObservableOrganization> organization);
  base::async::Task<void> rescope(std::shared_ptr<ObservableOrganization> organization);
  void _onCurrentOrgMigrationFlagChanged(std::optional<std::string> label, bool isMigrated);
  void _startMigrationWatch();
  void _stopMigrationWatch();
  base::async::Task<void> _checkOrgSourceChanges();
  void refreshUserList();
  const KarvoApp& runningApp() const;
  std::optional<std::string> sourceOf(const std::shared_ptr<ObservableOrganization>& organization) const;

  KarvoDataSyncerStoreServices services_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
  base::rx::ObservableList<SyncerPtr> syncers_{"_KarvoDataSyncerStore.syncers"};
  // The footing every syncer in the list was made under; none when the list is empty, or when its syncers were
  // made under different footings or outside initializeSyncers. makingUnder_: the footing of the creation
  // running now (its synchronous stretches), none outside one.
  std::optional<Footing> listFooting_;
  std::optional<Footing> makingUnder_;
  std::optional<std::string> lastOrgLabel_;
  std::optional<bool> lastOrgIsMigrated_;
  base::async::TimerHandle migrationWatch_;
  std::optional<base::async::Completer<void>> restartInFlight_;
  bool restartRequested_ = false;
  std::unique_ptr<Status> status_;
  base::rx::Disposer organizationReaction_;
  base::rx::Disposer migrationFlagReaction_;
};

}  // namespace ulvi::syncer
