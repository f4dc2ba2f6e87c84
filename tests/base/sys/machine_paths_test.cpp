/*
 * Checks how absolute machine paths map into a chosen root, so code that uses fixed system
 * locations can run against a temporary tree. With an injected root, the home folder is a fixed
 * one inside it; with the default root "/", it follows $HOME. Both cases read the environment
 * through a FakeEnvironment, so the real variables play no part while it is in scope.
 */
#include "base/sys/machine_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/sys/environment.h"
#include "base/sys/random.h"

using namespace base::sys;
namespace fs = std::filesystem;

namespace {
// The random suffix keeps runs at the same time apart, and the destructor removes the tree even
// when a failed assertion returns early.
struct TempRoot {
  fs::path path = fs::temp_directory_path() / ("tevra-paths-" + randomHex(6));
  TempRoot() { fs::create_directories(path); }
  ~TempRoot() { fs::remove_all(path); }
};
}  // namespace

TEST(MachinePaths, ResolvesMachinePathsUnderAnInjectedRoot) {
  TempRoot tmp;
  FakeEnvironment env{{"HOME", "/home/real"}};
  ScopedEnvironment scopedEnv(env);
  MachinePaths paths(tmp.path);
  EXPECT_EQ(paths.root(), tmp.path);

  const std::pair<const char*, fs::path> table[] = {
      {"/root/.karvo_serial", tmp.path / "root/.karvo_serial"},
      {"/etc/tevra/kiosk.conf", tmp.path / "etc/tevra/kiosk.conf"},
      {"/run/tevra.pid", tmp.path / "run/tevra.pid"},
      {"/tmp/x", tmp.path / "tmp/x"},
      {"/sys/class/net", tmp.path / "sys/class/net"},
      {"/proc/cpuinfo", tmp.path / "proc/cpuinfo"},
      {"/../../etc/passwd", tmp.path / "etc/passwd"},  // ".." never leaves the root
      {"etc/relative", tmp.path / "etc/relative"},
  };
  // Joining an absolute path with the / operator of std::filesystem would discard the root, so
  // resolve has to make its input relative first.
  for (const auto& [in, expected] : table) EXPECT_EQ(paths.resolve(in), expected) << in;

  // Home is inside the root and ignores $HOME.
  EXPECT_EQ(paths.home(), tmp.path / "home/test");
  EXPECT_EQ(paths.inHome(".config/tevra.ini"), tmp.path / "home/test/.config/tevra.ini");
  EXPECT_EQ(paths.xdgDataHome(), tmp.path / "home/test/.local/share");
  // An absolute value is moved under the root like any other path, while a relative one is ignored
  // and the default under home applies.
  env.set("XDG_DATA_HOME", "/data");
  EXPECT_EQ(paths.xdgDataHome(), tmp.path / "data");
  env.set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(paths.xdgDataHome(), tmp.path / "home/test/.local/share");

  // The resolved paths are usable.
  const fs::path serial = paths.resolve("/root/.karvo_serial");
  fs::create_directories(serial.parent_path());
  // The temporary stream closes at the end of this statement, so the text is in the file before it
  // is read back.
  std::ofstream(serial) << "KV-123";
  std::ifstream in(serial);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "KV-123");
}

TEST(MachinePaths, ProductionRootAndHome) {
  FakeEnvironment env{{"HOME", "/home/alice"}};
  ScopedEnvironment scopedEnv(env);
  MachinePaths paths;
  EXPECT_EQ(paths.resolve("/root/.karvo_serial"), fs::path("/root/.karvo_serial"));
  EXPECT_EQ(paths.resolve("/etc/../etc/hosts"), fs::path("/etc/hosts"));
  EXPECT_EQ(paths.home(), fs::path("/home/alice"));  // $HOME, read live
  env.set("HOME", "/home/bob");
  // The leading slash does not make the argument absolute; taken as such it would give "/.bashrc".
  EXPECT_EQ(paths.inHome("/.bashrc"), fs::path("/home/bob/.bashrc"));
  EXPECT_EQ(paths.xdgDataHome(), fs::path("/home/bob/.local/share"));
  env.set("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(paths.xdgDataHome(), fs::path("/srv/data"));
  env.unset("HOME");
  EXPECT_FALSE(paths.home().empty());  // g_get_home_dir

  // A home passed to the constructor is used as it stands, even with $HOME unset as it is here.
  MachinePaths explicitHome(fs::path("/"), fs::path("/var/lib/kiosk"));
  EXPECT_EQ(explicitHome.inHome("x"), fs::path("/var/lib/kiosk/x"));
}

TEST(MachinePaths, CurrentIsScoped) {
  TempRoot tmp;
  EXPECT_EQ(MachinePaths::current().root(), fs::path("/"));
  {
    MachinePaths paths(tmp.path, tmp.path / "h");
    // Declared after paths and so destroyed before it: current() returns that very object and not
    // a copy, so it must stay alive for the whole scope.
    ScopedMachinePaths scoped(paths);
    EXPECT_EQ(&MachinePaths::current(), &paths);
    EXPECT_EQ(MachinePaths::current().home(), tmp.path / "h");
  }
  EXPECT_EQ(MachinePaths::current().root(), fs::path("/"));
}
