#include "base/storage/write_behind.h"

#include <cerrno>

#include "base/storage/atomic_file.h"
#include "base/storage/errors.h"
#include "base/storage/write_fault.h"
#include "tests/base/storage/storage_test_util.h"

using namespace base::storage;

using WriteBehindTest = tevra::test::TempDirTest;

namespace {

std::size_t filesIn(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

TEST_F(WriteBehindTest, EachFileReachesItsLastContentsAndNoTemporaryIsLeft) {
  const auto a = dir() / "a.json", b = dir() / "b.json";
  {
    WriteBehind writer;
    writer.write(a, "a1");
    writer.write(b, "b1", 0640);
    for (int i = 2; i <= 50; ++i) writer.write(a, "a" + std::to_string(i));
    writer.flush();
    EXPECT_EQ(readRaw(a), "a50");
    EXPECT_EQ(readRaw(b), "b1");
    EXPECT_EQ(modeOf(a), 0600u);
    EXPECT_EQ(modeOf(b), 0640u);
    EXPECT_EQ(filesIn(dir()), 2u) << "the temporaries replaced or finished are gone";
    writer.write(b, "b2");
  }
  // The destructor finishes what still waits.
  EXPECT_EQ(readRaw(b), "b2");
  EXPECT_EQ(filesIn(dir()), 2u);
}

TEST_F(WriteBehindTest, ARefusedWriteFailsAtOnceAndAFailedFinishIsReported) {
  const auto target = dir() / "file.json";
  atomicWrite(target, "old");
  WriteBehind writer;
  // A file system that refuses the file fails the write itself, before anything is queued.
  setWriteFaultSource([this] { return std::optional<WriteFault>(WriteFault{dir(), EROFS}); });
  try {
    writer.write(target, "new");
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_TRUE(e.readOnly()) << e.what();
  }
  setWriteFaultSource({});
  writer.flush();
  EXPECT_EQ(readRaw(target), "old");
  EXPECT_TRUE(writer.takeFailures().empty());

  // What fails on the thread (here the rename: a folder holds the path) leaves what was there, no temporary,
  // and a line naming the path without the contents.
  const auto folderPath = dir() / "a-folder";
  std::filesystem::create_directories(folderPath / "inside");
  writer.write(folderPath, "SECRET-2");
  writer.flush();
  auto failures = writer.takeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find(folderPath.string()), std::string::npos) << failures[0];
  EXPECT_EQ(failures[0].find("SECRET"), std::string::npos) << failures[0];
  EXPECT_TRUE(writer.takeFailures().empty()) << "each failure is handed over once";
  EXPECT_EQ(filesIn(dir()), 2u) << "the file and the folder, no temporary";

  // Written through, a write is on the disk when it returns, and its failure is the caller's.
  writer.writeThrough();
  writer.write(target, "through");
  EXPECT_EQ(readRaw(target), "through");
  EXPECT_THROW(writer.write(folderPath, "x"), StorageError);
}
