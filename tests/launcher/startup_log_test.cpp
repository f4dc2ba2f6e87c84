#include "launcher/startup_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::string contentOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

class StartupLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tevra-startup-log-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path log() const { return dir_ / "tevra_debug.log"; }
  fs::path precious() const { return dir_ / "precious"; }

  fs::path dir_;
};

// A name planted where the log goes is never written through nor cleared, whichever way the log is opened.
TEST_F(StartupLogTest, PlantedNamesAreLeftAlone) {
  struct Case {
    const char* name;
    std::function<bool(const fs::path& log, const fs::path& target)> plant;  // false: skip
  };
  const std::vector<Case> cases{
      {"symbolic link",
       [](const fs::path& log, const fs::path& target) {
         fs::create_symlink(target, log);
         return true;
       }},
      {"second name of another file",
       [](const fs::path& log, const fs::path& target) {
         fs::create_hard_link(target, log);
         return true;
       }},
      {"someone else's file",
       [](const fs::path& log, const fs::path& target) {
         if (::geteuid() != 0) return false;  // only root can give a file away
         fs::copy_file(target, log);
         return ::chown(log.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const auto& c : cases) {
    for (auto mode : {launcher::StartupLog::Mode::kTruncate, launcher::StartupLog::Mode::kAppend}) {
      SCOPED_TRACE(std::string(c.name) + (mode == launcher::StartupLog::Mode::kTruncate ? ", truncate" : ", append"));
      fs::remove(log());
      write(precious(), "root:x:0:0\n");
      if (!c.plant(log(), precious())) continue;  // not root: the other cases still run
      {
        launcher::StartupLog startup(log().string(), mode);
        EXPECT_FALSE(startup.isOpen());
        startup.line("=== Tevra Debug Log ===");
      }
      EXPECT_EQ(contentOf(precious()), "root:x:0:0\n");
      EXPECT_EQ(contentOf(log()), "root:x:0:0\n");
    }
  }
}

TEST_F(StartupLogTest, OwnLogIsPrivateAndTruncatedOnlyWhenAskedTo) {
  {
    launcher::StartupLog first(log().string(), launcher::StartupLog::Mode::kTruncate);
    ASSERT_TRUE(first.isOpen());
    first.line("first");
  }
  EXPECT_EQ(modeOf(log()), 0600u);
  ASSERT_EQ(::chmod(log().c_str(), 0644), 0);
  launcher::StartupLog(log().string(), launcher::StartupLog::Mode::kAppend).line("second");
  EXPECT_EQ(contentOf(log()), "first\nsecond\n");
  EXPECT_EQ(modeOf(log()), 0600u);
  launcher::StartupLog(log().string(), launcher::StartupLog::Mode::kTruncate).line("third");
  EXPECT_EQ(contentOf(log()), "third\n");
}

}  // namespace
