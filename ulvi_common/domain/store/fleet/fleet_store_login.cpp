// FleetStore: choosing the first current organization, restoring the one used last, and waiting for the
// organizations at login.

#include <utility>

#include "base/async/combinators.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/user_organization_history_interface.h"
#include "ulvi_common/utils/auth_performance_profiler.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

// Picks a first organization and marks the store initialized in one action, so that observers see
// both changes together. A restore started along the way may replace that pick later.
void FleetStore::setInitializationDone() {
  base::rx::action("_FleetStore.setInitializationDone", [&] {
    const auto list = organizationList_.peek();
    // With an empty list initialized_ stays as it was, so the wait loop in
    // waitForOrganizationsBody is not released too early.
    if (list.empty()) return;
    auto user = sessionUser();
    // The restore issues its reads of the choice used last before the switch below saves its own choice
    // under the same keys, so they give what was stored before this login (storage serves calls in order).
    OrganizationPtr choice;
    // Without a user or a label, the first organization is taken. With list {A, B}, a user
    // labelled "B" gets B. One labelled "C" gets no match, so the current organization is left
    // alone while the store still becomes initialized.
    if (!user || !user->organizationLabel() || user->organizationLabel()->empty())
      choice = list.front();
    else
      choice = findByLabel(list, *user->organizationLabel());
    auto restore = _restoreUserOrganization();
    if (choice) setCurrentOrganization(choice);
    initialized_.set(true);
    // Detached, so the action ends without waiting for storage; the restore may switch the
    // organization after this method has returned.
    restore.detach();
  });
}

// Tries the organization saved for this user, then the machine-wide default, and switches to the
// first of them that is in the list. If neither is found, the choice already made by the caller
// stands.
base::async::Task<void> FleetStore::_restoreUserOrganization() {
  std::weak_ptr<Alive> alive = alive_;
  // Both reads start now, in this order; their answers are awaited below.
  std::optional<base::async::Task<std::optional<std::string>>> savedRead;
  auto user = sessionUser();
  auto history = services_.loginHistory ? services_.loginHistory() : nullptr;
  // The history is keyed by email, so a user without one goes straight to the machine-wide
  // default.
  const bool byUser = user && user->email();
  if (byUser && history) savedRead.emplace(history->getUserOrganization(*user->email()));
  auto defaultRead = readDefaultOrganization();
  // The rest runs after the caller's own switch, even when the reads answer at once.
  co_await base::async::yieldOnce(scheduler_);
  if (alive.expired()) co_return;
  bool logDefault = true;
  try {
    if (byUser) {
      std::optional<std::string> saved;
      if (savedRead) saved = co_await std::move(*savedRead);
      if (alive.expired()) co_return;
      // A saved label that is missing, or that is no longer in the list, does not end the method:
      // control falls through to the default read below.
      if (!saved) {
        logger().syncer("FleetStore: No saved organization found for user");
      } else {
        logger().syncer("FleetStore: Found saved organization for user: " + *saved);
        if (auto org = findInList(*saved)) {
          logger().syncer("FleetStore: Restoring user organization: " + *saved);
          setCurrentOrganization(org);
          co_return;
        }
        logger().syncer("FleetStore: Saved organization " + *saved + " not found in available organizations");
      }
    }
  } catch (const std::exception& e) {
    logger().syncer(std::string("FleetStore: Error restoring user organization: ") + e.what());
    // After an error the default is still tried; only its log line is suppressed.
    logDefault = false;
  }
  if (alive.expired()) co_return;
  auto stored = co_await std::move(defaultRead);
  // No try is needed around this await, because readDefaultOrganization turns a failed read into
  // an empty result. The alive test has to come before findInList, which reads a member.
  if (alive.expired() || !stored) co_return;
  if (logDefault) logger().syncer("FleetStore: Restoring global default organization: " + *stored);
  if (auto org = findInList(*stored)) setCurrentOrganization(org);
}

base::async::Task<std::optional<std::string>> FleetStore::readDefaultOrganization() {
  try {
    // The await must happen inside the try: the read's exception surfaces at the await, and the
    // handler below could not catch it elsewhere.
    co_return co_await services_.secureStorage->read(std::string(kDefaultOrgKey));
  } catch (const std::exception& e) {
    // The machine's choice is the last resort; a failing read leaves the current choice.
    logger().syncerError("FleetStore: Error reading the global default organization", LogError(e));
    co_return std::nullopt;
  }
}

