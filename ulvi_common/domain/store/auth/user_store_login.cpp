// The session flows that open a session: the user login with its post-login synchronisation, the kiosk
// account's login, and the hand-back of a kiosk from a person to its kiosk account.

#include "ulvi_common/domain/store/auth/user_store_login.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/completer.h"
#include "base/rx/batch.h"
#include "ulvi_common/constants/ulviconsts.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_auth_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_login_dialog_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/login_kiosk_case.h"
#include "ulvi_common/domain/store/auth/interfaces/login_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/network_metrics_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/one_signal_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/panel_controller_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/statistics_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/store_reset_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/domain/store/auth/user_store_credentials.h"
#include "ulvi_common/domain/store/auth/user_store_lifetime.h"
#include "ulvi_common/domain/store/auth/user_store_session.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/store/login/login_identifier.h"
#include "ulvi_common/domain/usecase/auth/save_login_status_use_case.h"
#include "ulvi_common/utils/auth_performance_profiler.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::user_store_parts {

namespace {

using base::async::Task;

constexpr std::string_view kDoor = "\U0001F6AA ";
constexpr std::string_view kArrows = "\U0001F504 ";
constexpr std::string_view kCheck = "\u2705 ";
constexpr std::string_view kCross = "\u274C ";
constexpr std::string_view kWarning = "\u26A0\uFE0F ";

std::string sym(std::string_view symbol, std::string_view text) { return std::string(symbol) + std::string(text); }

std::string roleText(const std::shared_ptr<User>& user) {
  return user && user->role() ? std::to_string(*user->role()) : std::string("null");
}

// Hands the use case's outcome to `done` (which the login future watches, so it changes first) and then to
// the flow that awaits this task.
Task<std::shared_ptr<User>> relay(Task<std::shared_ptr<User>> task,
                                  base::async::Completer<std::shared_ptr<User>> done) {
  std::exception_ptr failure;
  std::shared_ptr<User> user;
  try {
    user = co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    done.completeError(failure);
    std::rethrow_exception(failure);
  }
  done.complete(user);
  co_return user;
}

// Work a login starts without waiting for it: a failure is logged, never left to the unhandled-error sink.
Task<void> unawaited(Task<void> task, std::string errorText) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    Logger::instance().userError(errorText, e);
  }
}

Task<void> savePassword(std::shared_ptr<User> user, std::string password) {
  co_await user->setPassword(std::move(password));
}

Task<void> initializeEditionInBackground(std::function<Task<void>()> initialize,
                                         std::function<std::optional<std::string>()> version) {
  try {
    co_await initialize();
    smartPrint(sym(kCheck, "SYNC: KarvoApp.packageInfo ready in background: " + version().value_or("null")));
  } catch (const std::exception& e) {
    smartPrint(sym(kCross, std::string("SYNC: background packageInfo init failed: ") + e.what()));
  }
}

}  // namespace

LoginFlows::LoginFlows(SessionState& state, SessionCredentials& credentials, SessionLifetime& lifetime, Deps deps)
    : state_(state), credentials_(credentials), lifetime_(lifetime), deps_(std::move(deps)) {}

// ---- user login ----

