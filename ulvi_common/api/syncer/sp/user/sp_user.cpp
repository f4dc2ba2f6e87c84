/*
 * Keeps the shared user, channel and invitation lists filled by polling one server, with a full
 * fetch and a fetch for a recent window, each on its own timer. Reactions on the login, the
 * organization and its API address lead to _startSyncStrategy, which empties the users, launches a
 * full sync and arms both timers. Both syncs pass the same gates (_canRefresh,
 * _shouldExecuteSyncer, servingKnownAndDue), choose an engine with coreEngine and collect into a
 * Fetched, which reaches the stores only once the whole fetch has succeeded. The stores are shared
 * with other instances, so one that does not serve the organization must leave their loading state
 * alone. Objects have to come from create(), because the observers may start work that needs the
 * owning shared_ptr.
 */
#include "ulvi_common/api/syncer/sp/user/sp_user.h"

#include <algorithm>
#include <utility>

#include "base/async/background.h"
#include "base/async/coalesced_timer.h"
#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/operation.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

using base::json::Json;

// The "data" list of an answer; none when the answer has no list there.
const Json* dataList(const std::optional<Json>& body) {
  // The result points into the answer, so the body must outlive its use. A missing body, a body
  // that is no object, a missing key and a value that is no array all give null, while an empty
  // array gives a pointer to an empty list; fetchOpenApi relies on that difference.
  if (!body || !body->is_object()) return nullptr;
  auto it = body->find("data");
  if (it == body->end() || !it->is_array()) return nullptr;
  return &*it;
}

// A server answer outside 200..299 where the sync needs the list.
class RefusedAnswer : public std::runtime_error {
 public:
  // In a full sync this text ends up in the stores' error: status 503 on the users gives "Error
  // during sync: GET /user answered status 503".
  RefusedAnswer(const std::string& request, int status)
      : std::runtime_error(request + " answered status " + std::to_string(status)) {}
};

// Rethrowing is the way to get at the type behind an exception_ptr. The pointer must not be null,
// so callers come here only after they have caught something.
std::string what(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

// A list added to Fetched has to be cleared here too, or the rows of a failed attempt would stay
// in the result of the next one.
void SPUserAndNotificationChannel::Fetched::clear() {
  users.clear();
  channels.clear();
  invitations.clear();
}

// Construction and observer installation are two steps because a reaction may fire while it is
// installed and start a sync, which calls shared_from_this. Inside the constructor no shared_ptr
// owns the object yet, and that call would throw.
std::shared_ptr<SPUserAndNotificationChannel> SPUserAndNotificationChannel::create(ULVIAPI api,
                                                                                   std::shared_ptr<TokenStore> tokens,
                                                                                   SyncerEnvironment environment,
                                                                                   SPUserServices services) {
  auto syncer = std::make_shared<SPUserAndNotificationChannel>(std::move(api), std::move(tokens),
                                                               std::move(environment), std::move(services));
  syncer->installObservers();
  return syncer;
}

std::shared_ptr<KarvoDataSyncer> makeUserAndNotificationSyncer(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore) {
  return SPUserAndNotificationChannel::create(std::move(api), std::move(tokenStore));
}

// A service handed in is kept and an empty one is taken from the current locator, so a caller can
// replace a single one. The session has to be settled before the default mayReadInvitations, which
// copies it.
SPUserAndNotificationChannel::SPUserAndNotificationChannel(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                                           SyncerEnvironment environment, SPUserServices services)
    : KarvoDataSyncer(std::move(api), true, false, std::move(tokenStore), std::move(environment)),
      services_(std::move(services)) {
  auto& locator = di::ServiceLocator::current();
  if (!services_.userStore) services_.userStore = locator.get<ULVIUserStore>();
  if (!services_.channelStore) services_.channelStore = locator.get<NotificationChannelStore>();
  if (!services_.session) services_.session = locator.get<UserStoreInterface>();
  if (!services_.currentOrganization) services_.currentOrganization = locator.get<CurrentOrganizationInterface>();
  if (!services_.fleet) services_.fleet = locator.get<FleetStoreInterface>();
  // Asked at each check and not stored, so a changed setting counts from the next check on. With
  // no current app the sync is disabled.
  if (!services_.syncEnabled)
    services_.syncEnabled = [] {
      const KarvoApp* app = KarvoApp::currentApp();
      return app && app->enable_sync_user_sp();
    };
  // One logged-in user with a listed role is enough, whatever the others are; a null user or one
  // without a role does not count. The lambda holds its own copy of the session pointer and does
  // not depend on this object.
  if (!services_.mayReadInvitations)
    services_.mayReadInvitations = [session = services_.session] {
      // Administrators (4), the maker's (5, 10) and medical administrators (11): the roles of the users screen.
      for (const auto& [key, user] : session->loggedInUsers().peek()) {
        const auto role = user ? user->role() : std::nullopt;
        if (role && (*role == 4 || *role == 5 || *role == 10 || *role == 11)) return true;
      }
      return false;
    };
  if (!services_.brokerUrl)
    services_.brokerUrl = [] { return AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl); };
  logger().syncer("Short Polling started for " + kindText());
}

