#pragma once

// A machine of its own per test: machine paths under a temporary root (an /etc/machine-id included), the storage
// folder inside it, a fake `sync`, a manual scheduler, a logger of the test's own and every printed line captured.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "tests/base/storage/storage_test_util.h"
#include "tests/support/drive.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::test {

inline constexpr const char* kTestMachineId = "4f1c9a7e2b3d4c5e8f90a1b2c3d4e5f6";

class SecureStorageTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(root() / "etc");
    writeRaw(root() / "etc" / "machine-id", std::string(kTestMachineId) + "\n");
    paths_.emplace(root());
    scopedPaths_.emplace(*paths_);
    env_.set("ENABLE_SMART_PRINT", "true");
    runner_->respondToProgram("sync", base::sys::FakeProcessRunner::ok());
  }
  void TearDown() override {
    scopedPaths_.reset();
    paths_.reset();
    TempDirTest::TearDown();
  }

  std::filesystem::path root() const { return dir() / "machine"; }
  std::filesystem::path folder() const { return dir() / "data" / "tevra" / "secure_storage"; }

  ulvi::KarvoSecureStorage::Options options() {
    ulvi::KarvoSecureStorage::Options o;
    o.folder = folder();
    o.processRunner = runner_;
    o.hostName = [] { return std::string("test-host"); };
    return o;
  }
  std::shared_ptr<ulvi::KarvoSecureStorage> makeStorage() { return makeStorage(options()); }
  std::shared_ptr<ulvi::KarvoSecureStorage> makeStorage(ulvi::KarvoSecureStorage::Options o) {
    return std::make_shared<ulvi::KarvoSecureStorage>(std::move(o));
  }

  template <class T>
  decltype(auto) run(base::async::Task<T> task) {
    return drive(scheduler_, std::move(task));
  }

  bool printed(std::string_view text) const {
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scopedScheduler_{scheduler_};
  base::sys::FakeEnvironment env_;
  base::sys::ScopedEnvironment scopedEnv_{env_};
  ulvi::Logger logger_{scheduler_};
  ulvi::ScopedLogger scopedLogger_{logger_};
  std::vector<std::string> lines_;
  ulvi::ScopedConsoleSink sink_{[this](std::string_view line) { lines_.emplace_back(line); }};
  std::shared_ptr<base::sys::FakeProcessRunner> runner_ = std::make_shared<base::sys::FakeProcessRunner>();

 private:
  std::optional<base::sys::MachinePaths> paths_;
  std::optional<base::sys::ScopedMachinePaths> scopedPaths_;
};

}  // namespace tevra::test
