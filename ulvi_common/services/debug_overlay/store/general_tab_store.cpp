/*
 * Builds the General tab's rows on demand from the source functions and runs the two kiosk
 * commands. Each command sets its busy flag, awaits runTevractl() and publishes the result through
 * commandOutput_, which both share. The rows hold no state of their own, apart from the package
 * texts that start() loads. After an await the command coroutines test alive_ before they touch
 * the store, because it may be gone by then.
 */
#include "ulvi_common/services/debug_overlay/store/general_tab_store.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/observable_list.h"
#include "base/sys/clock.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/user_login_record.h"
#include "ulvi_common/services/debug_overlay/store/debug_text.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi::debug_overlay {

namespace {

// A value that is present but empty stays empty; "None" stands for a missing one.
std::string orNone(const std::optional<std::string>& v) { return v ? *v : "None"; }

}  // namespace

std::string formatDuration(std::optional<double> seconds) {
  if (!seconds) return "N/A";
  if (*seconds < 0) return "Expired";
  // Truncation drops the fraction, so 59.9 gives "59s" and 60 gives "1m 0s"; -0.5 was already
  // answered with "Expired" above.
  const auto n = static_cast<long long>(std::trunc(*seconds));
  if (n < 60) return fmt::format("{}s", n);
  return fmt::format("{}m {}s", n / 60, n % 60);
}

// Describes a process that did start, whatever its exit code; a failed start is reported as an
// exception instead.
struct GeneralTabStore::Outcome {
  int exitCode = 0;
  std::string output;  // stdout, a line feed and stderr, trimmed
};

GeneralTabStore::GeneralTabStore(DebugOverlaySources sources) : sources_(std::move(sources)) {}

GeneralTabStore::~GeneralTabStore() = default;

// The two try blocks are separate so that a failure in the package information does not stop the
// environment check. Without package information the three texts keep their initial "Unknown".
void GeneralTabStore::start() {
  auto& log = Logger::instance();
  try {
    if (const auto info = sources_.packageInfo ? sources_.packageInfo() : std::nullopt) {
      base::rx::Batch batch;
      appVersion_.set(info->version);
      packageName_.set(info->packageName);
      // The platform reports no install time for this package.
      installTime_.set("null");
    }
  } catch (const std::exception& e) {
    log.debugError("Error loading app info: ", e);
  }
  if (!showsKioskActions()) return;
  try {
    std::error_code ec;
    // With the error_code overload a failed lookup sets `ec` instead of throwing, and the `!ec`
    // test then counts it as not staging.
    const bool staging =
        std::filesystem::exists(base::sys::MachinePaths::current().resolve("/root/.staging"), ec) && !ec;
    isStaging_.set(staging);
    log.debug(std::string("Environment detected: ") + (staging ? "STAGING" : "PRODUCTION"));
  } catch (const std::exception& e) {
    log.debugError("Error detecting environment: ", e);
  }
}

bool GeneralTabStore::showsKioskActions() const { return sources_.isLinuxKiosk && sources_.isLinuxKiosk(); }

bool GeneralTabStore::canMaintain() const { return sources_.access.allowed(); }

InfoRows GeneralTabStore::generalInfoRows() const {
  const bool kiosk = showsKioskActions();
  return {
      {"Current Time", fullLocalText(base::sys::Clock::current().now())},
      {"App Version", appVersion()},
      {"Package Name", packageName()},
      {"Install Time", installTime()},
      {"Kiosk Mode", kiosk ? "true" : "false"},
      {"Platform", sources_.platformName ? sources_.platformName() : "linux"},
  };
}

InfoRows GeneralTabStore::userInfoRows() const {
  const auto user = sources_.user ? sources_.user() : nullptr;
  const bool loggedIn = sources_.isLoggedIn && sources_.isLoggedIn();
  std::optional<std::string> role, lastAction;
  if (user && user->role()) role = std::to_string(*user->role());
  if (user && user->lastActionAt()) lastAction = fullLocalText(*user->lastActionAt());
  return {
      {"Current User", orNone(user ? user->username() : std::nullopt)},
      {"User OID", orNone(user ? user->oid() : std::nullopt)},
      {"User Role", orNone(role)},
      {"Is Logged In", loggedIn ? "true" : "false"},
      {"Last Action", orNone(lastAction)},
      {"Organization", orNone(user ? user->organizationLabel() : std::nullopt)},
  };
}

std::vector<JwtGroup> GeneralTabStore::jwtGroups() const {
  std::vector<JwtGroup> out;
  for (const auto& [server, heading] :
       {std::pair{JwtServer::logistic, "🔵 Logistic API"}, std::pair{JwtServer::broker, "🟠 Broker API"},
        std::pair{JwtServer::openAPI, "🟣 OpenAPI"}}) {
    const auto lifetime = sources_.jwtLifetime ? sources_.jwtLifetime(server) : JwtLifetime{};
    out.push_back({heading,
                   {{"Last Action", shortLocalText(lifetime.lastAction)},
                    {"Token Expires At", shortLocalText(lifetime.expiration)},
                    {"Expires In", formatDuration(lifetime.secondsUntilExpiration)}}});
  }
  return out;
}

