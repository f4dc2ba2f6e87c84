// The demo link (refused unless the deployment allows it, never on a kiosk nor over a logged-in user; the
// password never stored nor logged), its redirect after the login, the demonstration statistics, and the
// demo data service's waiting loop on the manual clock.
#include <gtest/gtest.h>

#include <numeric>

#include "base/sys/clock.h"
#include "tests/tevra/presentation/my_app/utils/deep_links/deep_link_world.h"
#include "tevra/presentation/my_app/utils/deep_links/demo_data_service.h"
#include "tevra/presentation/my_app/utils/deep_links/demo_statistics.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace tevra::presentation::my_app {
namespace {

using Strings = std::vector<std::string>;
// The password is a distinctive text so that the tests can search the whole log for it.
constexpr const char* kDemoLink =
    "tevra://demo?email=demo@karvo.test&password=DEMO_PW_9&autoLogin=true&redirect=statistics&orgId=7";

// The flags describe the world before the link arrives; `log` is a fragment the log must then
// contain.
struct RefusalCase {
  const char* name;
  const char* link;
  bool switchOn;
  bool kiosk;
  bool userLoggedIn;
  const char* log;
};

// Each row breaks one condition and leaves the others met, so a refusal can be put down to that
// condition. A new condition needs its own row built the same way.
TEST(DemoLink, IsRefusedUnlessAllowedCompleteOnADesktopAndNobodyLoggedIn) {
  const std::vector<RefusalCase> cases = {
      {"switch off", kDemoLink, false, false, false, "demo links are switched off"},
      {"kiosk machine", kDemoLink, true, true, false, "not on a kiosk machine"},
      {"user logged in", kDemoLink, true, false, true, "a user is logged in"},
      {"autoLogin in capitals", "tevra://demo?email=e@x.y&password=DEMO_PW_9&autoLogin=TRUE", true, false, false,
       "password=***, autoLogin=TRUE"},
      {"no password", "tevra://demo?email=e@x.y&autoLogin=true", true, false, false, "password=null, autoLogin=true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeepLinkWorld w;
    // The handler already exists at this point, so the switch has to be read when a link arrives,
    // not when the handler is built.
    if (c.switchOn) w.environment.set("TEVRA_DEMO_SCENARIO", "1");
    w.linuxKiosk = c.kiosk;
    w.user.set(c.userLoggedIn);
    w.link(c.link);
    EXPECT_TRUE(w.logins.empty());
    EXPECT_FALSE(ulvi::demoModeActive);
    EXPECT_FALSE(w.handler->pendingRedirect());
    EXPECT_TRUE(w.preferences.empty());
    EXPECT_TRUE(w.logged(c.log)) << w.logText();
    // This holds for the rows that log the parameters too: there a given password shows as *** and
    // a missing one as null.
    EXPECT_EQ(w.logText().find("DEMO_PW_9"), std::string::npos);
  }
}

// Follows an accepted link in two stages: handling it logs in and keeps the redirect pending, and
// a separate call then navigates.
TEST(DemoLink, LogsTheAccountInKeepsOnlyTheEmailAndOpensItsPageAfterTheLogin) {
  DeepLinkWorld w;
  w.environment.set("TEVRA_DEMO_SCENARIO", "1");
  w.link(kDemoLink);
  ASSERT_EQ(w.logins.size(), 1u);
  EXPECT_EQ(w.logins[0].email, "demo@karvo.test");
  EXPECT_EQ(w.logins[0].password, "DEMO_PW_9");
  // The login gets "*" even though the link carries orgId=7.
  EXPECT_EQ(w.logins[0].organization, "*");
  EXPECT_TRUE(ulvi::demoModeActive);
  // Comparing the whole map makes any further stored key fail, the password included.
  EXPECT_EQ(w.preferences, (std::map<std::string, std::string>{{"demo_email", "demo@karvo.test"}}));
  EXPECT_TRUE(w.logged("[deeplink] Demo auto-login successful"));
  EXPECT_EQ(w.logText().find("DEMO_PW_9"), std::string::npos);

  // The login reaction finds the redirect and runs it instead of its default target, once.
  ASSERT_TRUE(w.handler->hasPendingNavigation());
  tevra::test::drive(w.scheduler, w.handler->processPendingNavigation());
  // The list covers everything since the world was built, so a navigation made while the link was
  // being handled would show up as a second entry.
  EXPECT_EQ(w.router->visited, Strings{"/insights/statistics"});
  EXPECT_FALSE(w.handler->hasPendingNavigation());
}

// A redirect is either a short name or a percent-encoded location. The encoded alert list decodes
// to /insights/alert-list?first-video=true and is visited without its query. An unknown name or
// location gives an empty list, meaning no navigation at all.
TEST(DemoLink, RedirectNamesAndLocationsLeadToTheirPages) {
  const std::vector<std::pair<const char*, Strings>> cases = {
      {"home", {"/home"}},
      {"kiosk", {"/kiosk"}},
      {"statistics", {"/insights/statistics"}},
      {"alerts", {"/insights/alert-list"}},
      {"admin-users", {"/admin/user-management"}},
      {"admin-care-units", {"/admin/care-units"}},
      {"%2Finsights%2Falert-list%3Ffirst-video%3Dtrue", {"/insights/alert-list"}},
      {"%2Fadmin%2Fcare-units", {"/admin/care-units"}},
      {"%2Fsomewhere", {}},
      {"dashboard", {}},
  };
  for (const auto& [redirect, visited] : cases) {
    SCOPED_TRACE(redirect);
    DeepLinkWorld w;
    w.environment.set("TEVRA_DEMO_SCENARIO", "1");
    w.link(std::string("tevra://demo?email=e@x.y&password=p&autoLogin=true&redirect=") + redirect);
    tevra::test::drive(w.scheduler, w.handler->processPendingNavigation());
    EXPECT_EQ(w.router->visited, visited);
  }
}

TEST(DemoStatistics, HoldTheDemonstrationFigures) {
  // The default start is midnight on 1 January 2026 in UTC, so adding 15 hours gives the
  // 2026-01-01T15:00 expected for the newest day below.
  const auto model = buildDemoStatistics(base::sys::FakeClock::defaultStart() + std::chrono::hours(15), "UTC");
  EXPECT_EQ(model->estimatedFallsCount, 26);
  EXPECT_EQ(model->totalBEAlerts, 87);
  EXPECT_EQ(model->totalLTMAlerts, 38);
  EXPECT_EQ(model->totalNBRAlerts, 19);
  EXPECT_EQ(model->callResponseTime->average, (ulvi::TimeData{0, 0, 3, std::nullopt}));
  EXPECT_EQ(model->alertResponseTime->standardDeviation, (ulvi::TimeData{0, 0, 2, std::nullopt}));
  EXPECT_FALSE(model->statisticsByRoomset);
  ASSERT_EQ(model->roomAlerts.size(), 5u);
  EXPECT_EQ(model->roomAlerts[2].roomName, "Chambre 103");
  EXPECT_EQ(model->roomAlerts[2].fallRate, (ulvi::TimeData{0, 0, 8, std::nullopt}));

  const auto& history = *model->graphData->eventHistory;
  // The labels run from the oldest day to the newest and cross the year's end, which a label
  // computed from the day number alone would get wrong.
  EXPECT_EQ(history.dates, (Strings{"26/12", "27/12", "28/12", "29/12", "30/12", "31/12", "01/01"}));
  // Dereferences the series without a check, so each series passed in must be present.
  const auto sum = [](const std::optional<ulvi::DateCounts>& series) {
    std::int64_t total = 0;
    for (const auto& [day, n] : *series) total += n;
    return total;
  };
  // The seven days of a series must add up to the matching total checked above, so a daily figure
  // and its total have to change together.
  EXPECT_EQ(sum(history.fall), 26);
  EXPECT_EQ(sum(history.be), 87);
  EXPECT_EQ(sum(history.ltm), 38);
  EXPECT_EQ(sum(history.nbr), 19);
  // Day 0 is now, at its time of day; the oldest of the seven is six days before.
  EXPECT_EQ(ulvi::wire::formatDateTime(history.fall->rbegin()->first), "2026-01-01T15:00:00.000");
  // The series are ordered by date: begin() is 26/12 with 4 falls, rbegin() is 01/01.
  EXPECT_EQ(history.fall->begin()->second, 4);
  EXPECT_EQ(history.be->rbegin()->second, 11);

  const auto& hourly = *model->graphData->hourlyDistribution;
  ASSERT_EQ(hourly.hours->size(), 24u);
  EXPECT_EQ(hourly.hours->front(), "00");
  EXPECT_EQ(hourly.hours->back(), "23");
  using V = std::vector<std::int64_t>;
  // The position in these lists is the hour: in the fall series entry 6, the 10, belongs to hour
  // "06". Each list therefore needs 24 entries to line up with the labels.
  EXPECT_EQ(*hourly.fall, (V{0, 0, 0, 0, 0, 8, 10, 8, 2, 3, 2, 3, 2, 3, 2, 3, 2, 6, 9, 6, 0, 0, 0, 0}));
  EXPECT_EQ(*hourly.be, (V{0, 0, 0, 0, 0, 0, 12, 16, 12, 5, 4, 5, 4, 5, 8, 8, 11, 8, 8, 8, 0, 0, 0, 0}));
  EXPECT_EQ(*hourly.ltm, (V{0, 0, 0, 0, 0, 0, 0, 0, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 3, 2, 3, 2, 0}));
  EXPECT_EQ(*hourly.nbr, (V{0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 3, 2, 3, 2, 3, 2, 3, 1, 2, 1, 2, 0, 0}));
  EXPECT_TRUE(DemoDataService::hasData(model));
  // The empty model is what DemoStores starts with, so a fresh store counts as having no data.
  EXPECT_FALSE(DemoDataService::hasData(ulvi::StatisticsModel::empty()));
}

// The service reaches the stores through callbacks, so a test can fill them while populateDemoData
// is suspended and the next read finds the new content.
struct DemoStores {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  std::optional<std::string> current;
  std::vector<std::shared_ptr<ulvi::ObservableAlert>> alerts;
  ulvi::StatisticsModelPtr statistics = ulvi::StatisticsModel::empty();
  int injections = 0;
  std::unique_ptr<DemoDataService> service;

  DemoStores() {
    ulvi::demoModeActive = true;
    DemoDataServices s;
    s.currentOrganizationLabel = [this] { return current; };
    s.alerts = [this] { return alerts; };
    s.statistics = [this] { return statistics; };
    s.injectStatistics = [this](ulvi::StatisticsModelPtr model) {
      // Replacing the model lets later reads see the injected one. The counter tells an injection
      // from a model the test assigned itself, which leaves it unchanged.
      statistics = std::move(model);
      ++injections;
    };
    s.scheduler = &scheduler;
    // This time is fixed: advancing the scheduler moves the waits but not the dates of the
    // injected statistics.
    s.now = [] { return base::sys::FakeClock::defaultStart(); };
    service = std::make_unique<DemoDataService>(std::move(s));
  }
  ~DemoStores() { ulvi::demoModeActive = false; }

  std::shared_ptr<ulvi::ObservableAlert> alert(const char* id, const char* label) {
    ulvi::AlertInit init;
    init.id = id;
    init.organizationLabel = label;
    return std::make_shared<ulvi::ObservableAlert>(init);
  }
};

TEST(DemoDataService, WaitsTwentyHalfSecondsForEmptyStoresThenInjectsAnyway) {
  DemoStores d;
  auto run = d.service->populateDemoData();
  // 20 attempts with their waits, the 2-s wait for a current organization, the 500-ms verification.
  d.scheduler.advance(base::async::Millis(10000 + 2000 + 500 - 1));
  // The full run takes 20 × 500 + 2000 + 500 = 12,500 ms. At 12,499 ms the injection is done but
  // the verification wait is not, and the last millisecond completes the run.
  EXPECT_FALSE(run.isReady());
  EXPECT_EQ(d.injections, 1) << "injected before the verification wait";
  d.scheduler.advance(base::async::Millis(1));
  EXPECT_TRUE(run.isReady());
  EXPECT_EQ(d.statistics->totalBEAlerts, 87);
}

TEST(DemoDataService, StopsWaitingOnceTheStoresHoldDataAndRelabelsTheAlerts) {
  DemoStores d;
  // One alert carries a foreign label and one already has the right label, so the relabelling must
  // change the first and leave the second as it is.
  d.alerts = {d.alert("a1", "elsewhere"), d.alert("a2", "home-org")};
  auto run = d.service->populateDemoData();
  // The attempts fall at 0, 500 and 1000 ms. Alerts are present at each, but without an
  // organization and statistics the service goes on waiting.
  d.scheduler.advance(base::async::Millis(1000));  // attempts 1 to 3
  d.current = "home-org";
  d.statistics = buildDemoStatistics(base::sys::FakeClock::defaultStart());
  d.scheduler.advance(base::async::Millis(500));  // attempt 4 finds everything
  // The run ends at 2000 ms instead of 12,500: the remaining attempts and the two-second wait for
  // an organization are skipped.
  d.scheduler.advance(base::async::Millis(500));  // the verification wait
  EXPECT_TRUE(run.isReady());
  EXPECT_EQ(d.alerts[0]->organizationLabel(), "home-org");
  EXPECT_EQ(d.alerts[1]->organizationLabel(), "home-org");
  // The test's own model did not count, so the service injected once even though the store already
  // held data.
  EXPECT_EQ(d.injections, 1);

  // Outside the demo mode nothing happens.
  ulvi::demoModeActive = false;
  // With the flag off the task is ready without the clock moving, and the count stays at 1.
  auto skipped = d.service->populateDemoData();
  EXPECT_TRUE(skipped.isReady());
  EXPECT_EQ(d.injections, 1);
}

}  // namespace
}  // namespace tevra::presentation::my_app
