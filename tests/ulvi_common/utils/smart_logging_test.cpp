/*
 * Checks how a smart print finds its category from the path of the calling file, and when it
 * prints at all. The table tests call the static path functions directly; the fixture tests go
 * through the free functions and read the result from the logger's history. Three helper functions
 * at the end are compiled under other file names by #line, so their calls seem to come from
 * elsewhere in the tree.
 */
#include <gtest/gtest.h>

#include "tests/ulvi_common/utils/foundation_fixture.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::test {
// Defined at the end of this file, each compiled as if it stood in another source file.
void printFromProfileScreen(std::string_view message);
void printFromSpApi(std::string_view message);
void errorFromSyncer(std::string_view message);

namespace {

class SmartLoggingTest : public FoundationTest {
 protected:
  // Smart printing is off when neither the variable nor the marker file is there, so the tests
  // start with it on.
  void SetUp() override { env.set("ENABLE_SMART_PRINT", "true"); }
  std::string now() const { return base::sys::formatLocalTimeOfDayMillis(clock.now()); }
};

TEST(SmartLoggingCategoryTest, FirstMatchingRowWins) {
  // Many paths fit more than one category, so the order of the rules decides. In tevra/x/sse,
  // sse_client.cpp is SYNCER but client.cpp is SSE; user_preferences.cpp is SP, while
  // preferences_file.cpp is CACHE.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases{
      {"ulvi_common/api/syncer/sp/sp_fleet.cpp:1", "sp_fleet.cpp", "API"},  // API comes first
      {"ulvi_common/presentation/profile_screen.cpp:3", "profile_screen.cpp", "USER"},
      {"tevra/presentation/features/kiosk/kiosk_view.cpp:5", "kiosk_view.cpp", "UI"},
      {"ulvi_common/services/kiosk_login_service.cpp:9", "kiosk_login_service.cpp", "USER"},
      {"ulvi_common/api/syncer/sse/sse_client.cpp:1", "sse_client.cpp", "API"},
      {"tevra/x/sse/sse_client.cpp:1", "sse_client.cpp", "SYNCER"},
      {"tevra/x/sse/client.cpp:1", "client.cpp", "SSE"},
      {"tevra/x/sp/fleet_poller.cpp:1", "fleet_poller.cpp", "SP"},
      {"tevra/x/user_preferences.cpp:1", "user_preferences.cpp", "SP"},
      {"base/storage/box_store.cpp:1", "box_store.cpp", "CACHE"},
      {"tevra/x/preferences_file.cpp:1", "preferences_file.cpp", "CACHE"},
      {"ulvi_common/domain/usecase/take_in_charge.cpp:1", "take_in_charge.cpp", "USE_CASE"},
      {"ulvi_common/domain/notification/channel.cpp:1", "channel.cpp", "ALERT"},
      {"tevra/x/ble_scanner.cpp:1", "ble_scanner.cpp", "BLUETOOTH"},
      {"tevra/x/gps.cpp:1", "gps.cpp", "LOCATION"},
      {"tevra/x/capture_view.cpp:1", "capture_view.cpp", "CAMERA"},
      {"tevra/x/upload_queue.cpp:1", "upload_queue.cpp", "FILE"},
      {"tevra/x/pin_pad.cpp:1", "pin_pad.cpp", "SECURITY"},
      {"tevra/x/usage_tracking.cpp:1", "usage_tracking.cpp", "ANALYTICS"},
      {"tevra/x/url_handler.cpp:1", "url_handler.cpp", "DEEPLINK"},
      {"tevra/main.cpp:1", "main.cpp", "DEBUG"},
      {"unknown", "unknown", "DEBUG"},
  };
  for (const auto& [path, name, expected] : cases) {
    EXPECT_EQ(Logger::categoryFor(path, name), expected) << path;
  }
}

TEST(SmartLoggingCategoryTest, CompiledPathsAreTakenRelativeToTheSourceRoot) {
  EXPECT_EQ(Logger::relativeSourcePath(SourceLocation::current().file_name()),
            "tests/ulvi_common/utils/smart_logging_test.cpp");
  const auto ctx = Logger::analyzeCallerContext(SourceLocation::current());
  EXPECT_EQ(ctx.fileName, "smart_logging_test.cpp");
  // The source path ends in a colon and the line number, the same form as the paths in the table
  // above.
  EXPECT_EQ(ctx.sourcePath, "tests/ulvi_common/utils/smart_logging_test.cpp:" + ctx.line);
}

