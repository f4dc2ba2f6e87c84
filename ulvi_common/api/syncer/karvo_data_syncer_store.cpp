/*
 * Keeps the list of syncers that talk to the API clients, and decides when they are made,
 * re-scoped, restarted and disposed. Initialization prepares the clients first, then walks them by
 * scope and app switches; the creation paths end in addIfMissing, the one place that appends to
 * the list. Two reactions on the fleet's current organization drive the rest: a changed
 * organization re-scopes an administrator's syncers, and a flipped migration flag restarts them. A
 * footing stored beside the list records what it was made under, so a pointless restart can be
 * skipped. Coroutines here can outlive the store, so several test a weak alive token after
 * suspending.
 */
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "base/async/coalesced_timer.h"
#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "base/rx/reaction.h"
#include "ulvi_common/api/syncer/interfaces/syncer_admin_interfaces.h"
#include "ulvi_common/api/syncer/interfaces/syncer_fleet_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/utils/auth_performance_profiler.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

using Client = api::KarvoApiService::Client;
using ulvi_api::Swagger;
using ulvi_api::SwaggerUlvicore;

// Full name of an action or computed value: action("logout") gives "_KarvoDataSyncerStore.logout".
std::string action(std::string_view name) { return "_KarvoDataSyncerStore." + std::string(name); }

// Both tests look at which alternative the variant holds, not at whether the pointer inside is
// set.
bool isOpenApi(const Client& c) { return std::holds_alternative<std::shared_ptr<Swagger>>(c); }
bool isUlvicore(const Client& c) { return std::holds_alternative<std::shared_ptr<SwaggerUlvicore>>(c); }

std::string flagText(bool b) { return b ? "true" : "false"; }

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The client map in its order, read once: adding syncers never changes it.
std::vector<std::pair<std::string, Client>> entriesOf(const api::KarvoApiService::ClientMap& map) {
  std::vector<std::pair<std::string, Client>> out;
  for (const auto& [url, client] : map.peek()) out.emplace_back(url, client);
  return out;
}

}  // namespace

// The computed summary captures the store by reference, so a Status must not outlive the store
// that owns it.
struct KarvoDataSyncerStore::Status {
  explicit Status(KarvoDataSyncerStore& store)
      : summary([&store] { return store.computeStatus(); }, action("syncersStatus")) {}
  base::rx::Computed<base::json::Json> summary;
};

// scheduler_ is initialized from services_, so services_ has to be declared before it in the
// class. Without a given scheduler the one current at construction is kept for the store's whole
// life.
KarvoDataSyncerStore::KarvoDataSyncerStore(KarvoDataSyncerStoreServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()) {
  // Checked before anything else because the methods below dereference these three without a test.
  // The token store is different: it may be null, and isMakerSession and footingNow test for that.
  if (!services_.apiService) throw std::invalid_argument("KarvoDataSyncerStore needs the API service");
  if (!services_.session || !services_.fleet)
    throw std::invalid_argument("KarvoDataSyncerStore needs the session and the fleet store");
  if (!services_.isLinuxKiosk) services_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  if (!services_.currentApp) services_.currentApp = [] { return KarvoApp::currentApp(); };
  // This default and the next capture a copy of the service pointer rather than the store, so
  // calling them does not depend on the store itself.
  if (!services_.initializeApi) services_.initializeApi = [api = services_.apiService] { return api->initialize(); };
  if (!services_.disposeApiClients)
    services_.disposeApiClients = [api = services_.apiService] { api->disposeClients(); };
  if (!services_.adminOrganizations) {
    // The locator is asked at each call, not at construction, so the fetch may be registered after
    // the store is built.
    services_.adminOrganizations = [] {
      return di::ServiceLocator::current().get<FetchOrganizationsForAdminInterface>();
    };
  }
  if (!services_.userList) {
    services_.userList = []() -> std::shared_ptr<UserListRefreshInterface> {
      auto& locator = di::ServiceLocator::current();
      // An unregistered user list is a normal case here: null comes back and refreshUserList then
      // does nothing.
      if (!locator.isRegistered<UserListRefreshInterface>()) return nullptr;
      return locator.get<UserListRefreshInterface>();
    };
  }
  status_ = std::make_unique<Status>(*this);

  // A raw pointer is enough for the two reactions: services_ holds the fleet store, and the
  // destructor disposes both reactions before the members go.
  auto* fleet = services_.fleet.get();
  organizationReaction_ = base::rx::reaction([fleet] { return fleet->currentOrganization(); },
                                             [this](std::shared_ptr<ObservableOrganization> organization) {
                                               _onCurrentOrganizationChanged(std::move(organization));
                                             },
                                             {.name = action("organizationReaction")});
  migrationFlagReaction_ = base::rx::reaction(
      [fleet]() -> std::pair<std::optional<std::string>, bool> {
        // Label and flag travel as one pair so that the handler can tell a flag that flipped on
        // the same organization from a change of organization. With no organization the pair is
        // empty label and false.
        auto organization = fleet->currentOrganization();
        if (!organization) return {std::nullopt, false};
        return {organization->organizationLabel(), organization->orgIsMigrated()};
      },
      [this](std::pair<std::optional<std::string>, bool> pair) {
        _onCurrentOrgMigrationFlagChanged(std::move(pair.first), pair.second);
      },
      {.name = action("migrationFlagReaction")});
}

