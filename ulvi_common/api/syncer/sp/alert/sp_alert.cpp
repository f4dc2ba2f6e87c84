/*
 * Keeps the alert store filled from one server, with a full sync at the start and on a timer, and
 * a lighter recent sync on a second timer. Changes of login, organization, credentials and
 * migration flag lead to the start routine, which takes a lock shared through SyncManager, arms
 * both timers and hands the lock to the first full sync. An organization switch resets that state
 * and starts again. Any instance may arm its timers, but a fetch goes ahead only on the server
 * kind that serves the organization, and only if the same fetch has not just been let through.
 */
#include "ulvi_common/api/syncer/sp/alert/sp_alert.h"

#include <map>
#include <utility>

#include "base/async/background.h"
#include "base/async/coalesced_timer.h"
#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert_support.h"
#include "ulvi_common/api/syncer/sp/alert_call_log.h"
#include "ulvi_common/api/syncer/sp/alert_grouping.h"
#include "ulvi_common/api/syncer/sp/report_ng_body.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

using alert_detail::errorText;
using base::json::Json;

// Fetch key to the scheduler time the fetch was last let through; shared by every instance.
std::map<std::string, base::async::TimePoint>& lastFetchStartedAt() {
  // The map is never freed, so it stays valid for syncers that are still alive while static
  // objects are being destroyed.
  static auto* map = new std::map<std::string, base::async::TimePoint>();
  return *map;
}

const char* boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

std::shared_ptr<REVozodi> REVozodi::create(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                           SyncerEnvironment environment, REVozodiServices services) {
  auto syncer =
      std::make_shared<REVozodi>(std::move(api), std::move(tokenStore), std::move(environment), std::move(services));
  // This has to wait until make_shared has returned. The reactions may lead to a start at once,
  // and the start uses shared_from_this and weak_from_this; inside the constructor the first would
  // throw and the second would be empty.
  syncer->installReactions();
  return syncer;
}

// Has the shape of a SyncerFactory, so it can stand in the registry's factory table; all services
// then come from the current locator.
std::shared_ptr<KarvoDataSyncer> makeAlertSyncer(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore) {
  return REVozodi::create(std::move(api), std::move(tokenStore));
}

// Clears the history of every instance at once, so the next fetch of any key passes the duplicate
// check.
void REVozodi::clearFetchHistory() { lastFetchStartedAt().clear(); }

REVozodi::REVozodi(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, SyncerEnvironment environment,
                   REVozodiServices services)
    : KarvoDataSyncer(std::move(api), true, false, std::move(tokenStore), std::move(environment)),
      services_(std::move(services)),
      _instanceId(std::to_string(alert_detail::utcNow().micros)) {
  // Each service the caller left empty is filled from the current locator, and those that were
  // given stay as they are. A syncer built with partial services therefore still needs a locator
  // holding the rest.
  auto& locator = di::ServiceLocator::current();
  if (!services_.alertStore) services_.alertStore = locator.get<AlertStore>();
  if (!services_.session) services_.session = locator.get<UserStoreInterface>();
  if (!services_.currentOrganization) services_.currentOrganization = locator.get<CurrentOrganizationInterface>();
  if (!services_.fleet) services_.fleet = locator.get<FleetStoreInterface>();
  if (!services_.selectOrganizationFromUser) {
    // Held weakly, so the syncer does not keep the fleet store alive. Once the store is gone,
    // selecting an organization does nothing and the callers go on to their own fallback.
    std::weak_ptr<FleetStore> fleet = locator.tryGet<FleetStore>();
    services_.selectOrganizationFromUser = [fleet] {
      if (auto f = fleet.lock()) f->setCurrentOrganizationFromUser();
    };
  }
  if (!services_.serverStatistics) {
    std::weak_ptr<StatisticsStore> statistics = locator.tryGet<StatisticsStore>();
    services_.serverStatistics = [statistics](const std::optional<Json>& stats) {
      if (auto s = statistics.lock()) s->updateFromServerStats(stats);
    };
  }
  if (!services_.openApiUrl)
    services_.openApiUrl = [] {
      // Asked at each call rather than stored, so the answer follows the running app. Without an
      // app the URL is empty, and latestOwnAlertDate then leaves it out of its comparison.
      const KarvoApp* app = KarvoApp::currentApp();
      return app ? app->API_openapi_url() : std::string();
    };
  if (!services_.callLog) services_.callLog = &sp::AlertCallLog::instance();
  plainHttp_ = std::make_shared<api::PlainHttpClient>(this->tokenStore(), services_.http);
  logger().alert("🆕 REVozodi instance " + _instanceId + " created for " + this->api().url + " (" + kindText() +
                 ", sp_enabled=" + boolText(sp_enabled()) + ", sse_enabled=" + boolText(sse_enabled()) + ") at " +
                 wire::formatDateTime(localNow()));
}

// The reactions capture a bare this, so they must end before the members they read are destroyed.
// The timers need no such care here, because their callbacks hold weak pointers.
REVozodi::~REVozodi() {
  _organizationReaction.dispose();
  _authReadyReaction.dispose();
  _migrationReaction.dispose();
  _loginReaction.dispose();
  _userOrganizationReaction.dispose();
  _organizationCountReaction.dispose();
}

// Two of the user reactions run as soon as they are installed, so a sync can already be asked for
// before this method reaches its last line.
void REVozodi::installReactions() {
  if (auto organization = resolvedOrganization()) {
    _loadCachedAlertsForOrganization(organization->organizationLabel());
  } else {
    logAlert("❌ Pas d'organisation disponible pour charger le cache");
  }
  _setupUserObserver();
  _setupOrganizationObserver();
  _setupReadinessObservers();
  if (sp_enabled()) _startSyncStrategy();
}

