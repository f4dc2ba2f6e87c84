#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

// Reads a translation file; none when it is missing or unreadable.
using AssetReader = std::function<base::async::Task<std::optional<std::string>>(std::filesystem::path)>;

// The production reader: gives the loop a turn (loads of several locales interleave at their reads),
// then reads the whole file.
base::async::Task<std::optional<std::string>> readAssetFile(std::filesystem::path path);
// The same read at once, on the calling thread (a worker's).
std::optional<std::string> readAssetFileNow(const std::filesystem::path& path);

}  // namespace ulvi
