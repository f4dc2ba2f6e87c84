// The session state every flow of the user session store shares.

#include "ulvi_common/domain/store/auth/user_store_session.h"

#include <exception>
#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/constants/ulviconsts.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_filter_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/customization_statuses_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/notification_channel_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/user_list_store_session_interface.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::user_store_parts {

namespace {

SessionState::Deps withTokenStore(SessionState::Deps deps) {
  if (!deps.tokenStore) deps.tokenStore = di::ServiceLocator::current().get<TokenStore>();
  return deps;
}

}  // namespace

SessionState::SessionState(Deps deps)
    : loginFuture(UserStore::emptyLoginResponse(), "_UserStore.loginFuture"),
      isLoggedIn_([this] { return !tokenStore().users().empty(); }, "_UserStore.isLoggedIn"),
      isKioskLoggedIn_([this] { return !tokenStore().kioskUsers().empty(); }, "_UserStore.isKioskLoggedIn"),
      userForCurrentOrganization_(
          [this]() -> std::shared_ptr<User> {
            try {
              auto fleet = fleetStore();
              auto organization = fleet ? fleet->currentOrganization() : nullptr;
              if (!organization) {
                Logger::instance().user("[UserStore] No current organization, using first user");
                return user();
              }
              auto url = organization->apiInstanceUrl();
              if (!url) {
                Logger::instance().user("[UserStore] No apiInstanceUrl for org " + organization->organizationLabel() +
                                        ", using first user");
                return user();
              }
              auto found = tokenStore().getUser(*url);
              if (!found) {
                // No fallback to another server's user: that user may hold other rights.
                Logger::instance().userError("[UserStore] No user found for API " + *url + " of org " +
                                             organization->organizationLabel());
              }
              return found;
            } catch (const std::exception& e) {
              Logger::instance().userError("[UserStore] Error getting userForCurrentOrganization", e);
              return user();
            }
          },
          "_UserStore.userForCurrentOrganization"),
      isLoading_([this] { return loginFuture.get().pending(); }, "_UserStore.isLoading"),
      isKarvoAdmin_(
          [this] {
            for (const auto& entry : tokenStore().users())
              if (hasRole(entry.second, "adminKarvo")) return true;
            return false;
          },
          "_UserStore.isKarvoAdmin"),
      isNurse_([this] { return hasRole(userForCurrentOrganization_.get(), "nurse"); }, "_UserStore.isNurse"),
      isAdmin_([this] { return hasRole(userForCurrentOrganization_.get(), "admin"); }, "_UserStore.isAdmin"),
      isMedAdmin_([this] { return hasRole(userForCurrentOrganization_.get(), "medAdmin"); }, "_UserStore.isMedAdmin"),
      isMedical_([this] { return hasRole(userForCurrentOrganization_.get(), "doctor"); }, "_UserStore.isMedical"),
      deps_(withTokenStore(std::move(deps))) {
  syncApiStatuses.setName("_UserStore.syncApiStatuses");
  syncApiStatuses.set(std::make_shared<const std::vector<base::json::Json>>());

  // A successful login shows in `success` for one pulse; changes within the pulse fold into one reset. Every
  // change counts (neverEqual): comparing with the value of the previous run would miss a success set again
  // right after the previous pulse ended, which then stayed true.
  base::rx::ReactionOptions<bool> pulse;
  pulse.delay = UserStore::kSuccessPulse;
  pulse.equals = base::rx::neverEqual;
  pulse.scheduler = deps_.scheduler;
  pulse.name = "_UserStore.successPulse";
  successReaction_ =
      base::rx::reaction([this] { return success.get(); }, [this] { success.set(false); }, std::move(pulse));
}

bool SessionState::linuxKiosk() const { return deps_.isLinuxKiosk ? deps_.isLinuxKiosk() : KarvoApp::isLinuxKiosk(); }

SourceKeys SessionState::serverKeys() const { return deps_.serverKeys ? deps_.serverKeys() : SourceKeys::current(); }

const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& SessionState::loggedInUsers() const {
  return tokenStore().users();
}

std::shared_ptr<User> SessionState::user() const {
  for (const auto& entry : tokenStore().users()) return entry.second;
  return nullptr;
}

std::shared_ptr<User> SessionState::kioskUser() const {
  for (const auto& entry : tokenStore().kioskUsers()) return entry.second;
  return nullptr;
}

bool SessionState::hasRole(const std::shared_ptr<User>& user, std::string_view roleKey) {
  if (!user || !user->role()) return false;
  auto code = ROLES.find(roleKey);
  return code && *user->role() == *code;
}

void SessionState::setSyncStep(std::string step, double progress) {
  base::rx::action("_UserStore.setSyncStep", [&] {
    syncCurrentStep.set(std::move(step));
    syncProgress.set(progress);
  });
}

std::string SessionState::syncApiStatusesText() const { return base::json::Json(*syncApiStatuses.peek()).dump(); }

void SessionState::setSyncApiStatuses(const std::vector<base::json::Json>& statuses) {
  base::rx::action("_UserStore.setSyncApiStatuses",
                   [&] { syncApiStatuses.set(std::make_shared<const std::vector<base::json::Json>>(statuses)); });
}

void SessionState::clearUserTokens() { tokenStore().clearUserSessions(); }

void SessionState::clearKioskTokens() { tokenStore().clearKioskSessions(); }

void SessionState::clearSessionStoreStep(int step) {
  base::rx::action("_UserStore.logout", [&] {
    switch (step) {
      case 0:
        if (auto s = fleetStore()) s->clearStore();
        break;
      case 1:
        if (auto s = deps_.alertStore.get()) s->clearAlerts();
        break;
      case 2:
        if (auto s = deps_.alertFilterStore.get()) s->clearFilters();
        break;
      case 3:
        if (auto s = deps_.notificationChannelStore.get()) s->clearNotifications();
        break;
      case 4:
        if (auto s = deps_.userList.get()) s->clearUsers();
        break;
      case 5:
        if (auto s = deps_.customizationStatuses.get()) s->clearCustomizationStatuses();
        break;
      default:
        break;
    }
  });
}

void SessionState::clearSessionStores(bool fleet) {
  if (fleet)
    if (auto s = fleetStore()) s->clearStore();
  if (auto s = deps_.alertStore.get()) s->clearAlerts();
  if (auto s = deps_.alertFilterStore.get()) s->clearFilters();
  if (auto s = deps_.notificationChannelStore.get()) s->clearNotifications();
}

// ---- change notifier ----

UserStore::ListenerId SessionState::addListener(std::function<void()> listener) {
  const UserStore::ListenerId id = nextListenerId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void SessionState::removeListener(UserStore::ListenerId id) { listeners_.erase(id); }

void SessionState::notifyListeners() {
  // A copy: a listener may remove itself or add another.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) {
    try {
      if (listener) listener();
    } catch (const std::exception& e) {
      Logger::instance().userError("[UserStore] Listener failed", e);
    }
  }
}

}  // namespace ulvi::user_store_parts
