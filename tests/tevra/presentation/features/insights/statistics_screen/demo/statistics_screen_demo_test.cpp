// The statistics screen against the demonstration server in-process, on virtual time: the administrator of
// "tilleuls" signed in on the broker (no demonstration link), the real fleet store, alert filter and statistics
// store loading from the broker. The tiles show the server's totals for the default period; "Last 7 days"
// sends one request with that range (ending at today's last second) and the figures follow; a failed load
// keeps them under the error line; a room link opens the room's details and closing them restores the filter;
// the cards stack or stand side by side by window width; an info icon opens its card, a tap on free space
// removes it.
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_scale.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/insights/statistics_screen/statistics_screen.h"
#include "tevra/presentation/features/insights/statistics_screen/statistics_widgets.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository_impl.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/domain/usecase/statistics/fetch_statistics_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::insights {
namespace {

using ui::test::find;
using ui::test::findAll;

// The table's widgets under `key` on screen: a replaced table's rows stay hidden a few turns until destroyed.
std::vector<Gtk::Widget*> shownRows(Gtk::Widget& root, const std::string& key) {
  auto all = findAll(root, key);
  std::erase_if(all, [](Gtk::Widget* w) { return !w->is_visible(); });
  return all;
}

struct SignedIn final : ulvi::UserStoreInterface {
  bool isLoggedIn() const override { return true; }
  bool isKioskLoggedIn() const override { return false; }
  const base::rx::ObservableMap<std::string, std::shared_ptr<ulvi::User>>& loggedInUsers() const override {
    return users;
  }
  std::shared_ptr<ulvi::User> kioskUser() const override { return nullptr; }
  base::rx::ObservableMap<std::string, std::shared_ptr<ulvi::User>> users;
};

class StatisticsScreenDemoTest : public tevra::admin::test::AdminDemoTest {
 protected:
  void SetUp() override {
    AdminDemoTest::SetUp();
    beforeSignIn();
    signInAdmin("tilleuls");
    ASSERT_FALSE(HasFailure());
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    filters = std::make_shared<ulvi::AlertFilterStore>(fleet);
    locator.registerSingleton<ulvi::AlertFilterStore>(filters);
    ulvi::StatisticsStoreServices s;
    s.filters = filters;
    s.fleet = fleet;
    s.user = std::make_shared<SignedIn>();
    s.fetchStatistics =
        std::make_shared<ulvi::FetchStatisticsUseCase>(std::make_shared<ulvi::StatisticsRepositoryImpl>(apiService));
    s.locator = &locator;
    s.isDemoMode = [] { return false; };
    s.statisticsEnabled = [] { return true; };
    s.scheduler = &scheduler_;
    statistics = std::make_shared<ulvi::StatisticsStore>(std::move(s));
    locator.registerSingleton<ulvi::StatisticsStore>(statistics);
  }

  void TearDown() override {
    StatisticsTooltipManager::removeAllTooltips();
    if (host) host->setContent(nullptr);
    statistics.reset();
    filters.reset();
    AdminDemoTest::TearDown();
  }

  // The server as the test wants it before the administrator signs in.
  virtual void beforeSignIn() {}

