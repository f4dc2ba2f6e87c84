/*
 * Checks how start-up turns a package name into an edition, what each edition answers for its
 * settings, how marker files make a machine a kiosk, and what goes into the version file. The
 * usual path is to set the environment and files, run initializeAs, then ask KarvoApp's static
 * functions or read the files back. KarvoApp remembers its edition and its kiosk answer, so tests
 * that start up repeatedly call resetForTesting in between, unless the remembering is itself under
 * test. The last test needs no fixture and covers the time text that the version file carries.
 */
#include <gtest/gtest.h>

#include <regex>

#include "tests/ulvi_common/utils/foundation_fixture.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/utils/karvo_editions.h"
#include "ulvi_common/utils/local_iso_time.h"

namespace ulvi::test {
namespace {

using namespace std::chrono_literals;

class KarvoAppTest : public FoundationTest {};

// Names match whole and with their case. Tevra answers to both "com.karvo.tevra" and "tevra", but
// the same prefix in front of "sotra" selects nothing.
TEST_F(KarvoAppTest, PackageNameSelectsEditionExactly) {
  // A failed lookup is logged in the DEBUG category, and the history checked below needs that
  // category switched on.
  env.set("ENABLE_LOG_DEBUG", "true");
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"com.karvo.tevra", "Tevra"}, {"tevra", "Tevra"},
      {"Tevra", std::nullopt},      {"TEVRA", std::nullopt},
      {"sotra", "Sotra"},           {"tevra_halden", "Halden"},
      {"drenik", "Drenik"},         {"quillet", "Quillet"},
      {"brannow", "Brannow"},       {"com.karvo.sotra", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    KarvoApp::resetForTesting();
    initializeAs(name);
    // Cleared after start-up, so the single entry expected below can come only from the
    // currentApp() call that follows.
    log.clearLogHistory();
    const KarvoApp* app = KarvoApp::currentApp();
    if (expected) {
      ASSERT_NE(app, nullptr);
      EXPECT_EQ(app->appName(), *expected);
    } else {
      EXPECT_EQ(app, nullptr);
      auto history = log.logHistory();
      ASSERT_EQ(history.size(), 1u);
      EXPECT_EQ(history[0].category, "DEBUG");
      EXPECT_EQ(history[0].message, "platform not found: " + name);
    }
  }
}

TEST_F(KarvoAppTest, CurrentAppBeforeInitializeIsNoneAndStartsOneRun) {
  env.set("ENABLE_LOG_DEBUG", "true");
  // The first query finds no edition, but it also starts loading the package information, which is
  // why the load count is 1 further down.
  EXPECT_EQ(KarvoApp::currentApp(), nullptr);
  // "null" means that no package information has arrived yet. A loaded but empty name would leave
  // nothing after the colon.
  EXPECT_EQ(log.logHistory().back().message, "platform not found: null");
  EXPECT_EQ(KarvoApp::currentApp(), nullptr);  // still loading: no second run
  EXPECT_EQ(package.loadCount(), 1);

  // A caller that needs the edition waits for the run in flight instead of starting its own.
  auto waiting = KarvoApp::initialize();
  tevra::test::drive(scheduler, waiting);
  // Still one load: initialize() joined the run that currentApp() had started.
  EXPECT_EQ(package.loadCount(), 1);
  ASSERT_NE(KarvoApp::currentApp(), nullptr);
  EXPECT_EQ(KarvoApp::currentApp(), &Tevra::instance());

  // Once finished, initialising again reloads.
  tevra::test::drive(scheduler, KarvoApp::initialize());
  // A finished run is not reused, so the second initialize() loads again.
  EXPECT_EQ(package.loadCount(), 2);
}

// Settings of each edition, in the order of the tables: identity and timing, then URLs, then the
// switches (openapi, logistic, broker, pellam, fleet, fleet per server x3, alert, user, sse, sse_2, sse_3).
struct EditionRow {
  const KarvoApp* app;
  std::string packageName, appName;
  int delay;
  std::string sseTool;
  std::string openapi, logistic;
  std::string switches;
};

// Writes one letter per switch, in the order of the array, so that one comparison shows every
// difference at once. Drenik's "TTFTTTTTFTTFT" has F in places 3, 9 and 12: the broker API, the
// alert sync and sse_2 are off. A new switch changes the string of each row.
std::string switchesOf(const KarvoApp& a) {
  const bool values[] = {a.enable_API_openapi(),
                         a.enable_API_ulvicoreLogistic(),
                         a.enable_API_ulvicoreBrokerEu(),
                         a.enable_API_pellam(),
                         a.enable_sync_fleet_sp(),
                         a.enable_sync_fleet_sp_openapi(),
                         a.enable_sync_fleet_sp_ulvicoreLogistic(),
                         a.enable_sync_fleet_sp_ulvicoreBrokerEu(),
                         a.enable_sync_alert_sp(),
                         a.enable_sync_user_sp(),
                         a.enable_sync_sse(),
                         a.enable_sync_sse_2(),
                         a.enable_sync_sse_3()};
  std::string s;
  for (bool v : values) s += v ? 'T' : 'F';
  return s;
}

TEST_F(KarvoAppTest, EditionsAnswerTheirSettings) {
  const std::string open(defaults::openapiUrl), internal(defaults::internalOpenapiUrl),
      logistic(defaults::ulvicoreLogisticUrl);
  const std::vector<EditionRow> rows{
      {&Tevra::instance(), "com.karvo.tevra", "Tevra", 30000, "tevra", open, logistic, "TTTTTTTTTTTFF"},
      {&Sotra::instance(), "sotra", "Sotra", 4000, "tevra", open, logistic, "TTTTTTTTFTTFT"},
      {&Halden::instance(), "tevra_halden", "Halden", 600000, "halden", internal, logistic, "TTTTTTTTTTTTT"},
      {&Drenik::instance(), "drenik", "Drenik", 600000, "tevra", open, logistic, "TTFTTTTTFTTFT"},
      {&Quillet::instance(), "quillet", "Quillet", 5000, "tevra", internal, logistic, "TTTTTTFTFFFFF"},
      {&Brannow::instance(), "brannow", "Brannow", 30, "tevra", open, logistic, "TTTTTTTTFTFFF"},
  };
  // Tevra is the running edition for all the rows, so the other editions are shown to answer with
  // their own settings without being the current one.
  initializeAs("tevra");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.appName);
    const KarvoApp& a = *r.app;
    EXPECT_EQ(a.packageName(), r.packageName);
    EXPECT_EQ(a.appName(), r.appName);
    EXPECT_EQ(a.delay_sync_fleet_sp(), r.delay);
    EXPECT_EQ(a.sseTool(), r.sseTool);
    EXPECT_EQ(a.enabledLanguages(), (std::vector<std::string>{"en", "fr", "nl"}));
    EXPECT_EQ(a.API_openapi_url(), r.openapi);
    EXPECT_EQ(a.API_ulvicoreLogistic_url(), r.logistic);
    // The same for each edition, even Drenik, whose broker switch is off: the switch does not
    // blank the URL.
    EXPECT_EQ(a.API_ulvicoreBrokerEu_url(), defaults::ulvicoreBrokerEuUrl);
    EXPECT_EQ(a.API_pellam_url(), defaults::pellamUrl);
    EXPECT_EQ(switchesOf(a), r.switches);
    // Only Tevra has a web address here, and the others answer with an empty string.
    EXPECT_EQ(a.WebUrl(), r.app == &Tevra::instance() ? std::string(defaults::publicWebUrl) : std::string());
  }
}

