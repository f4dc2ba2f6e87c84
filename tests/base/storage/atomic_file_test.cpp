#include "base/storage/atomic_file.h"

#include "base/storage/errors.h"
#include "tests/base/storage/storage_test_util.h"

using namespace base::storage;

using AtomicWrite = tevra::test::TempDirTest;

TEST_F(AtomicWrite, CreatesParentsAndSetsModes) {
  const auto target = dir() / "a" / "b" / "file.json";
  atomicWrite(target, "one");
  EXPECT_EQ(readRaw(target), "one");
  EXPECT_EQ(modeOf(target), 0600u);
  EXPECT_EQ(modeOf(dir() / "a"), 0700u);
  EXPECT_EQ(modeOf(dir() / "a" / "b"), 0700u);
  atomicWrite(target, "two", 0640);
  EXPECT_EQ(readRaw(target), "two");
  EXPECT_EQ(modeOf(target), 0640u);
  EXPECT_EQ(*readFileIfExists(target), "two");
  EXPECT_FALSE(readFileIfExists(dir() / "missing").has_value());
  // Only the target is left: no temporary files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir() / "a" / "b"), {}), 1);
}

TEST_F(AtomicWrite, FailureThrowsWithPathNotContent) {
  writeRaw(dir() / "plain", "x");
  const auto target = dir() / "plain" / "x";  // under a regular file: fails for root too
  try {
    atomicWrite(target, "SECRET-CONTENT");
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find((dir() / "plain").string()), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos) << e.what();
  }
}

TEST_F(AtomicWrite, ReadOnlyFolderKeepsOldFile) {
  if (isRoot()) GTEST_SKIP() << "root ignores permissions (the path-under-a-file test covers failures)";
  const auto target = dir() / "file";
  atomicWrite(target, "old");
  ASSERT_EQ(::chmod(dir().c_str(), 0500), 0);
  try {
    atomicWrite(target, "new");
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_TRUE(e.readOnly()) << e.what();
  }
  EXPECT_EQ(readRaw(target), "old");
}

TEST_F(AtomicWrite, StrayTemporaryFromACrashIsHarmless) {
  const auto target = dir() / "file";
  atomicWrite(target, "old");
  // A crash between write and rename leaves a temporary next to the target.
  writeRaw(dir() / ".file.tmp-Zq81Xa", "half-writ");
  EXPECT_EQ(*readFileIfExists(target), "old");
  atomicWrite(target, "new");
  EXPECT_EQ(*readFileIfExists(target), "new");
}

// The probe writes in the folder itself (made when missing) and leaves nothing; a folder that takes no file is
// reported read-only.
TEST_F(AtomicWrite, ProbeWritesInTheFolderAndLeavesNothing) {
  const auto folder = dir() / "cache" / "tevra";
  probeWritableFolder(folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  if (isRoot()) return;  // root ignores permissions
  ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
  try {
    probeWritableFolder(folder);
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_TRUE(e.readOnly()) << e.what();
  }
  ::chmod(folder.c_str(), 0700);
}