TEST(SmartLoggingCategoryTest, APathCompiledInAnotherCloneIsCutAtItsFirstFolderOfTheTree) {
  // The compiler cache hands an object compiled in another folder to this build, path and all.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/work/other/tests/ulvi_common/data/x_test.cpp", "tests/ulvi_common/data/x_test.cpp"},
      {"/srv/ci/clone-7/ulvi_common/utils/logger.cpp", "ulvi_common/utils/logger.cpp"},
      {"/home/a/b/tevra/presentation/page.cpp", "tevra/presentation/page.cpp"},
      {"/usr/include/c++/12/bits/stl_vector.h", "/usr/include/c++/12/bits/stl_vector.h"},
      {"ulvi_common/api/x.cpp", "ulvi_common/api/x.cpp"},
  };
  // The first path holds both tests and ulvi_common and is cut at tests, which comes first. The
  // system header has no folder of the tree and stays whole.
  for (const auto& [compiled, expected] : cases) EXPECT_EQ(Logger::relativeSourcePath(compiled), expected) << compiled;
}

TEST_F(SmartLoggingTest, CategoryComesFromTheCallingFileNotFromSwitches) {
  // USER is off, yet a smart print from a profile screen is logged as USER.
  printFromProfileScreen("opened");
  // The path given to this helper contains api, syncer and sp; API wins, as in the table.
  printFromSpApi("polled");
  errorFromSyncer("stream dropped");
  auto history = log.logHistory();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].category, "USER");
  // The 10 comes from the #line directive directly above the helper's definition; a line put
  // between the two would change the number.
  EXPECT_EQ(history[0].fullMessage, "[" + now() + "] profile_screen.cpp:10:1: [USER] opened");
  EXPECT_EQ(console.lines()[0], "  at profile_screen.cpp:10");
  EXPECT_EQ(history[1].category, "API");
  EXPECT_EQ(history[2].category, "SYNCER");
  EXPECT_TRUE(history[2].isError);
  // The exception given to smartLogError is stored as its message text.
  EXPECT_EQ(history[2].error, "socket closed");
  // Categories are listed in the order of their first message.
  EXPECT_EQ(log.discoveredCategories(), (std::vector<std::string>{"USER", "API", "SYNCER"}));
}

TEST_F(SmartLoggingTest, DebugPrintingSwitchIsTestedOnEveryCall) {
  struct Case {
    std::optional<std::string> value;
    bool marker;
    bool printed;
  };
  // Either sign is enough: the variable as "true" in any case, or the marker file. "1" does not
  // count, and "false" does not overrule the marker.
  const std::vector<Case> cases{
      {"true", false, true},        {"TRUE", false, true},      {"1", false, false},
      {std::nullopt, false, false}, {std::nullopt, true, true}, {"false", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>") + (c.marker ? " with marker" : ""));
    if (c.value) {
      env.set("ENABLE_SMART_PRINT", *c.value);
    } else {
      env.unset("ENABLE_SMART_PRINT");
    }
    std::error_code ec;
    // The marker of an earlier row must be gone before this one is set up. The overload with an
    // error code reports a failure there and does not throw.
    std::filesystem::remove(root.path() / "root/.karvo_debug", ec);
    if (c.marker) root.write("/root/.karvo_debug");
    // The same logger serves every row, so entries from the row before would be counted again.
    log.clearLogHistory();
    smartPrint("hello");
    smartDebugPrint("again");
    smartLogError("failed", "why");
    // The switch covers all three functions alike: each leaves one entry or none does.
    EXPECT_EQ(log.logHistory().size(), c.printed ? 3u : 0u);
  }
}

}  // namespace
}  // namespace ulvi::test

// ---- callers in other places of the tree (nothing below may need this file's own name) ----
#line 10 "ulvi_common/presentation/account/profile_screen.cpp"
void ulvi::test::printFromProfileScreen(std::string_view message) { ulvi::smartPrint(message); }
#line 20 "ulvi_common/api/syncer/sp/sp_fleet_poller.cpp"
void ulvi::test::printFromSpApi(std::string_view message) { ulvi::smartPrint(message); }
#line 30 "tevra/services/sync/stream_watch.cpp"
void ulvi::test::errorFromSyncer(std::string_view message) {
  // This helper's path has a sync folder and a file name with "stream" in it; the test expects
  // SYNCER.
  ulvi::smartLogError(message, std::runtime_error("socket closed"));
}
