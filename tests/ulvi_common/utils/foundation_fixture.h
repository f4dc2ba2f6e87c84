/*
 * Puts a test double in place of each outside service that start-up uses, for as long as a fixture
 * object lives. A test sets variables in env and writes files under root, calls initializeAs to
 * run KarvoApp's start-up to its end, then reads the console lines or the log history. Whatever
 * start-up reads has to be set before that call. KarvoApp keeps static state, so the fixture
 * resets it on both sides of a test.
 */
#pragma once

// Seams for the foundation's tests: virtual time, a fake clock and environment, machine paths under a
// fresh temporary root, a logger of the test's own and captured standard output.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/sys/clock.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "tests/support/drive.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {

// Lines printed while it lives.
class CapturedConsole {
 public:
  // The sink holds a pointer to this object, so the object must stay where it was built.
  CapturedConsole() : scope_([this](std::string_view line) { lines_.emplace_back(line); }) {}
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  bool contains(std::string_view line) const {
    for (const auto& l : lines_)
      if (l == line) return true;
    return false;
  }

 private:
  // Declared before the sink's scope so that the vector exists before the first line arrives and
  // outlives the sink.
  std::vector<std::string> lines_;
  ScopedConsoleSink scope_;
};

// A temporary directory standing for the machine's "/".
class TempRoot {
 public:
  TempRoot() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tevra-foundation-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempRoot() {
    std::error_code ec;
    // Gives the owner full access to the "root" folder again, in case a test took it away, since
    // remove_all could not empty it otherwise. A missing folder only sets ec.
    std::filesystem::permissions(path_ / "root", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  // Creates root/<absolute> (and its folders) with `content`.
  void write(std::string_view absolute, std::string_view content = "") const {
    // relative_path() drops the leading slash. Joining an absolute path would discard path_ and
    // reach the real machine: "/root/x" has to become path_/root/x.
    auto p = path_ / std::filesystem::path(absolute).relative_path();
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << content;
  }
  // A file that is missing or can't be opened reads as an empty string.
  std::string read(std::string_view absolute) const {
    std::ifstream in(path_ / std::filesystem::path(absolute).relative_path());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(std::string_view absolute) const {
    return std::filesystem::exists(path_ / std::filesystem::path(absolute).relative_path());
  }

 private:
  std::filesystem::path path_;
};

class FoundationTest : public ::testing::Test {
 protected:
  // The body runs after the members below are built, and the destructor's body before they go, so
  // both resets happen with the doubles in place.
  FoundationTest() { KarvoApp::resetForTesting(); }
  ~FoundationTest() override { KarvoApp::resetForTesting(); }

  // Loads the package information (as start-up does) and waits.
  void initializeAs(const std::string& packageName, const std::string& version = "1.2.3") {
    package.set(PackageInfo{"tevra", packageName, version, "42"});
    tevra::test::drive(scheduler, KarvoApp::initialize());
  }

  // Order matters here: each double comes before the scoped object that installs it, and root
  // before the paths built from it.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  base::sys::FakeEnvironment env;
  base::sys::ScopedEnvironment scopedEnv{env};
  TempRoot root;
  base::sys::MachinePaths paths{root.path()};
  base::sys::ScopedMachinePaths scopedPaths{paths};
  FakePackageInfoSource package{PackageInfo{"tevra", "com.karvo.tevra", "1.2.3", "42"}};
  ScopedPackageInfoSource scopedPackage{package};
  CapturedConsole console;
  Logger log{scheduler};
  ScopedLogger scopedLog{log};
};

}  // namespace ulvi::test