// Fills an empty current organization and never replaces one that is set. It needs a logged-in
// session with a label that is present in the list; otherwise it changes nothing, so it can be
// called repeatedly.
void FleetStore::setCurrentOrganizationFromUser() {
  base::rx::action("_FleetStore.setCurrentOrganizationFromUser", [&] {
    if (currentOrganizationCell_.peek()) return;
    if (!services_.session || !services_.session->isLoggedIn()) return;
    auto label = services_.session->userOrgLabel();
    if (!label || organizationList_.peek().empty()) return;
    if (auto org = findByLabel(organizationList_.peek(), *label)) setCurrentOrganization(org);
  });
}

OrganizationPtr FleetStore::appendTemporaryOrganization(const std::string& label) {
  auto org = std::make_shared<ObservableOrganization>();
  base::rx::action("_FleetStore.waitForOrganizations", [&] {
    org->setOrganizationLabel(label);
    // The label doubles as the oid, as nothing else is known about the organization at this point.
    org->setOid(label);
    organizationList_.push_back(org);
  });
  // The organization must already be in the list here, because setInitializationDone returns early
  // on an empty one. That call then chooses again by the user's label and starts the restore, so
  // the current organization may still change.
  setCurrentOrganization(org);
  setInitializationDone();
  return org;
}

base::async::Task<void> FleetStore::waitForOrganizations() {
  // Kept as a named local: a coroutine lambda reads its captures from the closure object, which
  // therefore has to live until the await below has finished.
  auto body = [this]() -> base::async::Task<void> { co_await waitForOrganizationsBody(); };
  co_await authProfiler().measureStep("FleetStore.waitForOrganizations", body,
                                      "Attente complète des organisations et restauration de l'organisation "
                                      "utilisateur");
}

