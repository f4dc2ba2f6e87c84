/*
 * Decides whether a write should fail on purpose: injectedWriteError() asks the installed source
 * afresh each time and returns the fault's errno when the path lies under its folder.
 */
#include "base/storage/write_fault.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <utility>

namespace base::storage {

namespace {

WriteFaultSource& sourceSlot() {
  static WriteFaultSource source;
  return source;
}

// `path` is `folder` or lies under it (compared by components, so "/a/bc" is not under "/a/b").
bool isUnder(const std::filesystem::path& path, const std::filesystem::path& folder) {
  // Only the text of the paths is normalized, without the file system: "/a/x/../b/c" becomes
  // "/a/b/c" and is under "/a/b", while symlinks are not resolved.
  auto p = path.lexically_normal();
  auto f = folder.lexically_normal();
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // the trailing "" of "/a/b/"
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

}  // namespace

void setWriteFaultSource(WriteFaultSource source) { sourceSlot() = std::move(source); }

int injectedWriteError(const std::filesystem::path& path) {
  const auto& source = sourceSlot();
  if (!source) return 0;
  const auto fault = source();
  if (!fault || fault->folder.empty() || !isUnder(std::filesystem::absolute(path), fault->folder)) return 0;
  return fault->error;
}

WriteFaultSource controlFileWriteFaults(std::filesystem::path controlFile) {
  return [controlFile = std::move(controlFile)]() -> std::optional<WriteFault> {
    std::ifstream in(controlFile);
    std::string kind;
    std::string folder;
    // The folder is the rest of the line, so it may contain spaces: "EROFS /mnt/my data" gives
    // "/mnt/my data". A relative folder is no fault.
    if (!(in >> kind) || !std::getline(in >> std::ws, folder) || folder.empty() || folder.front() != '/') {
      return std::nullopt;
    }
    if (kind == "EROFS") return WriteFault{folder, EROFS};
    if (kind == "ENOSPC") return WriteFault{folder, ENOSPC};
    return std::nullopt;
  };
}

}  // namespace base::storage
