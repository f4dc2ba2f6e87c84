/*
 * Decides which home screen is shown and carries out the move of a kiosk to another organization.
 * The session's accounts and flags are reduced to a row number, and the row to a screen choice.
 * start() installs two reactions on these: one sends a newly logged-in maker administrator to the
 * organization selector, the other starts the automatic configuration or refuses the user when the
 * client screen appears. The automatic and the manual move share retarget(), which reports its
 * outcome as a snack and logs out after a success. Work started by a reaction is posted to the
 * scheduler, and coroutines hold the store alive until they finish.
 */
#include "tevra/presentation/features/home/store/home_screen_store.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/home/store/home_session.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::home {

namespace {

void logUser(const std::string& message) { ulvi::Logger::instance().user(message); }
void logUserError(const std::string& message, ulvi::LogError error = {}) {
  ulvi::Logger::instance().userError(message, std::move(error));
}

// Used for log lines: "a" and "b" give "[a, b]", and an empty list gives "[]".
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return "[" + out + "]";
}

// The leading false marks a failure. The details stay empty here; retarget() adds them when every
// instance has failed.
HomeSnack errorSnack(std::string key, std::vector<std::pair<std::string, std::string>> values = {}) {
  return HomeSnack{false, std::move(key), std::move(values), {}};
}

}  // namespace

// The store must live in a shared_ptr, since its methods call weak_from_this() and
// shared_from_this(). For the same reason the reactions are set up in start() and not in the
// constructor, where no shared_ptr exists yet.
std::shared_ptr<HomeScreenStore> HomeScreenStore::create(Options options) {
  return std::shared_ptr<HomeScreenStore>(new HomeScreenStore(std::move(options)));
}

HomeScreenStore::HomeScreenStore(Options options)
    : options_(std::move(options)),
      scheduler_(options_.scheduler ? options_.scheduler : &base::async::Scheduler::current()),
      choice_([this] { return computeChoice(); }, "HomeScreenStore.choice") {
  // row() calls this function without testing it, so an empty option has to be replaced here.
  if (!options_.isLinuxKiosk) options_.isLinuxKiosk = [] { return ulvi::KarvoApp::isLinuxKiosk(); };
}

HomeScreenStore::~HomeScreenStore() = default;

bool HomeScreenStore::hasKioskAccount() const { return options_.session->kioskUser() != nullptr; }

// True only when a kiosk account exists and still carries the maker's label. An account without a
// label compares unequal and counts as configured.
bool HomeScreenStore::kioskNeedsConfiguration() const {
  const auto kiosk = options_.session->kioskUser();
  return kiosk && kiosk->organizationLabel() == std::string(kMakerOrganizationLabel);
}

std::optional<std::string> HomeScreenStore::kioskOrganizationLabel() const {
  const auto kiosk = options_.session->kioskUser();
  return kiosk ? kiosk->organizationLabel() : std::nullopt;
}

std::optional<std::string> HomeScreenStore::userOrganizationLabel() const {
  const auto user = options_.session->user();
  return user ? user->organizationLabel() : std::nullopt;
}

// Rows 1 to 3 are a kiosk still to be configured: nobody signed in, a maker administrator, or
// another user. Rows 4 to 6 are the rest: no maker administrator, one just logged in, or one from
// before. The kiosk test comes first, so a new maker administrator on an unconfigured kiosk gets
// row 2 and not row 5, and is not sent to the selector while that lasts.
int HomeScreenStore::row() const {
  const auto& s = *options_.session;
  const bool loggedIn = s.isLoggedIn();
  const bool makerAdmin = loggedIn && s.isKarvoAdmin();
  if (options_.isLinuxKiosk() && s.isKioskLoggedIn() && kioskNeedsConfiguration()) {
    if (!loggedIn) return 1;
    return makerAdmin ? 2 : 3;
  }
  if (!makerAdmin) return 4;
  return s.isNewLogin() ? 5 : 6;
}

HomeScreenChoice HomeScreenStore::computeChoice() const {
  switch (row()) {
    case 1:
      return HomeScreenChoice::adminInvitation;
    case 2:
      return options_.session->kioskUser() ? HomeScreenChoice::organizationChange : HomeScreenChoice::kioskView;
    case 3:
      // Row 3 rests on the login flag and does not look at user() itself, so the account is
      // checked here, with the plain kiosk view as fallback.
      return options_.session->user() && options_.session->kioskUser() ? HomeScreenChoice::clientConfiguration
                                                                       : HomeScreenChoice::kioskView;
    default:
      return HomeScreenChoice::kioskView;
  }
}