// Runs up to four stages: a temporary organization from the kiosk, one from the user's label, a
// polled wait, and the final choice. The first two run only on an empty list, so the second is
// skipped once the first has succeeded.
base::async::Task<void> FleetStore::waitForOrganizationsBody() {
  const auto t0 = scheduler_.now();
  auto elapsedMs = [&] {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(scheduler_.now() - t0).count());
  };
  auto* session = services_.session.get();
  // With nobody logged in there is nothing to wait for, and the method returns before the restore
  // stage. This test also covers the null session, so the stages below use the pointer freely.
  if (!session || (!session->isLoggedIn() && !session->isKioskLoggedIn())) co_return;

  // Kiosk stage: the kiosk's organization is known from its token before any syncer answers.
  {
    // The kiosk's own organization is used only when the session names no specific one, that is,
    // when its label is missing or "*". A concrete label is left to the login stage.
    const auto orgLabel = session->userOrgLabel();
    if (organizationList_.peek().empty() && (session->isKioskLoggedIn() || session->isKioskable()) &&
        (!orgLabel || *orgLabel == "*")) {
      auto stage = [&]() -> base::async::Task<void> {
        try {
          logger().user("🔄 KIOSK: Fetching organization from TokenStore (stored by LoginKioskCase)...");
          auto kiosk = session->kioskUser();
          if (kiosk && kiosk->organizationLabel() && *kiosk->organizationLabel() != "*") {
            const std::string k = *kiosk->organizationLabel();
            logger().user("✅ KIOSK: Got organization from DB: " + k);
            logger().user("🚀 KIOSK: Creating temporary organization to unblock kiosk startup");
            appendTemporaryOrganization(k);
            logger().user("✅ KIOSK: Temporary organization created: " + k);
            logger().user("⚠️  KIOSK: This organization will be enriched by SP/SSE syncers");
            logger().user("🚀 KIOSK: Kiosk unblocked in " + elapsedMs() + "ms !");
          } else {
            logger().user("⚠️  KIOSK: TokenStore kiosk user has no valid organization (user: " +
                          (kiosk ? kiosk->username().value_or("null") : std::string("null")) + ", org: " +
                          (kiosk ? kiosk->organizationLabel().value_or("null") : std::string("null")) + ")");
          }
        } catch (const std::exception& e) {
          // An error here is logged and dropped, so the login and wait stages still get their
          // turn.
          logger().syncerError("KIOSK: Error fetching organization from TokenStore", LogError(e));
        }
        co_return;
      };
      co_await authProfiler().measureStep("Organizations.GetKioskOrgFromTokenStore", stage,
                                          "Fetch kiosk organization from TokenStore (stored by LoginKioskCase)");
    }
  }

  // Login stage: a temporary organization lets the screens open before the first short poll.
  if (organizationList_.peek().empty()) {
    if (auto u = session->userOrgLabel()) {
      const std::string label = *u;
      auto stage = [&]() -> base::async::Task<void> {
        logger().user("🚀 OPTIMISATION: Création d'une organisation temporaire pour débloquer le login");
        appendTemporaryOrganization(label);
        logger().user("✅ Organisation temporaire créée: " + label);
        logger().user("⚠️  Cette organisation sera enrichie par les syncers SP/SSE");
        logger().user("🚀 Login débloqué en " + elapsedMs() + "ms !");
        co_return;
      };
      co_await authProfiler().measureStep("Organizations.CreateFakeOrg", stage,
                                          "Création d'une organisation temporaire pour débloquer le login");
    }
  }

  // Wait stage: polled, counted from the start of the whole wait.
  if (organizationList_.peek().empty() || !initialized_.peek()) {
    // The loop below touches members after each delay, during which the store can be destroyed.
    std::weak_ptr<Alive> alive = alive_;
    auto stage = [&]() -> base::async::Task<void> {
      while (true) {
        if (alive.expired()) co_return;
        // Tested before the time limit, so a list that becomes ready during the last delay still
        // counts as success. Both parts are required: an initialized store with an empty list
        // keeps waiting.
        if (!organizationList_.peek().empty() && initialized_.peek()) co_return;
        // Measured from t0, so time spent in the earlier stages uses up the same limit. The
        // exception is not caught in this method.
        if (scheduler_.now() - t0 > kWaitLimit) throw OrganizationsTimeoutError(kWaitLimit);
        co_await base::async::delay(kWaitPollInterval, {}, scheduler_);
      }
    };
    co_await authProfiler().measureStep("Organizations.WaitLoop", stage,
                                        "Boucle d'attente des organisations (délai 100ms par itération)");
    // The stage also returns quietly when the store is gone, so its normal end does not prove that
    // members may be used.
    if (alive.expired()) co_return;
  }

  auto restore = [this]() -> base::async::Task<void> { co_await restoreStage(); };
  co_await authProfiler().measureStep("Organizations.RestoreUserOrg", restore,
                                      "Restauration de l'organisation utilisateur depuis l'historique ou fallback");
}

// Takes the first label found in the list, in this order: the user's saved one, the session's, the
// kiosk's; failing these, the first organization. With saved "A", session label "B" and list {C,
// B}, the result is B, not C. The caller has already ruled out a null session.
base::async::Task<void> FleetStore::restoreStage() {
  std::weak_ptr<Alive> alive = alive_;
  auto* session = services_.session.get();
  auto user = sessionUser();
  auto history = services_.loginHistory ? services_.loginHistory() : nullptr;
  if (user && user->email() && history) {
    auto saved = co_await history->getUserOrganization(*user->email());
    // The history read may outlast the store, so this comes before the list is searched.
    if (alive.expired()) co_return;
    if (saved) {
      logger().syncer("FleetStore: Found saved organization for user in waitForOrganizations: " + *saved);
      if (auto org = findInList(*saved)) {
        logger().syncer("FleetStore: Restoring user organization in waitForOrganizations: " + *saved);
        setCurrentOrganization(org);
        co_return;
      }
    }
  }
  if (auto label = session->userOrgLabel()) {
    if (auto org = findInList(*label)) {
      setCurrentOrganization(org);
      co_return;
    }
  }
  if (session->isKioskLoggedIn()) {
    auto kiosk = session->kioskUser();
    if (kiosk && kiosk->organizationLabel()) {
      if (auto org = findInList(*kiosk->organizationLabel())) {
        setCurrentOrganization(org);
        co_return;
      }
    }
  }
  // Last resort; with an empty list the current organization stays as it is.
  const auto list = organizationList_.peek();
  if (!list.empty()) setCurrentOrganization(list.front());
}

}  // namespace ulvi
