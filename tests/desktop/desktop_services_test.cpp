/*
 * Tests the desktop services with time, environment, console and plugins replaced. The update
 * checks talk to a local fake server over real HTTP, while their schedule runs on a manual
 * scheduler with a client that never answers. The memory tests feed invented sizes and step a fake
 * clock together with the scheduler. The tray tests record the calls made on a fake window and
 * tray, and send tray events in by hand. `CapturedLog` installs its environment, console sink and
 * logger for its lifetime, so log text can be compared exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/manual_scheduler.h"
#include "base/crypto/encoding.h"
#include "base/net/soup_http_client.h"
#include "base/sys/clock.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tevra/services/desktop/memory_health_service.h"
#include "tevra/services/desktop/tevra_auto_update_service.h"
#include "tevra/services/desktop/tevra_tray_service.h"
#include "tevra/services/desktop/tray_manager.h"
#include "tevra/services/desktop/window_manager.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace {

using namespace tevra::services::desktop;
using tevra::test::FakeServer;
using tevra::test::Reply;

// Every log line of the test, whatever its category.
struct CapturedLog {
  // The order of these members matters: each scoped installer comes after the object it installs,
  // so on destruction the global setting is undone before that object goes away.
  base::sys::FakeEnvironment env;
  base::sys::ScopedEnvironment scopedEnv{env};
  base::async::ManualScheduler loggerScheduler;
  std::vector<std::string> lines;
  // Copies each line, since a string view need not outlive the call. Capturing `this` means the
  // object must not be moved.
  ulvi::ScopedConsoleSink sink{[this](std::string_view line) { lines.emplace_back(line); }};
  ulvi::Logger logger{loggerScheduler};
  ulvi::ScopedLogger scopedLogger{logger};

  explicit CapturedLog(std::initializer_list<std::pair<const std::string, std::string>> values) : env(values) {}
  // Gives the messages of one category in logging order, so tests can use `back()` for the latest
  // one.
  std::vector<std::string> messages(std::string_view category) const {
    std::vector<std::string> out;
    for (const auto& e : logger.logHistory())
      if (e.category == category) out.push_back(e.message);
    return out;
  }
};

// ---- update check ----

class AutoUpdateTest : public ::testing::Test {
 protected:
  // Sets what the next request for the manifest gets; calling it again changes the answer for the
  // same path.
  void answer(Reply reply) {
    server.route("GET", std::string(TevraAutoUpdateService::kManifestPath), std::move(reply));
  }
  // The application's build number is in place only while this one check runs, so each call can
  // pose as a different installed build.
  TevraAutoUpdateService::Outcome runCheck(const std::string& appBuild) {
    ulvi::FakePackageInfoSource package(
        {.appName = "Tevra", .packageName = "com.karvo.tevra", .version = "1.0.0", .buildNumber = appBuild});
    ulvi::ScopedPackageInfoSource scopedPackage(package);
    tevra::test::driveGlib(service.check());
    return service.lastOutcome();
  }

  FakeServer server;
  // Reads the server's address, so `server` has to be declared, and thus built, before this.
  CapturedLog log{{"UPDATE_MIRROR_url", server.baseUrl()},
                  {"UPDATE_MIRROR_user", "mirror"},
                  {"UPDATE_MIRROR_password", "s3cret:x"},
                  {"ENABLE_LOG_API", "true"},
                  {"ENABLE_LOG_DEBUG", "true"}};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  TevraAutoUpdateService service{{.http = std::make_shared<base::net::SoupHttpClient>(), .scheduler = nullptr}};
};

TEST_F(AutoUpdateTest, ComparesTheManifestsBuildNumberWithTheApplications) {
  using O = TevraAutoUpdateService::Outcome;
  struct Case {
    std::string manifest;
    std::string appBuild;
    O outcome;
  };
  // An update is offered only when the manifest's number is strictly greater: 120 against 119 is
  // one, 119 against 119 is not. A field of the wrong type fails the whole check even when the
  // build number alone would have been enough, as with a version given as a number.
  const std::vector<Case> cases{
      {R"({"buildNumber":120,"version":"2.1.0","channel":"stable","artifacts":{"deb":"https://x/a.deb","size":12}})",
       "119", O::updateAvailable},
      {R"({"buildNumber":119,"version":"2.0.0"})", "119", O::upToDate},
      {R"({"buildNumber":1})", "1.0", O::updateAvailable},  // a build number that is not an integer counts as 0
      {R"({"version":"2.0.0"})", "1.0", O::upToDate},       // no build number offered counts as 0
      {R"({"buildNumber":null,"version":null,"artifacts":null})", "0", O::upToDate},  // null reads as absent
      {R"({"buildNumber":"120"})", "119", O::failed},
      {R"({"buildNumber":120.5})", "119", O::failed},
      {R"({"buildNumber":120,"version":2})", "119", O::failed},
      {R"({"buildNumber":120,"channel":["stable"]})", "119", O::failed},
      {R"({"buildNumber":120,"artifacts":["a.deb"]})", "119", O::failed},
      {R"([{"buildNumber":120}])", "119", O::failed},
      {R"({"buildNumber":120)", "119", O::failed},
  };
  for (const auto& c : cases) {
    answer(Reply::json(c.manifest));
    EXPECT_EQ(runCheck(c.appBuild), c.outcome) << c.manifest << " against " << c.appBuild;
    EXPECT_FALSE(service.busy());
  }
  // The first case is run again because the loop ended on a manifest that fails to parse, and the
  // details of an offered update are wanted here.
  answer(Reply::json(cases[0].manifest));
  runCheck("119");
  ASSERT_TRUE(service.availableUpdate());
  EXPECT_EQ(service.availableUpdate()->version, "2.1.0");
  EXPECT_EQ(service.availableUpdate()->channel, "stable");
  // Artifact values are kept as text, so the number 12 in the manifest reads back as a string.
  EXPECT_EQ(service.availableUpdate()->artifacts.at("size"), "12");
}

TEST_F(AutoUpdateTest, AsksWithBasicAuthenticationAndACacheBuster) {
  answer(Reply::json(R"({"buildNumber":1})"));
  runCheck("1");
  ASSERT_EQ(server.requests().size(), 1u);
  const auto& request = server.requests()[0];
  // The fake clock stands still unless it is advanced, so the time read here is the same one the
  // request was stamped with.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
  EXPECT_EQ(request.path, TevraAutoUpdateService::kManifestPath);
  EXPECT_EQ(request.query, "t=" + std::to_string(ms));
  // The password itself contains a colon. It must go into the encoded pair as it is, since only
  // the first colon separates user from password.
  EXPECT_EQ(request.headers.get("Authorization"),
            "Basic " + base::crypto::base64Encode(std::string("mirror:s3cret:x")));
}

TEST_F(AutoUpdateTest, RefusedCredentialsAndAnUnreachableMirrorAreSilent) {
  std::vector<bool> busy;
  service.addListener([&] { busy.push_back(service.busy()); });
  // The body offers a far newer build, so a check that ignored the 401 status would report an
  // update and not a failure.
  answer(Reply::json(R"({"buildNumber":999})", 401));
  EXPECT_EQ(runCheck("1"), TevraAutoUpdateService::Outcome::failed);
  log.env.set("UPDATE_MIRROR_url", "http://127.0.0.1:1");
  EXPECT_EQ(runCheck("1"), TevraAutoUpdateService::Outcome::failed);
  // Each check notifies twice, busy and then idle again, on the failing paths too.
  EXPECT_EQ(busy, (std::vector<bool>{true, false, true, false}));
  // Logging is switched on for two categories, so the silence is the service's choice. The
  // message's `front()` is evaluated only when the expectation fails, that is, when there is a
  // line to show.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(AutoUpdateSchedule, ChecksAtOnceThenHourlyAndGivesUpAfterTenSeconds) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped(scheduler);
  // An HTTP client that never answers: only the service's own time-out ends a check.
  struct Silent final : base::net::HttpClient {
    int sent = 0;
    base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest request) override {
      ++sent;
      // Waits far longer than the service's time-out and listens to the request's cancel signal,
      // so the wait can be ended from outside.
      co_await base::async::delay(std::chrono::hours(24), request.cancel);
      co_return base::net::HttpResponse{};
    }
    base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest) override {
      throw std::logic_error("unused");
    }
  };
  auto http = std::make_shared<Silent>();
  TevraAutoUpdateService service({.http = http, .scheduler = &scheduler});
  service.startPeriodicCheck();
  // The first check starts without any time passing: one request is out and the service is busy.
  scheduler.runUntilIdle();
  EXPECT_EQ(http->sent, 1);
  EXPECT_TRUE(service.busy());
  scheduler.advance(TevraAutoUpdateService::kTimeout);
  EXPECT_FALSE(service.busy());
  EXPECT_EQ(service.lastOutcome(), TevraAutoUpdateService::Outcome::failed);
  // The period counts from the start of the first check. The time-out has already used up part of
  // it, so this step stops one millisecond short of the hour and the next step reaches it.
  scheduler.advance(TevraAutoUpdateService::kPeriod - TevraAutoUpdateService::kTimeout - std::chrono::milliseconds(1));
  EXPECT_EQ(http->sent, 1);
  scheduler.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(http->sent, 2);
  service.check().detach();  // overlapping the running check: nothing more is sent
  EXPECT_EQ(http->sent, 2);
  // Ends the second check by its time-out, so that nothing is left waiting when the service and
  // the scheduler are destroyed.
  scheduler.advance(TevraAutoUpdateService::kTimeout);
}

// ---- memory heartbeat ----

class MemoryHealthTest : public ::testing::Test {
 protected:
  // The reading callback looks at `rss` on each sample, so a test changes the memory size by
  // assigning to the member; the peak is always reported as 4 MiB above it. The kiosk flag is
  // copied, as the parameter is gone once this returns.
  MemoryHealthService make(bool kiosk) {
    return MemoryHealthService({.scheduler = &scheduler,
                                .read =
                                    [this] {
                                      return MemoryUsage{rss, rss + 4 * kMiB};
                                    },
                                .isKiosk = [kiosk] { return kiosk; }});
  }
  static constexpr std::uint64_t kMiB = 1048576;

  base::async::ManualScheduler scheduler;
  CapturedLog log{{"ENABLE_LOG_MEMORY", "true"}};
  // The process id keeps test programs running at the same time out of each other's folder. Tests
  // within one process use the same name, so the destructor has to remove it.
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("tevra-memory-" + std::to_string(getpid()));
  base::sys::MachinePaths paths{root};
  base::sys::ScopedMachinePaths scopedPaths{paths};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  std::uint64_t rss = 100 * kMiB;

  ~MemoryHealthTest() override { std::filesystem::remove_all(root); }
};

TEST_F(MemoryHealthTest, LogsTheFirstSampleAndEveryTenthWithTheChangeSinceTheLastLoggedOne) {
  auto service = make(false);
  service.start();
  service.start();  // started once only
  // Sample 1 was taken at the start, so this loop adds 2 to 20, each half a MiB larger. Sample 10
  // is 100 + 9 × 0.5 = 104.5, and sample 20 is 109.5. The change at 20 is measured from 10, the
  // last one logged, which gives +5.0.
  for (int i = 2; i <= 20; ++i) {
    rss += kMiB / 2;
    scheduler.advance(MemoryHealthService::kInterval);
  }
  EXPECT_EQ(service.sampleCount(), 20);
  EXPECT_EQ(log.messages("MEMORY"),
            (std::vector<std::string>{"🧠 memory tick=1 rss=100.0MB maxRss=104.0MB delta=+0.0MB kiosk=false",
                                      "🧠 memory tick=10 rss=104.5MB maxRss=108.5MB delta=+4.5MB kiosk=false",
                                      "🧠 memory tick=20 rss=109.5MB maxRss=113.5MB delta=+5.0MB kiosk=false"}));
  // Outside a kiosk no heartbeat file is written, however many samples are taken.
  EXPECT_FALSE(std::filesystem::exists(paths.resolve(MemoryHealthService::kHeartbeatFile)));
}

TEST_F(MemoryHealthTest, AKioskRewritesTheHeartbeatAtEverySampleAndIgnoresAnUnwritableFolder) {
  std::filesystem::create_directories(root / "run");
  auto service = make(true);
  service.start();
  scheduler.advance(base::async::Millis(0));  // the file is replaced off the loop
  auto heartbeat = [&] {
    // Opened anew on each call because the file is replaced, not appended to; a missing file would
    // read as an empty string.
    std::ifstream in(paths.resolve(MemoryHealthService::kHeartbeatFile));
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto seconds = [&] {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count());
  };
  EXPECT_EQ(heartbeat(), seconds() + " " + std::to_string(100 * kMiB) + "\n");
  // Clock and scheduler are independent: the clock supplies the time written to the file and the
  // scheduler fires the next sample. Moving only one would give an old timestamp or no new sample.
  clock.advance(MemoryHealthService::kInterval);
  rss = 90 * kMiB;
  scheduler.advance(MemoryHealthService::kInterval);
  EXPECT_EQ(heartbeat(), seconds() + " " + std::to_string(90 * kMiB) + "\n");

  std::filesystem::remove_all(root / "run");  // no folder to write in: no heartbeat, no log, samples go on
  // Two samples have been taken, so eight more lead to the tenth, the next one that is logged. Its
  // change is measured from the first: 90 - 100 = -10 MB.
  for (int i = 3; i <= 10; ++i) scheduler.advance(MemoryHealthService::kInterval);
  EXPECT_EQ(log.messages("MEMORY").back(), "🧠 memory tick=10 rss=90.0MB maxRss=94.0MB delta=-10.0MB kiosk=true");
  EXPECT_EQ(log.messages("MEMORY").size(), 2u);
}

TEST(MemoryUsage, ReadsTheProcessesOwnCounters) {
  auto usage = readProcessMemory();
  EXPECT_GT(usage.rssBytes, 0u);
  // The peak is a high-water mark, so it can equal the current size but not fall below it.
  EXPECT_GE(usage.peakBytes, usage.rssBytes);
}

// ---- tray service and close prevention ----

struct FakeWindow final : WindowManager {
  std::vector<std::string> calls;
  bool prevent = false;
  base::async::Task<void> ensureInitialized() override {
    calls.push_back("ensureInitialized");
    co_return;
  }
  base::async::Task<void> waitUntilReadyToShow() override {
    calls.push_back("waitUntilReadyToShow");
    co_return;
  }
  base::async::Task<void> show() override {
    calls.push_back("show");
    co_return;
  }
  base::async::Task<void> focus() override {
    calls.push_back("focus");
    co_return;
  }
  base::async::Task<void> hide() override {
    calls.push_back("hide");
    co_return;
  }
  base::async::Task<void> close() override {
    // Mirrors a real close request: while closing is prevented, the listeners are told and the
    // window stays. The recorded text differs, so a test can tell an intercepted request from a
    // real close.
    calls.push_back(prevent ? "close(prevented)" : "close");
    if (prevent) notifyClose();
    co_return;
  }
  base::async::Task<void> setPreventClose(bool p) override {
    prevent = p;
    calls.push_back(p ? "prevent" : "allow");
    co_return;
  }
  base::async::Task<bool> isPreventClose() override { co_return prevent; }
};

struct FakeTray final : TrayManager {
  // What `setIcon` reports back; a test sets it beforehand to choose between a shown icon and a
  // reason why there is none.
  TrayIconState state;
  std::vector<std::string> calls;
  base::async::Task<TrayIconState> setIcon(std::string path) override {
    calls.push_back("setIcon " + path);
    co_return state;
  }
  base::async::Task<void> setContextMenu(std::vector<TrayMenuItem> items) override {
    calls.push_back("setContextMenu");
    // Hands the items to the base class, which needs them to match a clicked key to an entry and
    // to answer `menu()`.
    rememberMenu(std::move(items));
    co_return;
  }
  base::async::Task<void> popUpContextMenu() override {
    calls.push_back("popUp");
    co_return;
  }
  base::async::Task<void> destroy() override {
    calls.push_back("destroy");
    co_return;
  }
  // Stands in for the native side by feeding an event through the same dispatch the real manager
  // uses.
  void event(const std::string& name, const std::string& key = {}, bool connected = false) {
    dispatch(name, key, connected);
  }
};

class TrayServiceTest : public ::testing::Test {
 protected:
  void init(bool shown) {
    tray->state = {shown, shown ? "" : "no tray host"};
    tevra::test::drive(scheduler, service.init());
    // Drops the calls made during start-up, so tests compare only what their own events caused.
    window->calls.clear();
  }
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  CapturedLog log{{"ENABLE_LOG_UI", "true"}};
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
  // Comes after the window, the tray and the scheduler, and so is destroyed before them.
  TevraTrayService service{window, tray};
};

TEST_F(TrayServiceTest, PreventsClosingOnlyOnceTheIconIsReallyShown) {
  tray->state = {false, "no tray host"};
  tevra::test::drive(scheduler, service.init());
  // Closing is not prevented without an icon: a window hidden on close could not be brought back
  // by the user.
  EXPECT_EQ(window->calls, std::vector<std::string>{"ensureInitialized"});
  EXPECT_FALSE(window->prevent);
  EXPECT_EQ(log.messages("UI").size(), 1u);
  EXPECT_NE(log.messages("UI").at(0).find("no tray host"), std::string::npos);
  // Without a tray a close request is not intercepted, and a stray one still closes.
  tevra::test::drive(scheduler, service.handleClose());
  EXPECT_EQ(window->calls.back(), "close");

  TevraTrayService second{window, tray};
  tray->state = {true, ""};
  tevra::test::drive(scheduler, second.init());
  tevra::test::drive(scheduler, second.init());  // once only
  EXPECT_TRUE(window->prevent);
  // The list covers both services, as they share one tray: each contributes one icon and one menu
  // call. The menu is set even when no icon is shown, and the repeated `init()` of the second
  // service adds nothing.
  EXPECT_EQ(tray->calls, (std::vector<std::string>{"setIcon assets/icons/ic_launcher.png", "setContextMenu",
                                                   "setIcon assets/icons/ic_launcher.png", "setContextMenu"}));
  EXPECT_EQ(tray->menu(),
            (std::vector<TrayMenuItem>{TrayMenuItem::item("open", "tray.menu.open"), TrayMenuItem::separatorItem(),
                                       TrayMenuItem::item("quit", "tray.menu.quit")}));
}

TEST_F(TrayServiceTest, TheTrayAndItsMenuBringTheWindowBackOrEndTheProgram) {
  init(true);
  // Connects the window to the service as an application would. The callback cannot wait, so the
  // task is detached and runs on the scheduler.
  struct Closer final : WindowListener {
    TevraTrayService* service;
    void onWindowClose() override { service->handleClose().detach(); }
  } closer;
  closer.service = &service;
  window->addListener(&closer);
  tevra::test::drive(scheduler, window->close());
  EXPECT_EQ(window->calls, (std::vector<std::string>{"close(prevented)", "hide"}));
  window->calls.clear();

  tray->event("mouseDown");
  tray->event("menuItemClick", "open");
  tray->event("rightMouseDown");
  tray->event("menuItemClick", "unknown");  // not in the menu: nothing
  // The events only start work, so the calls appear once the scheduler has run. A left click and
  // the `open` entry each give show then focus, which makes four calls.
  scheduler.runUntilIdle();
  EXPECT_EQ(window->calls, (std::vector<std::string>{"show", "focus", "show", "focus"}));
  EXPECT_EQ(tray->calls.back(), "popUp");
  window->calls.clear();

  tray->event("menuItemClick", "quit");
  scheduler.runUntilIdle();
  // The order matters: were `close` to come before `allow`, the request would be intercepted and
  // the window hidden again.
  EXPECT_EQ(window->calls, (std::vector<std::string>{"allow", "close"}));
  // The listener is a local object and the window belongs to the fixture, which is destroyed
  // later, so the pointer has to be taken out here.
  window->removeListener(&closer);
}

TEST_F(TrayServiceTest, ATrayHostThatGoesAwayLetsTheWindowCloseAgainAndShowsIt) {
  init(true);
  tray->event("connectionChanged", {}, false);
  scheduler.runUntilIdle();
  // With the host gone the icon cannot bring back a hidden window, so the service shows it and
  // lets it close normally again.
  EXPECT_EQ(window->calls, (std::vector<std::string>{"allow", "show"}));
  EXPECT_FALSE(service.iconShown());
  window->calls.clear();
  tray->event("connectionChanged", {}, true);
  scheduler.runUntilIdle();
  // When the host returns only the prevention is restored; the window is neither hidden nor shown.
  EXPECT_EQ(window->calls, std::vector<std::string>{"prevent"});
}

TEST_F(TrayServiceTest, AMissingPluginLeavesTheWindowClosable) {
  struct Broken final : TrayManager {
    base::async::Task<TrayIconState> setIcon(std::string) override {
      throw std::runtime_error("unimplemented");
      // Never reached, but its presence makes the function a coroutine, so the exception arrives
      // when the task is awaited and not from the call itself.
      co_return TrayIconState{};
    }
    base::async::Task<void> setContextMenu(std::vector<TrayMenuItem>) override { co_return; }
    base::async::Task<void> popUpContextMenu() override { co_return; }
    base::async::Task<void> destroy() override { co_return; }
  };
  TevraTrayService broken{window, std::make_shared<Broken>()};
  tevra::test::drive(scheduler, broken.init());
  // A failed start still counts as initialised: the error ends in one log line, `init()` returns
  // normally and closing stays allowed.
  EXPECT_TRUE(broken.initialized());
  EXPECT_FALSE(window->prevent);
  EXPECT_EQ(log.messages("UI").size(), 1u);
}

}  // namespace
