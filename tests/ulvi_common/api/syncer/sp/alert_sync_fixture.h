#pragma once

// A machine of the test's own for the alert sync pieces: virtual time, a fixed wall clock, a logger with the
// ALERT category on, an empty service locator and a temporary folder for the preferences file.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/sys/clock.h"
#include "base/sys/environment.h"
#include "tests/base/storage/storage_test_util.h"
#include "tests/support/drive.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sp::test {

// A UTC date `ms` milliseconds after the epoch.
wire::DateTime atMs(std::int64_t ms);
// A UTC date on 2026-03-02 at hh:mm.
wire::DateTime at(int hour, int minute);

std::shared_ptr<ObservableAlert> makeAlert(AlertInit init);

class AlertSyncTest : public tevra::test::TempDirTest {
 protected:
  void SetUp() override;

  template <class T>
  decltype(auto) run(base::async::Task<T> task) {
    return tevra::test::drive(scheduler_, std::move(task));
  }
  // The ALERT lines logged since the last call.
  std::vector<std::string> takeAlertLines();

  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scopedScheduler_{scheduler_};
  base::sys::FakeEnvironment env_;
  base::sys::ScopedEnvironment scopedEnv_{env_};
  base::sys::FakeClock clock_;
  base::sys::ScopedClock scopedClock_{clock_};
  Logger logger_{scheduler_};
  ScopedLogger scopedLogger_{logger_};
  ScopedConsoleSink quiet_{[](std::string_view) {}};
  di::ServiceLocator locator_;
  di::ScopedServiceLocator scopedLocator_{locator_};
};

}  // namespace ulvi::sp::test
