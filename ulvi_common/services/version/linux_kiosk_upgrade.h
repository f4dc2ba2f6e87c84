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
  struct Options {
    // Default: a GioProcessRunner.
    std::shared_ptr<base::sys::ProcessRunner> runner;
    // Default: what tevractlProgram finds (the configured path, else "/usr/bin/tevractl").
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
