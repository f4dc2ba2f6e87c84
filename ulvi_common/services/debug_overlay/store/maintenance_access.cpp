/*
 * Grants maintenance access from either of two independent proofs: a role on the logged-in user or
 * a marker file on disk. The role is asked first, so the file system is touched only when it does
 * not settle the question. The file check answers with a reason for refusal, which makes an empty
 * result the accepting one.
 */
#include "ulvi_common/services/debug_overlay/store/maintenance_access.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/sys/machine_paths.h"
#include "ulvi_common/domain/entity/user/user.h"

namespace ulvi::debug_overlay {

bool MaintenanceAccess::allowed() const {
  if (user) {
    // A user without a role compares unequal to 5 and falls through to the marker.
    if (const auto u = user(); u && u->role() == 5) return true;
  }
  const auto& p = paths ? *paths : base::sys::MachinePaths::current();
  return !untrustedReason(p.resolve(kDebugMarker), expectedOwner).has_value();
}

std::optional<std::string> MaintenanceAccess::untrustedReason(const std::filesystem::path& file, std::uint32_t owner,
                                                              bool followLinks) {
  struct stat st {};
  // lstat for the marker: a link planted by someone else must not lend its target's owner.
  const int rc = followLinks ? ::stat(file.c_str(), &st) : ::lstat(file.c_str(), &st);
  // A missing file ends here as well, so absence counts as a refusal with the system's error text.
  if (rc != 0) return file.string() + ": " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return file.string() + " is not a regular file";
  if (st.st_uid != owner) {
    return owner == 0 ? file.string() + " is not owned by root"
                      : file.string() + " is not owned by user " + std::to_string(owner);
  }
  // Mode 0644 passes; 0664 is refused because the group write bit is set.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return file.string() + " is writable by group or others";
  return std::nullopt;
}

}  // namespace ulvi::debug_overlay
