/*
 * Exercises a store of named boxes, each mapping string keys to JSON values, kept together in one
 * SQLite file. The tests write through one BoxStore, close it by ending its scope, and open
 * another on the same path, so that what is checked comes from disk. Between the two they may
 * damage the file or change its permissions. Damage must cost only the contents and be reported to
 * the repair sink, while a place that cannot be written must make the constructor throw
 * StorageError.
 */
#include "base/storage/box_store.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/storage/errors.h"
#include "base/storage/repair_report.h"
#include "tests/base/storage/storage_test_util.h"

using namespace base::storage;
using base::json::Json;

using Boxes = tevra::test::TempDirTest;

TEST_F(Boxes, PutReopenAndReadBack) {
  const auto path = dir() / "tevra" / "boxes.sqlite3";
  {
    BoxStore store(path);
    Box& users = store.openBox("Users");
    // Comparing addresses shows that both spellings give the same Box object, not two objects over
    // the same data.
    EXPECT_EQ(&users, &store.openBox("users"));  // names are case-insensitive
    // The null member is part of the value and must come back as null, not be dropped.
    users.put("u2", Json{{"name", "Bo"}, {"pin", nullptr}});
    users.putAll({{"u1", Json{{"name", "Al"}}}, {"u3", 3}});
    // Replaces the number 3 with a string: a key is not tied to the type of its first value.
    users.put("u3", "three");  // overwrite
    store.openBox("cache").put("u1", true);
    EXPECT_TRUE(users.remove("u9") == false);
  }
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(path.parent_path()), 0700u);

  BoxStore store(path);
  Box& users = store.openBox("users");
  EXPECT_EQ(users.size(), 3u);
  // Keys come back sorted, not in the order of writing, which began with u2. values() follows the
  // same order, so its front is the entry of u1.
  EXPECT_EQ(users.keys(), (std::vector<std::string>{"u1", "u2", "u3"}));
  EXPECT_EQ(users.get("u2"), (Json{{"name", "Bo"}, {"pin", nullptr}}));
  EXPECT_EQ(users.get("u3"), Json("three"));
  EXPECT_EQ(users.values().front(), (Json{{"name", "Al"}}));
  EXPECT_FALSE(users.get("nope").has_value());
  EXPECT_TRUE(users.contains("u1"));
  EXPECT_TRUE(users.remove("u1"));
  EXPECT_FALSE(users.contains("u1"));
  // The same key in another box is untouched by the removal above, and the clear() below leaves it
  // alone too.
  EXPECT_EQ(store.openBox("cache").get("u1"), Json(true));
  users.clear();
  EXPECT_EQ(users.size(), 0u);
  EXPECT_EQ(store.openBox("cache").size(), 1u);
}

TEST_F(Boxes, WalModeIsOn) {
  BoxStore store(dir() / "boxes.sqlite3");
  store.openBox("b").put("k", 1);
  EXPECT_EQ(store.journalMode(), "wal");
  // Checked while the store is open, since SQLite normally removes this file when the last
  // connection closes.
  EXPECT_TRUE(std::filesystem::exists(dir() / "boxes.sqlite3-wal"));
}

TEST_F(Boxes, UnsafeBoxNamesAreRejectedAndKeysAreData) {
  BoxStore store(dir() / "boxes.sqlite3");
  store.openBox("y").put("k", 1);
  // Covers punctuation, a quote, the empty name, a hyphen, letters outside ASCII and a name of 65
  // characters; each must be refused before a box is made.
  const std::vector<std::string> names = {"x; DROP TABLE y", "y\"; DROP TABLE box_y; --", "", "a-b",
                                          "caf\xC3\xA9",     std::string(65, 'a')};
  for (const auto& name : names) {
    EXPECT_THROW(store.openBox(name), std::invalid_argument) << name;
  }
  // Keys, unlike box names, may hold any of this text. It must come back as an ordinary key, with
  // the older entry "k" still there beside it.
  const std::string evil = "k'); DROP TABLE box_y; --";
  store.openBox("y").put(evil, "still data");
  EXPECT_EQ(store.openBox("y").get(evil), Json("still data"));
  EXPECT_EQ(store.openBox("y").get("k"), Json(1));
  EXPECT_EQ(store.openBox("y").size(), 2u);
}