Task<void> LoginFlows::login(std::string username, std::string password, std::string organizationLabel,
                             bool clearStores) {
  if (sessionFlowRunning_) {
    Logger::instance().user(sym(kWarning, "LOGIN: Another login is running, this one is ignored"));
    co_return;
  }
  SessionFlowGuard flow(sessionFlowRunning_);
  auto& profiler = authProfiler();
  profiler.startStep("UserStore.login", "Processus de login complet dans UserStore");
  smartPrint(sym(kArrows, "SYNC: Entering UserStore.login() for " + username + "@" + organizationLabel +
                              " (clearStores: " + (clearStores ? "true" : "false") + ")"));
  profiler.startRoomsDisplayClock();

  auto held = state_.kioskUser();
  const bool sameOrgKiosk =
      state_.linuxKiosk() && held && held->organizationLabel() && *held->organizationLabel() == organizationLabel;

  if (clearStores && !sameOrgKiosk) {
    try {
      Logger::instance().user(sym(kDoor, "LOGIN: Clearing stores before login"));
      state_.clearSessionStores(true);
      Logger::instance().user(sym(kDoor, "LOGIN: Stores cleared before login"));
    } catch (const std::exception& e) {
      Logger::instance().userError("Error clearing stores before login", e);
    }
  } else if (sameOrgKiosk) {
    Logger::instance().user(sym(kDoor,
                                "LOGIN: Skipping store clearing (#494 same-org kiosk login — keeping fleet warm for "
                                "instant re-display)"));
  } else {
    Logger::instance().user(sym(kDoor, "LOGIN: Skipping store clearing (kiosk badge login)"));
  }

  std::exception_ptr failure;
  try {
    LoginParams params{username, password, organizationLabel};
    if (!deps_.loginUseCase) throw std::logic_error("UserStore: no login use case");
    base::async::Completer<std::shared_ptr<User>> done;
    base::rx::action("_UserStore.login",
                     [&] { state_.loginFuture.set(UserStore::LoginFuture(done.future(), "_UserStore.loginFuture")); });
    auto useCaseTask = deps_.loginUseCase->execute(params);
    auto relayTask = relay(std::move(useCaseTask), done);
    std::shared_ptr<User> user = co_await std::move(relayTask);
    smartPrint(sym(kArrows, std::string("SYNC: Login future completed, value is ") + (user ? "NOT NULL" : "NULL")));

    if (user) {
      smartPrint(sym(kArrows, "SYNC: User authenticated successfully, proceeding with post-login setup"));
      const auto& newOrg = user->organizationLabel();

      // A new organization (the first login after a start counts) drops what the previous one left.
      auto kiosk = state_.kioskUser();
      const bool orgChanged = state_.userOrgLabel.peek() != newOrg ||
                              (kiosk && kiosk->organizationLabel() && kiosk->organizationLabel() != newOrg);
      if (orgChanged)
        if (auto reset = deps_.storeReset.get()) reset->resetFleetAlertStore();

      if (deps_.saveLoginStatusUseCase) co_await deps_.saveLoginStatusUseCase->execute(true);
      base::rx::action("_UserStore.login", [&] { state_.success.set(true); });

      try {
        if (auto metrics = deps_.networkMetrics.get()) metrics->startTimers();
      } catch (const std::exception& e) {
        Logger::instance().userError("Error restarting NetworkMetricsService after login", e);
      }
      try {
        if (auto popup = deps_.popupStore.get()) popup->reset();
        Logger::instance().user("PopupStore reset after successful login");
      } catch (const std::exception& e) {
        Logger::instance().userError("Error resetting PopupStore after login", e);
      }

      unawaited(savePassword(user, password), "Error saving the password after login").detach();

      base::rx::action("_UserStore.login", [&] {
        state_.email.set(username);
        state_.userOrgLabel.set(newOrg);
        credentials_.markDisclaimerAccepted();
      });

      const std::string userName = user->username().value_or(std::string());
      if (auto history = deps_.loginHistory.get()) {
        // The history files the person under one identifier, whatever name was typed at the login.
        const std::string identifier = loginIdentifier(*user).value_or(userName);
        auto pin = co_await history->getStoredPin(identifier, organizationLabel);
        LoginHistoryStore::LoginFlags flags;
        flags.hasPassword = true;
        flags.hasBiometrics = credentials_.biometricsEnabled();
        flags.hasPattern = false;
        flags.hasPin = pin.has_value();
        co_await history->recordLogin(*user, flags);
        co_await history->saveCredentials(*user, password, organizationLabel);
      }

      try {
        if (auto push = deps_.oneSignal.get()) co_await push->setExternalUserId(userName);
        smartPrint("[OneSignal] \U0001F464 Utilisateur OneSignal défini après login: " + userName);
      } catch (const std::exception& e) {
        smartPrint(std::string("[OneSignal] \u274C Erreur lors de la définition de l'utilisateur OneSignal: ") +
                   e.what());
      }

      if (auto dialog = deps_.kioskLoginDialog.get()) dialog->setShouldCloseDialog();
      credentials_.offerBiometrics();
      if (auto shell = deps_.panel.get()) shell->hidePanel();

      if (SessionState::hasRole(user, "adminKarvo")) {
        try {
          auto fleet = state_.fleetStore();
          if (!fleet) throw std::runtime_error("no fleet store");
          fleet->markAsNewLogin();
          smartPrint("UserStore: Marked as new login for Karvo admin - role: " + roleText(user) +
                     ", org: " + newOrg.value_or("null"));
          smartPrint(std::string("UserStore: FleetStore.isNewLogin is now: ") +
                     (fleet->isNewLogin() ? "true" : "false"));
        } catch (const std::exception& e) {
          smartPrint(std::string("UserStore: Error marking as new login: ") + e.what());
        }
      } else {
        smartPrint("UserStore: Not marking as new login - role: " + roleText(user) +
                   ", org: " + newOrg.value_or("null"));
      }

      if (state_.linuxKiosk() && !state_.kioskUser()) {
        try {
          Logger::instance().user(sym(
              kArrows,
              "LOGIN: On linuxKiosk but no kioskUser exists, retrying authentication flow (discover + decrypt)..."));
          if (auto auth = deps_.kioskAuth.get()) co_await auth->checkAuthentication();
          Logger::instance().user(
              sym(kCheck, "LOGIN: Kiosk authentication flow completed successfully - kioskUser should now exist"));
        } catch (const std::exception& e) {
          Logger::instance().userError(sym(kCross, "LOGIN: Error retrying kiosk authentication flow"), e);
        }
      }

      smartPrint(sym(kArrows, "SYNC: About to start synchronization - role: " + roleText(user) +
                                  ", org: " + newOrg.value_or("null")));
      smartPrint(sym(kArrows, "SYNC: Starting post-login synchronization"));

      // Each notify is timed: the overlay repaints inside it.
      auto timedNotify = [this] {
        const auto start = state_.scheduler().now();
        state_.notifyListeners();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(state_.scheduler().now() - start).count();
        Logger::instance().perf(sym(kArrows, "PERF: notifyListeners took " + std::to_string(ms) + "ms"));
      };
      auto elapsedMs = [this](base::async::TimePoint start) {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(state_.scheduler().now() - start).count());
      };

      base::rx::action("_UserStore.login", [&] {
        state_.isSyncingAfterLogin.set(true);
        state_.syncProgress.set(0.0);
        state_.syncCurrentStep.set("establishing_connection");
      });
      smartPrint(sym(kArrows, "SYNC: Step 1/5 - Establishing connection (0%)"));
      state_.notifyListeners();

      profiler.startStep("Syncers.InitializeAndWait", "Redémarrage des syncers et attente du chargement initial");
      state_.setSyncStep("securing_connection", 0.2);
      smartPrint(sym(kArrows, "SYNC: Step 2/5 - Securing connection (20%)"));
      timedNotify();

      state_.setSyncStep("syncing_organizations", 0.4);
      smartPrint(sym(kArrows, "SYNC: Step 3/5 - Syncing organizations (40%)"));
      timedNotify();
      co_await base::async::yieldOnce(state_.scheduler());

      auto registry = deps_.syncers.get();
      {
        const auto start = state_.scheduler().now();
        auto restart = [registry]() -> Task<void> {
          if (registry) return registry->restartSyncers();
          return base::async::yieldOnce();
        };
        co_await profiler.measureStep("Syncers.Restart", restart, "Redémarrage complet des syncers pour reconnexion");
        Logger::instance().perf(sym(kArrows, "PERF: restartSyncers took " + elapsedMs(start) + "ms"));
      }

      state_.setSyncStep("loading_organizations", 0.6);
      state_.notifyListeners();
      co_await base::async::yieldOnce(state_.scheduler());
      profiler.endStep("Syncers.InitializeAndWait");

      {
        const auto start = state_.scheduler().now();
        KarvoDataSyncerStoreInterface::StatusCallback onStatus = [this](const std::vector<base::json::Json>& list) {
          state_.setSyncApiStatuses(list);
          state_.notifyListeners();
        };
        auto wait = [registry, onStatus]() -> Task<void> {
          if (registry) return registry->waitInitialLoad(onStatus);
          return base::async::yieldOnce();
        };
        co_await profiler.measureStep("Syncers.WaitInitialLoad", wait,
                                      "Attente du chargement initial des organisations");
        Logger::instance().perf(sym(kArrows, "PERF: waitInitialLoad took " + elapsedMs(start) + "ms"));
      }

      state_.setSyncStep("loading_sensors", 0.85);
      state_.notifyListeners();
      state_.setSyncStep("finalizing", 0.9);
      smartPrint(sym(kArrows, "SYNC: Step 5/5 - Finalizing (90%)"));
      timedNotify();

      {
        const auto start = state_.scheduler().now();
        if (auto statistics = deps_.statisticsStore.get())
          unawaited(statistics->refresh(), "Error refreshing statistics after login").detach();
        Logger::instance().perf(sym(kArrows, "PERF: StatisticsStore.refresh took " + elapsedMs(start) + "ms"));
      }

      auto version = deps_.packageVersion ? deps_.packageVersion : std::function<std::optional<std::string>()>([] {
        auto info = KarvoApp::packageInfo();
        return info ? std::optional<std::string>(info->version) : std::nullopt;
      });
      if (auto present = version()) {
        smartPrint(sym(kCheck, "SYNC: KarvoApp.packageInfo present: " + *present));
      } else {
        smartPrint(
            sym(kWarning, "SYNC: KarvoApp.packageInfo null at login — initializing in background (non-blocking)"));
        auto initialize = deps_.initializeEdition ? deps_.initializeEdition
                                                  : std::function<Task<void>()>([] { return KarvoApp::initialize(); });
        initializeEditionInBackground(std::move(initialize), std::move(version)).detach();
      }

      base::rx::action("_UserStore.login", [&] {
        state_.syncCurrentStep.set("complete");
        state_.syncProgress.set(1.0);
        state_.isSyncingAfterLogin.set(false);
      });
      smartPrint(sym(kArrows, "SYNC: Synchronization complete (100%)"));
      state_.notifyListeners();

      lifetime_.startMonitoringAfterLogin();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A failed synchronisation step leaves its measurement open otherwise.
    for (const auto& step : profiler.getActiveSteps())
      if (step == "Syncers.InitializeAndWait") profiler.endStep(step);
  }
  profiler.endStep("UserStore.login");
  if (!failure) co_return;

  // The overlay must not stay up over a failed login; its last step stays for the error report.
  base::rx::action("_UserStore.login", [&] {
    state_.success.set(false);
    state_.isSyncingAfterLogin.set(false);
  });
  try {
    if (auto popup = deps_.popupStore.get()) popup->reset();
    Logger::instance().user("PopupStore reset after login error");
  } catch (const std::exception& e) {
    Logger::instance().userError("Error resetting PopupStore after login error", e);
  }
  std::rethrow_exception(failure);
}

