// The statistics screen at a large customer's scale (scripts/bench admin): "tilleuls" at 2,000 rooms in 10 care
// units with 20,000 alerts on the in-process demonstration server, its administrator signed in on the broker,
// the real fleet, alert filter and statistics stores, the screen on a window at 1280 x 800. Virtual time
// passes at once (the store's 2 s deferral and the repository's 2 s after the core's answer are fixed waits of
// the load, not work), so what is timed is the loop's work: from the screen's creation to the tiles showing
// the server's totals and to the room table complete, the longest single loop turn (a frame cannot come
// sooner: the target is no turn over 100 ms), and the in-process server's own turn answering the statistics
// request, measured apart since a real server does that work elsewhere; the resident memory the screen took
// and the rows of widgets its room table holds; then the page's scroll bar dragged to the table's end, frame by
// frame.
// Run: xvfb-run -a build-release/bench/statistics_screen
#include "tevra/presentation/features/insights/statistics_screen/statistics_screen.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/demo/demo_scale.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/insights/statistics_screen/statistics_widgets.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository_impl.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/statistics/fetch_statistics_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::insights {
namespace {

using Clock = std::chrono::steady_clock;
using ui::test::findAll;

constexpr int kRooms = 2000;
constexpr int kUnits = 10;
constexpr int kAlerts = 20000;

// The process's resident memory, MB.
double rssMb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
  std::fclose(f);
  return kb / 1024;
}

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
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

class StatisticsScreenScale : public tevra::admin::test::AdminDemoTest {
 protected:
  void configureServer(tevra::demo::DemoServerOptions& o) override { now_ = o.nowMicros.value_or(0); }

  void SetUp() override {
    AdminDemoTest::SetUp();
    tevra::demo::applyScale(
        server->state(),
        {.careUnits = kUnits, .roomsPerUnit = kRooms / kUnits, .alerts = kAlerts, .users = 0, .nowMicros = now_});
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
    window->set_default_size(1280, 800);
    window->add(*host);
    window->show_all();
  }

  void TearDown() override {
    StatisticsTooltipManager::removeAllTooltips();
    if (host) host->setContent(nullptr);
    statistics.reset();
    filters.reset();
    AdminDemoTest::TearDown();
  }

  // One loop turn, or the tasks of ours due at this instant, or those at the next deadline (virtual time
  // moves on only when nothing is due now), timed. A turn in which the in-process server answered a request is
  // the server's work, counted apart: a real server does it elsewhere.
  enum class Step { loop, due, next, none };
  Step turn() {
    const std::size_t before = server->brokerServer().requests().size() + server->openapiServer().requests().size();
    const auto start = Clock::now();
    Step step = Step::none;
    if (g_main_context_iteration(nullptr, FALSE))
      step = Step::loop;
    else if (scheduler_.runUntilIdle() > 0)
      step = Step::due;
    else if (scheduler_.advanceToNext())
      step = Step::next;
    const double ms = msBetween(start, Clock::now());
    if (server->brokerServer().requests().size() + server->openapiServer().requests().size() != before) {
      serverMs_ += ms;
      return step;
    }
    if (ms > 10 && std::getenv("BENCH_TRACE"))
      std::fprintf(stderr, "turn %.1f ms at virtual %lld ms (%d), loading %d starting %d rows %zu\n", ms,
                   static_cast<long long>(scheduler_.elapsedMs()), static_cast<int>(step), statistics->isLoading(),
                   statistics->isStarting(), shownRows());
    if (ms > longest_) longest_ = ms;
    if (ms > 100) ++over100_;
    return step;
  }

  std::size_t shownRows() {
    auto all = findAll(*host, "roomStatisticsRow");
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [](Gtk::Widget* w) { return w->is_visible(); }));
  }

  std::int64_t now_ = 0;
  std::int64_t tilesVirtual_ = 0;
  double longest_ = 0, serverMs_ = 0;
  int over100_ = 0;
  std::shared_ptr<ulvi::AlertFilterStore> filters;
  std::shared_ptr<ulvi::StatisticsStore> statistics;
};