TEST_F(KarvoAppTest, EnvironmentOverridesCoreUrlsWhereTheEditionAllows) {
  env.set("API_ulvicoreLogistic_url", "https://logistic.test.example.com");
  env.set("API_ulvicoreBrokerEu_url", "https://broker.test.example.com");
  // The flag says whether the edition takes its logistic URL from the environment. Halden, Quillet
  // and Brannow keep the built-in one although the variable is set, while the broker variable is
  // followed by all six.
  const std::vector<std::pair<const KarvoApp*, bool>> followsLogistic{
      {&Tevra::instance(), true},  {&Sotra::instance(), true},    {&Halden::instance(), false},
      {&Drenik::instance(), true}, {&Quillet::instance(), false}, {&Brannow::instance(), false},
  };
  for (const auto& [app, follows] : followsLogistic) {
    SCOPED_TRACE(app->appName());
    EXPECT_EQ(app->API_ulvicoreLogistic_url(),
              follows ? "https://logistic.test.example.com" : std::string(defaults::ulvicoreLogisticUrl));
    EXPECT_EQ(app->API_ulvicoreBrokerEu_url(), "https://broker.test.example.com");
  }
}

TEST_F(KarvoAppTest, AppConfigIgnoresEmptyAndPlaceholderValues) {
  // Two leading underscores mark a placeholder, so "__" and "__SET_ME__" give the fallback.
  // "_single" starts with one and is taken as a real value.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
      {std::nullopt, "fallback"}, {"", "fallback"},       {"__", "fallback"},
      {"__SET_ME__", "fallback"}, {"_single", "_single"}, {"https://x.example.com", "https://x.example.com"},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value.value_or("<unset>"));
    if (value) {
      env.set("SOME_KEY", *value);
    } else {
      env.unset("SOME_KEY");
    }
    EXPECT_EQ(AppConfig::read("SOME_KEY", "fallback"), expected);
  }
}

