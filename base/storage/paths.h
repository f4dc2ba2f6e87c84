#pragma once

// Default locations of the stores. Only defaults: every store takes its path as a constructor argument.
#include <filesystem>

namespace base::storage {

// $XDG_DATA_HOME when set to an absolute path, else $HOME/.local/share (the passwd home when HOME is unset).
std::filesystem::path defaultDataHome();

// <data home>/tevra/shared_preferences.json
std::filesystem::path defaultPreferencesPath();

// <data home>/tevra/boxes.sqlite3
std::filesystem::path defaultBoxStorePath();

}  // namespace base::storage
