#pragma once

// Who may run the debug overlay's maintenance controls (forced upgrade, environment switch, and the other
// tabs' resets): the first logged-in server user is one of the maker's administrators (role 5), or the
// machine carries the debug marker "/root/.karvo_debug" owned by the expected owner (root) and writable by
// nobody else. Read-only information stays open to everyone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace base::sys {
class MachinePaths;
}

namespace ulvi {
class User;
}

namespace ulvi::debug_overlay {

struct MaintenanceAccess {
  static constexpr const char* kDebugMarker = "/root/.karvo_debug";

  // The first logged-in server user, or null (a tracked read).
  std::function<std::shared_ptr<User>()> user;
  // Where the marker is looked up; null: MachinePaths::current().
  const base::sys::MachinePaths* paths = nullptr;
  // The owner the marker and the kiosk control command must have (root; tests run as any user).
  std::uint32_t expectedOwner = 0;

  // Role 5, or a trusted marker. The role part is a tracked read; the marker is tested on every call.
  bool allowed() const;

  // Why `file` is not to be trusted (missing, not a regular file, another owner, writable by group or
  // others), or none when it is fine. A link is refused unless `followLinks` (then its target is judged).
  static std::optional<std::string> untrustedReason(const std::filesystem::path& file, std::uint32_t owner,
                                                    bool followLinks = false);
};

}  // namespace ulvi::debug_overlay
