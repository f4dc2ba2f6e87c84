/*
 * Exercises PreferencesFile on real files in a temporary folder. Most tests change one instance
 * and then open a second on the same path, so the check covers what reached the disk and not just
 * the first instance's memory. Others first break something, such as the file's text, its parent
 * folder, the permissions or the write itself through an injected fault. They then check that a
 * refused change throws StorageError and leaves memory and file at the old value. The fault source
 * is installed by a free function rather than on an instance, so it stays until it is cleared.
 */
#include "base/storage/preferences_file.h"

#include <cerrno>
#include <optional>

#include "base/storage/atomic_file.h"
#include "base/storage/errors.h"
#include "base/storage/write_fault.h"
#include "tests/base/storage/storage_test_util.h"

using namespace base::storage;
using base::json::Json;

using Preferences = tevra::test::TempDirTest;

TEST_F(Preferences, SetReopenAndReadBack) {
  const auto path = dir() / "tevra" / "shared_preferences.json";
  {
    // This scope ends the first instance, so the reads after it can only be served from the file.
    PreferencesFile prefs(path);
    EXPECT_TRUE(prefs.keys().empty());
    prefs.set("name", "Ward 3");
    prefs.set("count", 42);
    prefs.set("ratio", 0.5);
    prefs.set("on", true);
    prefs.set("tags", std::vector<std::string>{"a", "b"});
    prefs.set("extra", Json{{"x", 1}});
    prefs.set("gone", 1);
    EXPECT_TRUE(prefs.remove("gone"));
    EXPECT_FALSE(prefs.remove("gone"));
  }
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(path.parent_path()), 0700u);

  PreferencesFile prefs(path);
  EXPECT_EQ(prefs.getString("name"), "Ward 3");
  EXPECT_EQ(prefs.getInt("count"), 42);
  // An integer also reads as a double, 42 as 42.0, but not the other way round: the 0.5 stored
  // under ratio has no int reading.
  EXPECT_EQ(prefs.getDouble("count"), 42.0);
  EXPECT_EQ(prefs.getDouble("ratio"), 0.5);
  EXPECT_EQ(prefs.getBool("on"), true);
  EXPECT_EQ(prefs.getStringList("tags"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(prefs.getJson("extra"), (Json{{"x", 1}}));
  EXPECT_FALSE(prefs.contains("gone"));
  // Keys keep the order in which they were first set, without sorting, and the removed one leaves
  // no trace.
  EXPECT_EQ(prefs.keys(), (std::vector<std::string>{"name", "count", "ratio", "on", "tags", "extra"}));
  // Another type reads as missing.
  EXPECT_FALSE(prefs.getInt("name").has_value());
  EXPECT_FALSE(prefs.getString("count").has_value());
  EXPECT_FALSE(prefs.getInt("ratio").has_value());
  EXPECT_FALSE(prefs.getStringList("extra").has_value());

  prefs.clear();
  EXPECT_TRUE(PreferencesFile(path).keys().empty());
}

TEST_F(Preferences, CorruptFileReadsEmptyAndIsKeptAside) {
  const auto path = dir() / "prefs.json";
  writeRaw(path, "{\"a\": 1,");
  PreferencesFile prefs(path);
  EXPECT_TRUE(prefs.keys().empty());
  EXPECT_EQ(readRaw(dir() / "prefs.json.corrupt"), "{\"a\": 1,");
  ASSERT_TRUE(prefs.damage());
  EXPECT_NE(prefs.damage()->find("(8 bytes) is not a JSON object; moved to"), std::string::npos) << *prefs.damage();
  prefs.set("a", 2);
  EXPECT_EQ(PreferencesFile(path).getInt("a"), 2);

  // This second damaged file goes to the same .corrupt name and replaces the first, so the name
  // holds the latest damaged contents.
  writeRaw(path, "[1, 2]");  // JSON, but not an object
  EXPECT_TRUE(PreferencesFile(path).keys().empty());
  EXPECT_EQ(readRaw(dir() / "prefs.json.corrupt"), "[1, 2]");
}

TEST_F(Preferences, ExistingFileLeftOpenIsNarrowed) {
  const auto path = dir() / "prefs.json";
  writeRaw(path, R"({"a": 1})");
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  PreferencesFile prefs(path);
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(prefs.getInt("a"), 1);
  EXPECT_FALSE(prefs.damage());
}

TEST_F(Preferences, FailedWriteLeavesStateAsItWas) {
  const auto folder = dir() / "data";
  const auto path = folder / "prefs.json";
  PreferencesFile prefs(path);
  prefs.set("a", 1);

  // The folder turns into a regular file: every write fails, for root too.
  std::filesystem::rename(folder, dir() / "moved");
  // The open instance still has a=1 in memory, while its file now lies under "moved".
  writeRaw(folder, "not a folder");
  EXPECT_THROW(prefs.set("b", 2), StorageError);
  EXPECT_THROW(prefs.set("a", 3), StorageError);
  EXPECT_THROW(prefs.remove("a"), StorageError);
  EXPECT_THROW(prefs.clear(), StorageError);
  // A failed change must be undone in memory as well: a is still 1 after the refused set to 3, the
  // refused remove and the refused clear.
  EXPECT_EQ(prefs.getInt("a"), 1);
  EXPECT_FALSE(prefs.contains("b"));
  EXPECT_EQ(prefs.keys(), std::vector<std::string>{"a"});

  std::filesystem::remove(folder);
  std::filesystem::rename(dir() / "moved", folder);
  if (isRoot()) return;  // root ignores permissions
  // Mode 0500 lets the owner list and enter the folder but create nothing in it, so replacing the
  // file fails although the file itself is writable.
  ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
  try {
    prefs.set("b", 2);
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_TRUE(e.readOnly()) << e.what();
  }
  EXPECT_FALSE(prefs.contains("b"));
  EXPECT_EQ(PreferencesFile(path).getInt("a"), 1);
}

// A value the reader would refuse is refused when set: otherwise the next start sets the whole file aside.
TEST_F(Preferences, AValueNestedPastTheReadersBoundIsRefusedAndTheFileStaysReadable) {
  const auto path = dir() / "prefs.json";
  // The innermost number counts as one level, so the loop adds depth - 1 arrays: nested(1) is 1
  // and nested(3) is [[1]].
  auto nested = [](int depth) {
    Json value = 1;
    for (int i = 1; i < depth; ++i) value = Json::array({std::move(value)});
    return value;
  };
  PreferencesFile prefs(path);
  prefs.set("kept", "yes");
  prefs.set("deepest", nested(base::json::kMaxJsonDepth - 1));  // with the file's object: at the bound
  EXPECT_THROW(prefs.set("deeper", nested(base::json::kMaxJsonDepth)), StorageError);
  EXPECT_FALSE(prefs.contains("deeper"));
  PreferencesFile reopened(path);
  EXPECT_EQ(reopened.getString("kept"), "yes");
  EXPECT_TRUE(reopened.contains("deepest"));
  EXPECT_FALSE(reopened.damage().has_value());
}

TEST_F(Preferences, StrayTemporaryFromACrashKeepsOldValue) {
  const auto path = dir() / "prefs.json";
  PreferencesFile(path).set("a", 1);
  // New contents become current through a rename, so a half-written temporary must neither be read
  // nor get in the way of the next write.
  writeRaw(dir() / ".prefs.json.tmp-Zq81Xa", "{\"a\": 2");  // crashed before the rename
  PreferencesFile prefs(path);
  EXPECT_EQ(prefs.getInt("a"), 1);
  prefs.set("a", 3);
  EXPECT_EQ(PreferencesFile(path).getInt("a"), 3);
}

// Keys written together cost one rewrite of the file, after which each holds its value; a refusal stores none.
TEST_F(Preferences, SetManyStoresEveryValueWithOneRewriteOrNone) {
  const auto path = dir() / "prefs.json";
  // Every write of the file asks the fault source: its calls count the rewrites.
  int asked = 0;
  std::optional<WriteFault> fault;
  setWriteFaultSource([&] {
    ++asked;
    return fault;
  });
  PreferencesFile prefs(path);
  prefs.set("a", 1);
  // One rewrite may ask the source more than once, so the count of a single set serves as the
  // unit, not a fixed 1.
  const int perRewrite = asked;
  ASSERT_GT(perRewrite, 0);

  asked = 0;
  prefs.setMany({{"a", 1}, {"b", "x"}, {"c", true}, {"b", "y"}});
  EXPECT_EQ(asked, perRewrite) << "one rewrite";
  PreferencesFile reopened(path);
  EXPECT_EQ(reopened.getInt("a"), 1);
  EXPECT_EQ(reopened.getString("b"), "y") << "the last of a key given twice";
  EXPECT_EQ(reopened.getBool("c"), true);

  asked = 0;
  prefs.setMany({{"a", 1}, {"c", true}});
  prefs.setMany({});
  EXPECT_EQ(asked, 0) << "nothing changed, nothing written";

  // The fault covers the whole test folder, so this batch is refused by the write; neither the new
  // a nor d may remain.
  fault = WriteFault{dir(), EROFS};
  EXPECT_THROW(prefs.setMany({{"a", 2}, {"d", 4}}), StorageError);
  fault.reset();
  Json deep = 1;
  for (int i = 1; i < base::json::kMaxJsonDepth; ++i) deep = Json::array({std::move(deep)});
  asked = 0;
  EXPECT_THROW(prefs.setMany({{"e", 5}, {"deep", deep}}), StorageError);
  // The depth is refused before a write is attempted, and the valid e is dropped together with the
  // value that is too deep.
  EXPECT_EQ(asked, 0);
  setWriteFaultSource({});
  // This instance was loaded before the refused batches and must read the file again; the loop
  // then compares the memory of one with the disk as seen by the other.
  reopened.reload();
  for (const auto* file : {&prefs, &reopened}) {
    EXPECT_EQ(file->keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(file->getInt("a"), 1);
  }
}
