/*
 * Gives each test its own folder and static helpers that touch files directly, so a store's files
 * can be checked without the store. A fixture that overrides SetUp or TearDown has to call the
 * ones here, because dir() is empty before the first.
 */
#pragma once

// A fresh temporary folder per test, removed afterwards (permissions restored first).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tevra::test {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "tevra-storage-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the real name afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // This runs before the iterator steps into the folder, so one left at 0500 can still be
      // listed and emptied.
      if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(dir_.c_str(), 0700);
    std::filesystem::remove_all(dir_, ec);
  }

  const std::filesystem::path& dir() const { return dir_; }

  // Root ignores permission bits, so chmod cannot make a folder read-only for it.
  static bool isRoot() { return ::geteuid() == 0; }

  static void writeRaw(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string readRaw(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static unsigned modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace tevra::test