void HomeScreenStore::start() {
  // A second call would install the reactions twice and double the navigation and the automatic
  // move.
  if (started_) return;
  started_ = true;
  std::weak_ptr<HomeScreenStore> weak = weak_from_this();
  // A maker administrator's first home screen after the login leads to the organization selector, once:
  // the flag is cleared at once, the navigation follows the frame.
  reactions_.push_back(
      base::rx::reaction([this] { return row() == 5; },
                         [this, weak](bool newAdminLogin) {
                           if (!newAdminLogin) return;
                           // Clearing the flag turns row 5 into row 6, so the condition becomes
                           // false and the early return above handles the change that follows.
                           options_.session->clearNewLoginFlag();
                           // The task holds the store weakly: if the store goes before the
                           // scheduler runs it, nothing is navigated.
                           posted_.push_back(scheduler_->post([weak] {
                             auto self = weak.lock();
                             if (self && self->options_.navigate) self->options_.navigate(kOrganizationSelectorRoute);
                           }));
                         },
                         {.fireImmediately = true, .name = "HomeScreenStore.organizationSelectorTrip"}));
  // fireImmediately covers a store that starts with the client screen already chosen; otherwise
  // only a later change to it would be noticed.
  reactions_.push_back(base::rx::reaction([this] { return choice() == HomeScreenChoice::clientConfiguration; },
                                          [this](bool shown) {
                                            if (shown) onClientConfigurationShown();
                                          },
                                          {.fireImmediately = true, .name = "HomeScreenStore.clientConfiguration"}));
}

void HomeScreenStore::onClientConfigurationShown() {
  const auto user = base::rx::untracked([&] { return options_.session->user(); });
  // A missing user or a missing role gives an empty optional, which equals neither role, so in
  // doubt the configuration is refused.
  const auto role = user ? user->role() : std::nullopt;
  const bool administrator = role == kAdminRole || role == kMedAdminRole;
  refused_.set(!administrator);
  if (!administrator) {
    // The servers would refuse the move too; the person leaves and the kiosk waits for an administrator.
    if (refusing_) return;
    // Keeps one refusal from being posted on top of another. refuseClient() clears it after the
    // logout, so the next user is judged afresh.
    refusing_ = true;
    posted_.push_back(scheduler_->post([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->refuseClient().detach();
    }));
    return;
  }
  if (clientConfigurationStarted_) return;
  // Unlike refusing_, this stays set after the run, so the screen appearing again does not start a
  // second automatic move.
  clientConfigurationStarted_ = true;
  // A user without a label yields an empty target, which retarget() rejects with its own message
  // before anything is sent.
  std::string target = user->organizationLabel().value_or(std::string());
  posted_.push_back(scheduler_->post([weak = weak_from_this(), target = std::move(target)] {
    if (auto self = weak.lock()) self->configureKioskToClientOrganization(target).detach();
  }));
}

base::async::Task<void> HomeScreenStore::refuseClient() {
  // Keeps the store alive across the await, even if the last outside owner lets go during the
  // logout.
  auto self = shared_from_this();
  logUserError("HomeScreen: Kiosk configuration refused, the user is not an administrator of its organization");
  snack(errorSnack("tevra.home.configuration_needs_admin"));
  try {
    co_await options_.session->logout();
  } catch (const std::exception& e) {
    logUserError("HomeScreen: Error logging out a user who may not configure the kiosk", e);
  }
  // Also reached when the logout throws a std::exception, since the catch above only logs it.
  refusing_ = false;
}

base::async::Task<void> HomeScreenStore::configureKioskToClientOrganization(std::string target) {
  return retarget(Form::automatic, std::move(target));
}

base::async::Task<void> HomeScreenStore::changeKioskOrganization(std::string target) {
  // A second request is dropped, not queued. retarget() sets the flag before it first suspends, so
  // two manual moves cannot overlap. peek() reads the flag without subscribing to it.
  if (changing_.peek()) {
    logUser("HomeScreen: Organization change already running, ignoring the change to " + target);
    co_return;
  }
  co_await retarget(Form::manual, std::move(target));
}

base::async::Task<void> HomeScreenStore::logoutAdmin() {
  auto self = shared_from_this();
  co_await options_.session->logout();
}

void HomeScreenStore::snack(HomeSnack message) const {
  // Without a listener the message is dropped; the log entries are then the only trace.
  if (snackListener_) snackListener_(message);
}