// The reactions capture this as a raw pointer, so they are disposed here as well as in dispose(),
// for an object destroyed without that call. The timer callbacks hold a weak pointer instead.
SPUserAndNotificationChannel::~SPUserAndNotificationChannel() {
  _organizationReaction.dispose();
  _organizationApiUrlReaction.dispose();
  _loginReaction.dispose();
  _userOrganizationReaction.dispose();
  _organizationCountReaction.dispose();
}

// Two of the user reactions are set to fire at installation and may start the first sync from
// here, while the organization reactions wait for a change. The start at the end is for the case
// where none of them did, and fullSyncUnderWay keeps it from doubling theirs.
void SPUserAndNotificationChannel::installObservers() {
  _setupUserObserver();
  _setupOrganizationObserver();
  // The observers may have started it already (outside a batch they fire as they are installed).
  if (sp_enabled() && !fullSyncUnderWay()) _startSyncStrategy();
}

std::string SPUserAndNotificationChannel::kindText() const { return std::string(syncer::toString(api().type)); }
ULVIUserStore& SPUserAndNotificationChannel::userList() { return *services_.userStore; }
NotificationChannelStore& SPUserAndNotificationChannel::channelList() { return *services_.channelStore; }

// ---- conditions ----

std::optional<std::string> SPUserAndNotificationChannel::firstTokenUserOrganization() const {
  // The first non-null user decides alone: the label it has is the answer, even when a later user
  // belongs to another organization.
  const auto& users = tokenStore()->users();
  for (const auto& [url, user] : users)
    if (user) return user->organizationLabel();
  return std::nullopt;
}

std::shared_ptr<ObservableOrganization> SPUserAndNotificationChannel::_getCurrentOrganizationWithFallback() {
  // The chosen organization wins. Without one, the label of the first token user is looked up in
  // the fleet's list, so a user labelled "a" gets organization "a" once the list contains it.
  // Until then the answer is null, which is why a reaction also watches the length of that list.
  if (auto current = services_.currentOrganization->currentOrganization()) return current;
  const auto label = firstTokenUserOrganization();
  if (!label) return nullptr;
  for (const auto& organization : services_.fleet->organizationList())
    if (organization && organization->organizationLabel() == *label) {
      logger().syncer("Using fallback organization: " + *label);
      return organization;
    }
  return nullptr;
}

// All three conditions are worked out before the log, so that a single line shows which of them
// holds the sync back.
bool SPUserAndNotificationChannel::_canRefresh() {
  const auto organization = _getCurrentOrganizationWithFallback();
  const bool authenticated = isAuthenticated();
  const bool enabled = services_.syncEnabled();
  logger().syncer("_canRefresh check: org=" + (organization ? organization->organizationLabel() : std::string("null")) +
                  ", isAuthenticated=" + (authenticated ? "true" : "false") + " (on " + api().url +
                  "), enableSync=" + (enabled ? "true" : "false"));
  return organization && authenticated && enabled;
}

// Decides whether this instance is the one that serves the organization. For a migrated
// organization that is the instance whose address equals the broker's, whatever its type; for one
// not migrated it is the OpenAPI instance. So a core instance on the broker address answers true
// for a migrated organization and false for another. No organization, or the label "karvo", gives
// false before the migration is looked at.
bool SPUserAndNotificationChannel::_shouldExecuteSyncer() {
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization) return false;
  if (organization->organizationLabel() == "karvo") {
    logger().syncer("🏢 Organisation admin détectée (karvo) - pas de sync utilisateurs");
    return false;
  }
  if (organization->orgIsMigrated()) {
    // The addresses are compared as exact text: a trailing slash on one side alone would make them
    // differ, and the instance would stay idle.
    if (api().url == services_.brokerUrl()) {
      logger().syncer("Syncer should execute: Organization migrated, using " + kindText());
      return true;
    }
    logger().syncer("Syncer spUser on " + api().url + " should NOT execute: Organization migrated, skipping " +
                    kindText());
    return false;
  }
  if (api().type == ULVIAPIType::OpenAPI) {
    logger().syncer("Syncer should execute: Organization not migrated, using OpenAPI");
    return true;
  }
  logger().syncer("Syncer should NOT execute: Organization not migrated, skipping " + kindText());
  return false;
}

// Nothing is scheduled when the conditions fail. The next change of the login, the token user's
// organization or the length of the organization list asks again.
void SPUserAndNotificationChannel::_checkAndStartSync() {
  if (_canRefresh() && _shouldExecuteSyncer()) {
    // The observers' own starts (the login, the organization list growing) while a full sync for the same
    // organization is under way would empty the list and fetch every user again: at construction three full
    // syncs of 5,000 users came one after another. The timers that first start armed stay (without them, as
    // after a sync asked from outside, the start runs).
    if (fullSyncUnderWay()) return;
    logger().syncer("Conditions met, starting sync strategy");
    _startSyncStrategy();
  } else {
    logger().syncer("Conditions not met for sync, waiting...");
  }
}

// ---- lifecycle ----

