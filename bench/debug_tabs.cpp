// The debug overlay's Network table regrouped from 5,000 recorded endpoint keys (three servers, ids, UUIDs and
// tokens in the paths, several status codes), as the tab does at most twice a second under traffic (target: under
// 50 ms a regrouping); and, with a display (`xvfb-run -a build/bench/debug_tabs`), the Logging tab's frame at
// 1,000 rows while entries arrive at 50 a second: one entry delivered and the window laid out and drawn per 20 ms
// frame. A report only; nothing is asserted.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_service.h"
#include "ulvi_common/services/debug_overlay/store/network_tab_model.h"
#include "ulvi_common/utils/logger.h"

namespace {

// Measures two separate costs: regrouping a generated list of endpoint metrics, which needs no
// display, and painting a real GTK window each time a log line arrives. The second runs on two
// clocks: a manual scheduler carries the application's own work, and the GTK main loop does the
// painting, so each frame advances the first and then pumps the second. It is registered in main
// only when GTK can open a display. The overlay service is a shared instance, so the frame
// benchmark lends it sources that point at its own locals and takes them back before it returns.
std::vector<std::pair<std::string, ulvi::EndpointMetrics>> endpointKeys(int count) {
  const char* servers[] = {"http://127.0.0.1:40617", "http://127.0.0.1:33703", "https://api.example"};
  const char* methods[] = {"GET", "POST", "PUT"};
  std::vector<std::pair<std::string, ulvi::EndpointMetrics>> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string path;
    switch (i % 4) {
      case 0:
        path = "/rooms/" + std::to_string(i);
        break;
      case 1:
        path = "/roomsets/" + std::to_string(1000 + i) + "e4567-e89b-12d3-a456-426614174000/rooms";
        break;
      case 2:
        // These keys repeat on purpose: method, server and number come round every 84 entries, so
        // the 1,250 polling entries among 5,000 hold only 21 different keys. The vector keeps the
        // duplicates.
        path = "/short-polling/" + std::to_string(i % 7);
        break;
      default:
        path = "/statistics/org-" + std::to_string(i % 50) + "/abcdefghijklmnopqrstu" + std::to_string(i);
        break;
    }
    ulvi::EndpointMetrics m;
    m.requestCount = 1 + i % 9;
    m.errorCount = i % 13 == 0 ? 1 : 0;
    m.bytesUp = 120 * m.requestCount;
    m.bytesDown = 2400 * m.requestCount;
    m.statusCodes = {{i % 13 == 0 ? 500 : 200, m.requestCount}};
    out.emplace_back(std::string(methods[i % 3]) + " " + servers[i % 3] + path, std::move(m));
  }
  return out;
}

void RegroupEndpoints(benchmark::State& state) {
  const auto keys = endpointKeys(static_cast<int>(state.range(0)));
  std::size_t paths = 0;
  for (auto _ : state) {
    auto grouped = ulvi::debug_overlay::organizeDataByApiEndpoint(keys);
    // Reset on each pass, so the counter shows the paths of one regrouping and not a sum over the
    // iterations.
    paths = 0;
    for (const auto& endpoint : grouped) {
      benchmark::DoNotOptimize(ulvi::debug_overlay::metricsOf(endpoint, std::chrono::minutes(10)));
      paths += endpoint.paths.size();
    }
    benchmark::DoNotOptimize(grouped);
  }
  state.counters["paths"] = static_cast<double>(paths);
}
BENCHMARK(RegroupEndpoints)->Arg(5000)->Unit(benchmark::kMillisecond);

// Handles what is already queued and returns without waiting for more.
void drainGtk() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Searches depth first, the root included, and gives null when no widget has the name. GTK's
// forall cannot be stopped early, so once a match is found the remaining children are skipped by
// the check inside.
Gtk::Widget* namedWidget(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return &root;
  Gtk::Widget* found = nullptr;
  if (auto* c = dynamic_cast<Gtk::Container*>(&root))
    c->forall([&](Gtk::Widget& child) {
      if (!found) found = namedWidget(child, name);
    });
  return found;
}

void LoggingTabFrame(benchmark::State& state) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  ulvi::Logger logger{scheduler};
  for (int i = 0; i < 1000; ++i) logger.alwaysError("initial line " + std::to_string(i));
  // Delivers the 1,000 lines before the overlay exists, so their cost stays out of the timed loop.
  scheduler.runUntilIdle();
  ui::PanelController panel;
  Gtk::Window window;
  window.set_default_size(1280, 800);
  ui::OverlayHost host(panel, scheduler);
  host.setContent(std::make_unique<Gtk::Label>("page"));
  window.add(host);
  window.show_all();
  auto admin = std::make_shared<ulvi::User>(ulvi::User::fromJson(base::json::Json{{"username", "b"}, {"role", 5}}));
  auto& service = ulvi::debug_overlay::ModularDebugOverlayService::instance();
  service.setSources([&] {
    ulvi::debug_overlay::DebugOverlaySources s;
    s.user = [admin] { return admin; };
    s.isLoggedIn = [] { return true; };
    s.isLinuxKiosk = [] { return false; };
    s.access.user = s.user;
    s.fleetCacheStats = []() -> base::async::Task<base::json::Json> { co_return base::json::Json::object(); };
    s.clearAlertCaches = []() -> base::async::Task<void> { co_return; };
    s.logger = &logger;
    return s;
  });
  service.showDebugOverlay(host);
  if (auto* tab = dynamic_cast<Gtk::Button*>(namedWidget(host, "debugOverlayTabLogging"))) tab->clicked();
  // Advancing by zero runs what is due now without moving the time; the queued GTK events follow,
  // so opening the tab is not charged to the first frame.
  scheduler.advance(base::async::Millis(0));
  drainGtk();
  // A frame ends when the window's frame clock has painted.
  bool painted = false;
  // A widget has a frame clock only once it is realized, so this has to come after the window is
  // shown.
  auto* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  const auto handler =
      g_signal_connect(clock, "after-paint",
                       G_CALLBACK(+[](GdkFrameClock*, gpointer flag) { *static_cast<bool*>(flag) = true; }), &painted);
  int line = 0;
  for (auto _ : state) {
    logger.alwaysError("arriving line " + std::to_string(line++));
    scheduler.advance(base::async::Millis(20));
    // Cleared after the line is delivered and just before the redraw is requested, so only a later
    // paint ends the wait. The request also guarantees a paint to wait for, as the loop below
    // blocks until one comes.
    painted = false;
    window.queue_draw();
    while (!painted) gtk_main_iteration_do(TRUE);
  }
  // The handler writes to a local flag, so it must be gone before this function returns.
  g_signal_handler_disconnect(clock, handler);
  service.hideDebugOverlay();
  scheduler.advance(base::async::Millis(0));
  // The sources point at the local logger, and the service outlives this function.
  service.setSources({});
  window.remove();
}

}  // namespace

int main(int argc, char** argv) {
  // Gives false without a display instead of ending the program, so the regrouping can still run.
  // It also takes GTK's own options out of the arguments before the benchmark library parses them.
  const bool display = gtk_init_check(&argc, &argv);
  if (display) {
    // GTK was started through its C interface, so gtkmm's wrappers have to be set up separately
    // before a gtkmm widget is made.
    Gtk::Main::init_gtkmm_internals();
    // Real time is used because a frame is partly spent blocked in the main loop, which CPU time
    // would not show.
    benchmark::RegisterBenchmark("LoggingTabFrame", LoggingTabFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
  } else {
    std::fprintf(stderr, "debug_tabs: no display, the Logging tab's frame is not measured (run under xvfb-run -a)\n");
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
