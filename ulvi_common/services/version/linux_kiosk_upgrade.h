#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"

namespace base::sys {
class ProcessRunner;
}

namespace ulvi {

// Runs "tevractl upgrade" by its absolute path (never looked up in PATH, no shell, no sudo) and tells
// whether it succeeded. Never raises.
class LinuxKioskUpgrade {
 public:
  static constexpr std::string_view kDefaultTevractlPath = "/usr/bin/tevractl";
  // The configuration key (AppConfig) that can point at another absolute path.
  static constexpr std::string_view kTevractlPathKey = "TEVRA_TEVRACTL_PATH";

  struct Options {
    // Default: a GioProcessRunner.
    std::shared_ptr<base::sys::ProcessRunner> runner;
    // Default: the configured path, else kDefaultTevractlPath.
    std::optional<std::string> tevractlPath;
  };

  LinuxKioskUpgrade();
  explicit LinuxKioskUpgrade(Options options);

  // The program run: the given or configured path when it is absolute, else the default.
  std::string tevractlPath() const;
  // Exit code 0: true. Another code, a program that cannot start or any other failure: false.
  base::async::Task<bool> execute();

 private:
  Options options_;
};

}  // namespace ulvi
