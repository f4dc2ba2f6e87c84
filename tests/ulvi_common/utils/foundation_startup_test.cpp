// Start-up of the foundation as the application does it, and what it prints.
#include <gtest/gtest.h>

#include <regex>

#include "tests/ulvi_common/utils/foundation_fixture.h"

namespace ulvi::test {
namespace {

class FoundationStartupTest : public FoundationTest {
 protected:
  // Equals the time in lines printed earlier as long as the test does not advance the fake clock.
  std::string now() const { return base::sys::formatLocalTimeOfDayMillis(clock.now()); }
};

TEST_F(FoundationStartupTest, InitializePrintsItsProgressInOrder) {
  env.set("ENABLE_SMART_PRINT", "true");
  initializeAs("tevra");
  // A copy, because one line is erased from it below.
  std::vector<std::string> lines = console.lines();
  // The proxy check smart-prints from its own file, at a line of its own.
  ASSERT_GE(lines.size(), 21u);
  EXPECT_TRUE(std::regex_match(lines[20], std::regex(R"(  at ulvicore_proxy_fallback_service\.cpp:\d+)"))) << lines[20];
  lines.erase(lines.begin() + 20);
  // The comparison covers order and count, including the "completed" line that comes twice in a
  // row.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "🚀 [DEBUG] KarvoApp.initialize() started",
                       "🚀 [DEBUG] Loading package info...",
                       "🚀 [DEBUG] Package info loaded: tevra 1.2.3+42 (tevra)",
                       "🚀 [DEBUG] Calling logger.resetFromKarvoApp()...",
                       "🚀 [DEBUG] logger.resetFromKarvoApp() started",
                       "🚀 [DEBUG] _logEnabledCache cleared",
                       "🚀 [DEBUG] Evaluating log categories...",
                       "🚀 [DEBUG] _envLogSp evaluated",
                       "🚀 [DEBUG] _envLogSse evaluated",
                       "🚀 [DEBUG] _envLogAlert evaluated",
                       "🚀 [DEBUG] _envLogUser evaluated",
                       "🚀 [DEBUG] _envLogApi evaluated",
                       "🚀 [DEBUG] _envLogSyncer evaluated",
                       "🚀 [DEBUG] _envLogUseCase evaluated",
                       "🚀 [DEBUG] _envLogCache evaluated",
                       "🚀 [DEBUG] _envLogUi evaluated",
                       "🚀 [DEBUG] _envLogDebug evaluated",
                       "🚀 [DEBUG] logger.resetFromKarvoApp() completed",
                       "🚀 [DEBUG] logger.resetFromKarvoApp() completed",
                       "🚀 [DEBUG] Checking ulvicore URLs availability...",
                       "[" + now() + "] [DEBUG] 🔌 Ulvicore proxy fallback is disabled",
                       "🚀 [DEBUG] Ulvicore URLs check completed",
                       "🚀 [DEBUG] VersionCheckService is set up by the service locator",
                       "🚀 [DEBUG] KarvoApp.initialize() completed",
                   }));
}

// The progress is a developer trace: with no switch on, a start prints none of it; debug printing brings it back.
TEST_F(FoundationStartupTest, InitializeWithoutASwitchPrintsNothing) {
  initializeAs("tevra");
  EXPECT_EQ(console.lines(), std::vector<std::string>{});
  // Without the reset the second start would not begin from a fresh state. The console needs no
  // clearing, as it was just shown to be empty, so front() is the second run's first line.
  KarvoApp::resetForTesting();
  env.set("ENABLE_SMART_PRINT", "true");
  initializeAs("tevra");
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines().front(), "🚀 [DEBUG] KarvoApp.initialize() started");
}

TEST_F(FoundationStartupTest, EveryCategoryPrintsInTheSameFormat) {
  // Set before start-up, because that is when the log categories are evaluated.
  for (auto category : Logger::kFixedCategories) env.set("ENABLE_LOG_" + std::string(category), "true");
  initializeAs("tevra");
  auto storage = std::make_shared<InMemoryKeyValueSecretStore>();
  log.setStorage(storage);
  tevra::test::drive(scheduler, log.loadConfiguration());
  // Drops what start-up and loading printed, so that the counts below cover only the calls that
  // follow.
  console.clear();

  // These calls stay directly in this file because the patterns below expect its name as the
  // caller.
  log.sse("m");
  log.alert("m");
  log.user("m");
  log.api("m");
  log.syncer("m");
  log.useCase("m");
  log.ui("m");
  log.debug("m");
  log.memory("m");
  log.perf("m");
  // The third argument is a stack trace. Five of the nine error calls pass one, which gives the
  // five "trace" lines.
  log.sseError("m", "e", "t");
  log.alertError("m", "e");
  log.userError("m", "e", "t");
  log.apiError("m", "e", "t");
  log.syncerError("m", "e", "t");
  log.useCaseError("m", "e");
  log.uiError("m", "e");
  log.debugError("m", "e", "t");
  log.memoryError("memory tick failed", "e");

  // Escapes the dot before the milliseconds so that in the patterns it matches only a dot.
  const std::string t = std::regex_replace(now(), std::regex(R"(\.)"), R"(\.)");
  const std::string cat = R"(\[(SSE|ALERT|USER|API|SYNCER|USE_CASE|UI|DEBUG|MEMORY|PERF)\])";
  // The escape byte goes into the pattern as itself, while the brackets are escaped for the regex.
  // 31 is the terminal code for red, 36 below for cyan, and 0 resets.
  const std::string red = "\x1b\\[31m\\[ERROR\\]\x1b\\[0m";
  const std::string caller = "\x1b\\[36m\\(foundation_startup_test\\.cpp:\\d+\\)\x1b\\[0m";
  const std::regex at(R"(  at foundation_startup_test\.cpp:\d+)");
  const std::regex plain("\\[" + t + "\\] " + cat + " m");
  const std::regex error("\\[" + t + "\\] " + cat + red + " (m|memory tick failed)");
  const std::regex details("\\[" + t + "\\] " + caller + " " + cat + red + " Error details: e");
  // Header and trace arrive as one console entry with a line break inside, not as two entries.
  const std::regex trace("\\[" + t + "\\] " + caller + " " + cat + red + " Stack trace:\nt");

  std::map<std::string, int> shapes;
  for (const auto& line : console.lines()) {
    if (std::regex_match(line, at)) {
      ++shapes["at"];
    } else if (std::regex_match(line, plain)) {
      ++shapes["plain"];
    } else if (std::regex_match(line, error)) {
      ++shapes["error"];
    } else if (std::regex_match(line, details)) {
      ++shapes["details"];
    } else if (std::regex_match(line, trace)) {
      ++shapes["trace"];
    } else {
      // Does not stop the test, so every unexpected line gets reported.
      ADD_FAILURE() << "unexpected line: " << line;
    }
  }
  // 19 calls, 10 plain and 9 errors, each print one "at" line. Each error adds a details line, and
  // five add a trace: 19 + 10 + 9 + 9 + 5 = 52 entries.
  EXPECT_EQ(shapes,
            (std::map<std::string, int>{{"at", 19}, {"plain", 10}, {"error", 9}, {"details", 9}, {"trace", 5}}));
  // The history grows by one entry per call, however many lines the call prints.
  EXPECT_EQ(log.logHistory().size(), 19u);
}

}  // namespace
}  // namespace ulvi::test