InfoRows GeneralTabStore::loginHistoryRows() const {
  const auto* history = sources_.loginHistory ? sources_.loginHistory() : nullptr;
  // A count of 0 stands for a missing as well as an empty history, and keeps front() from being
  // called on an empty list.
  const std::size_t count = history ? history->size() : 0;
  return {
      {"Total Logins", std::to_string(count)},
      {"Last Login", count ? fullLocalText(history->front().lastLogin) : "None"},
      {"Failed Attempts", "0"},
  };
}

// Static, with both arguments taken by value: the coroutine frame owns what it uses, so the store
// can be destroyed while the command runs.
base::async::Task<GeneralTabStore::Outcome> GeneralTabStore::runTevractl(DebugOverlaySources sources,
                                                                         std::string argument) {
  if (!sources.runner) throw std::runtime_error("no process runner");
  // Checked at each run, before the process starts; a reason becomes the message that the callers
  // show after "Error: ".
  if (auto refused = MaintenanceAccess::untrustedReason(sources.tevractl, sources.access.expectedOwner, true))
    throw std::runtime_error(*refused);
  // No cancellation: a command the operator started runs to its end even when the overlay closes.
  auto runner = sources.runner;
  std::vector<std::string> argv;
  argv.push_back(sources.tevractl);
  argv.push_back(std::move(argument));
  const auto result = co_await runner->run(std::move(argv));
  if (result.startFailed) {
    std::string why = result.startError;
    if (why.empty()) why = "cannot start";
    throw std::runtime_error(why);
  }
  // With "done" on stdout and an empty stderr the joined text is "done" plus a line feed, trimmed
  // to "done". With both empty the result is empty, which makes the callers use their own wording.
  co_return Outcome{result.exitCode, trimmed(result.out + "\n" + result.err)};
}

// With isStaging_ false the argument is "enable-staging"; exit code 0 then flips the flag to true
// and, if the command printed nothing, shows "Switched to staging". Another exit code or an
// exception leaves the flag as it was.
base::async::Task<void> GeneralTabStore::toggleEnvironment() {
  if (isSwitchingEnvironment_.peek() || !canMaintain()) co_return;
  const std::weak_ptr<const int> alive = alive_;
  {
    // The inner scope closes the batch before the await, so the busy flag and the cleared output
    // are set before the command starts.
    base::rx::Batch batch;
    isSwitchingEnvironment_.set(true);
    commandOutput_.set(std::nullopt);
  }
  const std::string argument = isStaging_.peek() ? "enable-production" : "enable-staging";
  std::optional<Outcome> outcome;
  std::string error;
  try {
    outcome = co_await runTevractl(sources_, argument);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // alive_ dies with the store, so once it has expired no member may be touched; this test has to
  // stay ahead of any member access after the await.
  if (alive.expired()) co_return;
  auto& log = Logger::instance();
  base::rx::Batch batch;
  if (outcome) {
    if (outcome->exitCode == 0) {
      const bool staging = !isStaging_.peek();
      isStaging_.set(staging);
      commandOutput_.set(outcome->output.empty() ? std::string("Switched to ") + (staging ? "staging" : "production")
                                                 : outcome->output);
    } else {
      commandOutput_.set(outcome->output.empty() ? "Command failed" : outcome->output);
    }
    log.debug(fmt::format("tevractl {} executed: exit code {}", argument, outcome->exitCode));
  } else {
    commandOutput_.set("Error: " + error);
    log.debugError("Error toggling environment: ", error);
  }
  isSwitchingEnvironment_.set(false);
}

// Follows the same course as toggleEnvironment() but with its own busy flag, so a running
// environment switch does not hold it back.
base::async::Task<void> GeneralTabStore::executeUpgrade() {
  if (isUpgrading_.peek() || !canMaintain()) co_return;
  const std::weak_ptr<const int> alive = alive_;
  {
    base::rx::Batch batch;
    isUpgrading_.set(true);
    commandOutput_.set(std::nullopt);
  }
  std::optional<Outcome> outcome;
  std::string error;
  try {
    outcome = co_await runTevractl(sources_, "upgrade");
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The busy flag needs no reset on this path, because it went with the store.
  if (alive.expired()) co_return;
  auto& log = Logger::instance();
  base::rx::Batch batch;
  if (outcome) {
    // The exit code says nothing the operator needs: the command's own words do.
    commandOutput_.set(outcome->output.empty() ? "Upgrade completed" : outcome->output);
    log.debug(fmt::format("tevractl upgrade executed: exit code {}", outcome->exitCode));
  } else {
    commandOutput_.set("Error: " + error);
    log.debugError("Error executing upgrade: ", error);
  }
  isUpgrading_.set(false);
}

}  // namespace ulvi::debug_overlay
