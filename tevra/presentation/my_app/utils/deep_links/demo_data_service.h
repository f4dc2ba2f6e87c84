#pragma once

// DemoDataService: in the demo mode, fills the screens with presentable data once the live stores are up:
// every alert gets the current organization's label, and the statistics store shows the demonstration
// statistics. The root view runs `populateDemoData` once, at the end of its splash phase.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/domain/alert/models/statistics_model.h"

namespace ulvi {
class ObservableAlert;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::presentation::my_app {

struct DemoDataServices {
  // The label of FleetStore.currentOrganization, or none.
  std::function<std::optional<std::string>()> currentOrganizationLabel{};
  // AlertStore's alerts.
  std::function<std::vector<std::shared_ptr<ulvi::ObservableAlert>>()> alerts{};
  // StatisticsStore.statistics and injectDemoData.
  std::function<ulvi::StatisticsModelPtr()> statistics{};
  std::function<void(ulvi::StatisticsModelPtr)> injectStatistics{};
  // The waits. Default: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
  // The demonstration's seven days end now. Default: base::sys::Clock::current().
  std::function<std::chrono::system_clock::time_point()> now{};
};

class DemoDataService {
 public:
  static constexpr int kWaitAttempts = 20;
  static constexpr base::async::Millis kWaitStep{500};
  static constexpr base::async::Millis kFleetWait{2000};
  static constexpr base::async::Millis kVerificationWait{500};

  // The process's service over the process's service locator (FleetStore, AlertStore, StatisticsStore).
  static DemoDataService& instance();
  static DemoDataServices productionServices(ulvi::di::ServiceLocator& locator);

  explicit DemoDataService(DemoDataServices services);
  ~DemoDataService();
  DemoDataService(const DemoDataService&) = delete;
  DemoDataService& operator=(const DemoDataService&) = delete;

  // Nothing unless ulvi::demoModeActive. Never throws.
  base::async::Task<void> populateDemoData();

  // Whether statistics hold data: a total of at least 1, a room row, or event-history dates.
  static bool hasData(const ulvi::StatisticsModelPtr& statistics);

 private:
  base::async::Task<void> waitForStores();
  base::async::Task<void> fixAlertLabels();
  base::async::Task<void> injectStatistics();

  DemoDataServices services_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tevra::presentation::my_app