TEST_F(StatisticsScreenScale, FirstTilesAndFrameGaps) {
  // The window's frames: the first one painted after the screen exists shows its tiles (in their loading look).
  struct Frames {
    int painted = 0;
  } frames;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window->gobj()));
  ASSERT_NE(clock, nullptr);
  const gulong painted =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](Frames* f) { ++f->painted; }), &frames);
  const double rssBefore = rssMb();
  const auto start = Clock::now();
  host->setContent(makeStatisticsScreenBody());
  const int framesBefore = frames.painted;
  std::optional<double> firstFrameMs, tilesMs, tableMs;
  std::int64_t tilesVirtual = 0;
  const auto tilesShown = [&] {
    if (statistics->isLoading() || statistics->isStarting()) return false;
    const auto values = findAll(*host, "statisticsInfoValue");
    return !values.empty() && static_cast<Gtk::Label*>(values.front())->get_text() != "0";
  };
  for (int i = 0; i < 5'000'000 && !tableMs; ++i) {
    const Step step = turn();
    if (!firstFrameMs && frames.painted > framesBefore && !findAll(*host, "statisticsDetections").empty())
      firstFrameMs = msBetween(start, Clock::now()) - serverMs_;
    if (!tilesMs && tilesShown()) {
      tilesMs = msBetween(start, Clock::now()) - serverMs_;
      tilesVirtual = scheduler_.elapsedMs();
    }
    if (step == Step::none) scheduler_.advance(std::chrono::milliseconds(10));
    // The table is complete once the tiles have their figures and a second passes with no row to come.
    if (tilesMs && step != Step::loop && step != Step::due && scheduler_.elapsedMs() > tilesVirtual + 1000)
      tableMs = msBetween(start, Clock::now()) - serverMs_;
  }
  g_signal_handler_disconnect(clock, painted);
  ASSERT_TRUE(firstFrameMs) << "no frame painted";
  ASSERT_TRUE(tilesMs) << "the tiles never showed the server's totals";
  ASSERT_TRUE(tableMs);
  std::printf(
      "figure: statistics screen, %d rooms / %d alerts: the first frame with the tiles after %.0f ms "
      "(target <= 1,000 ms)\n",
      kRooms, kAlerts, *firstFrameMs);
  std::printf(
      "figure: statistics screen: the server's figures on the tiles after %.0f ms of the loop's work beside "
      "the load's fixed waits, %lld ms (the 2 s deferral, the 2 s after the core's answer)\n",
      *tilesMs, static_cast<long long>(tilesVirtual));
  std::printf(
      "figure: statistics screen: the room table complete after %.0f ms of the loop's work, %zu rows of widgets "
      "for %d rooms; resident memory +%.0f MB from opening to there\n",
      *tableMs, shownRows(), kRooms, rssMb() - rssBefore);
  std::printf(
      "figure: statistics screen: the longest loop turn %.1f ms, %d over 100 ms (target: none over 100 ms); "
      "the in-process server's answers %.0f ms apart\n",
      longest_, over100_, serverMs_);

  // The page's scroll bar dragged from the top to the end of the room table over 240 frames, a frame's move on
  // the window's frame clock: the gaps between painted frames.
  Gtk::Widget* w = findAll(*host, "roomStatisticsTable").front();
  while (w && !dynamic_cast<Gtk::ScrolledWindow*>(w)) w = w->get_parent();
  ASSERT_NE(w, nullptr);
  struct Drag {
    Glib::RefPtr<Gtk::Adjustment> adj;
    double step = 0;
    int moved = 0;
    std::vector<Clock::time_point> painted;
  } drag;
  drag.adj = static_cast<Gtk::ScrolledWindow*>(w)->get_vadjustment();
  constexpr int kFrames = 240;
  drag.step = (drag.adj->get_upper() - drag.adj->get_page_size()) / kFrames;
  const gulong paintedDrag = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](Drag* d) { d->painted.push_back(Clock::now()); }), &drag);
  const guint tick = gtk_widget_add_tick_callback(
      GTK_WIDGET(window->gobj()),
      +[](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
        auto* d = static_cast<Drag*>(data);
        if (d->moved < kFrames) d->adj->set_value(d->step * ++d->moved);
        return G_SOURCE_CONTINUE;
      },
      &drag, nullptr);
  while (drag.moved < kFrames || drag.painted.size() < kFrames + 1u) {
    g_main_context_iteration(nullptr, TRUE);
    scheduler_.runUntilIdle();
  }
  gtk_widget_remove_tick_callback(GTK_WIDGET(window->gobj()), tick);
  g_signal_handler_disconnect(clock, paintedDrag);
  std::vector<double> gaps;
  for (std::size_t i = 1; i < drag.painted.size(); ++i) gaps.push_back(msBetween(drag.painted[i - 1], drag.painted[i]));
  double total = 0;
  for (double g : gaps) total += g;
  std::sort(gaps.begin(), gaps.end());
  std::printf(
      "figure: statistics screen: the page's scroll bar dragged to the room table's end over %d frames: %.1f "
      "frames a second, median %.1f ms between frames, the longest %.1f ms; %zu rows of widgets\n",
      kFrames, 1000.0 * static_cast<double>(gaps.size()) / total, gaps[gaps.size() / 2], gaps.back(), shownRows());
}

}  // namespace
}  // namespace tevra::insights
