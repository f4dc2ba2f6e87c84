// The impersonation by a maker administrator: the user session store's session opened with tokens another
// server minted for the administrator.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/impersonate_user_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/organization_summary.h"
#include "ulvi_common/domain/store/auth/user_store_login.h"
#include "ulvi_common/domain/store/auth/user_store_session.h"
#include "ulvi_common/domain/usecase/auth/save_login_status_use_case.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::user_store_parts {

namespace {

// Every impersonation line starts with the mask symbol.
std::string masked(std::string_view text) { return "\U0001F3AD " + std::string(text); }

// Formats names for the log: two names a and b give "[a, b]", and an empty list gives "[]".
std::string joined(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += names[i];
  }
  return out + "]";
}

}  // namespace

// The strings are taken by value because the coroutine suspends several times and references to a
// caller's strings might not last that long. Everything that can refuse the request comes before
// the first change to the session.
base::async::Task<void> LoginFlows::impersonate(std::string organizationLabel, std::string source,
                                                std::string username) {
  // No await stands between this test and the guard below, so no other flow can start in between
  // on the same thread. A refused call returns normally, and its caller sees no exception.
  if (sessionFlowRunning_) {
    smartPrint(masked("IMPERSONATE: A login or impersonation is running, this one is ignored"));
    co_return;
  }
  SessionFlowGuard flow(sessionFlowRunning_);
  smartPrint(masked("IMPERSONATE: starting for " + username + "@" + organizationLabel + " (source=" + source + ")"));
  // Only the maker's administrators may act as someone else; the check comes before any request.
  if (!base::rx::untracked([&] { return state_.isKarvoAdmin(); }))
    throw std::runtime_error("UserStore.impersonate: only a maker administrator may impersonate");
  // Checked while the administrator's session is still untouched, so a missing use case costs
  // nothing but the exception.
  auto useCase = deps_.impersonateUserUseCase.get();
  if (!useCase) throw std::runtime_error("UserStore.impersonate: no impersonation use case available");
  // Nothing changes when no server minted a token: the failure passes on from here.
  ImpersonateResult result = co_await useCase->execute(organizationLabel, source, username);

  try {
    // A std::exception from clearing the stores is logged and the impersonation goes on, since the
    // token exchange below does not depend on it.
    base::rx::action("_UserStore.impersonate", [&] { state_.clearSessionStores(); });
  } catch (const std::exception& e) {
    Logger::instance().userError("impersonate: error clearing stores", e);
  }

  // The administrator's own user tokens make way for the minted ones; other base URLs and the kiosk half stay.
  const SourceKeys keys = state_.serverKeys();
  // Clearing comes before writing because the minted set need not cover all three servers. If it
  // holds only a broker token, the logistic and openapi URLs end up without a user token instead
  // of keeping the administrator's. A server without a URL is skipped.
  base::rx::action("_UserStore.impersonate", [&] {
    for (const auto& url : {keys.broker, keys.logistic, keys.openapi}) {
      if (!url) continue;
      state_.tokenStore().clearUserJWT(*url);
      state_.tokenStore().clearUser(*url);
    }
    // Tokens lead and user records follow: a record is stored only if it is non-null and its URL
    // also has a token. A token without a matching record is still stored.
    for (const auto& [url, jwt] : result.jwts) {
      state_.tokenStore().setUserJWT(url, jwt);
      for (const auto& [userUrl, record] : result.users)
        if (userUrl == url && record) state_.tokenStore().setUser(url, record);
    }
  });

  // The login status is saved after the token exchange, so a request that failed to mint tokens
  // never gets this far.
  if (deps_.saveLoginStatusUseCase) co_await deps_.saveLoginStatusUseCase->execute(true);

  // The impersonated organization first, then the user's other organizations, each once.
  std::vector<OrganizationSummary> organizations;
  // The requested label goes in unconditionally, even when the result has no user, so the list is
  // never empty.
  organizations.push_back(OrganizationSummary{organizationLabel, std::nullopt, result.source, std::nullopt});
  if (result.user && result.user->extraOrganization()) {
    for (const auto& extra : *result.user->extraOrganization()) {
      if (!extra.organizationLabel || extra.organizationLabel->empty()) continue;
      // A linear scan keeps the order of arrival. For the requested label A and the extras B, A,
      // an empty label and B, the list becomes A, B.
      bool known = false;
      for (const auto& entry : organizations) known = known || entry.label == *extra.organizationLabel;
      if (!known)
        organizations.push_back(
            OrganizationSummary{*extra.organizationLabel, std::nullopt, result.source, std::nullopt});
    }
  }
  // The fleet store may be absent. The pointer is still passed to the synchronisation, which tests
  // it again before reading the list size.
  auto fleet = state_.fleetStore();
  if (fleet) fleet->populateOrganizationsLight(std::move(organizations));

  // Without a user in the result, the email and organization label are emptied rather than left at
  // the administrator's values. Progress starts at 0.4; impersonationSync carries it on to 0.6 and
  // 1.0.
  base::rx::action("_UserStore.impersonate", [&] {
    state_.success.set(true);
    state_.email.set(result.user ? result.user->email() : std::nullopt);
    state_.userOrgLabel.set(result.user ? result.user->organizationLabel() : std::nullopt);
    state_.isSyncingAfterLogin.set(true);
    state_.setSyncStep("syncing_organizations", 0.4);
  });
  state_.notifyListeners();

  // The exception is kept until the syncing flag is down and the listeners have been told, then
  // thrown on unchanged. The tokens, the organizations and the success flag stay as set above.
  std::exception_ptr failure;
  try {
    co_await impersonationSync(fleet);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The overlay must not stay up over a failed synchronisation; its last step stays for the error report.
    base::rx::action("_UserStore.impersonate", [&] { state_.isSyncingAfterLogin.set(false); });
    state_.notifyListeners();
    std::rethrow_exception(failure);
  }
  smartPrint(masked("IMPERSONATE: complete"));
}