TEST_F(Boxes, UnwritablePlaceGivesStorageError) {
  writeRaw(dir() / "plain", "x");
  // "plain" is a regular file, so no folder can be made beneath it whatever the permissions.
  EXPECT_THROW(BoxStore(dir() / "plain" / "x" / "boxes.sqlite3"), StorageError);  // fails for root too
}

// Boxes are caches: a damaged database costs its contents, never the cache itself.
TEST_F(Boxes, CorruptStoreIsMovedAsideAndTheNextOpenGivesAnEmptyCache) {
  std::vector<std::string> reports;
  ScopedRepairSink sink([&](const std::string& message) { reports.push_back(message); });
  const auto path = dir() / "boxes.sqlite3";
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const std::vector<Case> cases{
      {"not a database", [&] { writeRaw(path, std::string(8192, 'g')); }},
      // The schema page stays intact, so the damage shows only when the box's own page is read.
      {"damaged table page",
       [&] {
         std::string bytes = readRaw(path);
         // Makes sure the range overwritten below exists. A failed ASSERT leaves only this lambda,
         // not the whole test.
         ASSERT_GE(bytes.size(), 8192u);
         for (std::size_t i = 4096; i < 8192; ++i) bytes[i] = static_cast<char>(0xA5);
         writeRaw(path, bytes);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    // Both cases use the same path, so the database, its side files and the copies set aside by
    // the previous case have to go first.
    for (const char* suffix : {"", "-wal", "-shm", ".corrupt", "-wal.corrupt", "-shm.corrupt"})
      std::filesystem::remove(dir() / (std::string("boxes.sqlite3") + suffix));
    {
      // The store must be closed before the damage is done: SQLite then moves the write-ahead log
      // into the main file, which is the file the damage functions rewrite.
      BoxStore store(path);
      store.openBox("users").put("u1", Json{{"name", "Al"}});
    }
    c.damage();

    BoxStore store(path);
    Box& users = store.openBox("users");
    // The store opened on the damaged file is used straight on, with no reopening, whether the
    // damage showed at opening or only on a read.
    EXPECT_EQ(users.get("u1"), std::nullopt);
    EXPECT_EQ(users.size(), 0u);
    users.put("u2", 2);
    // A second store on the same path sees only u2, so the new entry reached the recreated file
    // and not just memory.
    EXPECT_EQ(BoxStore(path).openBox("users").keys(), std::vector<std::string>{"u2"});
    EXPECT_TRUE(std::filesystem::exists(dir() / "boxes.sqlite3.corrupt"));
    EXPECT_EQ(modeOf(path), 0600u);
    // One damage gives one message, despite the several reads and the second opening.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("recreated empty"), std::string::npos) << reports[0];
  }
}

TEST_F(Boxes, ExistingFilesLeftOpenAreNarrowed) {
  const auto path = dir() / "boxes.sqlite3";
  // The temporary store is closed at the end of this statement, so the mode is widened on a file
  // no longer in use and the next opening has to narrow it.
  BoxStore(path).openBox("b").put("k", 1);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  BoxStore store(path);
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(store.openBox("b").get("k"), Json(1));
}

TEST_F(Boxes, ReadOnlyFolderIsReported) {
  if (isRoot()) GTEST_SKIP() << "root ignores permissions (the path-under-a-file test covers failures)";
  const auto fresh = dir() / "fresh";
  std::filesystem::create_directory(fresh);
  // Mode 0500 lets the folder be entered and listed but no file be created in it.
  ASSERT_EQ(::chmod(fresh.c_str(), 0500), 0);
  try {
    BoxStore store(fresh / "boxes.sqlite3");
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_TRUE(e.readOnly()) << e.what();
  }

  const auto existing = dir() / "existing";
  BoxStore(existing / "boxes.sqlite3").openBox("b").put("k", 1);
  // Here the database already exists, but neither it nor its folder can be written. Opening must
  // fail at once instead of leaving the error to the first put().
  ASSERT_EQ(::chmod((existing / "boxes.sqlite3").c_str(), 0400), 0);
  ASSERT_EQ(::chmod(existing.c_str(), 0500), 0);
  try {
    BoxStore store(existing / "boxes.sqlite3");
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_TRUE(e.readOnly()) << e.what();
  }
}
