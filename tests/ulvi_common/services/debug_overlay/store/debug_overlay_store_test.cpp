/*
 * Checks the stores and text helpers behind the debug overlay's tabs without building a widget,
 * comparing exact rows, messages and report texts. Most tests share a fixture whose sources are
 * callbacks over a settable user, a kiosk flag and a fake process runner. A test adjusts those
 * sources, builds a store on them, drives its tasks on the fixture's scheduler and reads the
 * result back. The remaining tests call the formatting, parsing and grouping functions directly
 * with tables of values at the edges of each rule.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/sys/clock.h"
#include "base/sys/process_runner.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/services/machine_fixture.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/user_login_record.h"
#include "ulvi_common/services/debug_overlay/store/database_tab_store.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_state.h"
#include "ulvi_common/services/debug_overlay/store/debug_text.h"
#include "ulvi_common/services/debug_overlay/store/general_tab_store.h"
#include "ulvi_common/services/debug_overlay/store/network_tab_model.h"
#include "ulvi_common/services/debug_overlay/store/profiling_tab_store.h"
#include "ulvi_common/services/debug_overlay/store/system_tab_store.h"
#include "ulvi_common/utils/auth_performance_profiler.h"

namespace ulvi::debug_overlay {
namespace {

using base::json::Json;
using base::sys::FakeProcessRunner;
using base::sys::ProcessResult;

// The returned user is parsed from JSON. With an empty role the key is left out altogether, which
// gives a signed-in user without a role, the one shown as "Kiosk".
std::shared_ptr<User> userWith(std::optional<std::int64_t> role, std::string username = "ann") {
  auto u = std::make_shared<User>();
  u->withRole(role).withOrganizationLabel("tilleuls");
  auto json = Json{{"username", username}, {"oid", "u-1"}, {"organizationLabel", "tilleuls"}};
  if (role) json["role"] = *role;
  return std::make_shared<User>(User::fromJson(json));
}

// Supplies sources that work without a real machine: commands go to the fake runner, and the
// session is whatever user_ holds. The callbacks capture this, so a change to user_ or kiosk_ is
// seen by a store that was built earlier.
class DebugOverlayStoreTest : public ulvi::test::MachineTest {
 protected:
  DebugOverlayStoreTest() {
    // A real file is needed because its owner and mode are checked before a command may run. The
    // path must be set before its text is copied into the sources below.
    tevractl_ = write("/usr/bin/tevractl", "#!/bin/sh\n", 0755);
    sources_.user = [this] { return user_.get(); };
    sources_.isLoggedIn = [this] { return user_.get() != nullptr; };
    sources_.isKioskDevice = [] { return false; };
    sources_.isLinuxKiosk = [this] { return kiosk_; };
    sources_.runner = runner_;
    sources_.tevractl = tevractl_.string();
    sources_.access.user = sources_.user;
    // The test process creates the file, so its own effective user is the expected owner and the
    // tests need not run as root.
    sources_.access.expectedOwner = static_cast<std::uint32_t>(::geteuid());
    sources_.loginHistory = [this] { return &history_; };
  }

  // Starts as null, which the sources report as nobody logged in.
  base::rx::Observable<std::shared_ptr<User>> user_{nullptr};
  base::rx::ObservableList<UserLoginRecord> history_;
  bool kiosk_ = true;
  std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
  std::filesystem::path tevractl_;
  DebugOverlaySources sources_;
};

// Turns the tab values into titles, so that the list of bodies can be compared with the separately
// produced list of titles.
std::vector<std::string> titlesOf(const std::vector<DebugTab>& tabs) {
  std::vector<std::string> out;
  for (auto t : tabs) out.emplace_back(tabTitle(t));
  return out;
}

// Titles and bodies come from two calls that must agree in order and length, or a title would open
// another tab's body. Of the users tried here only the one with role 5 gets the longer list; no
// user, role 2 and a missing role all get the four base tabs.
TEST_F(DebugOverlayStoreTest, VisibleTabsFollowTheRoleAndTitlesStayInStepWithBodies) {
  DebugOverlayState state([this] { return user_.get(); });
  const std::vector<std::string> base{"General", "Security", "System", "Kiosk Reset"};
  const std::vector<std::string> admin{"General", "Security", "System",    "Kiosk Reset", "Stores",
                                       "Syncers", "Network",  "Profiling", "Database",    "Logging"};
  struct Case {
    std::shared_ptr<User> user;
    std::vector<std::string> titles;
  };
  for (const auto& c :
       std::vector<Case>{{nullptr, base}, {userWith(2), base}, {userWith(std::nullopt), base}, {userWith(5), admin}}) {
    user_.set(c.user);
    EXPECT_EQ(state.visibleTabTitles(), c.titles);
    EXPECT_EQ(titlesOf(state.visibleTabs()), state.visibleTabTitles());
  }
  EXPECT_EQ(DebugOverlayState::allTabTitles(), admin);

  // An administrator tab selected when the administrator logs out: back to "General", never past the list.
  state.switchTab(8);
  // Indexes start at 0, so 8 is the ninth title, "Database".
  EXPECT_EQ(state.selectedTab(), DebugTab::database);
  // Ten tabs give the indexes 0 to 9. An index past them is ignored, not clamped: the selection
  // stays at 8 instead of moving to 9.
  state.switchTab(12);
  EXPECT_EQ(state.selectedTabIndex(), 8);
  user_.set(nullptr);
  EXPECT_EQ(state.selectedTab(), DebugTab::general);
  // Index 8 no longer exists among the four base tabs, so the index falls back together with the
  // tab.
  EXPECT_EQ(state.selectedTabIndex(), 0);
}

// Fractions are cut, so 59.9 gives 59s, and minutes never roll over into hours: 3700 = 61 * 60 +
// 40 gives 61m 40s. Zero is still a valid duration, only a negative one is expired, and a missing
// one is N/A. The -999 only marks the missing value in a failure message.
TEST(DebugOverlayFormat, DurationsAndRoleNames) {
  struct Case {
    std::optional<double> seconds;
    const char* text;
  };
  for (const auto& c : {Case{59.9, "59s"}, Case{60, "1m 0s"}, Case{3600, "60m 0s"}, Case{3700, "61m 40s"},
                        Case{43200, "720m 0s"}, Case{-1, "Expired"}, Case{0, "0s"}, Case{std::nullopt, "N/A"}})
    EXPECT_EQ(formatDuration(c.seconds), c.text) << (c.seconds ? *c.seconds : -999);
  EXPECT_EQ(roleName(5), "Karvo Admin");
  EXPECT_EQ(roleName(11), "Med Admin");
  // A number outside the known roles is shown rather than hidden, while no role at all has a name
  // of its own.
  EXPECT_EQ(roleName(12), "Unknown (12)");
  EXPECT_EQ(roleName(std::nullopt), "Kiosk");
}

// The toggle picks its command from the current state: enable-staging while in production,
// enable-production while in staging. The steps therefore build on each other and their order
// matters.
TEST_F(DebugOverlayStoreTest, EnvironmentSwitchAndUpgradeOutcomes) {
  user_.set(userWith(5));
  GeneralTabStore tab(sources_);
  tab.start();
  EXPECT_FALSE(tab.isStaging());

  // A failing switch keeps production and says so.
  runner_->respond({tevractl_.string(), "enable-staging"}, FakeProcessRunner::failed(3));
  tevra::test::drive(scheduler_, tab.toggleEnvironment());
  EXPECT_FALSE(tab.isStaging());
  EXPECT_EQ(tab.commandOutput(), "Command failed");
  // The busy flag has to be dropped on failure too, or the switch could not be tried again.
  EXPECT_FALSE(tab.isSwitchingEnvironment());

  // A new answer for the same command line replaces the failing one set above.
  runner_->respond({tevractl_.string(), "enable-staging"}, FakeProcessRunner::ok());
  tevra::test::drive(scheduler_, tab.toggleEnvironment());
  EXPECT_TRUE(tab.isStaging());
  // The command printed nothing, so the store supplies its own text. When there is output, as in
  // the next step, it is shown with the surrounding whitespace trimmed.
  EXPECT_EQ(tab.commandOutput(), "Switched to staging");

  runner_->respond({tevractl_.string(), "enable-production"}, FakeProcessRunner::ok("  now on production\n"));
  tevra::test::drive(scheduler_, tab.toggleEnvironment());
  EXPECT_FALSE(tab.isStaging());
  EXPECT_EQ(tab.commandOutput(), "now on production");

  // The upgrade's exit code does not matter; two quick presses run one command.
  runner_->respond({tevractl_.string(), "upgrade"}, FakeProcessRunner::failed(9));
  // The delay keeps the first upgrade running while the second is requested; with an instant
  // answer the two would not be sure to overlap.
  runner_->setDelay(std::chrono::milliseconds(500));
  // The toggles above were recorded as well, and the count below is about the upgrade alone.
  runner_->clearCalls();
  auto first = tab.executeUpgrade();
  auto second = tab.executeUpgrade();
  // The flag is set and the old output dropped before the scheduler takes a turn. That is what
  // lets the second press see that an upgrade is already running.
  EXPECT_TRUE(tab.isUpgrading());
  EXPECT_FALSE(tab.commandOutput().has_value());
  tevra::test::drive(scheduler_, first);
  tevra::test::drive(scheduler_, second);
  EXPECT_EQ(runner_->calls().size(), 1u);
  EXPECT_EQ(tab.commandOutput(), "Upgrade completed");
  EXPECT_FALSE(tab.isUpgrading());
  // The exit code is not shown in the tab; it appears in the log only.
  EXPECT_NE(printed().find("tevractl upgrade executed: exit code 9"), std::string::npos);
}

// Covers a process that could not be started, which is reported apart from an exit code, and a
// store destroyed in the middle of a command.
TEST_F(DebugOverlayStoreTest, StartFailureAndLifetime) {
  user_.set(userWith(5));
  runner_->respondWith([](const auto&, const auto&) {
    ProcessResult r;
    r.startFailed = true;
    r.startError = "Failed to execute child process (Permission denied)";
    return r;
  });
  {
    GeneralTabStore tab(sources_);
    tevra::test::drive(scheduler_, tab.toggleEnvironment());
    // The runner's start error is passed on behind "Error: ", unlike the fixed "Command failed"
    // for a command that ran and returned a failure.
    EXPECT_EQ(tab.commandOutput(), "Error: Failed to execute child process (Permission denied)");
    EXPECT_FALSE(tab.isSwitchingEnvironment());
  }
  // The tab goes while the command runs: the command ends, nothing is touched.
  runner_->respond({tevractl_.string(), "upgrade"}, FakeProcessRunner::ok("done"));
  runner_->setDelay(std::chrono::milliseconds(1000));
  runner_->clearCalls();
  auto tab = std::make_unique<GeneralTabStore>(sources_);
  // The task handle outlives the store, so it can still be driven to its end after the reset. The
  // task must not reach back into the store once it resumes.
  auto run = tab->executeUpgrade();
  tab.reset();
  tevra::test::drive(scheduler_, run);
  // The command was requested before the store went, and it ran exactly once.
  EXPECT_EQ(runner_->calls().size(), 1u);
}

// Goes through who may run the upgrade. There are two kinds of refusal: a person without access
// gets no output at all, while an administrator facing a tevractl with the wrong owner gets an
// error text. The runner is not called in either.
TEST_F(DebugOverlayStoreTest, MaintenanceAccessTable) {
  const auto marker = resolve("/root/.karvo_debug");
  // The mode is that of the marker file, none meaning that no marker is written. For the foreign
  // tevractl the output is only the start of the expected text.
  struct Case {
    const char* name;
    std::shared_ptr<User> user;
    std::optional<unsigned> markerMode;
    bool foreignTevractl;
    std::optional<std::string> output;  // none: nothing ran
  };
  const std::vector<Case> cases{
      {"nobody, no marker", nullptr, std::nullopt, false, std::nullopt},
      {"nurse, no marker", userWith(2), std::nullopt, false, std::nullopt},
      {"nobody, trusted marker", nullptr, 0644, false, "Upgrade completed"},
      {"maker administrator", userWith(5), std::nullopt, false, "Upgrade completed"},
      {"nobody, marker writable by others", nullptr, 0666, false, std::nullopt},
      {"administrator, foreign tevractl", userWith(5), std::nullopt, true, "Error: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker left by the previous case would decide the access of this one, so each case starts
    // without it.
    std::filesystem::remove(marker);
    if (c.markerMode) {
      write("/root/.karvo_debug", "", *c.markerMode);
      // Sets the mode exactly, whatever the umask. A umask of 022 would turn 0666 into 0644, and
      // the case meant to be refused would then hold an acceptable marker.
      std::filesystem::permissions(marker, static_cast<std::filesystem::perms>(*c.markerMode));
    }
    user_.set(c.user);
    // Works on a copy, so the changed owner does not carry over into the next case.
    auto sources = sources_;
    // A tevractl owned by someone else than the expected owner.
    if (c.foreignTevractl) sources.access.expectedOwner = static_cast<std::uint32_t>(::geteuid()) + 1;
    runner_->clearCalls();
    runner_->respond({tevractl_.string(), "upgrade"}, FakeProcessRunner::ok());
    GeneralTabStore tab(sources);
    tevra::test::drive(scheduler_, tab.executeUpgrade());
    if (!c.output) {
      EXPECT_FALSE(tab.canMaintain());
      EXPECT_FALSE(tab.commandOutput().has_value());
    } else if (c.foreignTevractl) {
      ASSERT_TRUE(tab.commandOutput().has_value());
      EXPECT_EQ(tab.commandOutput()->rfind("Error: ", 0), 0u);
      // The marker and role checks have passed here; it is the ownership of tevractl that stops
      // the command.
      EXPECT_NE(tab.commandOutput()->find("not owned by"), std::string::npos);
    } else {
      EXPECT_EQ(tab.commandOutput(), c.output);
    }
    // The condition covers the whole "and": one call only when output is expected and tevractl has
    // the expected owner, otherwise none.
    EXPECT_EQ(runner_->calls().size(), c.output && !c.foreignTevractl ? 1u : 0u);
  }
  // A tevractl writable by others is refused as well.
  std::filesystem::permissions(tevractl_, std::filesystem::perms(0777));
  // The file still belongs to the expected owner, so the mode is what gets reported. If no reason
  // came back, the empty text would fail the search. This runs after the table because it changes
  // the mode of the shared file.
  EXPECT_NE(MaintenanceAccess::untrustedReason(tevractl_, static_cast<std::uint32_t>(::geteuid()), true)
                .value_or("")
                .find("writable by group or others"),
            std::string::npos);
}

// Reads the General tab twice: first with nobody logged in and no optional sources, where each row
// must show its default, then with a user, package details and a token lifetime.
TEST_F(DebugOverlayStoreTest, GeneralSectionsReadTheSession) {
  kiosk_ = false;
  // The marker exists on purpose: isStaging() staying false then proves that the kiosk check comes
  // first.
  write("/root/.staging", "");
  GeneralTabStore tab(sources_);
  tab.start();
  // A desktop machine never reads the staging marker.
  EXPECT_FALSE(tab.showsKioskActions());
  EXPECT_FALSE(tab.isStaging());
  // Rows are addressed by position here, so inserting or moving one changes the indexes used
  // below.
  const auto general = tab.generalInfoRows();
  EXPECT_EQ(general[1], (InfoRow{"App Version", "Unknown"}));
  EXPECT_EQ(general[4], (InfoRow{"Kiosk Mode", "false"}));
  const auto nobody = tab.userInfoRows();
  EXPECT_EQ(nobody[0], (InfoRow{"Current User", "None"}));
  EXPECT_EQ(nobody[3], (InfoRow{"Is Logged In", "false"}));
  const auto history = tab.loginHistoryRows();
  EXPECT_EQ(history[0], (InfoRow{"Total Logins", "0"}));
  EXPECT_EQ(history[1], (InfoRow{"Last Login", "None"}));
  const auto groups = tab.jwtGroups();
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[2].heading, "🟣 OpenAPI");
  EXPECT_EQ(groups[0].rows[2], (InfoRow{"Expires In", "N/A"}));

  user_.set(userWith(5));
  // The new sources are set before the second store is built from them.
  sources_.packageInfo = [] { return PackageInfo{"Tevra", "com.karvo.tevra", "3.4.0", "120"}; };
  sources_.jwtLifetime = [](JwtServer s) {
    // Only the broker gets a lifetime. 43200 seconds / 60 = 720 minutes, which shows in group 1 as
    // 720m 0s.
    return s == JwtServer::broker ? JwtLifetime{std::nullopt, std::nullopt, 43200.0} : JwtLifetime{};
  };
  GeneralTabStore loaded(sources_);
  loaded.start();
  EXPECT_EQ(loaded.generalInfoRows()[1], (InfoRow{"App Version", "3.4.0"}));
  EXPECT_EQ(loaded.userInfoRows()[2], (InfoRow{"User Role", "5"}));
  EXPECT_EQ(loaded.jwtGroups()[1].rows[2], (InfoRow{"Expires In", "720m 0s"}));
}

// Follows a refresh and a clear through the Database tab, first with a fleet cache that answers
// with an error object, then with calls that throw.
TEST_F(DebugOverlayStoreTest, DatabaseStatisticsCardsAndResults) {
  std::vector<std::pair<std::string, Tone>> messages;
  int clears = 0;
  // An answer holding "error" shortens the fleet card to two rows, the status and the error text.
  sources_.fleetCacheStats = []() -> base::async::Task<Json> { co_return Json{{"error", "Utilisateur non connecté"}}; };
  sources_.clearAlertCaches = [&clears]() -> base::async::Task<void> {
    ++clears;
    co_return;
  };
  DatabaseTabStore tab(sources_, [&](const std::string& t, Tone tone) { messages.emplace_back(t, tone); });
  tab.start();
  // start() only sets the refresh going, so the scheduler is pumped until it has ended before any
  // row is read.
  tevra::test::pumpManual(scheduler_, [&] { return !tab.isRefreshing(); });

  const auto fleet = tab.fleetCardRows();
  ASSERT_EQ(fleet.size(), 2u);
  EXPECT_EQ(fleet[0], (InfoRow{"Status", "❌ Non initialisé", Tone::error}));
  EXPECT_EQ(fleet[1], (InfoRow{"Error", "Utilisateur non connecté", Tone::error}));
  EXPECT_EQ(tab.memoryCardRows()[1], (InfoRow{"BoxStore Available", "❌ Non"}));

  // Exactly the two status lines; the fleet cache is not in the report.
  const auto& text = tab.resultsText();
  EXPECT_EQ(text.rfind("=== DATABASE/BOXSTORE STATISTICS ===\nGenerated: ", 0), 0u);
  const std::string status = "status: on-disk alert cache disabled (SharedPrefs metadata only)\n";
  // Looks for both sections as one block, so an extra line between the headings would fail the
  // test. The next check makes sure that nothing follows the last status line.
  const auto firstAt =
      text.find("\n\n--- BOXSTORE STATISTICS ---\n" + status + "\n--- CACHE STATISTICS ---\n" + status);
  EXPECT_NE(firstAt, std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - status.size()), status);
  EXPECT_EQ(text.find("Utilisateur"), std::string::npos);

  // Clearing removes the alert sync dates only: the fleet card reads the same after the refresh.
  tevra::test::drive(scheduler_, tab.clearAllCaches());
  // Clearing starts another refresh, which must end before the card is compared with its earlier
  // rows.
  tevra::test::pumpManual(scheduler_, [&] { return !tab.isRefreshing(); });
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(tab.fleetCardRows(), fleet);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::make_pair(std::string("Tous les caches ont été effacés"), Tone::success));

  // A failing statistics call becomes the card's error row; a failing clear the red message.
  sources_.fleetCacheStats = []() -> base::async::Task<Json> {
    // The throw must happen inside a coroutine. The co_return after it is never reached, but
    // without it the lambda would be a plain function that throws at the call, not when the task
    // is awaited.
    throw std::runtime_error("box closed");
    co_return Json();
  };
  sources_.clearAlertCaches = []() -> base::async::Task<void> {
    throw std::runtime_error("disk full");
    co_return;
  };
  DatabaseTabStore failing(sources_, [&](const std::string& t, Tone tone) { messages.emplace_back(t, tone); });
  tevra::test::drive(scheduler_, failing.refresh());
  // The thrown text becomes the error row, so refresh() itself ends normally.
  EXPECT_EQ(failing.fleetCardRows()[1].value, "Failed to load fleet cache stats: box closed");
  tevra::test::drive(scheduler_, failing.clearAllCaches());
  // The message list is shared with the first store, hence the look at its last element.
  EXPECT_EQ(messages.back(), std::make_pair(std::string("Erreur lors de l'effacement: disk full"), Tone::error));
}

TEST_F(DebugOverlayStoreTest, FleetCardWithAndWithoutPayload) {
  Json stats{{"box_store_available", true}, {"box_name", "fleet_cache_box"}, {"box_length", 3},
             {"username", "support"},       {"user_cache_count", 1},         {"last_sync_dates", Json::object()},
             {"last_payload", nullptr}};
  // Holds stats by reference, so the changes made further down reach the same store at its next
  // refresh.
  sources_.fleetCacheStats = [&stats]() -> base::async::Task<Json> { co_return stats; };
  // No message callback is given; a refresh has to work without one.
  DatabaseTabStore tab(sources_, {});
  tevra::test::drive(scheduler_, tab.refresh());
  auto rows = tab.fleetCardRows();
  // Without a payload the card stops at a single placeholder in row 6. With one, that row says it
  // is available and the details follow from row 7 on.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[2].value, "3 entrées");
  EXPECT_EQ(rows[5].value, "7 jours");  // expiry missing
  EXPECT_EQ(rows[6], (InfoRow{"Last Payload", "📭 Aucun payload en cache", Tone::muted}));
  EXPECT_TRUE(tab.fleetSyncLines().empty());

  stats["last_payload"] = Json{{"organizationLabel", "tilleuls"},
                               {"sourceType", "ulvicore"},
                               {"age_minutes", 4},
                               {"payload_keys", Json::array({"rooms", "sensors"})}};
  stats["last_sync_dates"] = Json{{"tilleuls", "2026-03-01T10:00:00.000Z"}};
  tevra::test::drive(scheduler_, tab.refresh());
  rows = tab.fleetCardRows();
  EXPECT_EQ(rows[6].value, "✅ Disponible");
  // The payload has no source URL, so the row is kept with N/A and the rows after it do not shift.
  EXPECT_EQ(rows[9], (InfoRow{"Source URL", "N/A"}));
  EXPECT_EQ(rows[10].value, "4 minutes");
  // The array of keys is joined into one text in its own order.
  EXPECT_EQ(rows[11].value, "rooms, sensors");
  EXPECT_EQ(tab.fleetSyncLines(), std::vector<std::string>{"• tilleuls: 2026-03-01T10:00:00.000Z"});
}

// Checks the text of the system report, first with nobody logged in and then for three kinds of
// role.
TEST_F(DebugOverlayStoreTest, SystemInfoText) {
  SystemTabStore tab(sources_);
  EXPECT_EQ(tab.applicationRows()[0], (InfoRow{"Version", "Unknown"}));
  tab.load();
  const auto none = tab.systemInfoText(1280, 800);
  // The search spans several lines in one piece, so their order and the absence of anything
  // between them are checked too. The screen size is the one passed in.
  EXPECT_NE(none.find("\nScreen: 1280 x 800\nUser: Not logged in\nOrganization: N/A\nRole: N/A\n"), std::string::npos)
      << none;
  EXPECT_EQ(none.rfind("Tevra System Information\n=======================\nVersion: Unknown\n", 0), 0u);
  EXPECT_TRUE(tab.userRows().empty());
  struct Case {
    std::optional<std::int64_t> role;
    const char* name;
  };
  for (const auto& c : {Case{5, "Karvo Admin"}, Case{12, "Unknown (12)"}, Case{std::nullopt, "Kiosk"}}) {
    user_.set(userWith(c.role));
    // load() is not called again after the user changes: the report reads the current user each
    // time it is built.
    const auto text = tab.systemInfoText(1280, 800);
    EXPECT_NE(text.find(std::string("\nRole: ") + c.name + "\nKiosk Mode: false\n"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(tab.userRows()[2], (InfoRow{"Role", c.name}));
  }
  tab.copySystemInfo(1280, 800);
  // Copying also writes the report to the log, which can be checked here without a clipboard.
  EXPECT_NE(printed().find("SYSTEM_INFO: Tevra System Information"), std::string::npos);
}

// The parts are added up: 1m 5s 300ms = 60000 + 5000 + 300 = 65300. Both limits are exclusive: 500
// is fine and 501 watched, 1000 is watched and 1001 slow. An unknown piece such as "x" is skipped,
// while "1.5s" is not read as a duration and counts as 0.
TEST(ProfilingTab, DurationsAndLevels) {
  struct Case {
    const char* text;
    std::int64_t ms;
    StepLevel level;
  };
  for (const auto& c : {Case{"1m 5s 300ms", 65300, StepLevel::slow}, Case{"1s 0ms", 1000, StepLevel::watched},
                        Case{"1s 1ms", 1001, StepLevel::slow}, Case{"500ms", 500, StepLevel::fine},
                        Case{"501ms", 501, StepLevel::watched}, Case{"2s x", 2000, StepLevel::slow},
                        Case{"1.5s", 0, StepLevel::fine}, Case{"", 0, StepLevel::fine}}) {
    EXPECT_EQ(parseDuration(c.text), c.ms) << c.text;
    EXPECT_EQ(stepLevel(c.text), c.level) << c.text;
  }
}

// Builds a full report from two finished steps and one still running. Two time sources are in
// play: the fake clock gives the date in the heading, and advancing the scheduler gives the
// measured durations.
TEST_F(DebugOverlayStoreTest, ProfilingReport) {
  base::sys::FakeClock clock(std::chrono::system_clock::time_point(std::chrono::milliseconds(1'741'000'000'123)));
  base::sys::ScopedClock scopedClock(clock);
  AuthPerformanceProfiler profiler;
  ProfilingTabStore tab(profiler);
  tab.refresh();
  EXPECT_EQ(tab.generateResultsText(), "Aucune donnée de profilage disponible");

  profiler.startStep("Login", "Connexion");
  scheduler_.advance(base::async::Millis(1001));
  profiler.endStep("Login");
  profiler.startStep("Sync", "Synchronisation");
  scheduler_.advance(base::async::Millis(300));
  profiler.endStep("Sync");
  // Login is started a second time and left running. It is therefore listed as active with 40ms,
  // while its summary still counts the one finished run of 1001ms.
  profiler.startStep("Login", "Connexion");
  scheduler_.advance(base::async::Millis(40));
  // New measurements show only after a refresh.
  EXPECT_TRUE(tab.summary().empty());
  tab.refresh();
  // The whole text is compared, blank lines included. Of the two finished steps only Login at
  // 1001ms is listed as a bottleneck; Sync at 300ms is not.
  const std::string expected =
      "=== PROFILING DES PERFORMANCES ===\n"
      "Généré le: " +
      fullLocalText(clock.now()) +
      "\n"
      "\n"
      "ÉTAPES EN COURS:\n"
      "  - Login: 40ms\n"
      "\n"
      "RÉSUMÉ DES PERFORMANCES:\n"
      "🔹 Login\n"
      "   Description: Connexion\n"
      "   Dernière exécution: 1s 1ms\n"
      "   Moyenne: 1s 1ms\n"
      "   Min/Max: 1s 1ms / 1s 1ms\n"
      "   Nombre d'exécutions: 1\n"
      "\n"
      "🔹 Sync\n"
      "   Description: Synchronisation\n"
      "   Dernière exécution: 300ms\n"
      "   Moyenne: 300ms\n"
      "   Min/Max: 300ms / 300ms\n"
      "   Nombre d'exécutions: 1\n"
      "\n"
      "⚠️  GOUOTS D'ÉTRANGLEMENT DÉTECTÉS:\n"
      "   - Login: 1s 1ms\n"
      "\n";
  EXPECT_EQ(tab.resultsText(), expected);
  // Resetting empties the shown data at once, with no refresh in between, and the report goes back
  // to its text for no data.
  tab.reset();
  EXPECT_TRUE(tab.summary().empty());
  EXPECT_TRUE(tab.activeSteps().empty());
  EXPECT_EQ(tab.resultsText(), "Aucune donnée de profilage disponible");
}

// Byte counts are derived from the number of requests, so a record needs only its requests, errors
// and status codes.
EndpointMetrics recordOf(std::int64_t requests, std::int64_t errors, std::map<int, std::int64_t> codes = {}) {
  EndpointMetrics m;
  m.requestCount = requests;
  m.errorCount = errors;
  m.bytesUp = 100 * requests;
  m.bytesDown = 1000 * requests;
  m.statusCodes = std::move(codes);
  return m;
}

// The records are grouped in two steps, first by scheme, host and port, then by method and path
// with the variable parts replaced. Groups and paths appear in the order in which they were first
// met.
TEST(NetworkTab, GroupingByEndpointPathAndStatus) {
  const std::vector<std::pair<std::string, EndpointMetrics>> records{
      {"GET https://api.example:443/rooms/42", recordOf(2, 0, {{200, 2}})},
      {"GET https://api.example/rooms/7?x=1", recordOf(1, 1, {{404, 1}})},
      {"PUT https://api.example/rooms/7", recordOf(1, 0, {{200, 1}})},
      {"GET http://api.example:80/user/12345678-e5f6-4a7b-8c9d-0e1f2a3b4c5d", recordOf(1, 0)},
      {"GET http://127.0.0.1:8080/short/abcdefghij0123456789", recordOf(1, 0)},
      {"GET http://127.0.0.1:8080/short/abcdefghij012345678", recordOf(1, 0)},
      {"POST not a url", recordOf(1, 1)},
  };
  const auto grouped = organizeDataByApiEndpoint(records);
  ASSERT_EQ(grouped.size(), 4u);
  // The default port is dropped, 443 for https and 80 for http, so the first two records share one
  // endpoint. The other scheme stays an endpoint of its own.
  EXPECT_EQ(grouped[0].name, "https://api.example");
  ASSERT_EQ(grouped[0].paths.size(), 2u);
  // The number became {id} and the query was left out, which brings /rooms/42 and /rooms/7?x=1
  // together. The method is part of the key, so the PUT stays apart.
  EXPECT_EQ(grouped[0].paths[0].key, "GET /rooms/{id}");
  EXPECT_EQ(grouped[0].paths[0].records.size(), 2u);  // each URL stays its own row
  EXPECT_EQ(grouped[0].paths[0].statusCodes, (std::vector<std::pair<int, std::int64_t>>{{200, 2}, {404, 1}}));
  EXPECT_EQ(grouped[0].paths[1].key, "PUT /rooms/{id}");
  EXPECT_EQ(grouped[1].name, "http://api.example");
  EXPECT_EQ(grouped[1].paths[0].key, "GET /user/{uuid}");
  EXPECT_EQ(grouped[2].name, "http://127.0.0.1:8080");
  // The segment of 20 letters and digits counts as a token, while the one of 19 below is kept as
  // it is.
  EXPECT_EQ(grouped[2].paths[0].key, "GET /short/{token}");
  EXPECT_EQ(grouped[2].paths[1].key, "GET /short/abcdefghij012345678");
  // An unparsable URL is one row under its own text, never dropped.
  EXPECT_EQ(grouped[3].name, "not a url");
  EXPECT_EQ(grouped[3].paths[0].records.size(), 1u);

  // Figures: per minute 0 during the first minute; the error share.
  const auto first = metricsOf(grouped[0], std::chrono::seconds(59));
  // 2 + 1 + 1 = 4 requests over both paths with 1 error, hence the 25 percent below.
  EXPECT_EQ(first.totalRequests, 4);
  EXPECT_EQ(first.requestsPerMinute, 0);
  EXPECT_DOUBLE_EQ(first.errorPercentage, 25.0);
  // Only whole minutes count: 150 seconds are 2 minutes, so 4 / 2 = 2.0, where dividing by 2.5
  // would give 1.6.
  EXPECT_DOUBLE_EQ(metricsOf(grouped[0], std::chrono::seconds(150)).requestsPerMinute, 2.0);
  // Two shares just apart, 1 / 10 = 10.0 and 101 / 1000 = 10.1, show that the percentage is not
  // rounded to a whole number.
  const auto ten = recordOf(10, 1), over = recordOf(1000, 101);
  EXPECT_DOUBLE_EQ(metricsOf(std::vector<const EndpointMetrics*>{&ten}, std::nullopt).errorPercentage, 10.0);
  EXPECT_DOUBLE_EQ(metricsOf(std::vector<const EndpointMetrics*>{&over}, std::nullopt).errorPercentage, 10.1);
}

// Bytes step up at 1024 and show one decimal from KB on. Uptime shows its two largest units, zero
// included: 3600 gives 1h 0m, and 90000 = 86400 + 3600 gives 1d 1h.
TEST(NetworkTab, Formats) {
  for (const auto& [n, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1048576, "1.0 MB"}, {1073741824, "1.0 GB"}})
    EXPECT_EQ(formatBytes(n), text);
  for (const auto& [s, text] :
       std::vector<std::pair<long, std::string>>{{59, "59s"}, {61, "1m 1s"}, {3600, "1h 0m"}, {90000, "1d 1h"}})
    EXPECT_EQ(formatUptime(std::chrono::seconds(s)), text);
  EXPECT_EQ(formatUptime(std::nullopt), "N/A");
}

}  // namespace
}  // namespace ulvi::debug_overlay
