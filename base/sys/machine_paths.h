#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace base::sys {

// Resolves machine-absolute paths ("/root/.karvo_serial", "/etc/...", "/run/...", "/sys/...") under an
// injectable root. Production uses "/"; tests use a temporary directory and never touch the real files.
class MachinePaths {
 public:
  // `home` defaults to: root/"home/test" when root is not "/", else $HOME (Environment::current(),
  // read on every call), else g_get_home_dir().
  explicit MachinePaths(std::filesystem::path root = "/", std::optional<std::filesystem::path> home = std::nullopt);

  // "/root/.karvo_serial" -> root/"root/.karvo_serial". The path is normalised first, so ".." never leaves
  // the root; a relative path is taken from "/".
  std::filesystem::path resolve(std::string_view absolutePath) const;
  // The home directory (see the constructor).
  std::filesystem::path home() const;
  // home()/relative (a leading "/" of `relative` is ignored).
  std::filesystem::path inHome(std::string_view relative) const;
  // $XDG_DATA_HOME when set and absolute (resolved under the root when the root is not "/"), else
  // home()/".local/share".
  std::filesystem::path xdgDataHome() const;
  const std::filesystem::path& root() const { return root_; }

  // The installed paths, else the production ones (root "/").
  static MachinePaths& current();
  // Installs `p` (nullptr restores the production ones) and returns the previous one.
  static MachinePaths* setCurrent(MachinePaths* p);

 private:
  bool isRealRoot() const;

  std::filesystem::path root_;
  std::optional<std::filesystem::path> home_;
};

// Installs machine paths for a scope (tests).
class ScopedMachinePaths {
 public:
  explicit ScopedMachinePaths(MachinePaths& p) : previous_(MachinePaths::setCurrent(&p)) {}
  ~ScopedMachinePaths() { MachinePaths::setCurrent(previous_); }
  ScopedMachinePaths(const ScopedMachinePaths&) = delete;
  ScopedMachinePaths& operator=(const ScopedMachinePaths&) = delete;

 private:
  MachinePaths* previous_;
};

}  // namespace base::sys
