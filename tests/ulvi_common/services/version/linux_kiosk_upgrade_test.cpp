// The upgrade command, run for real through the process runner: a stand-in script at an injected path.
#include "ulvi_common/services/version/linux_kiosk_upgrade.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/sys/process_runner.h"
#include "tests/base/storage/storage_test_util.h"
#include "tests/support/drive.h"

namespace ulvi {
namespace {

class LinuxKioskUpgradeTest : public tevra::test::TempDirTest {
 protected:
  // A tevractl stand-in that records its arguments and ends with `exitCode`.
  std::string script(int exitCode) {
    const auto path = dir() / "tevractl";
    // The inner single quotes let the script write to a folder whose name has spaces. The
    // temporary stream closes at the end of this statement, so the file is complete before it is
    // made executable and run.
    std::ofstream(path) << "#!/bin/sh\necho \"$@\" > '" << (dir() / "args").string() << "'\necho upgrading\nexit "
                        << exitCode << "\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
  bool run(const std::string& path) {
    // A real process is started here, so the outcome comes from the script's exit status and not
    // from a prepared answer.
    LinuxKioskUpgrade upgrade({.runner = std::make_shared<base::sys::GioProcessRunner>(), .tevractlPath = path});
    return tevra::test::driveGlib(upgrade.execute());
  }
};

TEST_F(LinuxKioskUpgradeTest, TheExitStatusTellsTheOutcome) {
  EXPECT_TRUE(run(script(0)));
  std::ifstream args(dir() / "args");
  std::string line;
  std::getline(args, line);
  EXPECT_EQ(line, "upgrade");
  // The same path is written again, now with exit status 1. The recorded arguments were read
  // before this, because the second run overwrites them.
  EXPECT_FALSE(run(script(1)));
  // A program that can't be started gives false as well, not an exception.
  EXPECT_FALSE(run((dir() / "missing" / "tevractl").string()));  // not installed
}

TEST_F(LinuxKioskUpgradeTest, OnlyAnAbsolutePathIsRun) {
  auto runner = std::make_shared<base::sys::FakeProcessRunner>();
  runner->respond({"/usr/bin/tevractl", "upgrade"}, base::sys::FakeProcessRunner::ok());
  // A bare name would leave the choice of program to the search path. The constructor puts the
  // fixed path in its place, and the fake runner is told to answer for that command line.
  LinuxKioskUpgrade relative({.runner = runner, .tevractlPath = "tevractl"});
  EXPECT_EQ(relative.tevractlPath(), "/usr/bin/tevractl");
  EXPECT_TRUE(tevra::test::driveGlib(relative.execute()));
  ASSERT_EQ(runner->calls().size(), 1u);
  EXPECT_EQ(runner->calls()[0].argv, (std::vector<std::string>{"/usr/bin/tevractl", "upgrade"}));
}

}  // namespace
}  // namespace ulvi
