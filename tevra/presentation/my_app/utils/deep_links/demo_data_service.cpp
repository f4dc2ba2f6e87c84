/*
 * Runs a sequence of coroutines in the demo mode: poll the stores until they hold data, relabel
 * the alerts, then inject the built statistics and log what the store shows afterwards. The stores
 * are reached through the callbacks in services_, and the waits share one scheduler. The
 * coroutines also share alive_, a flag that can outlive the service: each copies the pointer
 * before its first wait and checks it on resuming, before it touches a member again.
 */
#include "tevra/presentation/my_app/utils/deep_links/demo_data_service.h"

#include <exception>

#include "base/async/combinators.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "tevra/presentation/my_app/utils/deep_links/demo_statistics.h"
#include "ulvi_common/constants/demo_mode.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

using ulvi::smartLogError;
using ulvi::smartPrint;

namespace {

const char* state(bool ready) { return ready ? "OK" : "waiting"; }

std::string count(const std::optional<std::int64_t>& value) { return value ? std::to_string(*value) : "null"; }

bool atLeastOne(const std::optional<std::int64_t>& value) { return value && *value >= 1; }

}  // namespace

// The object is allocated once and not deleted, so its alive flag stays true for the life of the
// process. The locator is taken on the first call; a different current locator later on does not
// reach this service.
DemoDataService& DemoDataService::instance() {
  static DemoDataService* process = new DemoDataService(productionServices(ulvi::di::ServiceLocator::current()));
  return *process;
}

// The closures keep a pointer to the locator, which must therefore outlive them, and they look the
// store up on every call instead of holding it. The scheduler and the clock stay unset here, so
// the defaults apply.
DemoDataServices DemoDataService::productionServices(ulvi::di::ServiceLocator& locator) {
  auto* l = &locator;
  DemoDataServices s;
  s.currentOrganizationLabel = [l]() -> std::optional<std::string> {
    if (auto current = l->get<ulvi::FleetStore>()->currentOrganization()) return current->organizationLabel();
    return std::nullopt;
  };
  s.alerts = [l] { return l->get<ulvi::AlertStore>()->alerts().toVector(); };
  s.statistics = [l] { return l->get<ulvi::StatisticsStore>()->statistics(); };
  s.injectStatistics = [l](ulvi::StatisticsModelPtr model) {
    l->get<ulvi::StatisticsStore>()->injectDemoData(std::move(model));
  };
  return s;
}

// scheduler_ is chosen from services_, not from the moved-from parameter, so services_ must stay
// declared before scheduler_ in the class.
DemoDataService::DemoDataService(DemoDataServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()) {}

// A suspended coroutine holds its own reference to the flag, so it can still read false here after
// the members are gone.
DemoDataService::~DemoDataService() { *alive_ = false; }

// Null statistics, unset totals and totals of 0 do not count as data. With all four totals at 0, a
// single room row is still enough for true.
bool DemoDataService::hasData(const ulvi::StatisticsModelPtr& statistics) {
  if (!statistics) return false;
  const auto& s = *statistics;
  if (atLeastOne(s.estimatedFallsCount) || atLeastOne(s.totalBEAlerts) || atLeastOne(s.totalLTMAlerts) ||
      atLeastOne(s.totalNBRAlerts))
    return true;
  if (!s.roomAlerts.empty()) return true;
  return s.graphData && s.graphData->eventHistory && !s.graphData->eventHistory->dates.empty();
}

base::async::Task<void> DemoDataService::populateDemoData() {
  auto alive = alive_;
  if (!ulvi::demoModeActive) {
    smartPrint("DemoDataService: Not in demo mode, skipping fake data population");
    co_return;
  }
  try {
    smartPrint("DemoDataService: Populating stores with fake data for screenshots");
    smartPrint("DemoDataService: Waiting for stores to be fully initialized...");
    // A std::exception from a store callback during this wait ends the whole run in the handler
    // below. The two later steps catch their own, so a failure while relabelling still lets the
    // statistics be injected.
    co_await waitForStores();
    if (!*alive) co_return;
    co_await fixAlertLabels();
    if (!*alive) co_return;
    co_await injectStatistics();
    if (!*alive) co_return;
    smartPrint("DemoDataService: Fake data population completed");
  } catch (const std::exception& e) {
    smartLogError("DemoDataService: Error populating fake data: ", e);
  }
}