TEST_F(KarvoAppTest, UrlTestsFollowTheRunningEdition) {
  EXPECT_FALSE(KarvoApp::isUlvicoreUrl(std::string(defaults::ulvicoreLogisticUrl)));  // no edition yet
  EXPECT_FALSE(KarvoApp::isOpenapiUrl(std::string(defaults::openapiUrl)));
  // Clears whatever the early queries left behind, so that the start-up below begins afresh.
  KarvoApp::resetForTesting();
  initializeAs("tevra");
  // Set after start-up and still effective, so the broker URL is looked up when asked for and not
  // fixed at initialisation.
  env.set("API_ulvicoreBrokerEu_url", "https://broker.test.example.com");
  // URLs are compared as whole strings: a trailing slash is enough to miss, and once the broker
  // URL is overridden its default no longer counts.
  const std::vector<std::tuple<std::string, bool, bool>> cases{
      {std::string(defaults::openapiUrl), true, false},
      {std::string(defaults::ulvicoreLogisticUrl), false, true},
      {"https://broker.test.example.com", false, true},
      {std::string(defaults::ulvicoreBrokerEuUrl), false, false},  // overridden
      {std::string(defaults::openapiUrl) + "/", false, false},
  };
  for (const auto& [url, openapi, ulvicore] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(KarvoApp::isOpenapiUrl(url), openapi);
    EXPECT_EQ(KarvoApp::isUlvicoreUrl(url), ulvicore);
  }
}

TEST_F(KarvoAppTest, MainEditionWebUrlFollowsDevelopVersions) {
  // "develop" counts anywhere in the version and in any case, as in "2.0.0-DEVELOP" and
  // "develop.17". The shorter "devel" does not.
  const std::vector<std::pair<std::string, std::string_view>> cases{
      {"1.2.3", defaults::publicWebUrl},
      {"2.0.0-DEVELOP", defaults::developWebUrl},
      {"develop.17", defaults::developWebUrl},
      {"2.0.0-devel", defaults::publicWebUrl},
  };
  for (const auto& [version, expected] : cases) {
    SCOPED_TRACE(version);
    KarvoApp::resetForTesting();
    initializeAs("tevra", version);
    EXPECT_EQ(KarvoApp::currentApp()->WebUrl(), expected);
  }
}

// An absent home means HOME is unset, which differs from a HOME that is set but empty. homeMarker
// places the file under /home/nurse whatever home says, so a row can have a marker that HOME does
// not lead to.
struct KioskCase {
  std::string name;
  std::string package;
  bool rootMarker;
  std::optional<std::string> home;
  bool homeMarker;
  bool expected;
};

