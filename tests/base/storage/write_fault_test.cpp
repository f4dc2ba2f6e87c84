/*
 * Drives the stores into read-only and full-disk errors without needing such a disk. A control
 * file holds an error name and a folder, and the installed source turns it into an error for
 * writes under that folder. Tests rewrite or remove the file between store calls, and the next
 * write follows the change.
 */
#include "base/storage/write_fault.h"

#include "base/storage/atomic_file.h"
#include "base/storage/box_store.h"
#include "base/storage/errors.h"
#include "base/storage/preferences_file.h"
#include "tests/base/storage/storage_test_util.h"

using namespace base::storage;

namespace {

class WriteFaults : public tevra::test::TempDirTest {
 protected:
  void SetUp() override {
    // The base has to run first, since the control file's path is built from dir().
    TempDirTest::SetUp();
    control_ = dir() / "fault";
    setWriteFaultSource(controlFileWriteFaults(control_));
  }
  void TearDown() override {
    // The source outlives the fixture unless it is cleared, and would then apply to tests that run
    // later in the same program.
    setWriteFaultSource({});
    TempDirTest::TearDown();
  }
  void fault(const std::string& text) { writeRaw(control_, text); }
  void lift() { std::filesystem::remove(control_); }

  std::filesystem::path control_;
};

TEST_F(WriteFaults, ControlFileSwitchesTheFaultOfItsFolderOnly) {
  const auto data = dir() / "data";
  struct Row {
    std::string control;  // empty: no file
    int error;            // for a write under `data`
  };
  const Row rows[] = {
      {"", 0},
      {"EROFS " + data.string(), EROFS},
      {"ENOSPC " + data.string() + "\n", ENOSPC},
      {"ENOSPC " + data.string() + "/", ENOSPC},
      {"EIO " + data.string(), 0},               // only the two faults the suite needs
      {"EROFS relative/folder", 0},              // a folder must be absolute
      {"EROFS " + (dir() / "dat").string(), 0},  // a name prefix is not a parent
  };
  for (const auto& row : rows) {
    lift();
    if (!row.control.empty()) fault(row.control);
    // Nothing creates the data folder in this test, so the answer depends on the path alone and
    // not on what exists.
    EXPECT_EQ(injectedWriteError(data / "tevra" / "x.json"), row.error) << row.control;
    EXPECT_EQ(injectedWriteError(data), row.error) << row.control;
    EXPECT_EQ(injectedWriteError(dir() / "elsewhere"), 0) << row.control;
  }
}

// The stores fail as on a real read-only or full disk, keep what they held, and write again once it is lifted.
TEST_F(WriteFaults, StoresFailWithTheKindAndKeepTheirData) {
  const auto folder = dir() / "tevra";
  PreferencesFile prefs(folder / "prefs.json");
  prefs.set("kept", 1);
  BoxStore store(folder / "boxes.sqlite3");
  Box& box = store.openBox("rooms");
  box.put("a", 1);

  fault("EROFS " + folder.string());
  try {
    prefs.set("kept", 2);
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_TRUE(e.readOnly()) << e.what();
  }
  EXPECT_EQ(prefs.getInt("kept"), 1);
  // The refusal has to come before missing parent folders are made, or the failed write would
  // leave an empty one behind.
  EXPECT_THROW(atomicWrite(folder / "new" / "file", "x"), StorageError);
  EXPECT_FALSE(std::filesystem::exists(folder / "new"));

  fault("ENOSPC " + folder.string());
  try {
    box.put("a", 2);
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_TRUE(e.full()) << e.what();
  }
  EXPECT_THROW(box.remove("a"), StorageError);
  EXPECT_EQ(box.get("a"), base::json::Json(1));
  try {
    // Opening a store on a new path writes too, so the full disk already shows in the constructor.
    BoxStore second(folder / "other.sqlite3");
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_TRUE(e.full()) << e.what();
  }

  lift();
  prefs.set("kept", 3);
  box.put("a", 3);
  EXPECT_EQ(PreferencesFile(folder / "prefs.json").getInt("kept"), 3);
  EXPECT_EQ(box.get("a"), base::json::Json(3));
}

}  // namespace
