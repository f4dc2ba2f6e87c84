/*
 * Reads a secret from a file whose owner and mode are checked first, and failing that from an
 * environment variable. loadDeploymentSecret takes the file's text from readDeploymentSecret,
 * trims it and runs the caller's test; a refusal at either stage leads on to the variable instead
 * of raising an error. Refusals share one process-wide record of messages, so repeated calls do
 * not flood the log.
 */
#include "ulvi_common/utils/deployment_secret.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {
namespace {

// The effective group is compared first because POSIX does not promise that getgroups lists it.
bool inMyGroups(gid_t group) {
  if (group == ::getegid()) return true;
  // A size of 0 asks only for the number of groups, which sizes the buffer. Should the second call
  // fail, it returns -1, the loop does not run and the answer is false.
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  return false;
}

void logOnce(const std::string& path, const std::string& message) {
  static std::mutex mutex;
  static std::set<std::string> said;
  {
    std::lock_guard lock(mutex);
    // Keyed by path and message together, so the same file can still be reported for a different
    // reason.
    if (!said.insert(path + "\n" + message).second) return;
  }
  Logger::instance().user(message);
}

}  // namespace

std::optional<std::string> readDeploymentSecret(std::string_view machinePath, std::string_view what) {
  const auto& paths = base::sys::MachinePaths::current();
  const auto path = paths.resolve(machinePath);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const std::string name = std::string(what) + " file " + std::string(machinePath);
  // Ownership by root is only meaningful on the real machine; a test root belongs to whoever runs the test.
  const bool realRoot = paths.root() == std::filesystem::path("/");
  const bool byRoot = st.st_uid == 0 || !realRoot;
  const bool byMe = st.st_uid == ::geteuid();
  const bool groupReads = (st.st_mode & S_IRGRP) != 0;
  // Group read is missing from this mask because the next step judges it: a root file with 0640
  // passes here and then needs its group among ours, while our own file with 0640 fails there on
  // the real root.
  bool acceptable = S_ISREG(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH | S_IROTH | S_IXOTH)) == 0;
  if (acceptable) acceptable = groupReads ? byRoot && inMyGroups(st.st_gid) : (byRoot || byMe);
  if (!acceptable) {
    logOnce(path.string(), name +
                               " ignored: it must be root's (0600, or 0640 with the kiosk user's group) or the kiosk "
                               "user's own (0600), and writable by no one else");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    logOnce(path.string(), name + " exists but cannot be read by this user");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> loadDeploymentSecret(std::string_view machinePath, std::string_view variable,
                                                std::string_view what,
                                                const std::function<bool(const std::string&)>& accept,
                                                std::string_view requirement) {
  // An empty value is turned down silently, a refused one with a log line that names the source
  // and not the value.
  const auto usable = [&](const std::string& value, const std::string& source) {
    if (value.empty()) return false;
    if (!accept || accept(value)) return true;
    logOnce(source, source + " ignored: it must " + std::string(requirement));
    return false;
  };
  if (const auto text = readDeploymentSecret(machinePath, what)) {
    auto value = trimmed(*text);
    if (usable(value, std::string(what) + " file " + std::string(machinePath))) return value;
  }
  if (auto v = base::sys::Environment::current().get(std::string(variable))) {
    auto value = trimmed(*v);
    if (usable(value, std::string(variable))) return value;
  }
  return std::nullopt;
}

}  // namespace ulvi