TEST_F(KarvoAppTest, KioskNeedsMainEditionAndAMarker) {
  const std::vector<KioskCase> cases{
      {"root marker", "tevra", true, std::nullopt, false, true},
      {"home marker", "tevra", false, "/home/nurse", true, true},
      {"no marker", "tevra", false, "/home/nurse", false, false},
      {"HOME unset", "tevra", false, std::nullopt, true, false},
      {"HOME empty", "tevra", false, "", true, false},
      {"other edition", "sotra", true, "/home/nurse", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh root for each case, installed over the fixture's own, keeps one row's markers from
    // reaching the next.
    TempRoot machine;
    base::sys::MachinePaths machinePaths(machine.path());
    base::sys::ScopedMachinePaths scoped(machinePaths);
    if (c.rootMarker) machine.write("/root/.karvo_serial");
    if (c.homeMarker) machine.write("/home/nurse/.karvo_serial");
    if (c.home) {
      env.set("HOME", *c.home);
    } else {
      env.unset("HOME");
    }
    // The kiosk answer is cached, so without this reset later rows would repeat the first row's
    // result.
    KarvoApp::resetForTesting();
    initializeAs(c.package);
    EXPECT_EQ(KarvoApp::isLinuxKiosk(), c.expected);
  }
}

TEST_F(KarvoAppTest, KioskAnswerIsCachedOnceDecided) {
  initializeAs("tevra");
  EXPECT_FALSE(KarvoApp::isLinuxKiosk());
  // The marker appears after the answer was given. A "no" is cached just like a "yes" and holds
  // until the next reset.
  root.write("/root/.karvo_serial");
  EXPECT_FALSE(KarvoApp::isLinuxKiosk());
}

TEST_F(KarvoAppTest, UnexaminableRootMarkerDoesNotHideTheHomeMarker) {
  // /root as a symbolic link to itself: testing /root/.karvo_serial fails with an error.
  std::filesystem::create_directory_symlink(root.path() / "root", root.path() / "root");
  root.write("/home/nurse/.karvo_serial");
  env.set("HOME", "/home/nurse");
  initializeAs("tevra");
  EXPECT_TRUE(KarvoApp::isLinuxKiosk());
}

TEST_F(KarvoAppTest, VersionFileIsWrittenOnAnyEditionWithAMarker) {
  env.set("ENABLE_SMART_PRINT", "true");  // the start-up traces
  root.write("/root/.karvo_serial");      // no HOME: the run's home is /root
  // Moves the clock off its starting value, so the timestamp in the file must come from the clock
  // as it stands at start-up.
  clock.advance(1234ms);
  initializeAs("sotra", "3.1.4");
  // Sotra is never a kiosk, yet the file is written: the marker alone decides that, not the
  // edition.
  EXPECT_FALSE(KarvoApp::isLinuxKiosk());
  EXPECT_EQ(root.read("/root/.tevra_version"),
            "version=3.1.4\nbuildNumber=42\npackageName=sotra\nappName=tevra\n"
            "timestamp=" +
                formatLocalIso8601(clock.now()) + "\n");
  EXPECT_TRUE(console.contains("🚀 [DEBUG] Version file written to /root/.tevra_version"));

  // Rewritten, not appended to.
  KarvoApp::resetForTesting();
  initializeAs("sotra", "3.1.5");
  // The first 22 characters are the 13 of "version=3.1.5", a line break and "buildNum". Appending
  // would have left 3.1.4 at the front.
  EXPECT_EQ(root.read("/root/.tevra_version").substr(0, 22), "version=3.1.5\nbuildNum");
}

TEST_F(KarvoAppTest, VersionFileGoesToTheRunsHomeWhateverMarkerMadeItAKiosk) {
  env.set("ENABLE_SMART_PRINT", "true");  // the start-up traces
  env.set("HOME", "/home/kiosk");
  // In the first pass the marker lies under /root, so nothing else would create the home folder
  // that the file goes into.
  std::filesystem::create_directories(root.path() / "home/kiosk");
  for (const char* marker : {"/root/.karvo_serial", "/home/kiosk/.karvo_serial"}) {
    SCOPED_TRACE(marker);
    root.write(marker);
    KarvoApp::resetForTesting();
    initializeAs("tevra", "3.1.4");
    EXPECT_EQ(root.read("/home/kiosk/.tevra_version").substr(0, 14), "version=3.1.4\n");
    EXPECT_FALSE(root.exists("/root/.tevra_version"));
    EXPECT_TRUE(console.contains("🚀 [DEBUG] Version file written to /home/kiosk/.tevra_version"));
    // Leaves only the home marker for the second pass.
    std::filesystem::remove(root.path() / std::filesystem::path(marker).relative_path());
  }
}

TEST_F(KarvoAppTest, AVersionFileNameLinkedElsewhereIsReplacedNotWrittenThrough) {
  root.write("/root/.karvo_serial");
  root.write("/root/precious", "keep me");
  // Opening the linked name for writing would empty the file it points to. The name itself has to
  // be replaced, which leaves "precious" as it was and a regular file in the link's place.
  std::filesystem::create_symlink(root.path() / "root/precious", root.path() / "root/.tevra_version");
  initializeAs("tevra", "3.1.4");
  EXPECT_EQ(root.read("/root/precious"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(root.path() / "root/.tevra_version"));
  EXPECT_EQ(root.read("/root/.tevra_version").substr(0, 14), "version=3.1.4\n");
}

TEST_F(KarvoAppTest, NoVersionFileWithoutMarker) {
  initializeAs("tevra");
  EXPECT_FALSE(root.exists("/root/.tevra_version"));
  for (const auto& line : console.lines()) EXPECT_EQ(line.find("version file"), std::string::npos) << line;
}

TEST_F(KarvoAppTest, UnwritableVersionFileIsReportedAndStartUpGoesOn) {
  root.write("/home/nurse/.karvo_serial");
  std::filesystem::create_directories(root.path() / "home/nurse/.tevra_version");  // a folder where the file goes
  env.set("HOME", "/home/nurse");
  initializeAs("tevra");
  const auto& lines = console.lines();
  // Only the start of the line is compared, because the rest gives the reason for the failure,
  // whose wording is not fixed here.
  auto failure = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("🚀 [DEBUG] Could not write version file: ");
  });
  ASSERT_NE(failure, lines.end()) << "a failure prints whatever the switches say";
  EXPECT_EQ(lines.size(), 1u) << "and alone: the start-up traces need a switch";
  // The failed write does not stop the edition from being chosen.
  EXPECT_NE(KarvoApp::currentApp(), nullptr);
}

TEST(LocalIsoTimeTest, MicrosecondsOnlyWhenNotZero) {
  // Midnight has no fraction of a second, so the digits after the dot come from the offset alone.
  // The local time zone may change the date and hour, which the pattern leaves open.
  const auto base = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4};
  const std::regex shape(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.(\d+))");
  // Three digits when the microseconds below the millisecond are zero, otherwise six, with leading
  // zeros kept: 42'000 gives "042" and 42'017 gives "042017".
  const std::vector<std::pair<std::chrono::microseconds, std::string>> cases{
      {std::chrono::microseconds(0), "000"},
      {std::chrono::microseconds(42'000), "042"},
      {std::chrono::microseconds(42'017), "042017"},
      {std::chrono::microseconds(999'999), "999999"},
  };
  for (const auto& [offset, fraction] : cases) {
    std::smatch m;
    // The match results point into this string, so it has to be a named variable and not a
    // temporary.
    const std::string text = formatLocalIso8601(base + offset);
    ASSERT_TRUE(std::regex_match(text, m, shape)) << text;
    EXPECT_EQ(m[1], fraction);
  }
}

}  // namespace
}  // namespace ulvi::test
