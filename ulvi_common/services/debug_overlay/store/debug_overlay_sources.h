#pragma once

// What the debug overlay's tabs read and run, as plain functions so the tabs' state is tested without the
// service locator: the session's user and token lifetimes, the login history, the package information, the
// kiosk control command and the cache managers. `fromLocator` wires the process's own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/services/debug_overlay/store/kiosk_reset_tab_store.h"
#include "ulvi_common/services/debug_overlay/store/maintenance_access.h"
#include "ulvi_common/services/debug_overlay/store/security_tab_store.h"

namespace base::sys {
class ProcessRunner;
}
namespace base::rx {
template <class T>
class ObservableList;
}

namespace ulvi {
class AuthPerformanceProfiler;
class FleetStore;
class KarvoLocalizationService;
class Logger;
class NetworkMetricsService;
struct UserLoginRecord;
namespace di {
class ServiceLocator;
}
namespace syncer {
class KarvoDataSyncerStore;
}
}  // namespace ulvi

namespace ulvi::debug_overlay {

struct DebugOverlaySources {
  // The first logged-in server user, or null (a tracked read).
  std::function<std::shared_ptr<User>()> user;
  std::function<bool()> isLoggedIn;
  std::function<bool()> isKioskDevice;
  // One server's token lifetime as its last who-am-I answer reported it (a tracked read).
  std::function<JwtLifetime(JwtServer)> jwtLifetime;
  // The login history in the order its entries were first recorded (a tracked read); none: empty.
  std::function<const base::rx::ObservableList<UserLoginRecord>*()> loginHistory;
  std::function<std::optional<PackageInfo>()> packageInfo;
  std::function<bool()> isLinuxKiosk;
  // The name of the running platform ("linux").
  std::function<std::string()> platformName;
  // Runs the kiosk control command; its absolute path (never looked up in PATH).
  std::shared_ptr<base::sys::ProcessRunner> runner;
  std::string tevractl;
  // Who may run the maintenance commands, and the owner the command's file must have.
  MaintenanceAccess access;
  // FleetCacheManager::getCacheStats; may throw.
  std::function<base::async::Task<base::json::Json>()> fleetCacheStats;
  // AlertCacheManager::clearAllCaches; may throw.
  std::function<base::async::Task<void>()> clearAlertCaches;
  // The step profiler the Profiling tab reads; null: the process's own.
  AuthPerformanceProfiler* profiler = nullptr;
  // The HTTP traffic recorder the Network tab reads, or null.
  std::function<NetworkMetricsService*()> networkMetrics;
  // The fleet store and the syncer registry the Stores and Syncers tabs show, or null.
  std::shared_ptr<FleetStore> fleetStore;
  std::shared_ptr<syncer::KarvoDataSyncerStore> syncers;
  // The logger the Logging tab follows and the translations the Stores tab reports on; null: the process's own.
  Logger* logger = nullptr;
  KarvoLocalizationService* localization = nullptr;
  // What the Kiosk Reset and Security tabs run (the view adds the Security tab's notices and confirmation);
  // empty: those tabs change nothing.
  std::function<KioskResetTabStore::Services()> kioskReset;
  std::function<SecurityTabStore::Services()> security;

  // The process's stores and services from `locator` (each function copes with a missing one).
  static DebugOverlaySources fromLocator(di::ServiceLocator& locator);
};

}  // namespace ulvi::debug_overlay
