/*
 * Maps absolute machine paths and the user's directories under a chosen root. Home and data
 * directories build on the same root, so a root other than "/" keeps their defaults inside it. The
 * process-wide instance is borrowed when installed, with a lazily built default behind it.
 */
#include "base/sys/machine_paths.h"

#include <glib.h>

#include "base/sys/environment.h"

namespace base::sys {
namespace fs = std::filesystem;
namespace {

MachinePaths* installedPaths = nullptr;

// Joining a path with an absolute one discards the left side, so "/a" must become "a" before it is
// appended.
std::string_view stripLeadingSlashes(std::string_view s) {
  while (!s.empty() && s.front() == '/') s.remove_prefix(1);
  return s;
}

}  // namespace

MachinePaths::MachinePaths(fs::path root, std::optional<fs::path> home)
    : root_(root.empty() ? fs::path("/") : std::move(root)), home_(std::move(home)) {}

// Compared after normalising, so a root such as "/tmp/.." also counts as "/".
bool MachinePaths::isRealRoot() const { return root_.lexically_normal() == fs::path("/"); }

fs::path MachinePaths::resolve(std::string_view absolutePath) const {
  // Normalising an absolute path drops any ".." above "/", so the result stays under the root.
  const fs::path normal = (fs::path("/") / stripLeadingSlashes(absolutePath)).lexically_normal();
  if (isRealRoot()) return normal;
  const fs::path rel = normal.relative_path();
  // With root "/tmp/t", "/etc/../../x" normalises to "/x" and gives "/tmp/t/x". For "/" itself the
  // root is returned as is, since appending an empty path would add a trailing slash.
  return rel.empty() ? root_ : root_ / rel;
}

fs::path MachinePaths::home() const {
  if (home_) return *home_;
  // Checked before HOME, so the real user's directory is not used under another root; an explicit
  // home still wins and is not re-rooted.
  if (!isRealRoot()) return root_ / "home/test";
  if (auto h = Environment::current().get("HOME"); h && !h->empty()) return fs::path(*h);
  return fs::path(g_get_home_dir());
}

fs::path MachinePaths::inHome(std::string_view relative) const { return home() / stripLeadingSlashes(relative); }

fs::path MachinePaths::xdgDataHome() const {
  // The XDG spec ignores relative values.
  if (auto v = Environment::current().get("XDG_DATA_HOME"); v && !v->empty() && v->front() == '/') {
    // Under another root even an absolute value is placed below it: "/data" becomes root/"data".
    return isRealRoot() ? fs::path(*v) : resolve(*v);
  }
  return home() / ".local/share";
}

MachinePaths& MachinePaths::current() {
  if (installedPaths) return *installedPaths;
  static MachinePaths production;
  return production;
}

MachinePaths* MachinePaths::setCurrent(MachinePaths* p) {
  auto* previous = installedPaths;
  installedPaths = p;
  return previous;
}

}  // namespace base::sys