// ---- small reads ----

std::string REVozodi::kindText() const { return std::string(syncer::toString(api().type)); }
// The name under which this syncer switches the alert store's loading state on and off. It joins
// kind and URL, so two syncers for different servers never share one, while a recreated syncer for
// the same server takes over the name.
std::string REVozodi::loadingIdentity() const { return kindText() + "|" + api().url; }

bool REVozodi::loggedIn() const { return services_.session->isLoggedIn() || services_.session->isKioskLoggedIn(); }

// Takes the first entry that has a user, in the order of the token store's map. The label may
// therefore come from a server other than this syncer's own.
std::optional<std::string> REVozodi::firstTokenUserOrganization() const {
  for (const auto& [url, user] : tokenStore()->users())
    if (user) return user->organizationLabel();
  return std::nullopt;
}

// Both reads are untracked, so a reaction that calls this does not start to depend on the
// organization or its label.
std::optional<std::string> REVozodi::currentLabel() const {
  auto organization = base::rx::untracked([&] { return services_.currentOrganization->currentOrganization(); });
  if (!organization) return std::nullopt;
  return base::rx::untracked([&] { return organization->organizationLabel(); });
}

// A pure read: the current organization, else the listed one whose label matches the first token
// user's, else null. Unlike _getCurrentOrganizationWithFallback it never asks the fleet store to
// select anything, which is why the log prefix can use it.
std::shared_ptr<ObservableOrganization> REVozodi::resolvedOrganization() const {
  if (auto current = services_.currentOrganization->currentOrganization()) return current;
  const auto label = firstTokenUserOrganization();
  if (!label) return nullptr;
  for (const auto& organization : services_.fleet->organizationList())
    if (organization && organization->organizationLabel() == *label) return organization;
  return nullptr;
}

// This can change shared state: with no current organization it first has the fleet store select
// the user's, and other stores see that selection. Only if that yields nothing does it search the
// list by the token user's label, and an organization found this way is returned without being
// made current.
std::shared_ptr<ObservableOrganization> REVozodi::_getCurrentOrganizationWithFallback() {
  if (auto current = services_.currentOrganization->currentOrganization()) return current;
  services_.selectOrganizationFromUser();
  if (auto current = services_.currentOrganization->currentOrganization()) return current;
  const auto label = firstTokenUserOrganization();
  if (!label) return nullptr;
  for (const auto& organization : services_.fleet->organizationList())
    if (organization && organization->organizationLabel() == *label) {
      logAlert("Using fallback organization: " + *label);
      return organization;
    }
  return nullptr;
}

std::string REVozodi::_logPrefix(const std::string& text) const {
  // Never selects an organization: a log line must not switch every store.
  auto organization = base::rx::untracked([&] { return resolvedOrganization(); });
  const std::string label = organization ? organization->organizationLabel() : std::string("unknown");
  return "[" + _instanceId + "|" + api().url + "|" + label + "] " + text;
}

void REVozodi::logAlert(const std::string& text) const { logger().alert(_logPrefix(text)); }

// Not a plain query, because the fallback may select an organization and so set off the
// organization reactions. It is asked again after awaits, since login and selection can change
// during them.
bool REVozodi::_canRefresh() { return _getCurrentOrganizationWithFallback() != nullptr && isAuthenticated(); }

// Decides which server kind fetches for an organization, so that two servers do not both do it. A
// migrated organization belongs to UlviCore and an unmigrated one to OpenAPI, while the label
// karvo stays with OpenAPI whatever its flag says. For a migrated organization the OpenAPI syncer
// gets false, so its timers tick but fetch nothing; a Broker syncer gets false in every case.
bool REVozodi::_shouldInstanceExecute(const ObservableOrganization& organization) {
  const std::string& label = organization.organizationLabel();
  const bool migrated = organization.orgIsMigrated();
  bool runs;
  if (label == "karvo")
    runs = api().type == ULVIAPIType::OpenAPI;
  else if (!migrated)
    runs = api().type == ULVIAPIType::OpenAPI;
  else
    runs = api().type == ULVIAPIType::UlviCore;
  logAlert("🔍 Autorité pour " + label + " (orgIsMigrated=" + boolText(migrated) + ", " + kindText() +
           "): " + (runs ? "exécute" : "ignore"));
  return runs;
}

// An empty token is accepted and ignored, so exit paths can call this whether or not they were
// given a lock.
void REVozodi::releaseLock(const std::optional<SyncLockToken>& lock) {
  if (lock) SyncManager::instance().releaseLock(*lock);
}

void REVozodi::_loadCachedAlertsForOrganization(const std::string& label) {
  // No alert list is kept between runs.
  if (!_cacheManager.hasValidCache(label)) logAlert("⏰ Cache expiré ou inexistant pour " + label);
}

// ---- reactions ----

