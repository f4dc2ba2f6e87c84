/*
 * Reads a whole file into a string, after one turn of the loop or at once.
 */
#include "ulvi_common/core/localization/asset_reader.h"

#include <fstream>
#include <sstream>

#include "base/async/combinators.h"

namespace ulvi {

base::async::Task<std::optional<std::string>> readAssetFile(std::filesystem::path path) {
  co_await base::async::yieldOnce();
  co_return readAssetFileNow(path);
}

std::optional<std::string> readAssetFileNow(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file sets the fail bit on `text`, not on `in`, so it gives an empty string.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace ulvi
