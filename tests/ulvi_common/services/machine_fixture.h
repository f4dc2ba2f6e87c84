#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {

// A temporary machine root (HOME is "/home/test" under it), an environment of its own with every log
// switch on, a manual scheduler and the printed lines, so that machine services never touch the real
// /root, /etc or /sys and their log lines can be checked for secrets.
class MachineTest : public ::testing::Test {
 protected:
  MachineTest();
  ~MachineTest() override;

  // Writes `content` at the machine-absolute `path` (folders created) and gives the real path.
  std::filesystem::path write(std::string_view path, std::string_view content, unsigned mode = 0644);
  std::filesystem::path resolve(std::string_view path) const { return paths_.resolve(path); }
  // Every printed line, joined with line feeds.
  std::string printed() const;

  std::filesystem::path root_;
  base::sys::FakeEnvironment env_;
  base::sys::MachinePaths paths_;
  base::async::ManualScheduler scheduler_;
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
