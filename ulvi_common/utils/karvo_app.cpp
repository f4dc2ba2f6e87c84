#include "ulvi_common/utils/karvo_app.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "base/async/completer.h"
#include "base/storage/atomic_file.h"
#include "base/sys/clock.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/karvo_editions.h"
#include "ulvi_common/utils/local_iso_time.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/ulvicore_proxy_fallback_service.h"

namespace ulvi {
namespace {

namespace fs = std::filesystem;

struct State {
  std::optional<PackageInfo> packageInfo;
  std::optional<bool> kiosk;
  // Set while initialize() runs; later callers wait on it.
  std::optional<base::async::Completer<void>> running;
};

State& state() {
  static State s;
  return s;
}

// A marker that cannot be examined (for instance /root unreadable for a desktop user) counts as
// absent, so that it does not hide the other marker.
bool markerExists(const fs::path& p) {
  std::error_code ec;
  const bool exists = fs::exists(p, ec);
  return exists && !ec;
}

// The run's home: the directory that HOME names, else /root (a kiosk runs as root there).
std::string runHome() {
  if (auto home = base::sys::Environment::current().get("HOME"); home && !home->empty()) return *home;
  return "/root";
}

// The serial-number marker in /root, or in the directory that HOME names when HOME is set.
bool anyMarkerFile() {
  const auto& paths = base::sys::MachinePaths::current();
  if (markerExists(paths.resolve("/root/.karvo_serial"))) return true;
  if (auto home = base::sys::Environment::current().get("HOME"); home && !home->empty()) {
    return markerExists(paths.resolve(*home + "/.karvo_serial"));
  }
  return false;
}

}  // namespace

// ---- settings ----

std::string KarvoApp::API_ulvicoreLogistic_url() const {
  return AppConfig::read("API_ulvicoreLogistic_url", defaults::ulvicoreLogisticUrl);
}

std::string KarvoApp::API_ulvicoreBrokerEu_url() const {
  return AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl);
}

// ---- process-wide ----

std::optional<PackageInfo> KarvoApp::packageInfo() { return state().packageInfo; }

void KarvoApp::resetForTesting() {
  state().packageInfo.reset();
  state().kiosk.reset();
  // A run left suspended by a finished test never resumes; forget it.
  state().running.reset();
}

const KarvoApp* KarvoApp::currentApp() {
  if (!state().packageInfo && !state().running) initialize().detach();
  const auto& info = state().packageInfo;
  if (info) {
    const std::string& name = info->packageName;
    if (name == kLauncherApplicationId || name == "tevra") return &Tevra::instance();
    if (name == "sotra") return &Sotra::instance();
    if (name == "tevra_halden") return &Halden::instance();
    if (name == "drenik") return &Drenik::instance();
    if (name == "quillet") return &Quillet::instance();
    if (name == "brannow") return &Brannow::instance();
  }
  logger().debug("platform not found: " + (info ? info->packageName : std::string("null")));
  return nullptr;
}

bool KarvoApp::isLinuxKiosk() {
  const auto* app = currentApp();
  if (!app || app->appName() != "Tevra") return false;
  auto& s = state();
  if (s.kiosk) return *s.kiosk;
  bool kiosk = false;
  try {
    kiosk = anyMarkerFile();
  } catch (...) {
    kiosk = false;
  }
  s.kiosk = kiosk;
  return kiosk;
}

bool KarvoApp::isOpenapiUrl(std::string_view url) {
  const auto* app = currentApp();
  return app && url == app->API_openapi_url();
}

bool KarvoApp::isUlvicoreUrl(std::string_view url) {
  const auto* app = currentApp();
  if (!app) return false;
  return url == app->API_ulvicoreLogistic_url() ||
         url == AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl);
}

base::async::Task<void> KarvoApp::writeVersionFile() {
  try {
    if (!anyMarkerFile()) co_return;
    const auto info = state().packageInfo;
    if (!info) co_return;
    const std::string content = "version=" + info->version + "\n" + "buildNumber=" + info->buildNumber + "\n" +
                                "packageName=" + info->packageName + "\n" + "appName=" + info->appName + "\n" +
                                "timestamp=" + formatLocalIso8601(base::sys::Clock::current().now()) + "\n";
    // In the run's home, never outside it: a kiosk user's run writes into the kiosk user's home.
    const std::string named = runHome() + "/.tevra_version";
    const auto path = base::sys::MachinePaths::current().resolve(named);
    // Replaced whole, never written through: a link planted at the name is replaced, not followed.
    base::storage::atomicWrite(path, content, 0644);
    if (debugTracesEnabled()) printLine("🚀 [DEBUG] Version file written to " + named, base::sys::LogPriority::kDebug);
  } catch (const std::exception& e) {
    printLine(std::string("🚀 [DEBUG] Could not write version file: ") + e.what(), base::sys::LogPriority::kWarning);
  }
}

base::async::Task<void> KarvoApp::initialize() {
  if (state().running) {
    auto run = *state().running;
    co_await run.future();
    co_return;
  }
  base::async::Completer<void> done;
  state().running = done;
  std::exception_ptr failure;
  try {
    co_await runInitialize();
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared before the waiters resume, so that one of them may start a new run.
  state().running.reset();
  if (failure) {
    done.completeError(failure);
    std::rethrow_exception(failure);
  }
  done.complete();
}

base::async::Task<void> KarvoApp::runInitialize() {
  // Progress is a developer trace: printed with debug printing or the DEBUG category on, whatever else is on.
  const bool traces = debugTracesEnabled();
  const auto progress = [traces](const std::string& line) {
    if (traces) printLine(line, base::sys::LogPriority::kDebug);
  };
  progress("🚀 [DEBUG] KarvoApp.initialize() started");
  progress("🚀 [DEBUG] Loading package info...");
  const PackageInfo info = co_await PackageInfoSource::current().load();
  state().packageInfo = info;
  progress("🚀 [DEBUG] Package info loaded: " + info.appName + " " + info.version + "+" + info.buildNumber + " (" +
           info.packageName + ")");
  co_await writeVersionFile();
  progress("🚀 [DEBUG] Calling logger.resetFromKarvoApp()...");
  logger().resetFromKarvoApp();
  progress("🚀 [DEBUG] logger.resetFromKarvoApp() completed");
  progress("🚀 [DEBUG] Checking ulvicore URLs availability...");
  co_await UlvicoreProxyFallbackService::checkAndApplyFallback();
  progress("🚀 [DEBUG] Ulvicore URLs check completed");
  progress("🚀 [DEBUG] VersionCheckService is set up by the service locator");
  progress("🚀 [DEBUG] KarvoApp.initialize() completed");
}

}  // namespace ulvi