void SPUserAndNotificationChannel::_startSyncStrategy() {
  // Comes first because a start can still be asked for after dispose(), and it would clear lists
  // that belong to the successor by then.
  if (disposed()) return;
  if (!_canRefresh()) {
    logger().syncer("Cannot start sync strategy - conditions not met");
    return;
  }
  if (!_shouldExecuteSyncer()) {
    logger().syncer("Cannot start sync strategy - syncer not appropriate for current organization migration status");
    return;
  }
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization) {
    logger().syncer("Cannot start sync strategy - no organization available");
    return;
  }
  logger().syncer("Starting sync strategy for " + organization->organizationLabel());
  // The user list stays empty until the full sync merges its result. The channels are left as they
  // are here; OrganizationSwitch clears those.
  base::rx::action("SPUserAndNotificationChannel.clearUsers", [&] { userList().users().clear(); });
  // Nobody awaits this task. It holds its own shared_ptr to the syncer and turns a failed fetch
  // into the stores' error, so the caller has nothing to catch.
  _performFullSync().detach();
  // Cancels the timers of an earlier start, so that a repeated start leaves one pair running. The
  // full sync launched just above is no timer and goes on.
  stopSyncStrategy();
  // The timers are members, so a callback with a shared_ptr would make the syncer own itself and
  // it would never be destroyed. The pointer has the base class type, hence the cast in the
  // callbacks.
  std::weak_ptr<KarvoDataSyncer> weak = weak_from_this();
  recentSyncTimer_ = base::async::everyCoalesced(scheduler(), kRecentSyncPeriod, [weak] {
    if (auto self = std::static_pointer_cast<SPUserAndNotificationChannel>(weak.lock()))
      self->_updateRecentUsers().detach();
  });
  // Unlike the start, this repeated full sync does not empty the user list first; its result is
  // merged into what is there.
  fullSyncTimer_ = base::async::everyCoalesced(scheduler(), kFullSyncPeriod, [weak] {
    if (auto self = std::static_pointer_cast<SPUserAndNotificationChannel>(weak.lock()))
      self->_performFullSync().detach();
  });
}

// Stops the repetition only: a fetch already under way runs to its end and is merged. Without
// armed timers fullSyncUnderWay no longer holds back a new start.
void SPUserAndNotificationChannel::stopSyncStrategy() {
  fullSyncTimer_.cancel();
  recentSyncTimer_.cancel();
}

// Goes to _startSyncStrategy directly, not through _checkAndStartSync, so a full sync already
// running does not swallow the request. The conditions are tested before the timers are stopped,
// so a request that fails them leaves the present polling as it was.
void SPUserAndNotificationChannel::triggerSync() {
  logger().syncer("🚀 SPUserAndNotificationChannel triggerSync called externally");
  if (_canRefresh() && _shouldExecuteSyncer()) {
    logger().syncer("✅ Conditions met, restarting syncer");
    stopSyncStrategy();
    _startSyncStrategy();
  } else {
    logger().syncer("❌ Conditions not met, cannot restart syncer");
  }
}

void SPUserAndNotificationChannel::scopeChange() {
  logger().syncer("Scope change");
  userList().SwitchContext();
  channelList().switchContext();
}

// The reactions and the pending switch go first, so that none of them can start a sync while the
// base class is being taken down. A fetch still under way finds disposed() true when it resumes
// and merges nothing.
void SPUserAndNotificationChannel::dispose() {
  _organizationReaction.dispose();
  _organizationApiUrlReaction.dispose();
  _loginReaction.dispose();
  _userOrganizationReaction.dispose();
  _organizationCountReaction.dispose();
  switchTimer_.cancel();
  KarvoDataSyncer::dispose();
}

void SPUserAndNotificationChannel::OrganizationSwitch() {
  const auto organization = _getCurrentOrganizationWithFallback();
  const std::string label = organization ? organization->organizationLabel() : "unknown";
  logger().syncer("Organization switch to " + label);
  // Done whether or not this instance serves the new organization, so rows of the previous one do
  // not stay in the lists. One action covers both, so observers see them emptied together.
  base::rx::action("SPUserAndNotificationChannel.OrganizationSwitch", [&] {
    userList().users().clear();
    channelList().observableNotificationChannels().clear();
  });
  // Has to come before the early return below: an instance that served the previous organization
  // but not the new one must stop polling too.
  stopSyncStrategy();
  // Only the instance that serves the organization speaks for the shared stores' loading state; an idle
  // one would otherwise leave them loading, or show an error, for a sync that is not its own.
  if (!_shouldExecuteSyncer()) return;
  // Set before the delay, because until the start the emptied lists could otherwise be taken for
  // loaded lists without rows.
  base::rx::action("SPUserAndNotificationChannel.OrganizationSwitch", [&] {
    userList().setIsLoading(true);
    userList().setLoadingProgress(0.0);
    userList().setError(std::nullopt);
    channelList().setIsLoading(true);
    channelList().setLoadingProgress(0.0);
    channelList().setError(std::nullopt);
  });
  std::weak_ptr<KarvoDataSyncer> weak = weak_from_this();
  // The label is copied for the log alone. The start looks the organization up again, so after
  // another change in the meantime it serves the one that is current then. The conditions are
  // tested again too, as the login may have ended during the delay.
  switchTimer_ = scheduler().after(kSwitchStartDelay, [weak, label] {
    auto self = std::static_pointer_cast<SPUserAndNotificationChannel>(weak.lock());
    if (!self || self->disposed()) return;
    if (self->_canRefresh()) {
      logger().syncer("Starting sync for new organization: " + label);
      self->_startSyncStrategy();
    } else {
      logger().syncer("Cannot start sync for new organization - conditions not met");
      // No sync will follow to end the loading state set before the delay, so it is ended here,
      // with the reason as the error.
      base::rx::action("SPUserAndNotificationChannel.OrganizationSwitch", [&] {
        self->userList().setIsLoading(false);
        self->userList().setError(std::string("Cannot start sync - conditions not met"));
        self->channelList().setIsLoading(false);
        self->channelList().setError(std::string("Cannot start sync - conditions not met"));
      });
    }
  });
}