void REVozodi::_setupUserObserver() {
  _loginReaction.dispose();
  // The tracked value is the user login, but the effect also asks about the kiosk, so false on a
  // logged-in kiosk still goes on to the start check. It runs at installation as well, because a
  // syncer made after the login would otherwise see no change to react to.
  _loginReaction = base::rx::reaction([this] { return services_.session->isLoggedIn(); },
                                      [this](bool value) {
                                        if (!value && !services_.session->isKioskLoggedIn()) {
                                          logAlert("No user or kiosk logged in, stopping sync");
                                          stopSyncStrategy();
                                          return;
                                        }
                                        logAlert("User or kiosk logged in, checking organization availability");
                                        _checkAndStartSync();
                                      },
                                      {.fireImmediately = true});
  _userOrganizationReaction.dispose();
  // Covers a user whose organization becomes known or changes after the login. A missing label is
  // ignored and leaves the running sync alone.
  _userOrganizationReaction =
      base::rx::reaction([this] { return firstTokenUserOrganization(); },
                         [this](std::optional<std::string> label) {
                           if (!label || !loggedIn()) return;
                           logAlert("User changed to: " + *label + ", checking sync availability");
                           _checkAndStartSync();
                         });
  _organizationCountReaction.dispose();
  // Organizations may arrive after the login, when the first start check has already failed for
  // want of one. A change in the list's size tries again; replacing the list by one of equal
  // length does not.
  _organizationCountReaction =
      base::rx::reaction([this] { return services_.fleet->organizationList().size(); },
                         [this](std::size_t count) {
                           if (count == 0 || !loggedIn()) return;
                           logger().syncer("Organization list updated, checking sync availability");
                           _checkAndStartSync();
                         },
                         {.fireImmediately = true});
}

void REVozodi::_setupOrganizationObserver() {
  _organizationReaction.dispose();
  // Tracks the label and not the object, so a new object for the same organization causes no
  // switch. When the selection is cleared, nothing is stopped here; the next real label triggers
  // the switch.
  _organizationReaction = base::rx::reaction(
      [this]() -> std::optional<std::string> {
        auto organization = services_.currentOrganization->currentOrganization();
        if (!organization) return std::nullopt;
        return organization->organizationLabel();
      },
      [this](std::optional<std::string> label) {
        if (!label) return;
        logAlert("🛑 Organization changed to: " + *label);
        _loadCachedAlertsForOrganization(*label);
        OrganizationSwitch();
      });
}

void REVozodi::_setupReadinessObservers() {
  _authReadyReaction.dispose();
  // Credentials can become usable after login and organization are both there, and this repeats
  // the start check at that moment. Losing them does nothing here, as the syncs test _canRefresh
  // themselves.
  _authReadyReaction = base::rx::reaction([this] { return isAuthenticated(); },
                                          [this](bool ready) {
                                            if (!ready || !loggedIn()) return;
                                            logAlert("🔑 Authentication ready, checking sync availability");
                                            _checkAndStartSync();
                                          });
  _migrationReaction.dispose();
  // The flag decides which server kind may fetch, so a change can move the work between the
  // OpenAPI and the UlviCore syncer. Each syncer just repeats its start check, and
  // _shouldInstanceExecute sorts them out when the sync runs. Null means that no organization is
  // current.
  _migrationReaction = base::rx::reaction(
      [this]() -> std::optional<bool> {
        auto organization = services_.currentOrganization->currentOrganization();
        if (!organization) return std::nullopt;
        return organization->orgIsMigrated();
      },
      [this](std::optional<bool> migrated) {
        if (!loggedIn()) return;
        logAlert(std::string("🔀 orgIsMigrated changed to ") + (migrated ? boolText(*migrated) : "null") +
                 ", checking sync availability");
        _checkAndStartSync();
      });
}

// Nothing is scheduled when the conditions fail. The syncer then waits for one of its reactions,
// or for an outside call such as forceRestartSync.
void REVozodi::_checkAndStartSync() {
  if (_canRefresh()) {
    _startSyncStrategy();
    return;
  }
  logAlert("❌ Conditions not met for sync, waiting...");
}

// ---- strategy ----