  // The loop, the due timers and virtual time until `done`.
  void settle(tevra::test::FunctionRef<bool()> done) {
    for (int round = 0; round < 400 && !done(); ++round) {
      for (int i = 0; i < 50 && g_main_context_iteration(nullptr, FALSE); ++i) {
      }
      if (scheduler_.runUntilIdle() == 0 && !done()) scheduler_.advance(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(done());
  }
  void loaded() {
    settle([&] { return !statistics->isLoading() && !statistics->isStarting() && !statisticsRequests().empty(); });
  }

  std::vector<const tevra::test::RecordedRequest*> statisticsRequests() {
    std::vector<const tevra::test::RecordedRequest*> out;
    for (const auto& r : server->brokerServer().requests())
      if (r.method == "POST" && r.path == "/report/statistics") out.push_back(&r);
    return out;
  }

  // The detection tiles' values, in order.
  std::vector<std::string> detectionValues() {
    std::vector<std::string> out;
    for (auto* w : findAll(find<Gtk::Widget>(*host, "statisticsDetections"), "statisticsInfoValue"))
      out.push_back(static_cast<Gtk::Label*>(w)->get_text());
    return out;
  }
  std::vector<std::string> storeTotals() {
    return {std::to_string(statistics->totalBedExits()), std::to_string(statistics->totalFalls()),
            std::to_string(statistics->totalLongTermMissing()), std::to_string(statistics->totalNoBedReturn())};
  }

  std::shared_ptr<ulvi::AlertFilterStore> filters;
  std::shared_ptr<ulvi::StatisticsStore> statistics;
};

TEST_F(StatisticsScreenDemoTest, TilesFollowTheServerAndLastSevenDaysAsksOnce) {
  show(makeStatisticsScreenBody());
  loaded();
  ASSERT_EQ(statisticsRequests().size(), 1u);
  const auto first = base::json::Json::parse(statisticsRequests().back()->body);
  EXPECT_EQ(detectionValues(), storeTotals());
  EXPECT_NE(detectionValues(), (std::vector<std::string>{"0", "0", "0", "0"}));  // the seeded alerts count
  // Every kind's chart series reaches the store (the core server names three of them in capitals).
  EXPECT_TRUE(statistics->filteredFallEventHistory() && statistics->filteredBedExitEventHistory() &&
              statistics->filteredLtmEventHistory() && statistics->filteredNbrEventHistory());
  const auto hours = statistics->filteredBedExitHourlyDistribution();
  EXPECT_TRUE(hours && std::accumulate(hours->begin(), hours->end(), std::int64_t{0}) > 0);

  find<Gtk::Button>(*host, "statsFilterDate").clicked();
  find<Gtk::Button>(*window, "statsFilterDateItem:insights.time.last_7_days").clicked();
  loaded();
  const auto requests = statisticsRequests();
  ASSERT_EQ(requests.size(), 2u);  // the callback's refresh and the store's own reaction are served once
  const auto body = base::json::Json::parse(requests.back()->body);
  EXPECT_NE(body.value("from", std::string()), first.value("from", std::string()));
  // The shared filter ends at today's last second, so the events list keeps today's alerts.
  const auto range = filters->dateRange();
  ASSERT_TRUE(range);
  const auto end = base::i18n::toLocal(range->end);
  const auto today = base::i18n::toLocal(base::sys::Clock::current().now());
  EXPECT_EQ(std::make_tuple(end.day, end.hour, end.minute, end.second), std::make_tuple(today.day, 23, 59, 59));
  EXPECT_EQ(statistics->dateRange(), range);
  EXPECT_EQ(detectionValues(), storeTotals());
  EXPECT_EQ(find<Gtk::Label>(*host, "statisticsRangeSummary").get_text().find(ulvi::tr("common.to_today")) !=
                std::string::npos,
            true);
}

// The core server's fall rates of more than a day keep their days and hours on screen: each room with two falls
// or more shows the server's rate (90 days of history over its falls) in days, hours and minutes, not "0 min".
TEST_F(StatisticsScreenDemoTest, FallRatesOfMoreThanADayShowTheirDaysAndHours) {
  for (const char* unit : {"Aile Nord", "Aile Sud", "Unité Iris"})
    if (!filters->selectedRoomsets().contains(unit)) filters->toggleRoomset(unit);
  show(makeStatisticsScreenBody());
  loaded();
  settle([&] { return !shownRows(*host, "roomStatisticsRow").empty(); });
  auto text = [](std::int64_t seconds) {
    std::string out;
    auto part = [&](std::int64_t n, const char* key) {
      if (n <= 0) return;
      out += (out.empty() ? "" : " ") + std::to_string(n) + " " + ulvi::tr(key);
    };
    part(seconds / 86'400, "common.days");
    part(seconds % 86'400 / 3'600, "common.hours");
    part(seconds % 3'600 / 60, "common.minutes");
    return out;
  };
  // The server's showcase adds a retired sensor under the first room's label: that row's rate is the weighted
  // one of two entries (the mark is shown to the maker's staff only).
  std::string merged;
  const auto units = server->state().roomsetsOf("tilleuls");
  ASSERT_FALSE(units.empty());
  std::int64_t first = 0;
  for (const auto& [oid, room] : server->state().rooms)
    if (room.roomsetOid == units[0]->oid && (merged.empty() || room.position < first)) {
      merged = room.label;
      first = room.position;
    }
  int checked = 0;
  for (auto* row : shownRows(*host, "roomStatisticsRow")) {
    if (row->get_accessible()->get_name() == merged) continue;
    const int falls = std::stoi(find<Gtk::Label>(*row, "roomStatisticsCell:fallCount").get_text());
    const std::string rate = find<Gtk::Label>(*row, "roomStatisticsCell:fallRate").get_text();
    if (falls < 2) {
      EXPECT_EQ(rate, "N/A");
      continue;
    }
    EXPECT_EQ(rate, text(std::llround(90.0 * 86'400 / falls)))
        << row->get_accessible()->get_name() << " with " << falls << " falls";
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// To a screen reader the header and every row are one table (the rows come in slices beside the header's
// part), so that each row's cells are read, and checked, under the header's columns.
TEST_F(StatisticsScreenDemoTest, TheHeaderAndEveryRowAreOneTable) {
  show(makeStatisticsScreenBody());
  loaded();
  settle([&] { return !shownRows(*host, "roomStatisticsRow").empty(); });
  auto table = [](Gtk::Widget* w) -> Gtk::Widget* {
    for (; w; w = w->get_parent())
      if (w->get_accessible()->get_role() == Atk::ROLE_TABLE) return w;
    return nullptr;
  };
  Gtk::Widget* header = table(&find<Gtk::Widget>(*host, "roomStatisticsHeader"));
  ASSERT_NE(header, nullptr);
  const auto rows = shownRows(*host, "roomStatisticsRow");
  ASSERT_GE(rows.size(), 2u);
  for (auto* row : rows) EXPECT_EQ(table(row), header) << row->get_accessible()->get_name();
}

TEST_F(StatisticsScreenDemoTest, FailedLoadKeepsTheFiguresUnderTheErrorLine) {
  show(makeStatisticsScreenBody());
  loaded();
  const auto before = detectionValues();
  server->applyFault({.kind = tevra::demo::FaultKind::serverErrors});  // both generations fail
  scheduler_.advance(std::chrono::seconds(4));                         // past the 3-s guard of the same period
  find<Gtk::Button>(*host, "statisticsRefreshButton").clicked();
  settle([&] { return statistics->error().has_value() && !statistics->isLoading(); });
  EXPECT_EQ(detectionValues(), before);
  EXPECT_TRUE(find<Gtk::Widget>(*host, "statisticsError").is_visible());
  server->liftFaults();
  scheduler_.advance(std::chrono::seconds(4));  // past the 3-s guard of the same period
  find<Gtk::Button>(*host, "statisticsRetryButton").clicked();
  settle([&] { return !statistics->error().has_value() && !statistics->isLoading(); });
  EXPECT_TRUE(findAll(*host, "statisticsError").empty());
}

TEST_F(StatisticsScreenDemoTest, RoomLinkOpensDetailsAndClosingRestoresTheFilter) {
  // Every care unit selected, so that the table lists the rooms.
  for (const char* unit : {"Aile Nord", "Aile Sud", "Unité Iris"})
    if (!filters->selectedRoomsets().contains(unit)) filters->toggleRoomset(unit);
  show(makeStatisticsScreenBody());
  loaded();
  const auto links = shownRows(*host, "roomStatisticsLink");
  ASSERT_FALSE(links.empty());
  // The retired sensor shares a room's label: one row for both; the entry known by host name only is that
  // room's again, not a row of its own. The merge mark is the maker's alone.
  std::set<std::string> names;
  for (auto* row : shownRows(*host, "roomStatisticsRow")) {
    const std::string name = row->get_accessible()->get_name();
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_FALSE(name.starts_with("ext-")) << name;
  }
  EXPECT_EQ(names.size(), links.size());
  EXPECT_TRUE(findAll(*host, "roomStatisticsMergeMark").empty());
  const auto rangeBefore = filters->dateRange();
  const auto requestsBefore = statisticsRequests().size();
  // The room details' notification section reads the organization's messages.
  locator.registerSingleton<ulvi::MessageStore>(std::make_shared<ulvi::MessageStore>(ulvi::MessageStore::Options{}));
  ui::test::press(*links.front());
  settle([&] { return host->dialogCount() == 1; });
  // The details open over the page as it is: its period stays and nothing reloads behind them.
  EXPECT_EQ(filters->dateRange(), rangeBefore);
  EXPECT_FALSE(statistics->isLoading());
  host->closeAllDialogs();
  settle([&] { return host->dialogCount() == 0; });
  EXPECT_EQ(filters->dateRange(), rangeBefore);
  EXPECT_EQ(statisticsRequests().size(), requestsBefore);
  EXPECT_FALSE(statistics->isLoading());
}

TEST_F(StatisticsScreenDemoTest, LayoutByWindowWidth) {
  struct Case {
    int width;
    bool summariesSideBySide;
    bool chartsSideBySide;
    bool pageTitle;
  };
  show(makeStatisticsScreenBody(), 1280, 800);
  loaded();
  for (const Case c : {Case{599, false, false, true}, Case{600, true, false, true}, Case{1000, true, true, false}}) {
    SCOPED_TRACE(c.width);
    resize(c.width, 800);
    settle([&] {
      auto all = findAll(*host, "statisticsChartCards");
      return all.size() == 1 && static_cast<Gtk::Box*>(all.front())->get_orientation() ==
                                    (c.chartsSideBySide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
    });
    EXPECT_EQ(find<Gtk::Box>(*host, "statisticsSummaryCards").get_orientation() == Gtk::ORIENTATION_HORIZONTAL,
              c.summariesSideBySide);
    EXPECT_EQ(findAll(*host, "statisticsPageTitle").size(), c.pageTitle ? 1u : 0u);
    EXPECT_EQ(findAll(*host, "statisticsAlertRateHeading").size(), c.width < 600 ? 1u : 0u);
  }
}

TEST_F(StatisticsScreenDemoTest, InfoIconOpensItsCardAndAFreeTapRemovesIt) {
  show(makeStatisticsScreenBody());
  loaded();
  const auto icons = findAll(*host, "statisticsInfoIcon");
  ASSERT_EQ(icons.size(), 2u);  // the two response times; the detections have no description
  ui::test::press(*icons.front());
  ASSERT_NE(StatisticsTooltipManager::currentTooltip(), nullptr);
  EXPECT_EQ(StatisticsTooltipManager::currentTooltip()->get_name(), "statisticsInfoTooltip");
  EXPECT_EQ(findAll(*host, "statisticsInfoTooltip").size(), 1u);
  ui::test::press(*icons.back());  // the other one replaces it
  EXPECT_EQ(findAll(*host, "statisticsInfoTooltip").size(), 1u);
  ui::test::press(find<Gtk::Widget>(*host, "statisticsTapArea"));
  EXPECT_EQ(StatisticsTooltipManager::currentTooltip(), nullptr);
  EXPECT_TRUE(findAll(*host, "statisticsInfoTooltip").empty());
}

}  // namespace
}  // namespace tevra::insights

namespace tevra::insights {
namespace {

std::vector<std::string> rowNames(Gtk::Widget& root) {
  std::vector<std::string> names;
  for (auto* row : shownRows(root, "roomStatisticsRow")) names.push_back(row->get_accessible()->get_name());
  return names;
}

TEST_F(StatisticsScreenDemoTest, HeaderTapsSortAndTheDescriptionIconOnlyExplains) {
  for (const char* unit : {"Aile Nord", "Aile Sud", "Unité Iris"})
    if (!filters->selectedRoomsets().contains(unit)) filters->toggleRoomset(unit);
  show(makeStatisticsScreenBody());
  loaded();
  const auto byFalls = rowNames(*host);
  ASSERT_GT(byFalls.size(), 2u);
  ui::test::press(find<Gtk::Widget>(*host, "roomStatisticsHeader:room"));
  auto sorted = rowNames(*host);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  ui::test::press(find<Gtk::Widget>(*host, "roomStatisticsHeader:room"));
  const auto descending = rowNames(*host);
  EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
  // The falls description: its card, and the sort stays by room.
  const auto before = rowNames(*host);
  ui::test::press(find<Gtk::Widget>(*host, "roomStatisticsHeaderInfo:fallCount"));
  ASSERT_NE(StatisticsTooltipManager::currentTooltip(), nullptr);
  EXPECT_EQ(StatisticsTooltipManager::currentTooltip()->get_name(), "statisticsTooltip");
  EXPECT_EQ(rowNames(*host), before);
}

}  // namespace
}  // namespace tevra::insights

namespace tevra::insights {
namespace {

// "tilleuls" at 300 rooms in 3 care units: more rows than the table builds in one turn.
class LargeStatisticsTableTest : public StatisticsScreenDemoTest {
 protected:
  static constexpr std::size_t kRooms = 300;
  void configureServer(tevra::demo::DemoServerOptions& o) override { now_ = o.nowMicros.value_or(0); }
  void beforeSignIn() override {
    tevra::demo::applyScale(server->state(),
                            {.careUnits = 3, .roomsPerUnit = kRooms / 3, .alerts = 600, .users = 0, .nowMicros = now_});
  }
  std::int64_t now_ = 0;
};

// The table holds widgets for the rows near the page's window only; scrolled through, it shows every room once,
// in the table's order (a sort tapped included), its rows bound to the rooms coming into sight.
TEST_F(LargeStatisticsTableTest, RowsNearTheWindowOnlyAndEveryRoomWhenScrolled) {
  for (const auto* rs : server->state().roomsetsOf("tilleuls"))
    if (!filters->selectedRoomsets().contains(rs->label)) filters->toggleRoomset(rs->label);
  show(makeStatisticsScreenBody());
  settle([&] { return !statistics->isLoading() && !shownRows(*host, "roomStatisticsRow").empty(); });
  Gtk::Widget* w = &find<Gtk::Widget>(*host, "roomStatisticsTable");
  while (w && !dynamic_cast<Gtk::ScrolledWindow*>(w)) w = w->get_parent();
  ASSERT_NE(w, nullptr);
  const auto adj = static_cast<Gtk::ScrolledWindow*>(w)->get_vadjustment();
  const auto pump = [&] {
    for (int i = 0; i < 4; ++i) {
      scheduler_.runUntilIdle();
      ui::test::flush();
    }
  };
  // The rooms in the order the scroll shows them, each once.
  const auto scrollThrough = [&] {
    std::vector<std::string> seen;
    std::size_t most = 0;
    adj->set_value(0);
    pump();
    for (double v = 0;; v += adj->get_page_size() / 2) {
      adj->set_value(std::min(v, adj->get_upper() - adj->get_page_size()));
      pump();
      for (const auto& name : rowNames(*host))
        if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
      most = std::max(most, findAll(*host, "roomStatisticsRow").size());
      if (v >= adj->get_upper() - adj->get_page_size()) break;
    }
    EXPECT_LT(most, kRooms / 2);
    return seen;
  };
  EXPECT_LT(rowNames(*host).size(), kRooms);
  const auto byFalls = scrollThrough();
  EXPECT_EQ(byFalls.size(), kRooms);
  EXPECT_EQ(std::set<std::string>(byFalls.begin(), byFalls.end()).size(), kRooms);

  adj->set_value(0);
  pump();
  ui::test::press(find<Gtk::Widget>(*host, "roomStatisticsHeader:room"));
  pump();
  const auto byName = scrollThrough();
  EXPECT_EQ(byName.size(), kRooms);
  EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end()));
  EXPECT_EQ(std::set<std::string>(byName.begin(), byName.end()), std::set<std::string>(byFalls.begin(), byFalls.end()));
}

}  // namespace
}  // namespace tevra::insights
