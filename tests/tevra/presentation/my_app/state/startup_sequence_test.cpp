// The start-up order on the manual scheduler: every step in its place on desktops and kiosks, the read-only
// cache fallback, the media player's 3 s bound and the version check 2 s after the root view.
#include "tevra/presentation/my_app/state/startup_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/storage/errors.h"

namespace tevra::presentation::my_app {
namespace {

using base::async::Millis;
using base::async::Task;

// Stands in for the application around the sequence: the steps write their names to `calls` and
// the log goes to `lines`. The closures it hands out hold `this`, so a Recorder has to stay where
// it is and outlive the sequence. The tests declare it first, which makes it the last to be
// destroyed.
struct Recorder {
  base::async::ManualScheduler scheduler;
  // Refers to `scheduler` and therefore has to be declared after it: members are built in
  // declaration order and destroyed in reverse.
  base::async::ScopedScheduler installed{scheduler};
  std::vector<std::string> calls;
  std::vector<std::string> lines;
  bool kiosk = false;
  // The callback handed over for the first frame is kept here, and the test plays that frame by
  // calling it.
  std::function<void()> afterFrame;

  std::function<void()> step(const char* name) {
    return [this, name] { calls.emplace_back(name); };
  }
  // The coroutine reads `this` and `name` from the lambda object, since captures are not copied
  // into the coroutine frame. The std::function holding the lambda must therefore live until the
  // body has run.
  std::function<Task<void>()> task(const char* name) {
    return [this, name]() -> Task<void> {
      calls.emplace_back(name);
      co_return;
    };
  }

  // A full set in which each step succeeds. A test that needs a failure replaces one entry before
  // it moves the set into the sequence.
  StartupSteps steps() {
    StartupSteps s;
    s.ensureToolkit = step("ensureToolkit");
    s.limitImageCache = step("limitImageCache");
    s.silenceDebugPrinter = step("silenceDebugPrinter");
    s.initializeEdition = task("initializeEdition");
    s.loadLoggerConfiguration = task("loadLoggerConfiguration");
    s.startOpeningSecureStorage = step("startOpeningSecureStorage");
    s.probeCacheFolder = step("probeCacheFolder");
    s.openCacheStore = step("openCacheStore");
    s.runWithoutCache = step("runWithoutCache");
    // The "fr" returned here has to come back as the argument of initializeTranslations, which
    // records it as "initializeTranslations:fr".
    s.initializeLanguage = [this]() -> Task<std::string> {
      calls.emplace_back("initializeLanguage");
      co_return "fr";
    };
    s.setPreferredOrientations = task("setPreferredOrientations");
    s.configureDependencies = task("configureDependencies");
    s.initializeLoginHistory = task("initializeLoginHistory");
    // Answers false, and the expected order still has startBadgeLogin right after it.
    s.startSmartCardMonitoring = [this]() -> Task<bool> {
      calls.emplace_back("startSmartCardMonitoring");
      co_return false;
    };
    s.startBadgeLogin = step("startBadgeLogin");
    s.initializeEventTracking = task("initializeEventTracking");
    s.initializeTranslations = [this](std::string language) -> Task<void> {
      calls.push_back("initializeTranslations:" + language);
      co_return;
    };
    // Reads the flag when the step is asked, not when the set is built.
    s.isLinuxKiosk = [this] { return kiosk; };
    s.registerKioskServices = step("registerKioskServices");
    s.registerRouter = step("registerRouter");
    s.configurePresentationLayer = task("configurePresentationLayer");
    s.preloadIcons = step("preloadIcons");
    s.initializeMediaPlayer = task("initializeMediaPlayer");
    s.afterFirstFrame = [this](std::function<void()> fn) { afterFrame = std::move(fn); };
    s.printMissingTranslations = step("printMissingTranslations");
    s.configureInactivity = step("configureInactivity");
    s.enterImmersiveMode = task("enterImmersiveMode");
    s.initializePermissions = step("initializePermissions");
    s.readPackageInfo = step("readPackageInfo");
    s.initializeVersionDialogs = step("initializeVersionDialogs");
    s.showWindow = task("showWindow");
    s.initTray = task("initTray");
    s.startAutoUpdate = step("startAutoUpdate");
    s.runRootView = step("runRootView");
    s.initializeVersionCheck = task("initializeVersionCheck");
    s.log = [this](const std::string& line) { lines.push_back(line); };
    return s;
  }