base::async::Task<void> REVozodi::_startSyncStrategyBody() {
  // Holds the object for the whole coroutine, since the registry may drop the syncer while this is
  // suspended. The other coroutines here do the same.
  auto keep = shared_from_this();
  std::optional<SyncLockToken> lock;
  std::exception_ptr failure;
  try {
    const auto organization = _getCurrentOrganizationWithFallback();
    if (!organization) {
      logAlert("❌ Pas d'organisation actuelle, sync annulé");
      co_return;
    }
    if (api().type == ULVIAPIType::OpenAPI) {
      // Nothing is asked before it is known whether this server serves the organization: that it is core-served
      // may come with the core servers' first fleet answers, after this start.
      // Named: g++ 12 destroys a braced coroutine argument twice.
      ServingWaitLog lines{[this](const std::string& line) { logAlert(line); },
                           "⏳ Waiting for the core servers' fleet before the first request",
                           "⏱️ Core servers' fleet still unanswered, sync started without it"};
      auto knowing = _untilServingKnown(organization, std::move(lines));
      co_await std::move(knowing);
      // The wait can outlast the syncer, and a disposed one must not go on to take the shared
      // lock.
      if (disposed()) co_return;
    }
    const std::string label = organization->organizationLabel();
    lock = SyncManager::instance().tryAcquireLock(label);
    // A refusal is a normal outcome, for example while another syncer is in its full sync. There
    // is no token to give back, so the start is just tried again later.
    if (!lock) {
      logAlert("🔒 Verrou global refusé pour " + label + ", replanification...");
      _scheduleRetryStart();
      co_return;
    }
    // A sync for this label is already under way, so the token taken a moment ago goes back at
    // once; keeping it would block the next start.
    if (_syncInProgress && _syncingOrganizationLabel == label) {
      logAlert("⏭️ Sync déjà en cours pour " + label + ", démarrage ignoré");
      releaseLock(lock);
      co_return;
    }
    // A fetch for another organization is still marked as running. This label's last alert date is
    // cleared so that its next sync is a full one, and forceRestartSync then resets the flags and
    // begins a fresh start. That start takes a lock of its own, so this token has to be returned
    // first.
    if (_isRunning && _syncingOrganizationLabel && *_syncingOrganizationLabel != label) {
      auto clearing = _cacheManager.clearLastAlertDate(label);
      co_await std::move(clearing);
      auto pause = base::async::delay(kClearPause, {}, scheduler());
      co_await std::move(pause);
      releaseLock(lock);
      if (disposed()) co_return;
      forceRestartSync();
      co_return;
    }
    if (_syncingOrganizationLabel && *_syncingOrganizationLabel != label) {
      auto clearing = _cacheManager.clearLastAlertDate(label);
      co_await std::move(clearing);
      auto pause = base::async::delay(kClearPause, {}, scheduler());
      co_await std::move(pause);
    }
    // An empty optional also differs from the label, so this holds for the very first start and
    // for a start after a finished full sync, which resets the label. Only a start for the label
    // still recorded skips the clearing.
    if (_syncingOrganizationLabel != label) {
      logAlert("🔄 Nouvelle organisation détectée: " + label + ", effacement du cache pour forcer un sync complet");
      auto clearing = _cacheManager.clearLastAlertDate(label);
      co_await std::move(clearing);
      auto pause = base::async::delay(kClearPause, {}, scheduler());
      co_await std::move(pause);
    }
    // The pauses above give time for a disposal. Without this check the timers would be armed for
    // a syncer that is already retired.
    if (disposed()) {
      releaseLock(lock);
      co_return;
    }
    if (_isRunning) {
      logAlert("⚠️ _isRunning encore actif au démarrage, remise à false");
      _isRunning = false;
    }
    // Login or organization may have gone during the pauses. The lock goes back before the retry
    // is planned, because the retried start asks for it anew.
    if (!_canRefresh()) {
      releaseLock(lock);
      _scheduleRetryStart();
      co_return;
    }
    // From here on the start counts as successful. The attempts go back to zero, so a later
    // refusal has the full kMaxRetryAttempts again.
    _retryScheduled = false;
    _retryAttempts = 0;
    _retryTimer.cancel();
    _syncInProgress = true;
    _syncingOrganizationLabel = label;
    _abortRequested = false;
    // The timer callbacks hold only a weak pointer: an armed timer does not keep a dropped syncer
    // alive, and a late tick finds nothing and returns.
    std::weak_ptr<KarvoDataSyncer> weak = weak_from_this();
    _recentSyncTimer.cancel();
    _recentSyncTimer = base::async::everyCoalesced(scheduler(), kRecentSyncPeriod, [weak] {
      if (auto self = std::static_pointer_cast<REVozodi>(weak.lock())) {
        self->logAlert("🔄 Recent update timer triggered");
        self->_updateRecentAlerts().detach();
      }
    });
    _fullSyncTimer.cancel();
    _fullSyncTimer = base::async::everyCoalesced(scheduler(), kFullSyncPeriod, [weak] {
      if (auto self = std::static_pointer_cast<REVozodi>(weak.lock())) {
        self->logAlert("🔄 Full sync timer triggered");
        self->_performFullSync().detach();
      }
    });
    // The token is copied and the optional emptied, so the error path below cannot release a lock
    // that the detached sync is relying on.
    const SyncLockToken taken = *lock;
    lock.reset();  // the full sync owns it now
    _initialFullSync(taken).detach();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logger().alertError(_logPrefix("❌ Erreur au démarrage du sync: " + errorText(failure)));
    releaseLock(lock);
  }
}

// Runs detached, so no caller would receive an exception; it ends in the log instead. Both timers
// were armed before this began, which is why one failed first sync does not end the syncing.
base::async::Task<void> REVozodi::_initialFullSync(SyncLockToken lock) {
  auto keep = shared_from_this();
  try {
    auto sync = _performFullSync(lock);
    co_await std::move(sync);
  } catch (const std::exception& e) {
    logAlert(std::string("❌ Initial sync failed (timers stay armed, will retry): ") + e.what());
  }
}

// Keeps at most one retry pending. Attempt 1 waits kFirstRetryDelay, and attempts 2 up to
// kMaxRetryAttempts wait kRetryDelay. The call after the last attempt plans nothing and sets the
// count back to zero, so a start asked for later begins again at attempt 1.
void REVozodi::_scheduleRetryStart() {
  if (_retryScheduled) {
    logAlert("⏳ Redémarrage déjà planifié");
    return;
  }
  if (_retryAttempts >= kMaxRetryAttempts) {
    logAlert("❌ Nombre maximum de tentatives atteint (30), abandon du démarrage");
    _retryScheduled = false;
    _retryAttempts = 0;
    return;
  }
  ++_retryAttempts;
  _retryScheduled = true;
  const auto delay = _retryAttempts == 1 ? kFirstRetryDelay : kRetryDelay;
  const std::string attempt = std::to_string(_retryAttempts) + "/" + std::to_string(kMaxRetryAttempts);
  logAlert("⏰ Replanification du démarrage dans " + std::to_string(delay.count()) + "ms (tentative " + attempt + ")");
  std::weak_ptr<KarvoDataSyncer> weak = weak_from_this();
  _retryTimer.cancel();
  _retryTimer = scheduler().after(delay, [weak, attempt] {
    auto self = std::static_pointer_cast<REVozodi>(weak.lock());
    if (!self || self->disposed()) return;
    self->logAlert("🚀 Tentative de redémarrage automatique (tentative " + attempt + ")");
    // Cleared before the start is tried, because a start that is refused again must be able to
    // plan the next attempt.
    self->_retryScheduled = false;
    self->_startSyncStrategy();
  });
}

