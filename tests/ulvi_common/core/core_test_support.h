#pragma once

// Helpers of the localization and store tests: source and fixture folders, a captured debug log.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/sys/environment.h"
#include "tests/support/source_dir.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::test {

// The repository root, from the build: __FILE__ may be relative (compiler caches rewrite it).
inline std::filesystem::path sourceRoot() { return std::filesystem::path(TEVRA_SOURCE_DIR); }

inline std::filesystem::path coreFixtures() { return sourceRoot() / "tests" / "ulvi_common" / "core" / "fixtures"; }

// Debug printing on, a logger of its own on `scheduler`, standard output silent; the messages logged.
class DebugLogCapture {
 public:
  explicit DebugLogCapture(base::async::Scheduler& scheduler)
      : env_{{"ENABLE_SMART_PRINT", "true"}},
        scopedEnv_(env_),
        logger_(scheduler),
        scopedLogger_(logger_),
        sink_([](std::string_view) {}) {}

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& e : logger_.logHistory()) out.push_back(e.message);
    return out;
  }
  bool contains(std::string_view message) const {
    const auto all = messages();
    return std::find(all.begin(), all.end(), message) != all.end();
  }
  void clear() { logger_.clearLogHistory(); }

 private:
  base::sys::FakeEnvironment env_;
  base::sys::ScopedEnvironment scopedEnv_;
  ulvi::Logger logger_;
  ulvi::ScopedLogger scopedLogger_;
  ulvi::ScopedConsoleSink sink_;
};

}  // namespace tevra::test