  // Looks for a part of a line, so a test need not repeat the whole message.
  bool logged(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
  }
  // Gives calls.size() for a step that was not called. Equality with the size thus means "did not
  // run" and a smaller value means "ran".
  std::size_t position(const std::string& call) const {
    return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  }
};

TEST(StartupSequenceTest, RunsEveryStepInOrderWithTheKioskStepsOnlyOnKiosks) {
  for (bool kiosk : {false, true}) {
    SCOPED_TRACE(kiosk);
    Recorder r;
    r.kiosk = kiosk;
    StartupSequence sequence(r.steps(), r.scheduler);
    auto run = sequence.run();
    r.scheduler.runUntilIdle();  // the media player starts on a later turn
    ASSERT_TRUE(r.logged("MyApp started (this should not be reached)"));
    // The whole list is compared, so a missing, repeated or additional step fails too.
    // runWithoutCache is absent because the cache opens, and the two delayed steps are absent
    // because their time has not come.
    std::vector<std::string> expected{"ensureToolkit",
                                      "limitImageCache",
                                      "silenceDebugPrinter",
                                      "initializeEdition",
                                      "loadLoggerConfiguration",
                                      "startOpeningSecureStorage",
                                      "probeCacheFolder",
                                      "openCacheStore",
                                      "initializeLanguage",
                                      "setPreferredOrientations",
                                      "configureDependencies",
                                      "initializeLoginHistory",
                                      "startSmartCardMonitoring",
                                      "startBadgeLogin",
                                      "initializeEventTracking",
                                      "initializeTranslations:fr"};
    if (kiosk) expected.emplace_back("registerKioskServices");
    // The list is built in pieces because the kiosk steps sit in the middle: one before the
    // router, one after the inactivity set-up.
    expected.insert(expected.end(), {"registerRouter", "configurePresentationLayer", "preloadIcons",
                                     "initializeMediaPlayer", "configureInactivity"});
    if (kiosk) expected.emplace_back("enterImmersiveMode");
    expected.insert(expected.end(), {"initializePermissions", "readPackageInfo", "initializeVersionDialogs",
                                     "showWindow", "initTray", "startAutoUpdate", "runRootView"});
    EXPECT_EQ(r.calls, expected);
    EXPECT_EQ(sequence.cacheAvailable(), std::optional<bool>(true));
    // Comparing with the flag checks both directions: the line is present on one kind of machine
    // and absent on the other.
    EXPECT_EQ(r.logged("🚀 [DEBUG] Not in Linux kiosk mode"), !kiosk);
    EXPECT_EQ(r.logged("🖥️ Mode kiosk Linux détecté - logs activés"), kiosk);
    EXPECT_TRUE(r.logged("🌍 Langue détectée/sélectionnée: fr"));

    // The version check two seconds after the root view, the translation report five after the first frame.
    r.scheduler.advance(Millis(1999));
    // At 1999 ms the check has not run; the one millisecond that follows completes the 2000.
    EXPECT_EQ(r.position("initializeVersionCheck"), r.calls.size());
    r.scheduler.advance(Millis(1));
    EXPECT_EQ(r.calls.back(), "initializeVersionCheck");
    EXPECT_TRUE(r.logged("Version check service initialized after app mount"));
    // Stops here if no callback was handed over, because calling an empty std::function throws.
    ASSERT_TRUE(r.afterFrame);
    // The five seconds count from this call, not from the start, hence a full 5000 ms afterwards.
    r.afterFrame();
    r.scheduler.advance(Millis(5000));
    EXPECT_EQ(r.calls.back(), "printMissingTranslations");
  }
}

TEST(StartupSequenceTest, ReadOnlyCacheWarnsAndTheStartUpCompletesWithoutCacheBoxes) {
  // The read-only error can come from probing the folder or from opening the store, and both must
  // lead to the same fallback.
  for (const char* failing : {"probe", "open"}) {
    SCOPED_TRACE(failing);
    Recorder r;
    auto steps = r.steps();
    auto fail = [] {
      throw base::storage::StorageError("/tmp/x: read-only file system", base::storage::StorageError::Kind::ReadOnly);
    };
    if (std::string(failing) == "probe") steps.probeCacheFolder = fail;
    if (std::string(failing) == "open") steps.openCacheStore = fail;
    StartupSequence sequence(std::move(steps), r.scheduler);
    auto run = sequence.run();
    r.scheduler.runUntilIdle();
    EXPECT_EQ(sequence.cacheAvailable(), std::optional<bool>(false));
    // Being strictly smaller also proves that runWithoutCache ran: a missing step would sit at
    // calls.size(), which no position exceeds.
    EXPECT_LT(r.position("runWithoutCache"), r.position("initializeLanguage"));
    EXPECT_LT(r.position("runRootView"), r.calls.size());
    EXPECT_TRUE(r.logged("lecture seule"));
  }
}

TEST(StartupSequenceTest, MediaPlayerGetsThreeSecondsAndItsFailureIsNotFatal) {
  {
    Recorder r;
    auto steps = r.steps();
    base::async::Completer<void> never;
    // This future stays open during the wait, so only the time limit can let the start-up go on.
    steps.initializeMediaPlayer = [&] { return never.future(); };
    StartupSequence sequence(std::move(steps), r.scheduler);
    auto run = sequence.run();
    r.scheduler.advance(Millis(2999));
    // configureInactivity directly follows the media player, so its absence at 2999 ms shows that
    // the sequence is still waiting.
    EXPECT_EQ(r.position("configureInactivity"), r.calls.size());
    r.scheduler.advance(Millis(1));
    EXPECT_LT(r.position("runRootView"), r.calls.size());
    never.complete();  // a late end changes nothing
  }
  {
    Recorder r;
    auto steps = r.steps();
    // Without a co_return this lambda is an ordinary function: the exception leaves the call
    // itself instead of being stored in a Task.
    steps.initializeMediaPlayer = []() -> Task<void> { throw std::runtime_error("unimplemented"); };
    StartupSequence sequence(std::move(steps), r.scheduler);
    auto run = sequence.run();
    r.scheduler.runUntilIdle();
    EXPECT_TRUE(r.logged("(non fatale): unimplemented"));
    EXPECT_LT(r.position("runRootView"), r.calls.size());
  }
}

TEST(StartupSequenceTest, FailingStepWithoutHandlingEndsTheStartUpBeforeTheRootView) {
  Recorder r;
  auto steps = r.steps();
  steps.configureDependencies = []() -> Task<void> { throw std::runtime_error("locator"); };
  StartupSequence sequence(std::move(steps), r.scheduler);
  auto run = sequence.run();
  r.scheduler.runUntilIdle();
  // The failure is kept in the task of run() and only comes out when the result is asked for.
  EXPECT_THROW(run.get(), std::runtime_error);
  EXPECT_EQ(r.position("runRootView"), r.calls.size());
}

TEST(StartupSequenceTest, TabletsAreViewsWithALogicalShortestSideOfAtLeast600) {
  // The physical side is divided by the pixel ratio: 1200 / 2 = 600 just reaches the limit, 1198 /
  // 2 = 599 misses it.
  EXPECT_TRUE(isTabletView(1200, 2));
  EXPECT_FALSE(isTabletView(1198, 2));
  // A NaN size must count as no tablet; comparisons such as `>=` are false for NaN.
  EXPECT_FALSE(isTabletView(std::nan(""), 1));
  EXPECT_EQ(orientationLines(1198, 2).front(), "📱 Device info: shortestSide=599dp, isTablet=false");
  EXPECT_EQ(orientationLines(1200, 2).back(), "📱 Tablet detected: allowing all orientations");
}

}  // namespace
}  // namespace tevra::presentation::my_app
