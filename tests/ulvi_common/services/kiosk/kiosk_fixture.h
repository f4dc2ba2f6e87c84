#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {

// A temporary machine root, an environment with every log switch on, a manual scheduler, a scripted process
// runner and the printed lines: the kiosk services never touch NetworkManager, /etc or the real tools.
class KioskTest : public ::testing::Test {
 protected:
  KioskTest();
  ~KioskTest() override;

  std::filesystem::path resolve(std::string_view path) const { return paths_.resolve(path); }
  // Every printed line, joined with line feeds.
  std::string printed() const;
  // Runs the scheduler until `task` is done.
  template <class T>
  decltype(auto) run(base::async::Task<T> task);

  std::filesystem::path root_;
  base::sys::FakeEnvironment env_;
  base::sys::MachinePaths paths_;
  base::async::ManualScheduler scheduler_;
  std::shared_ptr<base::sys::FakeProcessRunner> runner_ = std::make_shared<base::sys::FakeProcessRunner>();
  std::vector<std::string> lines_;

 private:
  base::sys::ScopedEnvironment envScope_{env_};
  base::sys::ScopedMachinePaths pathsScope_{paths_};
  base::async::ScopedScheduler schedulerScope_{scheduler_};
  Logger logger_{scheduler_};
  ScopedLogger loggerScope_{logger_};
  ScopedConsoleSink sink_{[this](std::string_view line) { lines_.emplace_back(line); }};
};

}  // namespace ulvi::test

#include "tests/support/drive.h"

template <class T>
decltype(auto) ulvi::test::KioskTest::run(base::async::Task<T> task) {
  return tevra::test::drive(scheduler_, std::move(task));
}