// ---- kiosk account login ----

Task<void> LoginFlows::loginAsKiosk(std::string name, std::string password, std::string organizationLabel) {
  if (sessionFlowRunning_) {
    Logger::instance().user(sym(kWarning, "LOGIN: Another login is running, this kiosk login is ignored"));
    co_return;
  }
  SessionFlowGuard flow(sessionFlowRunning_);
  std::exception_ptr failure;
  try {
    if (!deps_.loginKioskCase) throw std::logic_error("UserStore: no kiosk login use case");
    LoginParams params{name, password, organizationLabel};
    base::async::Completer<std::shared_ptr<User>> done;
    base::rx::action("_UserStore.loginAsKiosk",
                     [&] { state_.loginFuture.set(UserStore::LoginFuture(done.future(), "_UserStore.loginFuture")); });
    auto useCaseTask = deps_.loginKioskCase->execute(params);
    auto relayTask = relay(std::move(useCaseTask), done);
    std::shared_ptr<User> record = co_await std::move(relayTask);
    if (record) {
      if (deps_.saveLoginStatusUseCase) co_await deps_.saveLoginStatusUseCase->execute(true);
      base::rx::action("_UserStore.loginAsKiosk", [&] {
        state_.success.set(true);
        state_.email.set(name);
      });
      try {
        if (auto metrics = deps_.networkMetrics.get()) metrics->startTimers();
      } catch (const std::exception& e) {
        Logger::instance().userError("Error restarting NetworkMetricsService after kiosk login", e);
      }
      if (auto registry = deps_.syncers.get()) {
        co_await registry->restartSyncers();
        co_await registry->waitInitialLoad();
      }
      state_.notifyListeners();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  Logger::instance().userError("xxxxx loginAsKiosk error", LogError(failure));
  base::rx::action("_UserStore.loginAsKiosk", [&] { state_.success.set(false); });
  std::rethrow_exception(failure);
}

// ---- hand-back to the kiosk account ----

Task<bool> LoginFlows::switchToKiosk() {
  auto kiosk = base::rx::untracked([&] { return state_.kioskUser(); });
  auto person = base::rx::untracked([&] { return state_.user(); });
  // Only a person of the kiosk's own organization is handed back; a maker administrator never is. Both labels
  // must be known: two absent labels are no match.
  const bool possible = state_.isKioskable.peek() && kiosk && kiosk->organizationLabel() && person &&
                        person->organizationLabel() == kiosk->organizationLabel() &&
                        !SessionState::hasRole(person, "adminKarvo");
  if (!possible) co_return false;
  if (sessionFlowRunning_) {
    Logger::instance().user(sym(kWarning, "SWITCH_TO_KIOSK: A login is running, not switching"));
    co_return false;
  }

  std::exception_ptr failure;
  try {
    Logger::instance().user(sym(kArrows, "SWITCH_TO_KIOSK: Fast switching to kiosk user (same org)"));
    try {
      if (auto registry = deps_.syncers.get()) registry->logout();
    } catch (const std::exception& e) {
      Logger::instance().userError("SWITCH_TO_KIOSK: Error stopping syncers", e);
    }
    // The fleet store stays, so the kiosk's rooms stay on screen.
    state_.clearSessionStores(false);
    state_.clearUserTokens();

    auto kioskRecord = base::rx::untracked([&] { return state_.kioskUser(); });
    if (!kioskRecord) throw std::runtime_error("no kiosk record");
    auto kioskPassword = co_await kioskRecord->getPassword();
    if (!kioskPassword) throw std::runtime_error("the kiosk record has no password");
    auto name = kioskRecord->email() ? kioskRecord->email() : kioskRecord->username();
    if (!name) throw std::runtime_error("the kiosk record has no name");
    if (!kioskRecord->organizationLabel()) throw std::runtime_error("the kiosk record has no organization label");
    const std::string kioskOrganization = *kioskRecord->organizationLabel();

    co_await loginAsKiosk(*name, *kioskPassword, kioskOrganization);

    lifetime_.stopMonitoring();
    base::rx::action("_UserStore.switchToKiosk", [&] { state_.success.set(false); });
    if (deps_.saveLoginStatusUseCase) co_await deps_.saveLoginStatusUseCase->execute(false);
    state_.notifyListeners();
    Logger::instance().user(sym(kArrows, "SWITCH_TO_KIOSK: Done — kiosk user active, no navigation"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    Logger::instance().userError("SWITCH_TO_KIOSK: Failed, falling back to logout", LogError(failure));
    co_return false;
  }
  co_return true;
}

}  // namespace ulvi::user_store_parts
