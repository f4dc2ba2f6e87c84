#pragma once

// The part of UserStore that opens a session: the user login with its post-login synchronisation, the kiosk
// account's login, the hand-back of a kiosk from a person to its kiosk account, and the impersonation by a
// maker administrator. One of them runs at a time. Only the store's own files and its test peer include this
// header.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/domain/store/auth/collaborator.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace ulvi::user_store_parts {

class SessionCredentials;
class SessionLifetime;
class SessionState;

class LoginFlows {
 public:
  struct Deps {
    std::shared_ptr<SaveLoginStatusUseCase> saveLoginStatusUseCase;
    std::shared_ptr<LoginUseCase> loginUseCase;
    std::shared_ptr<LoginKioskCase> loginKioskCase;
    Collaborator<LoginHistoryStore> loginHistory;
    Collaborator<KarvoDataSyncerStoreInterface> syncers;
    Collaborator<StatisticsStoreSessionInterface> statisticsStore;
    Collaborator<StoreResetInterface> storeReset;
    Collaborator<NetworkMetricsServiceInterface> networkMetrics;
    Collaborator<PopupStore> popupStore;
    Collaborator<KioskAuthServiceInterface> kioskAuth;
    Collaborator<KioskLoginDialogStoreInterface> kioskLoginDialog;
    Collaborator<PanelControllerInterface> panel;
    Collaborator<OneSignalServiceInterface> oneSignal;
    Collaborator<ImpersonateUserUseCase> impersonateUserUseCase;
    std::function<std::optional<std::string>()> packageVersion;
    std::function<base::async::Task<void>()> initializeEdition;
  };

  LoginFlows(SessionState& state, SessionCredentials& credentials, SessionLifetime& lifetime, Deps deps);
  LoginFlows(const LoginFlows&) = delete;
  LoginFlows& operator=(const LoginFlows&) = delete;

  base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel,
                                bool clearStores);
  base::async::Task<void> loginAsKiosk(std::string name, std::string password, std::string organizationLabel);
  base::async::Task<bool> switchToKiosk();
  base::async::Task<void> impersonate(std::string organizationLabel, std::string source, std::string username);

 private:
  // The syncer restart and initial load of an impersonation.
  base::async::Task<void> impersonationSync(std::shared_ptr<FleetStoreSessionInterface> fleet);

  // Marks a session flow as running for as long as it lives (in the flow's frame).
  struct SessionFlowGuard {
    explicit SessionFlowGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~SessionFlowGuard() { flag_ = false; }
    SessionFlowGuard(const SessionFlowGuard&) = delete;
    SessionFlowGuard& operator=(const SessionFlowGuard&) = delete;
    bool& flag_;
  };

  SessionState& state_;
  SessionCredentials& credentials_;
  SessionLifetime& lifetime_;
  Deps deps_;

  // A login, kiosk login or impersonation runs: another one completes at once without effect.
  bool sessionFlowRunning_ = false;
};

}  // namespace ulvi::user_store_parts