// A start needs a login, an organization and its entry in the fleet's list, and these may arrive
// in any order, so each has a reaction that asks again. With the login first and the list still
// empty the conditions fail; when the list grows from 0 to 3, the third reaction asks again and
// the sync can start.
void SPUserAndNotificationChannel::_setupUserObserver() {
  _loginReaction.dispose();
  _loginReaction = base::rx::reaction([this] { return services_.session->isLoggedIn(); },
                                      [this](bool loggedIn) {
                                        if (loggedIn) {
                                          logger().syncer("User logged in, checking organization availability");
                                          _checkAndStartSync();
                                          return;
                                        }
                                        logger().syncer("User logged out, stopping sync");
                                        // The timers go on while a kiosk session remains. When
                                        // this fires at installation with nobody logged in, there
                                        // is nothing to cancel yet.
                                        if (!services_.session->isKioskLoggedIn()) {
                                          logger().syncer("Kiosk user logged out, stopping sync");
                                          stopSyncStrategy();
                                        }
                                      },
                                      {.fireImmediately = true});
  _userOrganizationReaction.dispose();
  // Not fired at installation: the login reaction above has already made the check for the user
  // present at that moment.
  _userOrganizationReaction =
      base::rx::reaction([this] { return firstTokenUserOrganization(); },
                         [this](std::optional<std::string> label) {
                           if (!label || !services_.session->isLoggedIn()) return;
                           logger().syncer("User changed to: " + *label + ", checking sync availability");
                           _checkAndStartSync();
                         });
  _organizationCountReaction.dispose();
  // The watched value is the length, so a list replaced by another of the same length gives the
  // same value.
  _organizationCountReaction =
      base::rx::reaction([this] { return services_.fleet->organizationList().size(); },
                         [this](std::size_t count) {
                           if (count == 0 || !services_.session->isLoggedIn()) return;
                           logger().syncer("Organization list updated, checking sync availability");
                           _checkAndStartSync();
                         },
                         {.fireImmediately = true});
}

void SPUserAndNotificationChannel::_setupOrganizationObserver() {
  using Pair = std::optional<std::pair<std::string, std::optional<std::string>>>;
  // The two reactions share the work: a new label is a switch, which clears both lists and starts
  // after a delay, while a new address under the same label restarts the sync at once through
  // triggerSync.
  _organizationReaction.dispose();
  _organizationReaction = base::rx::reaction(
      [this]() -> std::optional<std::string> {
        auto organization = services_.currentOrganization->currentOrganization();
        if (!organization) return std::nullopt;
        return organization->organizationLabel();
      },
      [this](std::optional<std::string> label) {
        // Going to no organization leaves the lists and the timers as they are; the next label
        // brings the switch.
        if (!label) return;
        logger().syncer("Organization changed to: " + *label);
        OrganizationSwitch();
      });
  _organizationApiUrlReaction.dispose();
  _organizationApiUrlReaction = base::rx::reaction(
      [this]() -> Pair {
        auto organization = services_.currentOrganization->currentOrganization();
        if (!organization) return std::nullopt;
        return std::make_pair(organization->organizationLabel(), organization->apiInstanceUrl());
      },
      [this](Pair value) {
        if (!value) {
          // Forgotten so that an organization chosen again later is not compared with the address
          // it had before.
          lastLabel_.reset();
          lastUrl_.reset();
          return;
        }
        const auto& [label, url] = *value;
        // Three cases. "a" at address 1 then "a" at address 2: same label, both addresses known
        // and different, so the sync restarts. "a" then "b": the labels differ, so the pair is
        // just remembered and the other reaction does the switch. "a" without an address then with
        // one: there is nothing to compare, so it is just remembered.
        if (lastLabel_ == label && lastUrl_ && url && *lastUrl_ != *url) {
          logger().user("🔄 [SPUser] API URL changed for org \"" + label + "\": " + *lastUrl_ + " → " + *url);
          logger().user("🔄 [SPUser] Reloading users and notifications...");
          triggerSync();
        }
        lastLabel_ = label;
        lastUrl_ = url;
      });
}

// ---- syncs ----

base::async::Task<void> SPUserAndNotificationChannel::performFullSync() { return _performFullSync(); }

