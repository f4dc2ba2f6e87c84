/*
 * Checks the logger by what it leaves behind: category switches, console lines, history entries,
 * stream events and stored values. The fixture's environment, clock, scheduler and console are
 * shared by the loggers a test builds, and a test that needs a restart builds another Logger over
 * the same store. Saves and stream events are run by the scheduler, so a test drains it before it
 * looks at them. The store holds two keys, one for explicit switches and one for the categories
 * found through smart logging.
 */
#include <gtest/gtest.h>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "tests/ulvi_common/utils/foundation_fixture.h"

namespace ulvi::test {
namespace {

using base::json::Json;

// An unknown name is recorded as a failure before false is returned, so a misspelt category cannot
// pass an EXPECT_FALSE unnoticed.
bool statusOf(Logger& l, std::string_view category) {
  for (const auto& [name, on] : l.getLogStatus())
    if (name == category) return on;
  ADD_FAILURE() << "no status for " << category;
  return false;
}

class LoggerTest : public FoundationTest {
 protected:
  // Formats the fixture's clock, not the system's, so the expected text equals the printed time as
  // long as the test does not move the clock.
  std::string now() const { return base::sys::formatLocalTimeOfDayMillis(clock.now()); }
  // Runs the saves and stream deliveries that the logger has queued; checks on the store or on
  // listeners come after it.
  void settle() { scheduler.runUntilIdle(); }
};

TEST_F(LoggerTest, EnvironmentSwitchesFollowTheirOwnRules) {
  struct Case {
    std::optional<std::string> value;
    bool user;  // ENABLE_LOG_USER: on only for "true" in any case
    bool perf;  // ENABLE_LOG_PERF: off only for "false" in any case
  };
  const std::vector<Case> cases{
      {std::nullopt, false, true}, {"true", true, true},    {"TRUE", true, true},    {"1", false, true},
      {"no", false, true},         {"False", false, false}, {"FALSE", false, false}, {"", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    if (c.value) {
      env.set("ENABLE_LOG_USER", *c.value);
      env.set("ENABLE_LOG_PERF", *c.value);
    } else {
      env.unset("ENABLE_LOG_USER");
      env.unset("ENABLE_LOG_PERF");
    }
    // Each row needs its own Logger, because a switch once read from the environment is kept until
    // a reset.
    Logger fresh(scheduler);
    EXPECT_EQ(statusOf(fresh, "USER"), c.user);
    EXPECT_EQ(statusOf(fresh, "PERF"), c.perf);
    fresh.user("u");
    fresh.perf("p");
    // Each flag counts as 0 or 1: "true" leaves two entries, an unset variable one (PERF) and
    // "False" none.
    EXPECT_EQ(fresh.logHistory().size(), std::size_t(c.user) + std::size_t(c.perf));
  }
}

TEST_F(LoggerTest, EnvironmentIsReadOnceUntilReset) {
  // This first read is what fixes API as off; without it the value set next would be the first one
  // seen.
  EXPECT_FALSE(statusOf(log, "API"));
  env.set("ENABLE_LOG_API", "true");
  EXPECT_FALSE(statusOf(log, "API"));
  log.resetFromKarvoApp();
  EXPECT_TRUE(statusOf(log, "API"));
  // PERF is not cached at all.
  env.set("ENABLE_LOG_PERF", "false");
  EXPECT_FALSE(statusOf(log, "PERF"));
}

TEST_F(LoggerTest, ExplicitSwitchWinsAcrossRestartsAndEnvironmentGovernsTheRest) {
  auto storage = std::make_shared<InMemoryKeyValueSecretStore>();
  env.set("ENABLE_LOG_USER", "true");
  env.set("ENABLE_LOG_API", "true");
  {
    // The inner scope ends this logger before the next one starts, so only the store and the
    // environment carry over.
    Logger first(scheduler);
    first.setStorage(storage);
    first.resetFromKarvoApp();
    tevra::test::drive(scheduler, first.loadConfiguration());
    first.setCategoryStatus("USER", false);
    first.setCategoryStatus("PERF", false);
    settle();
    first.user("hidden");
    first.perf("hidden");
    EXPECT_TRUE(first.logHistory().empty());
    EXPECT_FALSE(statusOf(first, "USER"));
    // Only the two categories switched by hand are stored. API is on as well, but through the
    // environment, and stays out so that the environment can still change it.
    EXPECT_EQ(storage->values().at("logger_config"), R"({"USER":false,"PERF":false})");
  }
  // Between runs the environment changes for a category nobody switched.
  env.set("ENABLE_LOG_SSE", "true");
  env.set("ENABLE_LOG_API", "false");
  {
    Logger second(scheduler);
    second.setStorage(storage);
    second.resetFromKarvoApp();
    tevra::test::drive(scheduler, second.loadConfiguration());
    EXPECT_FALSE(statusOf(second, "USER"));
    EXPECT_FALSE(statusOf(second, "PERF"));
    EXPECT_TRUE(statusOf(second, "SSE"));
    // API was on in the first run by the environment alone, so the new value "false" decides.
    EXPECT_FALSE(statusOf(second, "API"));
    // A later reset (another initialisation) keeps the explicit switches.
    second.resetFromKarvoApp();
    EXPECT_FALSE(statusOf(second, "USER"));
    second.setCategoryStatus("USER", true);
    // The save has to run before the third logger loads from the same store.
    settle();
  }
  Logger third(scheduler);
  third.setStorage(storage);
  tevra::test::drive(scheduler, third.loadConfiguration());
  // The stored false would still win over the environment's "true" here if the second run's switch
  // had not been saved.
  EXPECT_TRUE(statusOf(third, "USER"));
}

TEST_F(LoggerTest, EnableAndDisableAllLeavePerfAndResetDiscoveredCategories) {
  auto storage = std::make_shared<InMemoryKeyValueSecretStore>();
  log.setStorage(storage);
  env.set("ENABLE_SMART_PRINT", "true");
  // The bluetooth folder in the given path makes this BLUETOOTH, which is not among the names that
  // disableAll switches, so it enters the list of discovered categories.
  log.smartLog("scan", {}, {}, CallerContext{"tevra/services/bluetooth/scan.cpp:3", "scan.cpp", "3"});
  log.setCategoryStatus("BLUETOOTH", false);
  EXPECT_FALSE(statusOf(log, "BLUETOOTH"));

  log.disableAll();
  settle();
  EXPECT_TRUE(statusOf(log, "PERF"));
  // The explicit false set above is dropped by disableAll, and a discovered category without a
  // switch reads as on.
  EXPECT_TRUE(statusOf(log, "BLUETOOTH"));
  for (auto category : {"SP", "SSE", "ALERT", "USER", "API", "SYNCER", "USE_CASE", "CACHE", "UI", "DEBUG", "MEMORY"})
    EXPECT_FALSE(statusOf(log, category)) << category;
  // Compared as text, so the order of the keys counts too. PERF and BLUETOOTH have no entry.
  EXPECT_EQ(storage->values().at("logger_config"),
            R"({"SP":false,"SSE":false,"ALERT":false,"USER":false,"API":false,"SYNCER":false,)"
            R"("USE_CASE":false,"CACHE":false,"UI":false,"DEBUG":false,"MEMORY":false})");
  EXPECT_EQ(storage->values().at("discovered_categories"), R"(["BLUETOOTH"])");

  log.enableAll();
  settle();
  EXPECT_TRUE(statusOf(log, "MEMORY"));
  // Enabling keeps an explicit entry for the same eleven names; it does not empty the stored
  // object.
  EXPECT_EQ(Json::parse(storage->values().at("logger_config")).size(), 11u);
}

TEST_F(LoggerTest, TenthDiscoveredCategorySaves) {
  auto storage = std::make_shared<InMemoryKeyValueSecretStore>();
  log.setStorage(storage);
  env.set("ENABLE_SMART_PRINT", "true");
  // Each name leads to a different category, so the number of discovered categories grows by one
  // per file.
  const std::vector<std::string> files{"a_api_service.cpp", "login.cpp", "sse_x.cpp", "usecase.cpp",
                                       "widget.cpp",        "alert.cpp", "cache.cpp", "event_stream.cpp",
                                       "sp_fleet.cpp",      "ble.cpp",   "gps.cpp"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    log.smartLog("m", {}, {}, CallerContext{"x/" + files[i] + ":1", files[i], "1"});
    log.smartLog("again", {}, {}, CallerContext{"x/" + files[i] + ":2", files[i], "2"});  // already known
    settle();
    // The count rises by one although two messages were logged, since the second finds its
    // category known. Categories from the fixed list, such as API, count as discovered here too.
    EXPECT_EQ(log.discoveredCategories().size(), i + 1);
    // One save writes both keys.
    EXPECT_EQ(storage->writeCount(), i + 1 >= 10 ? 2 : 0) << "after category " << i + 1;
  }
  // The list is in order of discovery and ends with the tenth, BLUETOOTH from ble.cpp. The
  // eleventh, from gps.cpp, triggers no save: the write count stays at 2 and the name is absent.
  EXPECT_EQ(storage->values().at("discovered_categories"),
            R"(["API","USER","SYNCER","USE_CASE","UI","ALERT","CACHE","SSE","SP","BLUETOOTH"])");
}

class FailingStore : public KeyValueSecretStore {
 public:
  // The co_return after the throw is never reached, but it makes the function a coroutine, so the
  // exception travels in the task and not out of the call itself.
  base::async::Task<std::optional<std::string>> read(std::string) override {
    throw std::runtime_error("storage locked");
    co_return std::nullopt;
  }
  base::async::Task<void> write(std::string, std::string) override {
    throw std::runtime_error("storage locked");
    co_return;
  }
};

TEST_F(LoggerTest, StorageFailuresPrintOneLineAndKeepWhatWasRestored) {
  log.setStorage(std::make_shared<FailingStore>());
  // Neither call lets the store's exception out: loading and saving each catch it and print one
  // line.
  tevra::test::drive(scheduler, log.loadConfiguration());
  tevra::test::drive(scheduler, log.saveConfiguration());
  EXPECT_EQ(console.lines(), (std::vector<std::string>{"Failed to load logger configuration: storage locked",
                                                       "Failed to save logger configuration: storage locked"}));

  // Each row spoils one of the two stored values and leaves the other absent, so the single
  // printed line can have only one cause.
  const std::vector<std::tuple<std::string, std::optional<std::string>, std::optional<std::string>>> malformed{
      {"discovered list not JSON", "[oops", std::nullopt},
      {"discovered not a list", R"({"a":1})", std::nullopt},
      {"discovered name not text", R"(["UI",3])", std::nullopt},
      {"config not JSON", std::nullopt, "{"},
      {"config value not boolean", std::nullopt, R"({"API":true,"USER":"yes","UI":true})"},
  };
  for (const auto& [name, discovered, config] : malformed) {
    SCOPED_TRACE(name);
    console.clear();
    auto storage = std::make_shared<InMemoryKeyValueSecretStore>();
    if (discovered) tevra::test::drive(scheduler, storage->write("discovered_categories", *discovered));
    if (config) tevra::test::drive(scheduler, storage->write("logger_config", *config));
    Logger fresh(scheduler);
    fresh.setStorage(storage);
    tevra::test::drive(scheduler, fresh.loadConfiguration());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_TRUE(console.lines()[0].starts_with("Failed to load logger configuration: ")) << console.lines()[0];
    // The list of names is taken whole or not at all: in ["UI",3] the valid first name is not kept
    // either.
    EXPECT_TRUE(fresh.discoveredCategories().empty());
  }
  // The switch read before the bad value stays restored.
  auto storage = std::make_shared<InMemoryKeyValueSecretStore>();
  tevra::test::drive(scheduler, storage->write("logger_config", R"({"API":true,"USER":"yes","UI":true})"));
  Logger partly(scheduler);
  partly.setStorage(storage);
  tevra::test::drive(scheduler, partly.loadConfiguration());
  EXPECT_TRUE(statusOf(partly, "API"));
  // Switches are restored in the order they are written: API is taken, "yes" for USER stops the
  // loading, and UI after it is not reached, so it stays off.
  EXPECT_FALSE(statusOf(partly, "UI"));
}

TEST_F(LoggerTest, HistoryKeepsTheLastThousand) {
  env.set("ENABLE_LOG_DEBUG", "true");
  // One more than the history holds: the 1001st entry pushes out the oldest, m1, so m2 is at the
  // front.
  for (int i = 1; i <= 1001; ++i) log.debug("m" + std::to_string(i));
  auto history = log.logHistory();
  ASSERT_EQ(history.size(), 1000u);
  EXPECT_EQ(history.front().message, "m2");
  EXPECT_EQ(history.back().message, "m1001");
  log.clearLogHistory();
  EXPECT_TRUE(log.logHistory().empty());
}

TEST_F(LoggerTest, StreamDeliversAfterTheCallAndDoesNotReplay) {
  env.set("ENABLE_LOG_ALERT", "true");
  log.alert("before anyone listens");
  std::vector<std::string> heard;
  auto sub = log.logStream().listen([&](const LogEntry& e) { heard.push_back(e.message); });
  log.alert("one");
  log.alert("two");
  // Nothing is heard inside the logging call itself; a listener runs later, from the scheduler,
  // and so cannot interrupt the code that logs.
  EXPECT_TRUE(heard.empty());
  settle();
  EXPECT_EQ(heard, (std::vector<std::string>{"one", "two"}));
}

TEST_F(LoggerTest, PlainAndErrorLinesWithCaller) {
  env.set("ENABLE_LOG_USER", "true");
  // The logging call must stay on the line directly after this one, since the expected caller is
  // computed as this line plus one.
  const int line = __LINE__ + 1;
  log.user("hello");
  const std::string at = "  at logger_test.cpp:" + std::to_string(line);
  EXPECT_EQ(console.lines(), (std::vector<std::string>{at, "[" + now() + "] [USER] hello"}));
  auto entry = log.logHistory().back();
  // callerInfo carries the terminal colour codes, while fullMessage is plain text with a column
  // after the line number.
  EXPECT_EQ(entry.callerInfo, "\x1b[36m(logger_test.cpp:" + std::to_string(line) + ")\x1b[0m");
  EXPECT_EQ(entry.fullMessage, "[" + now() + "] logger_test.cpp:" + std::to_string(line) + ":1: [USER] hello");
  EXPECT_FALSE(entry.isError);

  console.clear();
  // The same rule holds here: nothing may come between this line and the call.
  const int errorLine = __LINE__ + 1;
  log.userError("login failed", std::runtime_error("bad password"), "#0 main");
  const std::string red = "\x1b[31m[ERROR]\x1b[0m";
  const std::string caller = "\x1b[36m(logger_test.cpp:" + std::to_string(errorLine) + ")\x1b[0m";
  // Order matters: caller, message, error details, stack trace. Only the last two repeat the
  // caller within the line.
  EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                 "  at logger_test.cpp:" + std::to_string(errorLine),
                                 "[" + now() + "] [USER]" + red + " login failed",
                                 "[" + now() + "] " + caller + " [USER]" + red + " Error details: bad password",
                                 "[" + now() + "] " + caller + " [USER]" + red + " Stack trace:\n#0 main",
                             }));
  entry = log.logHistory().back();
  EXPECT_TRUE(entry.isError);
  EXPECT_EQ(entry.error, "bad password");
  EXPECT_EQ(entry.stackTrace, "#0 main");
  // The stored message has the error mark without colour, and leaves the details and the trace to
  // their own fields.
  EXPECT_EQ(entry.fullMessage,
            "[" + now() + "] logger_test.cpp:" + std::to_string(errorLine) + ":1: [USER][ERROR] login failed");

