#pragma once

// Which inactivity time-out applies: the kiosk file's (per user, else machine-wide), else the organization's
// override, else 600 s; and the label the log line gives its source.

#include <chrono>
#include <optional>
#include <string>

namespace tevra::presentation::my_app {

struct InactivityTimeoutInputs {
  // What the kiosk file resolves for the user (per-user minutes, else machine-wide), or none.
  std::optional<std::chrono::minutes> kioskFile;
  // The file's per-user map holds the user's key (trimmed, lower case).
  bool kioskFileHasUser = false;
  // The current organization's own setting (already at least 60 s), or none.
  std::optional<std::chrono::seconds> organizationOverride;
};

struct InactivityTimeoutChoice {
  std::chrono::seconds timeout{600};
  // "(kioskvis user)", "(kioskvis machine)", "(org override)" or "(default fallback)".
  std::string source;
  friend bool operator==(const InactivityTimeoutChoice&, const InactivityTimeoutChoice&) = default;
};

inline constexpr std::chrono::seconds kDefaultInactivityTimeout{600};

InactivityTimeoutChoice chooseInactivityTimeout(const InactivityTimeoutInputs& inputs);

// A user key as the kiosk file's per-user map holds it: trimmed, lower case (ASCII); empty when absent.
std::string kioskFileUserKey(const std::optional<std::string>& userKey);

// A duration in the "H:MM:SS.micros" text form the log lines use.
std::string durationText(std::chrono::milliseconds duration);

}  // namespace tevra::presentation::my_app
