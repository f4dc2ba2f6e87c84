#pragma once

// A machine of its own per test for the login services: a temporary root (HOME "/home/test" under it), every
// log switch on with the printed lines captured, a manual scheduler, and a secure storage kept in memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/async/task.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {

class LoginServicesTest : public ::testing::Test {
 protected:
  LoginServicesTest();
  ~LoginServicesTest() override;

  // Writes `content` at the machine-absolute `path` (folders made) with `mode`; gives the real path.
  std::filesystem::path write(std::string_view path, std::string_view content, unsigned mode = 0644);
  bool printed(std::string_view text) const;
  std::string printedText() const;
  // The stored value of a secure-storage key.
  std::optional<std::string> stored(const std::string& key) const;

  // Runs the GLib loop and the manual scheduler until `task` is done (bounded).
  template <class T>
  T pump(base::async::Task<T> task) {
    if (!pumpUntil(tevra::test::taskReady(task))) throw std::runtime_error("task did not finish in time");
    return task.get();
  }
  bool pumpUntil(tevra::test::FunctionRef<bool()> done);

  std::filesystem::path root_;
  base::sys::FakeEnvironment env_;
  base::sys::MachinePaths paths_;
  base::async::ManualScheduler scheduler_;
  std::vector<std::string> lines_;
  std::shared_ptr<std::map<std::string, std::string>> values_ = std::make_shared<std::map<std::string, std::string>>();
  std::shared_ptr<KarvoSecureStorage> storage_;

 private:
  base::sys::ScopedEnvironment envScope_{env_};
  base::sys::ScopedMachinePaths pathsScope_{paths_};
  base::async::ScopedScheduler schedulerScope_{scheduler_};
  Logger logger_{scheduler_};
  ScopedLogger loggerScope_{logger_};
  ScopedConsoleSink sink_{[this](std::string_view line) { lines_.emplace_back(line); }};
};

}  // namespace ulvi::test