// True means the core engine, false the OpenAPI one, none neither. The first two tests want the
// client to fit the migration state; the next two accept a client that fits the instance's own
// type, so an OpenAPI instance on the broker address still gets false for a migrated organization.
// Each test includes the client held, which the std::get in the fetch engines relies on. With
// none, the caller goes on with an empty result.
std::optional<bool> SPUserAndNotificationChannel::coreEngine(const ObservableOrganization& organization) const {
  const bool open = std::holds_alternative<std::shared_ptr<ulvi_api::Swagger>>(api().client);
  const bool core = std::holds_alternative<std::shared_ptr<ulvi_api::SwaggerUlvicore>>(api().client);
  const bool migrated = organization.orgIsMigrated();
  if (!migrated && open) return false;
  if (migrated && core) return true;
  if (api().type == ULVIAPIType::OpenAPI && open) return false;
  if (api().type == ULVIAPIType::UlviCore && core) return true;
  return std::nullopt;
}

base::async::Task<void> SPUserAndNotificationChannel::_performFullSync() {
  // The task may be detached, so it keeps the syncer alive itself. This has to be taken before the
  // first suspension and declared before the Running guard, whose destructor still uses a member
  // list.
  auto keep = shared_from_this();
  logger().syncer("🔵 [FULL_SYNC] _performFullSync called");
  if (!_canRefresh()) {
    logger().syncer("🔵 [FULL_SYNC] Cannot perform full sync - conditions not met");
    co_return;
  }
  if (!_shouldExecuteSyncer()) {
    logger().syncer(
        "🔵 [FULL_SYNC] Skipping full sync - syncer not appropriate for current organization migration status");
    co_return;
  }
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization) {
    logger().syncer("🔵 [FULL_SYNC] No organization available for sync");
    co_return;
  }
  // Counted from here, the wait below included, until this sync ends however it ends.
  struct Running {
    // The list may hold a label twice, for instance when triggerSync starts a second full sync
    // during the first. Each guard removes one entry, so ["a", "a"] becomes ["a"] and "a" still
    // counts as running until the second one ends.
    std::vector<std::string>& list;
    std::string label;
    ~Running() {
      if (auto it = std::find(list.begin(), list.end(), label); it != list.end()) list.erase(it);
    }
  } running{runningFullSyncs_, organization->organizationLabel()};
  runningFullSyncs_.push_back(running.label);
  {
    auto knowing = servingKnownAndDue(organization);
    if (!co_await std::move(knowing)) {
      logger().syncer(
          "🔵 [FULL_SYNC] Skipping full sync - syncer not appropriate for current organization migration status");
      co_return;
    }
  }
  logger().syncer("🔵 [FULL_SYNC] Starting full sync of all users and notification channels from " + kindText() +
                  " for " + organization->organizationLabel());
  // A load already announced, as by OrganizationSwitch, keeps its progress; it goes back to 0 only
  // when the loading state begins here.
  base::rx::action("SPUserAndNotificationChannel.startFullSync", [&] {
    if (!userList().isLoading()) {
      userList().setIsLoading(true);
      userList().setLoadingProgress(0.0);
    }
    if (!channelList().isLoading()) {
      channelList().setIsLoading(true);
      channelList().setLoadingProgress(0.0);
    }
  });

  Fetched fetched;
  std::exception_ptr failure;
  try {
    const auto engine = coreEngine(*organization);
    if (engine && *engine) {
      auto fetch = fetchCore(std::nullopt);
      fetched = co_await std::move(fetch);
    } else if (engine) {
      auto fetch = fetchOpenApi(std::nullopt);
      fetched = co_await std::move(fetch);
    }
  } catch (...) {
    // Kept for later because the disposed check must come first: requests cancelled by dispose()
    // also arrive here as a failure, and they must not show up as an error in the successor's
    // lists.
    failure = std::current_exception();
  }
  if (disposed()) {
    // Disposed during the fetch (a restart of the syncers), its requests cancelled: the lists and their loading
    // state are its successor's, whose own full sync ends them.
    logger().syncer("🔵 [FULL_SYNC] Disposed during the full sync from " + kindText() + ", nothing merged");
    co_return;
  }
  // The lists keep the rows they had, and the timers are not touched, so the next period tries
  // again.
  if (failure) {
    const std::string text = what(failure);
    logger().syncer("Error processing source " + kindText() + ": " + text);
    base::rx::action("SPUserAndNotificationChannel.failFullSync", [&] {
      userList().setError("Error during sync: " + text);
      userList().setIsLoading(false);
      channelList().setError("Error during sync: " + text);
      channelList().setIsLoading(false);
    });
    co_return;
  }
  // An empty result is not merged, so an answer without users does not empty the store. The count
  // is taken before the move, since the size of the moved vector can no longer be relied on.
  if (!fetched.users.empty()) {
    const auto count = fetched.users.size();
    _mergeUsersFromShortPolling(std::move(fetched.users));
    logger().syncer("Full sync completed: " + std::to_string(count) + " users (merged with existing SSE users)");
  }
  if (!fetched.channels.empty()) {
    const auto count = fetched.channels.size();
    _mergeNotificationChannelsFromShortPolling(std::move(fetched.channels));
    logger().syncer("Full sync completed: " + std::to_string(count) +
                    " notification channels (merged with existing complete data)");
  }
  if (!fetched.invitations.empty()) {
    // One entry per invitation, the first one kept.
    std::vector<InvitationPtr> unique;
    // Compares each invitation with those kept so far, in the order received: ids 7, 3, 7 give 7,
    // 3. The pointers must not be null. The cost grows with the square of the number: 100
    // different ids take 4,950 comparisons.
    for (auto& invitation : fetched.invitations) {
      bool seen = false;
      for (const auto& u : unique) seen = seen || u->id() == invitation->id();
      if (!seen) unique.push_back(std::move(invitation));
    }
    const auto count = unique.size();
    userList().updateInvitationsFromSP(std::move(unique));
    logger().syncer("Full sync completed: " + std::to_string(count) + " invitations");
  }
  // Reached also when nothing was fetched, so the loading state ends in that case too. The error
  // of an earlier failed sync is cleared here.
  base::rx::action("SPUserAndNotificationChannel.endFullSync", [&] {
    userList().setIsLoading(false);
    userList().setLoadingProgress(1.0);
    userList().setError(std::nullopt);
    channelList().setIsLoading(false);
    channelList().setLoadingProgress(1.0);
    channelList().setError(std::nullopt);
  });
}