// Tests and records in one step. A fetch that is let through stamps its time, while a refused one
// leaves the old stamp, so repeated refusals do not stretch the window. With the 15 s named in the
// log lines, a key let through at 0 s is refused at 10 s and passes again at 15 s, since the
// comparison is strict. The key holds URL, sync kind and label, so different organizations do not
// hold each other back.
bool REVozodi::_isDuplicateFetch(const std::string& key) {
  auto& times = lastFetchStartedAt();
  const auto now = scheduler().now();
  const auto it = times.find(key);
  if (it != times.end() && now - it->second < kDuplicateWindow) return true;
  times[key] = now;
  return false;
}

// Cancels timers and nothing else. A fetch already in flight runs on, and the lock and the
// progress flags stay as they are; callers that need those reset do it themselves.
void REVozodi::stopSyncStrategy() {
  _fullSyncTimer.cancel();
  _recentSyncTimer.cancel();
  _retryTimer.cancel();
}

void REVozodi::scopeChange() {
  logAlert("🔄 scopeChange called - forcing sync restart");
  forceRestartSync();
}

// Reactions and delayed starts go first, so that none of them can begin a sync while the base
// class is disposing.
void REVozodi::dispose() {
  _organizationReaction.dispose();
  _authReadyReaction.dispose();
  _migrationReaction.dispose();
  _loginReaction.dispose();
  _userOrganizationReaction.dispose();
  _organizationCountReaction.dispose();
  _retryTimer.cancel();
  _switchTimer.cancel();
  KarvoDataSyncer::dispose();
}

// Puts the sync state back to its beginning and starts again at once. The lock is released whoever
// holds it, since a sync still holding it would get the new start refused. _forceNextFullSync
// stays set until a full sync gets past its first checks, so if the conditions are not met now, a
// later start still benefits from it.
void REVozodi::forceRestartSync() {
  logAlert("🚀 REVozodi forceRestartSync called externally");
  _forceNextFullSync = true;
  _syncInProgress = false;
  _syncingOrganizationLabel.reset();
  _abortRequested = false;
  _isRunning = false;
  stopSyncStrategy();
  _retryTimer.cancel();
  _retryScheduled = false;
  _retryAttempts = 0;
  SyncManager::instance().forceReleaseLock();
  if (_canRefresh()) {
    _startSyncStrategy();
  } else {
    logAlert("❌ Conditions not met, cannot force restart syncer");
  }
}

// With no long fetch running, the switch is done on the spot. Otherwise the running sync is told
// to abort and the switch follows after kSwitchDelay, through a weak pointer and a disposed check
// because the syncer may be gone by then.
void REVozodi::OrganizationSwitch() {
  logAlert("🔄 Organization switch detected - Reactivating sync immediately");
  SyncManager::instance().forceReleaseLock();
  if (!_isRunning) {
    _performOrganizationSwitch();
    return;
  }
  logAlert("🛑 Aborting current sync before organization switch");
  abortCurrentSync();
  std::weak_ptr<KarvoDataSyncer> weak = weak_from_this();
  _switchTimer = scheduler().after(kSwitchDelay, [weak] {
    auto self = std::static_pointer_cast<REVozodi>(weak.lock());
    if (self && !self->disposed()) self->_performOrganizationSwitch();
  });
}

// The abort is cooperative: it raises _abortRequested, which the full sync tests at its
// checkpoints, and resets the visible state without waiting for the fetch to return. Forcing the
// lock free lets the next organization's start go ahead meanwhile.
void REVozodi::abortCurrentSync() {
  logAlert("🛑 Aborting current sync for organization " + _syncingOrganizationLabel.value_or("null"));
  _abortRequested = true;
  stopSyncStrategy();
  _isRunning = false;
  _lastFullSyncAt.reset();
  _syncInProgress = false;
  _syncingOrganizationLabel.reset();
  services_.alertStore->setLoadingState(false);
  services_.alertStore->setError(std::nullopt);
  SyncManager::instance().forceReleaseLock();
  logAlert("✅ Sync aborted, states reset, ready for new organization");
  std::weak_ptr<KarvoDataSyncer> weak = weak_from_this();
  // The full sync's early exits leave the flag raised. If neither a switch nor a new start lowers
  // it first, this timer does, as otherwise later full syncs would stop at their abort check.
  _abortResetTimer = scheduler().after(kAbortResetDelay, [weak] {
    auto self = std::static_pointer_cast<REVozodi>(weak.lock());
    if (!self) return;
    self->_abortRequested = false;
    self->logAlert("🔄 Flag d'abort reset après délai de sécurité");
  });
}