// The reactions and the watch end first, so nothing they trigger can make new syncers while the
// list is being disposed. Syncers that were already disposed are passed over.
KarvoDataSyncerStore::~KarvoDataSyncerStore() {
  organizationReaction_.dispose();
  migrationFlagReaction_.dispose();
  migrationWatch_.cancel();
  for (const auto& syncer : syncers_.peek()) {
    if (!syncer->disposed()) syncer->dispose();
  }
}

// Throws when no app is running. _updateSyncers reads currentApp directly instead, because there a
// missing app just means nothing to add.
const KarvoApp& KarvoDataSyncerStore::runningApp() const {
  const KarvoApp* app = services_.currentApp();
  if (!app) throw std::logic_error("KarvoDataSyncerStore: no edition is running");
  return *app;
}

std::shared_ptr<Swagger> KarvoDataSyncerStore::openapi() const { return services_.apiService->openapi(); }
std::shared_ptr<SwaggerUlvicore> KarvoDataSyncerStore::logistic() const { return services_.apiService->logistic(); }
std::shared_ptr<SwaggerUlvicore> KarvoDataSyncerStore::broker() const {
  return services_.apiService->ulvicoreClient(services_.apiService->activeBrokerUrl());
}

// ---- the session's interface ----

base::async::Task<void> KarvoDataSyncerStore::initialize() {
  auto& profiler = AuthPerformanceProfiler::instance();
  auto step = profiler.measureStep(
      "KarvoDataSyncerStore.initialize", [this] { return initializeBody(); },
      "Initialisation complète du service de synchronisation");
  co_await step;
}

// The order matters: initializeSyncers walks the client map, so the clients have to be initialized
// before it. If that step throws, no syncer is made.
base::async::Task<void> KarvoDataSyncerStore::initializeBody() {
  auto& profiler = AuthPerformanceProfiler::instance();
  auto api = profiler.measureStep(
      "API.Initialize", [this] { return services_.initializeApi(); }, "Initialisation des services API");
  co_await api;
  auto syncers = profiler.measureStep(
      "Syncers.InitializeSyncers", [this] { return initializeSyncers(); }, "Initialisation des syncers individuels");
  co_await syncers;
}

void KarvoDataSyncerStore::logout() {
  base::rx::action(action("logout"), [&] {
    logger().syncer("🚪 Début du logout des syncers - fermeture des connexions SSE");
    // The loop runs over a copy, so a dispose that leads to a change of the list cannot invalidate
    // the iteration. Disposing and clearing share one action, so observers see the emptied list as
    // a single change.
    for (const auto& syncer : std::vector<SyncerPtr>(syncers_.peek())) {
      logger().syncer("🛑 Dispose syncer: " + syncer->api().url);
      syncer->dispose();
    }
    logger().syncer("🧹 Nettoyage immédiat des syncers");
    syncers_.clear();
    listFooting_.reset();
  });
}

