#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What the engine runs: the application library and its assets, by default in the bundle folder
// of the executable ("lib/libtevra_app.so" and "assets/" next to it), and the entry-point arguments.
class Project {
 public:
  // The bundle folder is the executable's folder, unless a test installed another (setBundleDir).
  Project();
  explicit Project(std::filesystem::path bundleDir);

  const std::filesystem::path& bundleDir() const { return bundleDir_; }
  std::filesystem::path libraryPath() const { return bundleDir_ / "lib" / "libtevra_app.so"; }
  std::filesystem::path assetsPath() const { return bundleDir_ / "assets"; }

  // Copies a NULL-terminated vector of strings (nullptr gives none).
  void setEntrypointArguments(const char* const* arguments);
  const std::vector<std::string>& entrypointArguments() const { return arguments_; }

  // The folder of the running executable.
  static std::filesystem::path executableDir();
  // Replaces the default bundle folder (tests); nullopt restores the executable's folder.
  static void setBundleDir(std::optional<std::filesystem::path> dir);

 private:
  std::filesystem::path bundleDir_;
  std::vector<std::string> arguments_;
};

}  // namespace engine