void REVozodi::_performOrganizationSwitch() {
  const auto organization = _getCurrentOrganizationWithFallback();
  // Copied before the label is reset further down. The old alerts are removed only when the
  // organization is another one or none is known; a switch that ends on the same label keeps them.
  const auto previous = _syncingOrganizationLabel;
  if (previous && (!organization || organization->organizationLabel() != *previous))
    services_.alertStore->clearAlertsForOrganization(*previous);
  _lastFullSyncAt.reset();
  stopSyncStrategy();
  _isRunning = false;
  AlertStore& store = *services_.alertStore;
  store.setLoadingProgress(0);
  store.setError(std::nullopt);
  store.setHasMoreData(true);
  store.setCurrentPage(1);
  _syncInProgress = false;
  _syncingOrganizationLabel.reset();
  _abortRequested = false;
  logAlert("🚀 Reactivating sync for new organization immediately...");
  // Whoever still holds the lock loses it here, so that the start below is not refused on account
  // of the previous organization's sync.
  SyncManager::instance().forceReleaseLock();
  logAlert("✅ Starting sync for new organization immediately");
  _startSyncStrategy();
}

// ---- syncs ----

std::optional<wire::DateTime> REVozodi::latestOwnAlertDate(const std::string& label) const {
  // An OpenAPI syncer accepts two instance URLs as its own, its server's and the app's open API
  // one; the other kinds accept only their server's. An empty app URL is left out, since it would
  // match alerts that carry no instance URL.
  const std::string openApiUrl = api().type == ULVIAPIType::OpenAPI ? services_.openApiUrl() : std::string();
  auto mine = [&](const ObservableAlert& a) {
    return a.organizationLabel() == label &&
           (a.instanceUrl() == api().url || (!openApiUrl.empty() && a.instanceUrl() == openApiUrl));
  };
  std::optional<wire::DateTime> latest;
  std::optional<std::chrono::system_clock::time_point> latestAt;
  // Compares instants but keeps the date as the alert holds it, which is what gets saved. On equal
  // instants the one met first stays, and with no matching alert the result is empty.
  auto consider = [&](const ObservableAlert& a) {
    const auto date = a.date();
    const auto at = instantOf(date);
    if (!latestAt || at > *latestAt) {
      latestAt = at;
      latest = date;
    }
  };
  for (const auto& alert : services_.alertStore->alerts().peek()) {
    if (!mine(*alert)) continue;
    consider(*alert);
    // A group is dated at its oldest member: its newer children count for the latest date too.
    if (const auto& children = alert->children())
      for (const auto& child : *children) consider(*child);
  }
  return latest;
}