// Overlapping calls are merged. Say A is restarting when B and C arrive: both set
// restartRequested_ and wait on A's completer. When A succeeds, both return and A runs one more
// restart, so three calls cost two restarts. B and C wait for the first restart, not for the
// replay.
base::async::Task<void> KarvoDataSyncerStore::restartSyncers() {
  if (restartInFlight_) {
    logger().syncer("⏳ restartSyncers déjà en cours — appel coalescé");
    restartRequested_ = true;
    // The completer is copied out of the member because the running call resets restartInFlight_
    // before it completes the waiters.
    auto running = *restartInFlight_;
    auto wait = running.future();
    co_await wait;
    co_return;
  }
  if (restartChangesNothing()) {
    logger().syncer(
        "⏭️ restartSyncers: the syncers were just made as a restart would make them, their first polls "
        "still out — nothing disposed");
    co_return;
  }
  base::async::Completer<void> running;
  restartInFlight_ = running;
  std::weak_ptr<Alive> alive = alive_;
  std::exception_ptr failure;
  try {
    // The failure is stored rather than left to escape, so that restartInFlight_ is cleared and
    // the waiters are told before it goes on to the caller. Otherwise later calls would wait on a
    // restart that had already ended.
    auto restart = _performRestartSyncers();
    co_await restart;
  } catch (...) {
    failure = std::current_exception();
  }
  // Once the store is gone no member may be touched, but a failure still reaches the caller.
  if (alive.expired()) {
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  // Cleared before the waiters wake, so one that asks for a restart at once starts a new one
  // instead of joining the finished one.
  restartInFlight_.reset();
  if (failure) {
    running.completeError(failure);
    std::rethrow_exception(failure);
  }
  running.complete();
  // Completing may run the waiters' code, which may destroy the store, so the token is tested
  // again before restartRequested_ is read.
  if (alive.expired() || !restartRequested_) co_return;
  // Lowered before the replay, so a request that arrives during the replay is recorded anew and
  // not lost.
  restartRequested_ = false;
  logger().syncer("🔁 restartSyncers rejoué (demande reçue pendant le restart)");
  auto replay = restartSyncers();
  co_await replay;
}

// Tears down from the top: syncers first, which cancels the requests they started through
// startRequest, then the clients those requests run on. Then it builds up the other way, clients
// before syncers. Keeping the old syncers in the list would make addIfMissing hold on to them
// together with their old clients.
base::async::Task<void> KarvoDataSyncerStore::_performRestartSyncers() {
  logger().syncer("🔄 Restarting syncers - closing existing connections");
  base::rx::action(action("_performRestartSyncers"), [&] {
    for (const auto& syncer : std::vector<SyncerPtr>(syncers_.peek())) {
      logger().syncer("🧹 Disposing syncer before restart: " + syncer->api().url);
      syncer->dispose();
    }
    syncers_.clear();
    listFooting_.reset();
  });
  logger().syncer("🔄 Reinitializing API clients to ensure clean state");
  services_.disposeApiClients();
  auto api = services_.initializeApi();
  co_await api;
  auto syncers = initializeSyncers();
  co_await syncers;
  logger().syncer("✅ Syncers restarted successfully");
}

base::async::Task<void> KarvoDataSyncerStore::waitInitialLoad(StatusCallback onStatusUpdate) {
  auto& profiler = AuthPerformanceProfiler::instance();
  auto step = profiler.measureStep(
      "KarvoDataSyncerStore.waitInitialLoad",
      [this, onStatusUpdate = std::move(onStatusUpdate)] { return waitInitialLoadBody(onStatusUpdate); },
      "Attente complète du chargement initial des organisations");
  co_await step;
}

// True for an administrator session, or when some user in the token store has the matching
// organization label or role. The label is compared in lower case, so its capitals do not matter;
// a user without a label still gets the role test. Null users are skipped, and without a token
// store the session alone decides.
bool KarvoDataSyncerStore::isMakerSession() const {
  if (services_.session->isKarvoAdmin()) return true;
  if (!services_.tokenStore) return false;
  for (const auto& [url, user] : services_.tokenStore->users().peek()) {
    if (!user) continue;
    if (lower(user->organizationLabel().value_or("")) == "karvo") return true;
    if (user->role() && *user->role() == 5) return true;
  }
  return false;
}

// Two ways to the first list of organizations. Ordinary sessions wait for the fleet store. A maker
// session fetches summaries itself, since initializeSyncersBody makes no poller for an
// administrator who has not chosen an organization.
base::async::Task<void> KarvoDataSyncerStore::waitInitialLoadBody(StatusCallback onStatusUpdate) {
  auto& profiler = AuthPerformanceProfiler::instance();
  if (!base::rx::untracked([&] { return isMakerSession(); })) {
    auto fleet = services_.fleet;
    auto wait = profiler.measureStep(
        "FleetStore.WaitForOrganizations", [fleet] { return fleet->waitForOrganizations(); },
        "Attente du chargement des organisations depuis FleetStore");
    co_await wait;
    co_return;
  }
  auto light = profiler.measureStep(
      "AdminKarvo.FetchOrganizationsLight",
      [this, onStatusUpdate = std::move(onStatusUpdate)] { return fetchOrganizationsLight(onStatusUpdate); },
      "Lightweight organization fetch for adminKarvo (replaces SP cascade)");
  co_await light;
}

base::async::Task<void> KarvoDataSyncerStore::fetchOrganizationsLight(StatusCallback onStatusUpdate) {
  auto admin = services_.adminOrganizations();
  if (!admin) throw std::logic_error("KarvoDataSyncerStore: no organization fetch for the maker's administrators");
  // Copied so that nothing after the suspension goes through the store: the summaries still reach
  // the fleet store if this object is destroyed during the fetch.
  auto fleet = services_.fleet;
  auto fetch = admin->execute(std::move(onStatusUpdate));
  std::vector<OrganizationSummary> summaries = co_await fetch;
  fleet->populateOrganizationsLight(std::move(summaries));
}

std::vector<std::string> KarvoDataSyncerStore::syncerTypeNames() const {
  std::vector<std::string> names;
  // Walks the observable list itself rather than peek(), so an observer that reads the names
  // follows changes of the list.
  for (const auto& syncer : syncers_) names.emplace_back(syncer->typeName());
  return names;
}

// Passes the change on to the held syncers without disposing or remaking them; what happens then
// is up to each scopeChange override.
void KarvoDataSyncerStore::SwitchContext() {
  base::rx::action(action("SwitchContext"), [&] {
    for (const auto& syncer : std::vector<SyncerPtr>(syncers_.peek())) syncer->scopeChange();
  });
}

// ---- creation ----

bool KarvoDataSyncerStore::_isBackendInScope(const Client* client, const Scope& scopedSource) {
  // No scope, or "ulvicore-pending", lets both backends in. A named scope admits its own kind:
  // under "openapi" an open API client passes and an ulvicore client does not. A null client
  // counts as in scope, so callers must test separately that the client exists.
  if (!scopedSource || *scopedSource == "ulvicore-pending") return true;
  if (client && isOpenApi(*client)) return *scopedSource == "openapi";
  if (client && isUlvicore(*client)) return *scopedSource == "ulvicore";
  return true;
}

bool KarvoDataSyncerStore::_isKarvoAdminWithoutOrg() const {
  return base::rx::untracked(
      [&] { return services_.session->isKarvoAdmin() && services_.fleet->currentOrganization() == nullptr; });
}

base::async::Task<void> KarvoDataSyncerStore::initializeSyncers(Scope scopedSource) {
  auto& profiler = AuthPerformanceProfiler::instance();
  auto step = profiler.measureStep(
      "KarvoDataSyncerStore.initializeSyncers",
      [this, scopedSource = std::move(scopedSource)] { return initializeSyncersBody(scopedSource); },
      "Initialisation complète de tous les types de syncers");
  co_await step;
}

base::async::Task<void> KarvoDataSyncerStore::initializeSyncersBody(Scope scopedSource) {
  // An administrator without an organization has nothing to scope to. The syncers are made later,
  // when the organization reaction calls rescope.
  if (_isKarvoAdminWithoutOrg()) {
    logger().syncer("KarvoDataSyncerStore: skip initializeSyncers (adminKarvo without org selected)");
    co_return;
  }
  const KarvoApp* app = &runningApp();
  std::optional<Client> openapiClient;
  if (auto o = openapi()) openapiClient = Client(o);
  const bool openapiInScope = _isBackendInScope(openapiClient ? &*openapiClient : nullptr, scopedSource);
  const bool ulvicoreInScope = !scopedSource || *scopedSource == "ulvicore" || *scopedSource == "ulvicore-pending";

  auto& profiler = AuthPerformanceProfiler::instance();
  std::weak_ptr<Alive> alive = alive_;
  // What the syncers of this run are made under (the restart's test), set over each stretch that makes them:
  // another run may make its own at the fleet step's suspension.
  struct Making {
    // Scope guard around makingUnder_. Resetting in the destructor also covers an exception, so
    // syncers added outside such a stretch, as _updateSyncers does, find no footing and leave the
    // list without one.
    KarvoDataSyncerStore& self;
    Making(KarvoDataSyncerStore& store, const Scope& scope) : self(store) {
      self.makingUnder_ = self.footingNow(scope);
    }
    ~Making() { self.makingUnder_.reset(); }
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
  };
  std::optional<Making> making(std::in_place, *this, scopedSource);
  auto fleet = profiler.measureStep(
      "Syncers.SP.Fleet",
      [this, app, openapiInScope, ulvicoreInScope] { return fleetStep(app, openapiInScope, ulvicoreInScope); },
      "Initialisation des syncers SP Fleet (Short Polling)");
  // Taken down before the suspension so that another run does not make its syncers under this
  // run's footing.
  making.reset();
  co_await fleet;
  // The store may have been destroyed during the fleet step; everything below uses its members.
  if (alive.expired()) co_return;
  // The footing is read afresh, because tokens or the organization may have changed during the
  // suspension. If they did, it no longer equals the one the fleet syncers were made under, and
  // addIfMissing drops the list's footing, so the next restart really runs.
  making.emplace(*this, scopedSource);

  // Everything from here on runs without a suspension, so a second run interleaves only at the fleet step.
  const std::string logisticUrl = app->API_ulvicoreLogistic_url();
  const auto clients = entriesOf(services_.apiService->clients());
  if (app->enable_sync_alert_sp()) {
    for (const auto& [url, client] : clients) {
      if (!_isBackendInScope(&client, scopedSource)) continue;
      if (url == logisticUrl) {
        logger().syncer("Skipping logistic alert syncer (no-op redondant, évite la contention lock #459)");
        continue;
      }
      // A client is one kind or the other, so at most one of the two lines acts. Both lead to the
      // same syncer kind and differ in the API type handed to the factory.
      if (isOpenApi(client)) addOrUpdateAlertSyncer(url, client, ULVIAPIType::OpenAPI);
      if (isUlvicore(client)) addOrUpdateAlertSyncer(url, client, ULVIAPIType::UlviCore);
    }
  }
  if (app->enable_sync_user_sp()) {
    for (const auto& [url, client] : clients) {
      if (!_isBackendInScope(&client, scopedSource)) continue;
      if (isOpenApi(client)) addOrUpdateUserAndNotificationSyncer(url, client, ULVIAPIType::OpenAPI);
      if (isUlvicore(client)) addOrUpdateUserAndNotificationSyncer(url, client, ULVIAPIType::UlviCore);
    }
  }
  if (app->enable_sync_sse()) {
    if (openapiClient && openapiInScope)
      addOrUpdateSseSyncer(app->API_openapi_url(), *openapiClient, ULVIAPIType::OpenAPI);
    if (auto l = logistic(); l && ulvicoreInScope) addOrUpdateSseSyncer(logisticUrl, Client(l), ULVIAPIType::UlviCore);
    if (auto b = broker(); b && ulvicoreInScope)
      addOrUpdateSseSyncer(services_.apiService->activeBrokerUrl(), Client(b), ULVIAPIType::Broker);
  }
  // The kiosk stream depends neither on the event stream switch nor on the scope. A missing
  // logistic client is an error here, whereas the other steps skip it; the syncers added before
  // the throw stay in the list.
  if (services_.isLinuxKiosk()) {
    auto l = logistic();
    if (!l) throw std::logic_error("KarvoDataSyncerStore: the kiosk event stream needs the logistic client");
    addOrUpdateSseKioskSyncer(logisticUrl, l);
  }
}

// Contains no suspension of its own; it is a coroutine so that the profiler can time it as a step.
// A null client means that server gets no fleet syncer.
base::async::Task<void> KarvoDataSyncerStore::fleetStep(const KarvoApp* app, bool openapiInScope,
                                                        bool ulvicoreInScope) {
  if (auto o = openapi(); o && openapiInScope)
    addOrUpdateSpSyncer(app->API_openapi_url(), Client(o), ULVIAPIType::OpenAPI);
  if (auto l = logistic(); l && app->enable_sync_fleet_sp_ulvicoreLogistic() && ulvicoreInScope)
    addOrUpdateSpSyncer(app->API_ulvicoreLogistic_url(), Client(l), ULVIAPIType::UlviCore);
  const std::string brokerUrl = services_.apiService->activeBrokerUrl();
  if (auto b = services_.apiService->ulvicoreClient(brokerUrl); b && ulvicoreInScope)
    addOrUpdateSpSyncer(brokerUrl, Client(b), ULVIAPIType::Broker);
  co_return;
}

// The first syncer wins: if one with the same URL and a blocking kind is held, it stays as it is,
// with the client it was made with. So repeated runs over the same clients add what is missing and
// never update what is there. To replace a syncer, dispose it and clear the list first.
void KarvoDataSyncerStore::addIfMissing(std::string_view actionName, SyncerKind kind, const std::string& url,
                                        const Client& client, ULVIAPIType type) {
  base::rx::action(action(actionName), [&] {
    for (const auto& held : syncers_.peek()) {
      if (held->api().url == url && blocks(held->kind(), kind)) return;
    }
    // A kind without a factory is logged and skipped, so an app can leave out syncers it does not
    // provide. A factory may also decline by returning null.
    auto factory = services_.factories.find(kind);
    if (factory == services_.factories.end() || !factory->second) {
      logger().syncer("KarvoDataSyncerStore: no " + std::string(typeNameOf(kind)) + " syncer available, " + url +
                      " skipped");
      return;
    }
    SyncerPtr syncer = factory->second(ULVIAPI{client, url, type}, services_.tokenStore);
    if (!syncer) return;
    // The list's footing holds only while every syncer in it was made under the same one.
    if (syncers_.peek().empty())
      listFooting_ = makingUnder_;
    else if (listFooting_ != makingUnder_)
      listFooting_.reset();
    // Appended last, because the test above needs the list as it was before this syncer. Example:
    // the first syncer, made under F, sets the footing to F, and a second under F keeps it. A
    // third made under none resets it, and further ones under F cannot bring it back until the
    // list has been emptied.
    syncers_.push_back(std::move(syncer));
  });
}

// Takes a snapshot of what decides how syncers are made: scope, client objects, credentials,
// session flags and the current organization. Two equal snapshots mean a restart would build the
// same list. The reads are untracked, so a reaction that ends up here does not subscribe to them.
KarvoDataSyncerStore::Footing KarvoDataSyncerStore::footingNow(const Scope& scopedSource) const {
  Footing footing;
  footing.scope = scopedSource;
  base::rx::untracked([&] {
    std::size_t seed = 0;
    // The previous seed feeds into each step, so the order of the values counts as well as the
    // values. The footing keeps the resulting number, not the tokens.
    auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    auto mixText = [&mix](const std::optional<std::string>& text) {
      // A missing token mixes in a fixed value instead of nothing, so a user token without a kiosk
      // token does not look like the reverse.
      mix(text ? std::hash<std::string>{}(*text) : std::size_t{0x5bd1e995});
    };
    for (const auto& [url, client] : services_.apiService->clients().peek()) {
      // Clients are compared by address: a recreated client for the same URL counts as a change.
      // The pointer serves for comparison and does not keep the client alive.
      footing.clients.emplace_back(url, std::visit([](const auto& c) -> const void* { return c.get(); }, client));
      if (!services_.tokenStore) continue;
      mixText(services_.tokenStore->getUserJWT(url));
      mixText(services_.tokenStore->getKioskJWT(url));
    }
    // Each flag has its own pair of values. Logged in no, kiosk yes, administrator no mixes 2, 3
    // and 6.
    mix(services_.session->isLoggedIn() ? 1 : 2);
    mix(services_.session->isKioskLoggedIn() ? 3 : 4);
    mix(services_.session->isKarvoAdmin() ? 5 : 6);
    footing.credentials = seed;
    if (auto organization = services_.fleet->currentOrganization()) {
      footing.organization = organization->organizationLabel();
      footing.migrated = organization->orgIsMigrated();
    }
  });
  return footing;
}

// True when a restart would repeat work still on its way. The list must have a footing equal to
// one taken now without a scope, hold no disposed syncer, and have at least one critical syncer,
// with each critical one still before its first answer. Example: a matching footing, one pending
// fleet poller and a non-critical syncer give true; once the poller has answered or failed, the
// result is false and the restart runs.
bool KarvoDataSyncerStore::restartChangesNothing() const {
  if (!listFooting_ || syncers_.peek().empty() || *listFooting_ != footingNow(std::nullopt)) return false;
  bool anyPoller = false;
  for (const auto& syncer : syncers_.peek()) {
    if (syncer->disposed()) return false;
    if (!familyOf(syncer->kind()).critical) continue;
    if (!syncer->firstAnswerPending()) return false;
    anyPoller = true;
  }
  return anyPoller;
}

// The broker shares the ulvicore fleet kind; only the open API has a kind of its own.
// addOrUpdateSseSyncer divides the event streams the same way.
void KarvoDataSyncerStore::addOrUpdateSpSyncer(const std::string& url, const Client& client, ULVIAPIType type) {
  addIfMissing("addOrUpdateSpSyncer",
               type == ULVIAPIType::OpenAPI ? SyncerKind::OldApiSPFleet : SyncerKind::UlvicoreSPFleet, url, client,
               type);
}

void KarvoDataSyncerStore::addOrUpdateAlertSyncer(const std::string& url, const Client& client, ULVIAPIType type) {
  addIfMissing("addOrUpdateAlertSyncer", SyncerKind::REVozodi, url, client, type);
}

void KarvoDataSyncerStore::addOrUpdateUserAndNotificationSyncer(const std::string& url, const Client& client,
                                                                ULVIAPIType type) {
  addIfMissing("addOrUpdateUserAndNotificationSyncer", SyncerKind::SPUserAndNotificationChannel, url, client, type);
}

void KarvoDataSyncerStore::addOrUpdateSseSyncer(const std::string& url, const Client& client, ULVIAPIType type) {
  addIfMissing("addOrUpdateSseSyncer", type == ULVIAPIType::OpenAPI ? SyncerKind::OldApiSSE : SyncerKind::UlviCoreSSE,
               url, client, type);
}

void KarvoDataSyncerStore::addOrUpdateSseKioskSyncer(const std::string& url, std::shared_ptr<SwaggerUlvicore> client) {
  addIfMissing("addOrUpdateSseKioskSyncer", SyncerKind::UlviCoreKioskSSE, url, Client(std::move(client)),
               ULVIAPIType::UlviCore);
}

// Adds fleet and event stream syncers for the clients in scope by walking the map. Its callers run
// initializeSyncers next, which adds the alert, user and kiosk syncers; addIfMissing keeps the two
// passes from doubling a syncer. Without a running app it does nothing.
void KarvoDataSyncerStore::_updateSyncers(const api::KarvoApiService::ClientMap& clients, Scope scopedSource) {
  if (_isKarvoAdminWithoutOrg()) return;
  const KarvoApp* app = services_.currentApp();
  const auto entries = entriesOf(clients);
  if (app) {
    const std::string logisticUrl = app->API_ulvicoreLogistic_url();
    for (const auto& [url, client] : entries) {
      if (!_isBackendInScope(&client, scopedSource)) continue;
      if (isOpenApi(client)) addOrUpdateSpSyncer(url, client, ULVIAPIType::OpenAPI);
      if (isUlvicore(client)) {
        if (url == logisticUrl && !app->enable_sync_fleet_sp_ulvicoreLogistic()) continue;
        addOrUpdateSpSyncer(url, client, ULVIAPIType::UlviCore);
      }
    }
  }
  if (!app || !app->enable_sync_sse()) return;
  for (const auto& [url, client] : entries) {
    if (!_isBackendInScope(&client, scopedSource)) continue;
    if (isOpenApi(client)) addOrUpdateSseSyncer(url, client, ULVIAPIType::OpenAPI);
    if (isUlvicore(client)) addOrUpdateSseSyncer(url, client, ULVIAPIType::UlviCore);
  }
}

// Leaves the migration watch running: _checkOrgSourceChanges, itself started by that watch, calls
// this before it recreates the syncers.
void KarvoDataSyncerStore::_stopAllSyncers() {
  base::rx::action(action("_stopAllSyncers"), [&] {
    for (const auto& syncer : std::vector<SyncerPtr>(syncers_.peek())) syncer->dispose();
    syncers_.clear();
    listFooting_.reset();
  });
}

// ---- the maker administrators' scoping ----

std::optional<std::string> KarvoDataSyncerStore::sourceOf(const std::shared_ptr<ObservableOrganization>& org) const {
  // No organization gives no scope, which _isBackendInScope reads as both backends, not as none.
  if (!org) return std::nullopt;
  const std::string label = base::rx::untracked([&] { return org->organizationLabel(); });
  return services_.fleet->getOrganizationSource(label);
}

// Acts for administrators only; other sessions keep their syncers when the organization changes.
// Clearing the organization stops the watch and the syncers, while choosing one starts a re-scope
// that nobody awaits.
void KarvoDataSyncerStore::_onCurrentOrganizationChanged(std::shared_ptr<ObservableOrganization> organization) {
  if (!services_.session->isKarvoAdmin()) return;
  if (!organization) {
    _stopMigrationWatch();
    _stopAllSyncers();
    return;
  }
  rescope(std::move(organization)).detach();
}

base::async::Task<void> KarvoDataSyncerStore::rescope(std::shared_ptr<ObservableOrganization> organization) {
  std::weak_ptr<Alive> alive = alive_;
  const Scope scope = sourceOf(organization);
  try {
    // The old scope's syncers have to go first: addIfMissing never removes one, so those outside
    // the new scope would go on polling.
    if (!syncers_.peek().empty()) _stopAllSyncers();
    _updateSyncers(services_.apiService->clients(), scope);
    auto init = initializeSyncers(scope);
    co_await init;
  } catch (...) {
    // Nobody awaits a reaction: the failure is logged here rather than lost.
    logger().syncerError("KarvoDataSyncerStore: re-scoping the syncers failed", std::current_exception());
    co_return;
  }
  if (alive.expired()) co_return;
  refreshUserList();
  // Reached only when the syncers were made. After a failure the catch above has returned, and
  // this call starts no watch.
  _startMigrationWatch();
}

// A lookup that throws is logged and leaves the pointer null, so a missing user list never breaks
// the re-scope. The refresh itself is started and not awaited.
void KarvoDataSyncerStore::refreshUserList() {
  std::shared_ptr<UserListRefreshInterface> users;
  try {
    users = services_.userList();
  } catch (const std::exception& e) {
    logger().syncerError("KarvoDataSyncerStore: no user list to refresh", e);
  }
  if (users) users->refresh().detach();
}

void KarvoDataSyncerStore::_onCurrentOrgMigrationFlagChanged(std::optional<std::string> label, bool isMigrated) {
  // Both remembered values are replaced before any return, so the next call compares with the
  // latest pair. A, false then A, true restarts the syncers; A, true then B, false does not,
  // because the label changed too. The first call has no previous flag and never restarts.
  const auto previousLabel = std::exchange(lastOrgLabel_, label);
  const auto previousFlag = std::exchange(lastOrgIsMigrated_, isMigrated);
  if (!label || label != previousLabel || !previousFlag || *previousFlag == isMigrated) return;
  const std::string change = flagText(*previousFlag) + " → " + flagText(isMigrated);
  printLine("🔁 [MIGRATION-REACTION] FLIP DETECTED for " + *label + " (" + change + ") → restartSyncers()");
  logger().syncer("🔁 orgIsMigrated flipped for " + *label + " (" + change + "), restarting syncers");
  // The store comes in as a parameter, not a capture: a coroutine copies its parameters into its
  // frame, while captures stay in the lambda object, which is gone when this function returns and
  // the detached restart may still be running.
  auto restart = [](KarvoDataSyncerStore* self) -> base::async::Task<void> {
    try {
      auto run = self->restartSyncers();
      co_await run;
    } catch (...) {
      logger().syncerError("KarvoDataSyncerStore: restart after the migration flip failed", std::current_exception());
    }
  };
  restart(this).detach();
}

void KarvoDataSyncerStore::_startMigrationWatch() {
  // The tick captures this, which holds because the destructor cancels the watch.
  migrationWatch_ = base::async::everyCoalesced(
      scheduler_, std::chrono::duration_cast<std::chrono::milliseconds>(kMigrationWatchPeriod),
      [this] { _checkOrgSourceChanges().detach(); });
}

void KarvoDataSyncerStore::_stopMigrationWatch() { migrationWatch_.cancel(); }

// Fetches the summaries again and recreates the syncers if the current organization's source
// changed. Example: from "ulvicore-pending" to "ulvicore" the scope narrows from both backends to
// one, so the open API syncers must go.
base::async::Task<void> KarvoDataSyncerStore::_checkOrgSourceChanges() {
  std::weak_ptr<Alive> alive = alive_;
  auto organization = base::rx::untracked([&] { return services_.fleet->currentOrganization(); });
  if (!organization || !base::rx::untracked([&] { return services_.session->isKarvoAdmin(); })) co_return;
  const std::string label = base::rx::untracked([&] { return organization->organizationLabel(); });
  // Read before the fetch, because updateOrganizationSummaries below may change what the fleet
  // store answers for the same label.
  const Scope oldSource = services_.fleet->getOrganizationSource(label);
  std::vector<OrganizationSummary> summaries;
  try {
    auto admin = services_.adminOrganizations();
    if (!admin) throw std::logic_error("no organization fetch for the maker's administrators");
    auto fetch = admin->execute({});
    summaries = co_await fetch;
  } catch (...) {
    if (!alive.expired()) logger().syncerError("Migration watcher: refetch failed", std::current_exception());
    co_return;
  }
  // An empty answer is dropped, so it does not reach the fleet store or count as a change of
  // source.
  if (alive.expired() || summaries.empty()) co_return;
  services_.fleet->updateOrganizationSummaries(std::move(summaries));
  const Scope newSource = services_.fleet->getOrganizationSource(label);
  if (newSource == oldSource) co_return;
  printLine("🐞 MIGRATION DETECTED: " + label + " moved " + oldSource.value_or("null") + " → " +
            newSource.value_or("null") + " — recreating scoped syncers");
  try {
    _stopAllSyncers();
    _updateSyncers(services_.apiService->clients(), newSource);
    auto init = initializeSyncers(newSource);
    co_await init;
  } catch (...) {
    logger().syncerError("Migration watcher: recreating the syncers failed", std::current_exception());
    co_return;
  }
  if (alive.expired()) co_return;
  refreshUserList();
}

// ---- readiness and diagnostics ----

base::async::Task<bool> KarvoDataSyncerStore::waitForAllSyncersReady() {
  std::weak_ptr<Alive> alive = alive_;
  logger().syncer("Waiting for all syncers to be ready...");
  const auto start = scheduler_.now();
  while (scheduler_.now() - start < kReadyWaitLimit) {
    // Collected anew each round, because a restart may have replaced the syncers during the pause.
    // The shared pointers keep this round's syncers alive while they are examined.
    std::vector<SyncerPtr> critical;
    base::rx::untracked([&] {
      for (const auto& s : syncers_.peek())
        if (s->isActive() && familyOf(s->kind()).critical) critical.push_back(s);
    });
    logger().syncer("Filtering to critical syncers only: " + std::to_string(critical.size()) + " syncers");
    if (critical.empty()) {
      logger().syncer("No active syncers found");
      co_return true;
    }
    std::size_t ready = 0, errors = 0;
    base::rx::untracked([&] {
      for (const auto& s : critical) {
        if (s->isReady()) ++ready;
        if (s->hasError()) ++errors;
      }
    });
    logger().syncer("Active syncers: " + std::to_string(critical.size()) + ", Ready: " + std::to_string(ready) +
                    ", Errors: " + std::to_string(errors));
    if (ready == critical.size() && errors == 0) {
      logger().syncer("All active syncers are initialized");
      co_return true;
    }
    base::rx::untracked([&] {
      logger().syncer("Syncers not ready:");
      for (const auto& s : critical) {
        if (s->isReady()) continue;
        logger().syncer("  - " + s->api().url + " (" + std::string(ulvi::syncer::toString(s->api().type)) +
                        "): initialized=" + flagText(s->isInitialized()) + ", error=" + flagText(s->hasError()));
      }
      if (errors == 0) return;
      logger().syncer("Syncers with errors:");
      for (const auto& s : critical) {
        if (!s->hasError()) continue;
        logger().syncer("  - " + s->api().url + " (" + std::string(ulvi::syncer::toString(s->api().type)) +
                        "): " + s->errorMessage().value_or("null"));
      }
    });
    auto pause = base::async::delay(kReadyPollInterval, {}, scheduler_);
    co_await pause;
    // Must come before the loop condition, which reads scheduler_ through the store.
    if (alive.expired()) co_return false;
  }
  logger().syncer("Timeout waiting for syncers to be ready");
  co_return false;
}

// Runs inside the computed summary and reads the list and cells tracked, so a change to one of
// them renews the result. An inactive syncer counts in the total alone: with four syncers, one
// inactive and two of the active ones critical, total is 4, active 3, critical 2, nonCritical 1,
// and details has three entries.
base::json::Json KarvoDataSyncerStore::computeStatus() const {
  using base::json::Json;
  int total = 0, active = 0, critical = 0, ready = 0, initialized = 0, errors = 0, criticalReady = 0,
      criticalInitialized = 0;
  Json details = Json::array();
  for (const auto& s : syncers_) {
    ++total;
    if (!s->isActive()) continue;
    ++active;
    const bool isCritical = familyOf(s->kind()).critical;
    if (isCritical) ++critical;
    if (s->isReady()) ++ready;
    if (s->isInitialized()) ++initialized;
    if (s->hasError()) ++errors;
    if (isCritical && s->isReady()) ++criticalReady;
    if (isCritical && s->isInitialized()) ++criticalInitialized;
    Json d = Json::object();
    d["url"] = s->api().url;
    d["type"] = std::string(ulvi::syncer::toString(s->api().type));
    d["isCritical"] = isCritical;
    d["initialized"] = s->isInitialized();
    d["hasError"] = s->hasError();
    // An absent message or sync time is written as null, so the keys are there for each listed
    // syncer.
    d["errorMessage"] = s->errorMessage() ? Json(*s->errorMessage()) : Json(nullptr);
    d["lastSuccessfulSync"] = s->lastSuccessfulSync() ? Json(formatSyncTime(*s->lastSuccessfulSync())) : Json(nullptr);
    details.push_back(std::move(d));
  }
  Json out = Json::object();
  out["total"] = total;
  out["active"] = active;
  out["critical"] = critical;
  // Cannot go negative, because critical is counted among the active syncers only.
  out["nonCritical"] = active - critical;
  out["ready"] = ready;
  out["initialized"] = initialized;
  out["errors"] = errors;
  out["criticalReady"] = criticalReady;
  out["criticalInitialized"] = criticalInitialized;
  out["details"] = std::move(details);
  return out;
}

base::json::Json KarvoDataSyncerStore::syncersStatus() const { return status_->summary.get(); }

// Reads the list through peek and the status untracked, so writing the store to a log does not
// make the caller an observer of it.
std::string KarvoDataSyncerStore::toString() const {
  std::ostringstream list;
  list << "[";
  bool first = true;
  for (const auto& s : syncers_.peek()) {
    list << (first ? "" : ", ") << s->typeName() << "(" << s->api().url << ")";
    first = false;
  }
  list << "]";
  const std::string status = base::rx::untracked([&] { return syncersStatus().dump(); });
  return "syncers: " + list.str() + ",\nsyncersStatus: " + status + "\n    ";
}

}  // namespace ulvi::syncer
