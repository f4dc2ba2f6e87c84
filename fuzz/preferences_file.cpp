// Any bytes as a preferences file: the reader never crashes, keeps to a JSON object, and every getter answers
// (a value of its type or nothing) for every key it lists.
#include "base/storage/preferences_file.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& scratchFile() {
  static const std::filesystem::path path = [] {
    auto dir = std::filesystem::temp_directory_path() / ("tevra_fuzz_prefs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / "prefs.json";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& path = scratchFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  base::storage::PreferencesFile prefs(path);
  for (const auto& key : prefs.keys()) {
    if (!prefs.contains(key)) std::abort();
    (void)prefs.getString(key);
    (void)prefs.getInt(key);
    (void)prefs.getDouble(key);
    (void)prefs.getBool(key);
    (void)prefs.getStringList(key);
    if (!prefs.getJson(key)) std::abort();
  }
  return 0;
}
