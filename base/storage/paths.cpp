#include "base/storage/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "base/storage/errors.h"

namespace base::storage {

std::filesystem::path defaultDataHome() {
  // XDG base directory rules: a relative value is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  std::filesystem::path home;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
    home = h;
  } else {
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr) {
      home = result->pw_dir;
    }
  }
  if (home.empty()) throw StorageError("no data folder: neither XDG_DATA_HOME nor HOME is set");
  return home / ".local" / "share";
}

std::filesystem::path defaultPreferencesPath() { return defaultDataHome() / "tevra" / "shared_preferences.json"; }

std::filesystem::path defaultBoxStorePath() { return defaultDataHome() / "tevra" / "boxes.sqlite3"; }

}  // namespace base::storage
