/*
 * Checks the timing of named steps and the messages it logs, with virtual time so that durations
 * are exact. Steps are started and ended by hand or wrapped around a task by measureStep; both
 * ways feed the same summary. A separate clock measures the time until the rooms are displayed.
 */
#include "ulvi_common/utils/auth_performance_profiler.h"

#include <gtest/gtest.h>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "tests/ulvi_common/utils/foundation_fixture.h"

namespace ulvi::test {
namespace {

using namespace std::chrono_literals;
using base::async::Task;

class ProfilerTest : public FoundationTest {
 protected:
  // Collects the messages in the order they were logged and, on the way, checks that each belongs
  // to the "PERF" category.
  std::vector<std::string> perfMessages() const {
    std::vector<std::string> out;
    for (const auto& e : log.logHistory()) {
      EXPECT_EQ(e.category, "PERF");
      out.push_back(e.message);
    }
    return out;
  }
  AuthPerformanceProfiler profiler;
};

TEST(ProfilerFormatTest, DurationTexts) {
  using D = AuthPerformanceProfiler::Duration;
  // Fractions are cut and not rounded: 999'999 units stay "999ms". Once a larger unit is reached,
  // the smaller ones are written even when zero, and there is no unit above minutes, so 125
  // minutes give "125m 0s 0ms". 61'005 ms split into 1 minute, 1 second and 5 ms.
  const std::vector<std::pair<D, std::string>> cases{
      {0ms, "0ms"},       {999ms, "999ms"},        {D(999'999), "999ms"},
      {1000ms, "1s 0ms"}, {1500ms, "1s 500ms"},    {59'999ms, "59s 999ms"},
      {60s, "1m 0s 0ms"}, {61'005ms, "1m 1s 5ms"}, {125min, "125m 0s 0ms"},
  };
  for (const auto& [d, text] : cases) EXPECT_EQ(AuthPerformanceProfiler::formatDuration(d), text);
}

TEST_F(ProfilerTest, StepsAreMeasuredAndSummarised) {
  profiler.startStep("login", "Connexion");
  scheduler.advance(100ms);
  // Read while the step is still open, so this is the time since its start.
  EXPECT_EQ(profiler.getElapsedTime("login"), AuthPerformanceProfiler::Duration(100ms));
  profiler.endStep("login");
  // A second run under the same name adds to the first one's measurements and replaces its
  // description.
  profiler.startStep("login", "Connexion kiosque");
  scheduler.advance(201ms);
  profiler.endStep("login");
  // Ending an unknown step does nothing: it appears neither in the summary nor in the messages
  // below.
  profiler.endStep("never started");

  const auto summary = profiler.getPerformanceSummary();
  // Runs of 100 and 201 ms total 301 ms; half of that is 150.5, cut to "150ms".
  EXPECT_EQ(summary.dump(), R"({"login":{"description":"Connexion kiosque","count":2,"total":"301ms",)"
                            R"("average":"150ms","min":"100ms","max":"201ms","last":"201ms"}})");
  // An ended step has no elapsed time any more, though its measurements remain in the summary.
  EXPECT_EQ(profiler.getElapsedTime("login"), std::nullopt);
  EXPECT_EQ(perfMessages(), (std::vector<std::string>{
                                "🔍 PROFILING: Début de \"login\" - Connexion",
                                "✅ PROFILING: Fin de \"login\" - 100ms",
                                "🔍 PROFILING: Début de \"login\" - Connexion kiosque",
                                "✅ PROFILING: Fin de \"login\" - 201ms",
                            }));

  // Emptied first, so that the message logged by reset is the only one left to compare.
  log.clearLogHistory();
  profiler.reset();
  EXPECT_TRUE(profiler.getPerformanceSummary().empty());
  EXPECT_EQ(perfMessages(), (std::vector<std::string>{"🔄 PROFILING: Toutes les mesures ont été réinitialisées"}));
}

Task<int> slowAnswer() {
  // The delay runs on the fixture's virtual scheduler, so the step lasts exactly 250 ms and the
  // test does not really wait.
  co_await base::async::delay(250ms);
  co_return 42;
}

Task<void> slowFailure() {
  co_await base::async::delay(80ms);
  throw std::invalid_argument("bad token");
}

TEST_F(ProfilerTest, MeasureStepEndsTheStepWhateverTheOutcome) {
  auto answer = profiler.measureStep(
      "fleet", [] { return slowAnswer(); }, "Fleet");
  profiler.startStep("alerts", "Alertes");
  // The wrapped step is active before its task is driven, so measureStep starts measuring at the
  // call. The steps are listed in order of their start, not by name.
  EXPECT_EQ(profiler.getActiveSteps(), (std::vector<std::string>{"fleet", "alerts"}));
  EXPECT_EQ(tevra::test::drive(scheduler, answer), 42);

  auto failing = profiler.measureStep(
      "sse", [] { return slowFailure(); }, "SSE");
  // The exception reaches the caller with its type unchanged, and the step is ended all the same:
  // only "alerts", which nobody ended, stays active.
  EXPECT_THROW(tevra::test::drive(scheduler, failing), std::invalid_argument);
  EXPECT_EQ(profiler.getActiveSteps(), (std::vector<std::string>{"alerts"}));
  const auto summary = profiler.getPerformanceSummary();
  EXPECT_EQ(summary["fleet"]["last"], "250ms");
  EXPECT_EQ(summary["sse"]["last"], "80ms");
}

TEST_F(ProfilerTest, RoomsDisplayedIsLoggedOncePerClockStart) {
  // Without a started clock this logs nothing; the first message expected below is that of the
  // start.
  profiler.markRoomsDisplayed();  // clock never started
  profiler.startRoomsDisplayClock();
  scheduler.advance(1234ms);
  profiler.markRoomsDisplayed();
  // The first mark used up the clock, so this one is silent until the clock is started again.
  profiler.markRoomsDisplayed();
  // The new start measures from zero, which gives 10 ms and not 1244.
  profiler.startRoomsDisplayClock();
  scheduler.advance(10ms);
  profiler.markRoomsDisplayed();
  EXPECT_EQ(perfMessages(), (std::vector<std::string>{
                                "🏁 PERF: rooms-display clock started (login begun)",
                                "🏠 PERF: time-to-rooms-displayed (login → grid painted) = 1234ms",
                                "🏁 PERF: rooms-display clock started (login begun)",
                                "🏠 PERF: time-to-rooms-displayed (login → grid painted) = 10ms",
                            }));
}

}  // namespace
}  // namespace ulvi::test