// A quiet counterpart of _performFullSync: it sets neither the loading state nor an error, and it
// is not entered in runningFullSyncs_, so it does not hold back a full sync.
base::async::Task<void> SPUserAndNotificationChannel::_updateRecentUsers() {
  auto keep = shared_from_this();
  if (!_canRefresh()) {
    logger().syncer("Cannot update recent users - conditions not met");
    co_return;
  }
  if (!_shouldExecuteSyncer()) {
    logger().syncer("Skipping recent update - syncer not appropriate for current organization migration status");
    co_return;
  }
  logger().syncer("Updating recent users and notification channels (last 7 days) from " + kindText());
  // The start of the window is fixed before the wait below, so a long wait makes it reach further
  // back and leaves no gap.
  const auto now = base::sys::Clock::current().now();
  const wire::DateTime since{
      std::chrono::duration_cast<std::chrono::microseconds>((now - kRecentWindow).time_since_epoch()).count(), true};
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization) {
    logger().syncer("No organization available for recent sync");
    co_return;
  }
  {
    auto knowing = servingKnownAndDue(organization);
    if (!co_await std::move(knowing)) {
      logger().syncer("Skipping recent update - syncer not appropriate for current organization migration status");
      co_return;
    }
  }
  Fetched fetched;
  std::exception_ptr failure;
  try {
    const auto engine = coreEngine(*organization);
    if (engine && *engine) {
      auto fetch = fetchCore(since);
      fetched = co_await std::move(fetch);
    } else if (engine) {
      auto fetch = fetchOpenApi(since);
      fetched = co_await std::move(fetch);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (disposed()) co_return;  // disposed during the fetch, its requests cancelled: its successor's turn
  // A failure is only logged. Fetched is assigned on success alone, so after a failure its lists
  // are empty and the updates below are skipped.
  if (failure) logger().syncer("Error processing source " + kindText() + ": " + what(failure));
  if (!fetched.users.empty()) {
    const auto count = fetched.users.size();
    userList().updateRecentUsersFromSP(std::move(fetched.users));
    logger().syncer("Recent update completed: " + std::to_string(count) + " users");
  }
  if (!fetched.channels.empty()) {
    const auto count = fetched.channels.size();
    channelList().updateRecentNotificationChannelsFromSP(std::move(fetched.channels));
    logger().syncer("Recent update completed: " + std::to_string(count) + " notification channels");
  }
  // The invitation requests take no since, so this is the server's list as a whole even in a
  // recent update.
  if (!fetched.invitations.empty()) {
    const auto count = fetched.invitations.size();
    userList().updateRecentInvitationsFromSP(std::move(fetched.invitations));
    logger().syncer("Recent update completed: " + std::to_string(count) + " invitations");
  }
}

// Both conditions are needed: the timers armed and a running full sync with the current label. A
// sync for "a" still running after a switch to "b" does not hold back the one for "b".
bool SPUserAndNotificationChannel::fullSyncUnderWay() {
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization || !timersArmed()) return false;
  const std::string label = organization->organizationLabel();
  if (std::find(runningFullSyncs_.begin(), runningFullSyncs_.end(), label) == runningFullSyncs_.end()) return false;
  logger().syncer("Full sync already running for " + label + ", not started again");
  return true;
}

base::async::Task<bool> SPUserAndNotificationChannel::servingKnownAndDue(
    std::shared_ptr<ObservableOrganization> organization) {
  // Just the OpenAPI instance waits; the others go on at once. Its first check may have taken an
  // organization for not migrated before the core servers' fleet was known, so it repeats
  // _shouldExecuteSyncer after the wait. If the organization proves migrated, an instance that is
  // not on the broker address then answers false and leaves the work to the one that is.
  if (api().type != ULVIAPIType::OpenAPI) co_return true;
  auto keep = shared_from_this();
  // Named: g++ 12 destroys a braced coroutine argument twice.
  ServingWaitLog lines{[](const std::string& line) { logger().syncer(line); },
                       "⏳ Waiting for the core servers' fleet before asking for the users",
                       "⏱️ Core servers' fleet still unanswered, users asked without it"};
  auto knowing = _untilServingKnown(std::move(organization), std::move(lines));
  if (!co_await std::move(knowing)) co_return false;
  co_return _shouldExecuteSyncer();
}