// Polls before each delay, so stores that are ready at once cost no wait. Otherwise 20 attempts of
// 500 ms give up after about 10 seconds, and the function returns normally, so the later steps
// must cope with stores that are still empty.
base::async::Task<void> DemoDataService::waitForStores() {
  auto alive = alive_;
  for (int attempt = 1; attempt <= kWaitAttempts; ++attempt) {
    smartPrint("DemoDataService: Waiting for stores initialization... attempt " + std::to_string(attempt) + "/" +
               std::to_string(kWaitAttempts));
    const bool fleet = services_.currentOrganizationLabel().has_value();
    const bool alerts = !services_.alerts().empty();
    const bool stats = hasData(services_.statistics());
    smartPrint(std::string("DemoDataService: Fleet: ") + state(fleet) + ", Alerts: " + state(alerts) +
               ", Stats: " + state(stats));
    if (fleet && alerts && stats) {
      smartPrint("DemoDataService: All stores are initialized and have data");
      co_return;
    }
    co_await base::async::delay(kWaitStep, {}, scheduler_);
    // The caller tests the same flag after this return, so a destroyed service is not mistaken for
    // stores that are ready.
    if (!*alive) co_return;
  }
  smartPrint("DemoDataService: Timeout waiting for stores initialization, proceeding anyway");
}

base::async::Task<void> DemoDataService::fixAlertLabels() {
  auto alive = alive_;
  try {
    auto label = services_.currentOrganizationLabel();
    // Possible after the polling timed out. One more wait of 2 seconds is granted, then the alerts
    // are left as they are.
    if (!label) {
      smartPrint("DemoDataService: Waiting for fleet store to be initialized...");
      co_await base::async::delay(kFleetWait, {}, scheduler_);
      if (!*alive) co_return;
      label = services_.currentOrganizationLabel();
      if (!label) {
        smartPrint("DemoDataService: No current organization found, cannot fix alert labels");
        co_return;
      }
    }
    smartPrint("DemoDataService: Fixing alert organization labels with: " + *label);
    {
      // The inner block ends the batch as soon as the loop is done, before the closing log line.
      base::rx::Batch batch;
      for (const auto& alert : services_.alerts()) {
        // Alerts that already carry the label are not written again, so a second run changes
        // nothing.
        if (!alert || alert->organizationLabel() == *label) continue;
        alert->setOrganizationLabel(*label);
        smartPrint("DemoDataService: Fixed alert " + alert->id() + " organization label to: " + *label);
      }
    }
    smartPrint("DemoDataService: Alert organization labels updated");
  } catch (const std::exception& e) {
    smartLogError("DemoDataService: Error fixing alert organization labels: ", e);
  }
}

base::async::Task<void> DemoDataService::injectStatistics() {
  auto alive = alive_;
  try {
    smartPrint("DemoDataService: Populating fake statistics with demo data");
    const auto now = services_.now ? services_.now() : base::sys::Clock::current().now();
    auto model = buildDemoStatistics(now);
    smartPrint("DemoDataService: About to inject demo data into statistics store...");
    // This replaces nothing in the model itself: the pointer is passed as built, and the local
    // copy is not used afterwards.
    services_.injectStatistics(model);
    smartPrint("DemoDataService: Fake statistics populated successfully");
    // These figures are literals and must be changed together with the totals in
    // buildDemoStatistics.
    smartPrint("DemoDataService: Falls: 26, BE: 87, LTM: 38, NBR: 19");
    // The store is read again after a pause, so the log shows whether the injected values are
    // still there. The result is only logged; a mismatch triggers no second attempt.
    co_await base::async::delay(kVerificationWait, {}, scheduler_);
    if (!*alive) co_return;
    const auto shown = services_.statistics();
    smartPrint("DemoDataService: Verification - Current store values:");
    smartPrint("  - Falls: " + count(shown ? shown->estimatedFallsCount : std::nullopt));
    smartPrint("  - BE: " + count(shown ? shown->totalBEAlerts : std::nullopt));
    smartPrint("  - LTM: " + count(shown ? shown->totalLTMAlerts : std::nullopt));
    smartPrint("  - NBR: " + count(shown ? shown->totalNBRAlerts : std::nullopt));
    smartPrint("  - Room alerts count: " + std::to_string(shown ? shown->roomAlerts.size() : 0));
    smartPrint(std::string("  - Graph data available: ") + (shown && shown->graphData ? "true" : "false"));
  } catch (const std::exception& e) {
    smartLogError("DemoDataService: Error populating fake statistics: ", e);
  }
}

}  // namespace tevra::presentation::my_app
