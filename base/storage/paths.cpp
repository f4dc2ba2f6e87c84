#include "base/storage/paths.h"

#include "base/sys/machine_paths.h"

namespace base::storage {

// One rule for the data folder everywhere (XDG, relative values ignored), and tests that inject a machine
// root get their own folder.
std::filesystem::path defaultDataHome() { return base::sys::MachinePaths::current().xdgDataHome(); }

std::filesystem::path defaultPreferencesPath() { return defaultDataHome() / "tevra" / "shared_preferences.json"; }

std::filesystem::path defaultBoxStorePath() { return defaultDataHome() / "tevra" / "boxes.sqlite3"; }

}  // namespace base::storage