// Passes its checks in order: serving server, abort, login and organization, duplicate window.
// Then it loads recent events, fetches everything and merges the result into the store. A check
// that fails ends through endEarly, which switches off the loading state and returns the lock.
// Runs from the timer bring no token, and the releases then do nothing.
base::async::Task<void> REVozodi::_performFullSync(std::optional<SyncLockToken> lock) {
  auto keep = shared_from_this();
  AlertStore& store = *services_.alertStore;
  const std::string who = loadingIdentity();
  auto endEarly = [&] {
    store.setLoadingState(false, who);
    releaseLock(lock);
  };
  auto organization = _getCurrentOrganizationWithFallback();
  if (organization && !_shouldInstanceExecute(*organization)) {
    logAlert("🚫 Instance ignorée pour migration progressive (org: " + organization->organizationLabel() + ")");
    endEarly();
    co_return;
  }
  if (_abortRequested) {
    logAlert("🛑 Sync aborted pour " + _syncingOrganizationLabel.value_or("null") + ", arrêt immédiat");
    endEarly();
    co_return;
  }
  if (!_canRefresh()) {
    logAlert("❌ Cannot perform full sync - conditions not met");
    endEarly();
    co_return;
  }
  // Read again because _canRefresh may just have selected an organization, and the duplicate key
  // has to carry its label.
  organization = _getCurrentOrganizationWithFallback();
  const std::string key = api().url + "|full|" + (organization ? organization->organizationLabel() : "");
  // Taken only after the checks above, so a forced sync that is turned away there keeps its force
  // for the next attempt.
  const bool forced = _forceNextFullSync;
  _forceNextFullSync = false;
  if (forced) {
    // A forced fetch skips the check but still leaves its stamp, so an ordinary full sync shortly
    // after it is refused as a duplicate.
    lastFetchStartedAt()[key] = scheduler().now();
    logAlert("🔄 Full sync forcé (refresh manuel) — garde-fou anti-doublon bypassé");
  } else if (_isDuplicateFetch(key)) {
    logAlert("⏭️ Full sync ignoré (doublon < 15s): " + key);
    endEarly();
    co_return;
  }

  // Gives the store something to show during the long fetch. It handles its own errors, so a
  // failure here does not cost the full sync.
  auto recentEvents = _loadRecentEventsFirst();
  co_await std::move(recentEvents);
  if (_abortRequested) {
    logAlert("🛑 Sync aborted après chargement des événements récents, arrêt immédiat");
    endEarly();
    co_return;
  }

  // Set only from here on, so an organization switch during the recent-events load takes the
  // immediate path in OrganizationSwitch. The organization is read once more below because that
  // load was awaited.
  _isRunning = true;
  organization = _getCurrentOrganizationWithFallback();
  // Progress and paging are set back only when nothing is shown as loading yet, so a load already
  // on display is not thrown back to zero.
  if (!store.isLoading()) {
    store.setLoadingState(true, who);
    store.setLoadingProgress(0);
    store.clearTotalAlertsExpected();
    store.setError(std::nullopt);
    store.setHasMoreData(true);
    store.setCurrentPage(1);
  }
  if (!organization) {
    logAlert("❌ No organization available for sync");
    store.setLoadingState(false, who);
    store.setError(std::string("No organization available for sync"));
    _isRunning = false;
    releaseLock(lock);
    co_return;
  }
  const std::string label = organization->organizationLabel();

  FullFetch fetched;
  std::exception_ptr failure;
  // A held alert changed after this (by the stream, a recent sync, a curation) is newer than the fetch's copy.
  const std::uint64_t fetchedSince = ObservableAlert::revisionNow();
  try {
    if (api().type == ULVIAPIType::OpenAPI) {
      auto fetch = _fetchAllOpenApiAlerts("openapi");
      fetched = co_await std::move(fetch);
    } else if (api().type == ULVIAPIType::UlviCore) {
      auto fetch = _fetchAllUlviCoreAlerts("ulvicore");
      fetched = co_await std::move(fetch);
    }
    if (!fetched.alerts.empty()) {
      // Merged over several loop turns at a large customer's scale: an organization switched meanwhile gets
      // none of them.
      auto taking = store.takeFetchedAlerts(
          std::move(fetched.alerts), [this, label] { return currentLabel() == label; }, fetchedSince);
      // A merge that reports false counts as an incomplete fetch, which keeps the saved dates
      // where they are.
      if (!co_await std::move(taking)) fetched.complete = false;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const std::string text = errorText(failure);
    logAlert("❌ Error processing source " + kindText() + ": " + text);
    store.setError("Error during sync: " + text);
    releaseLock(lock);
    fetched.complete = false;
  }

  // Final reset.
  _isRunning = false;
  _syncInProgress = false;
  _syncingOrganizationLabel.reset();
  if (store.isLoading()) {
    store.setLoadingState(false, who);
    store.setLoadingProgress(0);
    store.setError(std::nullopt);
  }
  _abortRequested = false;

  // Counts what the store holds and not what this fetch brought, so a complete fetch without new
  // alerts still reaches the date step as long as older ones are there.
  const auto held = store.alerts().peek().size();
  if (held > 0) {
    logAlert("✅ Full sync completed: " + std::to_string(held) + " alerts");
    // The since-date moves on only after a whole fetch of this organization: alerts on pages that were not
    // read must be fetched again by the next full sync.
    if (fetched.complete && currentLabel() == label) {
      // The date comes from the merged store, so alerts that reached it by another route during
      // the fetch count as well, provided they belong to this label and server.
      auto saving = _cacheManager.saveAlertDates(label, latestOwnAlertDate(label));
      co_await std::move(saving);
    } else {
      logAlert("⏸️ Dates de sync conservées pour " + label + " (pagination incomplète)");
    }
  } else {
    logAlert("ℹ️ Full sync completed: aucune alerte trouvée");
  }

  store.setLoadingState(false, who);
  store.setLoadingProgress(1.0);
  store.setHasMoreData(false);
  store.setStartingState();
  store.setForceFullSync();
  _lastFullSyncAt = base::sys::Clock::current().now();
  _isRunning = false;
  _syncInProgress = false;
  _syncingOrganizationLabel.reset();
  logAlert("✅ Full sync completed at " + wire::formatDateTime(localNow()));
  releaseLock(lock);
}

// Failures end in the log, as this load is only a head start for the full sync that follows it.
base::async::Task<void> REVozodi::_loadRecentEventsFirst() {
  auto keep = shared_from_this();
  std::exception_ptr failure;
  try {
    const auto organization = _getCurrentOrganizationWithFallback();
    if (!organization) {
      logAlert("❌ Pas d'organisation pour les événements récents");
      co_return;
    }
    auto fetching = _fetchRecentEvents(organization);
    AlertList events = co_await std::move(fetching);
    if (!events.empty()) {
      // Replaces the list in a single action, so observers see one change and not a cleared list
      // followed by a filled one. An empty answer never gets here, and the alerts already shown
      // then stay.
      base::rx::action("REVozodi.loadRecentEventsFirst", [&] { services_.alertStore->alerts().replaceAll(events); });
      logAlert("✅ " + std::to_string(events.size()) + " événements récents chargés en priorité");
      services_.alertStore->setLoadingProgress(0.3);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logAlert("❌ Erreur lors du chargement des événements récents: " + errorText(failure));
}

// A failure yields an empty list, which the caller treats like a quiet period. Only the OpenAPI
// branch sends a request bounded by the window; the UlviCore branch is a plain call that takes no
// start date, and a Broker syncer gets an empty list.
base::async::Task<AlertList> REVozodi::_fetchRecentEvents(std::shared_ptr<ObservableOrganization> organization) {
  auto keep = shared_from_this();
  const wire::DateTime since = alert_detail::utcMinus(kRecentEventsWindow);
  AlertList out;
  std::exception_ptr failure;
  try {
    if (api().type == ULVIAPIType::OpenAPI) {
      auto fetch = _fetchRecentOpenApiEvents(organization, since);
      out = co_await std::move(fetch);
    } else if (api().type == ULVIAPIType::UlviCore) {
      out = _fetchRecentUlviCoreEvents();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logAlert("❌ Erreur lors de la récupération des événements récents: " + errorText(failure));
    out.clear();
  }
  co_return out;
}

// The light counterpart of the full sync. It takes no lock and leaves _isRunning alone, so it can
// overlap with a full sync. Its key says recent instead of full, so neither kind of fetch uses up
// the other's duplicate window.
base::async::Task<void> REVozodi::_updateRecentAlerts() {
  auto keep = shared_from_this();
  AlertStore& store = *services_.alertStore;
  const auto organization = _getCurrentOrganizationWithFallback();
  if (organization && !_shouldInstanceExecute(*organization)) {
    logAlert("Instance ignorée pour migration progressive (org: " + organization->organizationLabel() + ")");
    co_return;
  }
  if (!_canRefresh()) {
    logAlert("Cannot update recent alerts - conditions not met");
    co_return;
  }
  const auto current = _getCurrentOrganizationWithFallback();
  const std::string key = api().url + "|recent|" + (current ? current->organizationLabel() : "");
  if (_isDuplicateFetch(key)) {
    logAlert("⏭️ Recent sync ignoré (doublon < 15s): " + key);
    co_return;
  }
  logAlert("Updating recent alerts (last 7 days) from " + kindText());
  // Switched off on the method's last line. The catch in between makes sure that a failed fetch
  // gets there too, and the indicator does not hang.
  store.setLoadingMoreState(true);
  store.setError(std::nullopt);
  const wire::DateTime since = alert_detail::utcMinus(kRecentWindow);
  // Taken before the request goes out, as in the full sync, so the store can tell alerts changed
  // while the answer was under way from those the answer may update.
  const std::uint64_t fetchedSince = ObservableAlert::revisionNow();
  AlertList list;
  std::exception_ptr failure;
  try {
    if (api().type == ULVIAPIType::OpenAPI) {
      auto fetch = _fetchRecentOpenApiAlerts("openapi", since);
      list = co_await std::move(fetch);
    } else if (api().type == ULVIAPIType::UlviCore) {
      auto fetch = _fetchRecentUlviCoreAlerts("ulvicore", since);
      list = co_await std::move(fetch);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logAlert("Error processing source " + kindText() + ": " + errorText(failure));
  // A failed fetch leaves the list empty as well, and the store then keeps its alerts untouched.
  if (!list.empty()) {
    const auto count = list.size();
    AlertList grouped = sp::groupAlertsByKey(list);
    logAlert("Recent update: " + std::to_string(count) + " alerts -> " + std::to_string(grouped.size()) +
             " after grouping");
    store.updateAlertsFromSP(grouped, fetchedSince);
  }
  store.setLoadingMoreState(false);
}

// The arguments are taken by value because the coroutine can outlive the statement that called it.
// A failure is not thrown but returned as status -1 without a body, so callers test the answer
// instead of catching. Every attempt goes into the call log once, through either the success or
// the failure path.
base::async::Task<REVozodi::RawAnswer> REVozodi::_sendReportPage(std::string method, std::string uri,
                                                                 std::optional<std::string> jwt,
                                                                 std::optional<std::string> body,
                                                                 base::async::TimePoint startedAt,
                                                                 std::string fetchName) {
  auto keep = shared_from_this();
  RawAnswer answer;
  std::exception_ptr failure;
  try {
    auto sending = plainHttp_->send(std::move(method), uri, std::move(jwt), std::move(body));
    auto response = co_await std::move(sending);
    answer.statusCode = response.status;
    // Decoding a 300-row page is the heavy part: it runs on a worker, which gets only the text.
    auto decode = [text = std::move(response.body)] { return sp::parseReportNgBody(text); };
    auto decoding = base::async::runInBackground(std::move(decode), scheduler());
    answer.body = co_await std::move(decoding);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    _recordFailedReportPage(failure, uri, startedAt, fetchName);
    co_return RawAnswer{std::nullopt, -1};
  }
  sp::recordAlertCall(*services_.callLog, api().url, startedAt, uri, answer.statusCode,
                      answer.body ? &*answer.body : nullptr);
  co_return answer;
}

// Follows the same contract as _sendReportPage, with -1 and no page on failure, but the worker
// turns the text straight into rows, with no JSON tree handed back to the loop.
base::async::Task<REVozodi::CorePage> REVozodi::_sendUlviCoreReportPage(std::string uri, std::string jwt,
                                                                        std::string body,
                                                                        base::async::TimePoint startedAt) {
  auto keep = shared_from_this();
  CorePage answer;
  std::exception_ptr failure;
  try {
    auto sending = plainHttp_->send("POST", uri, std::move(jwt), std::move(body));
    auto response = co_await std::move(sending);
    answer.statusCode = response.status;
    // The page's text becomes its alert rows on a worker; the loop only makes their cells.
    auto decode = [text = std::move(response.body)] { return decodeUlviCoreReportPage(text); };
    auto decoding = base::async::runInBackground(std::move(decode), scheduler());
    answer.page = co_await std::move(decoding);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    _recordFailedReportPage(failure, uri, startedAt, "_rawUlviCoreReportNgAlertsFetch");
    co_return CorePage{std::nullopt, -1};
  }
  std::optional<std::int64_t> alertCount;
  // The row count is recorded only if the answer really held a list of alerts. Otherwise it stays
  // unset, so the log can tell a malformed answer from a page with zero rows.
  if (answer.page && answer.page->alertsIsList) alertCount = static_cast<std::int64_t>(answer.page->rows.size());
  sp::recordAlertCall(*services_.callLog, api().url, startedAt, uri, answer.statusCode, alertCount,
                      answer.page ? answer.page->totalCount : std::nullopt);
  co_return answer;
}

// Serves both page senders. The logged status is -1 even when the server did answer and only the
// decoding failed, so the error text is what tells the two cases apart.
void REVozodi::_recordFailedReportPage(std::exception_ptr failure, const std::string& uri,
                                       base::async::TimePoint startedAt, const std::string& fetchName) {
  const std::string text = errorText(failure);
  logAlert("❌ " + fetchName + " error: " + text);
  sp::recordAlertCall(*services_.callLog, api().url, startedAt, uri, -1, nullptr, text);
}

}  // namespace ulvi::syncer