// ---- fetch engines ----

base::async::Task<SPUserAndNotificationChannel::Fetched> SPUserAndNotificationChannel::fetchCore(
    std::optional<wire::DateTime> since) {
  auto keep = shared_from_this();
  Fetched out;
  // Throws if another client is held, so this engine must be entered only when coreEngine answered
  // true. The copied pointer keeps the client alive across the suspensions.
  const auto client = std::get<std::shared_ptr<ulvi_api::SwaggerUlvicore>>(api().client);
  const std::string prefix = since ? "UlviCore recent fetch" : "UlviCore fetch";
  // The loop has no end condition: it is left by a successful return or by rethrowing the last
  // failure. The pause after attempt k is 2000 * k ms, so 2 s after the first and 4 s after the
  // second; after the last attempt there is none.
  for (int k = 1;; ++k) {
    // Each attempt starts over: what a failed attempt appended is not kept twice.
    out.clear();
    std::int64_t characters = 0;
    std::exception_ptr failure;
    try {
      // Read as text and decoded on a worker, record by record, so that one unreadable record does not lose
      // the others: 2.4 MB for 5,000 users, parsed on the loop it held it up to 29 ms.
      auto usersTask = startRequest([&] { return client->client()->call<rest::answer::Text>("GET", "/user"); });
      auto users = co_await std::move(usersTask);
      // A refused answer fails the attempt: merging a partial fetch would look like a complete one.
      if (!users.isSuccessful()) throw RefusedAnswer("GET /user", users.statusCode());
      {
        std::string text = users.body ? std::move(*users.body) : std::move(users.bodyString);
        // Both counters need the size before the text is moved into the worker's lambda below.
        characters += static_cast<std::int64_t>(text.size());
        setReceived_total(received_total() + static_cast<std::int64_t>(text.size()));
        // The worker gets the text, the label and the log switch as values and does not capture
        // this, so it reads no store or syncer state off the loop. The log lines come back with
        // the answer and are written here.
        const auto reader = _getCurrentOrganizationWithFallback();
        std::optional<std::string> label;
        if (reader) label = reader->organizationLabel();
        const bool withLines = logger().isCategoryEnabled("SYNCER");
        auto reading =
            base::async::runInBackground([text = std::move(text), label, since,
                                          withLines] { return _readUlviCoreUsers(text, label, since, withLines); },
                                         scheduler());
        CoreUserAnswer answer = co_await std::move(reading);
        if (!since) logger().syncer("UlviCore API returned " + std::to_string(answer.total) + " total users");
        for (const auto& line : answer.lines) logger().syncer(line);
        const std::size_t count = answer.records.size();
        // Taken once for all turns and passed by pointer, so it has to stay in this scope until
        // the last turn. What changes in the store during the yields is not seen in it.
        const auto held = _heldUsersByOid();
        // Works in slices and yields before each but the first, so that a long list does not hold
        // up the loop. If a turn were 200 records, 450 would start at 0, 200 and 400, and the last
        // slice would be asked for up to 600: the end may lie past the last record, and the callee
        // has to cap it.
        for (std::size_t from = 0; from < count; from += kUsersPerTurn) {
          if (from > 0) co_await base::async::yieldOnce(scheduler());
          _processUlviCoreUsers(answer.records, out.users, from, from + kUsersPerTurn, &held);
        }
        logger().syncer("UlviCore user processing: " + std::to_string(answer.processed) + " processed, " +
                        std::to_string(count) + " added to store for org: " + label.value_or("null"));
      }
      // Looked up again because it may have changed during the awaits. With none left, the
      // channels and invitations are skipped and the attempt still succeeds with the users.
      const auto organization = _getCurrentOrganizationWithFallback();
      if (organization) {
        const std::string label = organization->organizationLabel();
        if (!since)
          logger().syncer("After filtering, " + std::to_string(out.users.size()) + " users remain for organization " +
                          label);
        auto channelsTask = startRequest([&] {
          return client->client()->call<rest::answer::RawJson>("GET", "/org_notifications/{orgId}", {{"orgId", label}});
        });
        auto channels = co_await std::move(channelsTask);
        if (!channels.isSuccessful()) throw RefusedAnswer("GET /org_notifications", channels.statusCode());
        {
          characters += static_cast<std::int64_t>(channels.bodyString.size());
          setReceived_total(received_total() + static_cast<std::int64_t>(channels.bodyString.size()));
          const Json* list = dataList(channels.body);
          // An answer without a data list counts as no channels, whereas a missing user list in
          // fetchOpenApi fails the attempt.
          _processUlviCoreNotifications(list ? *list : Json::array(), out.channels, since);
        }
        // Asked only for a role that may read them: the server refuses the others, once per sync and attempt.
        if (services_.mayReadInvitations()) {
          // Has a handler of its own so that a failed invitation request costs neither the users
          // and channels already read nor another attempt. A refused answer is passed over in the
          // same way.
          try {
            auto invitationsTask = startRequest([&] {
              return client->client()->call<rest::answer::RawJson>("GET", "/user/invitation", {},
                                                                   {{"organizationLabel", label}});
            });
            auto invitations = co_await std::move(invitationsTask);
            if (invitations.isSuccessful())
              if (const Json* list = dataList(invitations.body)) _processUlviCoreInvitations(*list, out.invitations);
          } catch (const std::exception& e) {
            logger().syncer("Error fetching UlviCore invitations: " + std::string(e.what()));
          }
        }
      }
      // Added once per successful attempt, while the byte total grows with each answer read, those
      // of attempts that fail later included.
      setReceived_count(received_count() + static_cast<std::int64_t>(out.users.size() + out.channels.size()));
      setSp_last(base::sys::Clock::current().now());
      logger().syncer(prefix + " completed: " + std::to_string(out.users.size()) + " users, " +
                      std::to_string(out.channels.size()) + " notifications, " + std::to_string(characters) + " bytes");
      co_return out;
    } catch (...) {
      // A coroutine may not co_await inside a catch handler, so the exception is carried out of it
      // and the pause takes place below.
      failure = std::current_exception();
    }
    // Disposed (a restart of the syncers), its requests were cancelled: nothing to try again.
    if (disposed()) std::rethrow_exception(failure);
    logger().syncer(prefix + " attempt " + std::to_string(k) + " failed: " + what(failure));
    if (k >= kAttempts) std::rethrow_exception(failure);
    co_await base::async::delay(base::async::Millis(2000 * k), {}, scheduler());
  }
}

