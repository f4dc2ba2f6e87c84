#pragma once

#include <optional>
#include <string>

#include "ulvi_common/services/version/version_info.h"

namespace ulvi {

// The outcome of one version check.
struct VersionCheckResult {
  bool hasUpdate = false;
  // The running version name, ".", its build number; "unknown" after an unexpected failure.
  std::string currentVersion{};
  std::optional<VersionInfo> latestVersion{};
  std::optional<std::string> error{};

  // "VersionCheckResult(hasUpdate: true, currentVersion: ..., latestVersion: ..., error: null)".
  std::string toString() const;
};

}  // namespace ulvi