// Tries the kiosk's instances in turn until one accepts the new organization. Failures end in a
// snack, not in an exception to the caller, as long as what is thrown derives from std::exception.
base::async::Task<void> HomeScreenStore::retarget(Form form, std::string target) {
  auto self = shared_from_this();
  const bool manual = form == Form::manual;
  auto& session = *options_.session;
  logUser(std::string(manual ? "HomeScreen: Starting kiosk organization change to: "
                             : "HomeScreen: Starting client kiosk configuration to: ") +
          target);
  // Resets the running flag on every way out, early co_return and exception included, so the
  // buttons cannot stay locked. It is declared after `self`, hence destroyed before it, while the
  // observable still exists. For the automatic move the pointer stays null and the flag is left
  // alone.
  struct Running {
    base::rx::Observable<bool>* flag;
    ~Running() {
      if (flag) flag->set(false);
    }
  } running{nullptr};
  if (manual) {
    changing_.set(true);
    running.flag = &changing_;
  } else if (target.empty()) {
    logUserError("HomeScreen: Target organization is empty for client configuration");
    snack(errorSnack("tevra.home.error_no_target"));
    co_return;
  }
  try {
    if (manual && !base::rx::untracked([&] { return session.hasOrganization(target); })) {
      // Gone from the list since it was picked: nothing is sent.
      logUserError("HomeScreen: Target organization " + target + " is no longer in the organization list");
      snack(errorSnack("tevra.home.error_organization_not_found", {{"organization", target}}));
      co_return;
    }
    if (!base::rx::untracked([&] { return session.hasPrimaryUserJwt(); })) {
      if (!manual) logUserError("HomeScreen: User JWT not found in client configuration");
      snack(errorSnack("tevra.home.error_token_not_found"));
      co_return;
    }
    if (manual) {
      // The URLs only: the tokens themselves are never logged.
      logUser("HomeScreen: Available user JWT URLs: " +
              joined(base::rx::untracked([&] { return session.userJwtUrls(); })));
      logUser("HomeScreen: Available kiosk JWT URLs: " +
              joined(base::rx::untracked([&] { return session.kioskJwtUrls(); })));
    }
    // A local copy of the list, so the loop is not disturbed if the session's tokens change during
    // an await.
    const auto instances = base::rx::untracked([&] { return session.kioskJwtUrls(); });
    logUser("HomeScreen: Available kiosk instances: " + joined(instances));
    if (instances.empty()) {
      snack(errorSnack("tevra.home.error_no_kiosk_instances"));
      co_return;
    }
    bool anySucceeded = false;
    std::vector<std::string> details;
    // With three instances where the first has no kiosk user, the second fails and the third
    // succeeds, the first is skipped, the second adds a detail and the third ends the loop. The
    // result is then the success snack, and the detail is seen only in the log.
    for (const auto& instance : instances) {
      const auto kiosk = base::rx::untracked([&] { return session.kioskUserFor(instance); });
      if (!kiosk) {
        logUser("HomeScreen: No kiosk user found for instance " + instance + ", skipping");
        continue;
      }
      const std::string username = kiosk->username().value_or(std::string());
      logUser("HomeScreen: Processing instance " + instance + " with kiosk user " + username +
              " (OID: " + kiosk->oid().value_or("null") + ")");
      ulvi::usecase::UpdateKioskDefaultOrganizationParams params;
      params.kioskEmail = username;
      params.kioskOid = kiosk->oid();
      params.organizationLabel = target;
      params.instanceUrl = instance;
      logUser("HomeScreen: Executing UpdateKioskDefaultOrganizationUseCase for " + instance + "...");
      const auto result = co_await session.updateKioskDefaultOrganization(std::move(params));
      logUser("HomeScreen: API call completed for " + instance + ". Success: " + (result.success ? "true" : "false"));
      if (result.success) {
        logUser(manual ? "HomeScreen: Successfully changed kiosk organization to " + target + " for " + instance
                       : "HomeScreen: Successfully configured kiosk to " + target + " for " + instance);
        anySucceeded = true;
        // Every server was asked by that one call: asking again per instance would only repeat the move.
        break;
      }
      // The specific error is preferred; the general message stands in when there is none.
      std::string detail = "Instance " + instance + ": " + result.error.value_or(result.message);
      logUserError("HomeScreen: Failed for " + instance + ": " + detail);
      details.push_back(std::move(detail));
    }
    if (anySucceeded) {
      logUser("HomeScreen: At least one instance updated successfully");
      snack(HomeSnack{true,
                      manual ? "tevra.home.organization_changed" : "tevra.home.kiosk_configured",
                      {{"organization", target}},
                      {}});
      // Only a success ends the session. After a failure the user stays signed in and can try
      // again.
      co_await session.logout();
    } else {
      // Also the outcome when every instance was skipped for want of a kiosk user; the details are
      // then empty.
      logUserError("HomeScreen: All instances failed");
      HomeSnack failure =
          errorSnack(manual ? "tevra.home.error_change_all_failed" : "tevra.home.error_configure_all_failed");
      failure.details = std::move(details);
      snack(std::move(failure));
    }
  } catch (const std::exception& e) {
    // An exception, unlike a result marked as failed, stops the loop: the remaining instances are
    // not tried, and the details gathered so far are not shown.
    logUserError(
        manual ? "HomeScreen: Error changing kiosk organization" : "HomeScreen: Error configuring kiosk for client", e);
    snack(errorSnack("tevra.home.error_exception", {{"error", e.what()}}));
  }
}

}  // namespace tevra::home