  // Without error and trace: the caller line and a single message line.
  console.clear();
  log.userError("plain failure");
  EXPECT_EQ(console.lines().size(), 2u);
}

TEST_F(LoggerTest, LinesWithoutCaller) {
  env.set("ENABLE_SMART_PRINT", "true");
  // An empty context gives no "at" line and the category DEBUG. The caller's place stays empty,
  // hence the two spaces before the category in the expected lines.
  log.smartLog("no frame", {}, {}, CallerContext{});
  log.smartLog("no frame either", "boom", {}, CallerContext{});
  const std::string red = "\x1b[31m[ERROR]\x1b[0m";
  EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                 "[" + now() + "]  [DEBUG] no frame",
                                 "[" + now() + "]  [DEBUG]" + red + " no frame either",
                                 "[" + now() + "]  [DEBUG]" + red + " Error details: boom",
                             }));
  auto history = log.logHistory();
  EXPECT_EQ(history[0].fullMessage, "[" + now() + "]  [DEBUG] no frame");
  EXPECT_EQ(history[1].fullMessage, "[" + now() + "]  [DEBUG][ERROR] no frame either");
  EXPECT_EQ(history[1].callerInfo, "");
}

TEST_F(LoggerTest, DisabledCategoryLeavesNoTrace) {
  // No switch is set in this test, so these categories are off, and the error variants are held
  // back just like the plain one.
  log.api("quiet");
  log.apiError("quiet", "e");
  log.memoryError("memory tick failed", "e");
  EXPECT_TRUE(console.lines().empty());
  EXPECT_TRUE(log.logHistory().empty());
}

base::async::Task<void> failLater() {
  // Yielding first moves the throw to a later turn of the scheduler, when the task is already
  // detached and nobody awaits it.
  co_await base::async::yieldOnce();
  throw std::runtime_error("lost in the background");
}

TEST_F(LoggerTest, TakesOverErrorsOfDetachedTasks) {
  auto previous = log.takeOverUnhandledErrors();
  failLater().detach();
  // The task has to fail while the logger is still the sink, so this comes before the old sink is
  // put back.
  settle();
  // Put back before the ASSERT below, which can leave the test early; the sink is set through a
  // free function and would otherwise outlast this test's logger.
  base::async::setUnhandledErrorSink(std::move(previous));
  auto history = log.logHistory();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].category, "DEBUG");
  EXPECT_TRUE(history[0].isError);
  EXPECT_EQ(history[0].error, "lost in the background");
}

}  // namespace
}  // namespace ulvi::test
