#include "ulvi_common/core/localization/asset_reader.h"

#include <fstream>
#include <sstream>

#include "base/async/combinators.h"

namespace ulvi {

base::async::Task<std::optional<std::string>> readAssetFile(std::filesystem::path path) {
  co_await base::async::yieldOnce();
  std::ifstream in(path, std::ios::binary);
  if (!in) co_return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) co_return std::nullopt;
  co_return text.str();
}

}  // namespace ulvi
