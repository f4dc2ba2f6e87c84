#pragma once

// The part of UserStore that keeps a session alive or ends it on its own: the inactivity logout (the activity
// manager's idle timer), the JWT lifetime extension (the who-am-I probe when the manager says so), each
// server's JWT lifetime as its who-am-I answer reported it, and the logout the probe schedules when the
// tokens expired everywhere. Only the store's own files and its test peer include this header.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/store/auth/collaborator.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace ulvi::user_store_parts {

class SessionState;

class SessionLifetime {
 public:
  struct Deps {
    std::shared_ptr<WhoAmIUseCase> whoAmIUseCase;
    Collaborator<UserActivityManagerInterface> activityManager;
    // Starts a logout that nobody awaits (the store's logout).
    std::function<void()> startLogout;
  };

  SessionLifetime(SessionState& state, Deps deps);
  SessionLifetime(const SessionLifetime&) = delete;
  SessionLifetime& operator=(const SessionLifetime&) = delete;

  void configureInactivity();
  void setInactivityTimeout(base::async::Millis timeout);
  void setInactivityMonitoringEnabled();
  // At the end of a login: the monitoring with the configured timeout, when it is enabled.
  void startMonitoringAfterLogin();
  // Stops the activity manager's monitoring (a session that ends or goes back to the kiosk account).
  void stopMonitoring();
  base::async::Task<void> extendJwtLifetime();

  const base::rx::Observable<JwtLifetime>& jwtCell(JwtServer server) const;
  void setJwtLifetime(JwtServer server, JwtLifetime lifetime);
  void updateJwtLifetime(JwtServer server, const std::function<void(JwtLifetime&)>& change);
  void scheduleLogout();

  // 600 s as "0:10:00.000000".
  static std::string formatDuration(base::async::Millis d);

 private:
  friend class ulvi::UserStore;

  // Stops the activity manager and starts it with `timeout`, the inactivity handler and the token-lifetime
  // handler; logs "<logPrefix><h:mm:ss.micros>".
  void startInactivityMonitoring(base::async::Millis timeout, std::string_view logPrefix);
  void onInactivity();
  void onTokenLifetimeExtension();
  base::rx::Observable<JwtLifetime>& jwtCell(JwtServer server);

  SessionState& state_;
  Deps deps_;

  base::rx::Observable<base::async::Millis> inactivityTimeout_{UserStore::kDefaultInactivityTimeout,
                                                               "_UserStore.inactivityTimeout"};
  base::rx::Observable<bool> isInactivityMonitoringEnabled_{false, "_UserStore.isInactivityMonitoringEnabled"};
  base::rx::Observable<JwtLifetime> jwtLogistic_{JwtLifetime{}, "_UserStore.jwtLogistic"};
  base::rx::Observable<JwtLifetime> jwtBroker_{JwtLifetime{}, "_UserStore.jwtBroker"};
  base::rx::Observable<JwtLifetime> jwtOpenAPI_{JwtLifetime{}, "_UserStore.jwtOpenAPI"};
  // The logout that scheduleLogout posted; cancelled when the store goes first.
  base::async::TimerHandle scheduledLogout_;
};

}  // namespace ulvi::user_store_parts