base::async::Task<SPUserAndNotificationChannel::Fetched> SPUserAndNotificationChannel::fetchOpenApi(
    std::optional<wire::DateTime> since) {
  auto keep = shared_from_this();
  Fetched out;
  // The counterpart of the std::get in fetchCore: it holds only when coreEngine answered false.
  const auto client = std::get<std::shared_ptr<ulvi_api::Swagger>>(api().client);
  const std::string prefix = since ? "OpenAPI recent fetch" : "OpenAPI fetch";
  for (int k = 1;; ++k) {
    out.clear();
    std::exception_ptr failure;
    try {
      // One request serves the users and the channels, both taken from its rows by
      // _processOpenApiData. It is the same for a full and a recent fetch; since goes to the
      // processing of the rows, not to the server.
      auto usersTask = startRequest([&] { return client->userGet(std::nullopt); });
      auto users = co_await std::move(usersTask);
      if (!users.isSuccessful()) throw RefusedAnswer("GET /user", users.statusCode());
      // Measured on the parsed body written out again, so the number can differ from the bytes
      // that were transferred.
      const std::string text = users.body ? users.body->dump() : std::string();
      const auto characters = static_cast<std::int64_t>(text.size());
      setReceived_total(received_total() + characters);
      // Points into users.body, so the answer must stay alive until the last turn, yields
      // included.
      const Json* list = dataList(users.body);
      // Only a missing list fails the attempt; an empty one is a valid answer with no users.
      if (!list) throw std::runtime_error("OpenAPI user answer has no data list");
      // The second condition makes the body run once for an empty list: from is 0, the row
      // processing is called for the first range, then from becomes kUsersPerTurn and both
      // conditions fail. As in fetchCore, the end of the last range may lie past the list.
      for (std::size_t from = 0; from < list->size() || from == 0; from += kUsersPerTurn) {
        if (from > 0) co_await base::async::yieldOnce(scheduler());
        _processOpenApiData(*list, out.users, out.channels, since, from, from + kUsersPerTurn);
      }
      // As on the core server: only a role that may read the invitations asks for them.
      if (const auto organization = services_.mayReadInvitations() ? _getCurrentOrganizationWithFallback() : nullptr) {
        // As in fetchCore, a failure here is logged and the users and channels already read are
        // kept.
        try {
          auto invitationsTask =
              startRequest([&] { return client->userInvitationGet(organization->organizationLabel()); });
          auto invitations = co_await std::move(invitationsTask);
          if (invitations.isSuccessful())
            if (const Json* rows = dataList(invitations.body)) _processOpenApiInvitations(*rows, out.invitations);
        } catch (const std::exception& e) {
          logger().syncer("Error fetching OpenAPI invitations: " + std::string(e.what()));
        }
      }
      setReceived_count(received_count() +
                        static_cast<std::int64_t>(out.users.size() + out.channels.size() + out.invitations.size()));
      setSp_last(base::sys::Clock::current().now());
      logger().syncer(prefix + " completed: " + std::to_string(out.users.size()) + " users, " +
                      std::to_string(out.channels.size()) + " notifications, " + std::to_string(characters) + " bytes");
      co_return out;
    } catch (...) {
      failure = std::current_exception();
    }
    // Disposed (a restart of the syncers), its requests were cancelled: nothing to try again.
    if (disposed()) std::rethrow_exception(failure);
    logger().syncer(prefix + " attempt " + std::to_string(k) + " failed: " + what(failure));
    if (k >= kAttempts) std::rethrow_exception(failure);
    // The same growing pause as in fetchCore, placed after the handler for the same reason.
    co_await base::async::delay(base::async::Millis(2000 * k), {}, scheduler());
  }
}

}  // namespace ulvi::syncer