// Runs after the new tokens are in place, so the restarted syncers work for the impersonated user.
// Without a registry both waits drop out, and the steps still advance to complete.
base::async::Task<void> LoginFlows::impersonationSync(std::shared_ptr<FleetStoreSessionInterface> fleet) {
  auto registry = deps_.syncers.get();
  // Counts anew on each call, so the two log lines show the number before and after the restart;
  // with no registry it is 0.
  const auto count = [&] { return std::to_string(registry ? registry->syncerCount() : 0); };
  printLine(masked("IMPERSONATE: about to restartSyncers (current syncers count: " + count() + ")"));
  if (registry) co_await registry->restartSyncers();
  printLine(masked("IMPERSONATE: after restartSyncers, syncers count: " + count() +
                   ", types: " + joined(registry ? registry->syncerTypeNames() : std::vector<std::string>{})));

  // Published before the wait below, so that listeners see the new step while the initial load is
  // still running.
  state_.setSyncStep("loading_organizations", 0.6);
  state_.notifyListeners();

  if (registry) {
    // The callback captures this, so the object has to outlive the wait. Each report replaces the
    // API statuses and notifies the listeners, which gives progress within the 0.6 step.
    KarvoDataSyncerStoreInterface::StatusCallback onStatusUpdate = [this](const std::vector<base::json::Json>& s) {
      state_.setSyncApiStatuses(s);
      state_.notifyListeners();
    };
    co_await registry->waitInitialLoad(std::move(onStatusUpdate));
  }
  printLine(masked("IMPERSONATE: after waitInitialLoad, fleetStore.organizationList size: " +
                   std::to_string(fleet ? fleet->organizationListSize() : 0)));

  // The last step and the lowered flag belong to one action, and the listeners are notified only
  // afterwards, when both are in place.
  base::rx::action("_UserStore.impersonate", [&] {
    state_.setSyncStep("complete", 1.0);
    state_.isSyncingAfterLogin.set(false);
  });
  state_.notifyListeners();
}

}  // namespace ulvi::user_store_parts
