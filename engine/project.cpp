/*
 * Picks the bundle folder, an installed override before the executable's own, and copies the
 * entry-point arguments.
 */
#include "engine/project.h"

#include <system_error>

namespace engine {
namespace {
// The default constructor copies this folder, so a later setBundleDir leaves existing projects
// unchanged.
std::optional<std::filesystem::path>& bundleOverride() {
  static std::optional<std::filesystem::path> dir;
  return dir;
}
}  // namespace

Project::Project() : bundleDir_(bundleOverride() ? *bundleOverride() : executableDir()) {}

Project::Project(std::filesystem::path bundleDir) : bundleDir_(std::move(bundleDir)) {}

void Project::setEntrypointArguments(const char* const* arguments) {
  arguments_.clear();
  for (auto* p = arguments; p && *p; ++p) arguments_.emplace_back(*p);
}

std::filesystem::path Project::executableDir() {
  std::error_code ec;
  // The kernel's link to the running binary; when it cannot be read, the working directory stands
  // in.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

void Project::setBundleDir(std::optional<std::filesystem::path> dir) { bundleOverride() = std::move(dir); }

}  // namespace engine
