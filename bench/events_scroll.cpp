// The events list dragged by its scroll bar at a large customer's scale (scripts/bench admin): 100,000 alerts
// over 2,000 rooms in 100 care units, the real alert, filter and fleet stores, the events screen on a window of
// 1920 x 1080. A person dragging the slider moves the list by a page or more between frames, so each frame
// shows rows never shown before. The drag is the vertical adjustment moved from the top to the bottom over
// kFrames steps, one a frame on the window's frame clock (where the pointer's motion lands too); what is timed
// is the gap between painted frames. The wheel's case (a few rows a frame) follows as its anchor.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build-release/bench/events_scroll [alerts]
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/features/insights/events_screen/events_screen.h"
#include "ulvi_common/presentation/ui/lazy_list.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRooms = 2000;
constexpr int kRoomsPerUnit = 20;
constexpr int kFrames = 240;

struct Drag {
  Glib::RefPtr<Gtk::Adjustment> adj;
  double from = 0, step = 0;
  int moved = 0, frames = 0;
  std::vector<Clock::time_point> painted;
};

struct Gaps {
  double fps = 0, median = 0, longest = 0;
};

Gaps gapsOf(const std::vector<Clock::time_point>& at) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < at.size(); ++i)
    gaps.push_back(std::chrono::duration<double, std::milli>(at[i] - at[i - 1]).count());
  if (gaps.empty()) return {};
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  double total = 0;
  for (double g : gaps) total += g;
  return {.fps = 1000.0 * static_cast<double>(gaps.size()) / total,
          .median = sorted[sorted.size() / 2],
          .longest = sorted.back()};
}

// Moves the adjustment by `step` a frame for `frames` frames from `from`, and gives the painted frames' gaps.
Gaps drag(Gtk::Window& window, ulvi::test::AlertWorld& world, Glib::RefPtr<Gtk::Adjustment> adj, double from,
          double step, int frames) {
  Drag d{.adj = adj, .from = from, .step = step, .frames = frames};
  adj->set_value(from);
  ui::test::flush();
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  const gulong painted = g_signal_connect_swapped(clock, "after-paint",
                                                  G_CALLBACK(+[](Drag* d) { d->painted.push_back(Clock::now()); }), &d);
  const guint tick = gtk_widget_add_tick_callback(
      GTK_WIDGET(window.gobj()),
      +[](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
        auto* d = static_cast<Drag*>(data);
        if (d->moved >= d->frames) return G_SOURCE_CONTINUE;
        ++d->moved;
        d->adj->set_value(d->from + d->step * d->moved);
        return G_SOURCE_CONTINUE;
      },
      &d, nullptr);
  // The frame after the last move is the last one timed.
  while (d.moved < frames || d.painted.size() < static_cast<std::size_t>(frames) + 1) {
    g_main_context_iteration(nullptr, TRUE);
    world.settle();
  }
  gtk_widget_remove_tick_callback(GTK_WIDGET(window.gobj()), tick);
  g_signal_handler_disconnect(clock, painted);
  // The frames painted from the first move on.
  return gapsOf(d.painted);
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "events_scroll: no display (run under xvfb-run -a); nothing measured\n");
    return 1;
  }
  const int alerts = argc > 1 ? std::atoi(argv[1]) : 100'000;
  Gtk::Main::init_gtkmm_internals();
  ui::loadStyles();  // the production look
  ulvi::test::AlertWorld world;
  auto org = world.org("care", true);
  std::vector<std::string> units;
  for (int u = 0; u < kRooms / kRoomsPerUnit; ++u) {
    units.push_back("Unit " + std::to_string(u));
    auto unit = world.roomset(*org, "u" + std::to_string(u), units.back());
    for (int r = 0; r < kRoomsPerUnit; ++r)
      world.room(*org, unit.get(), "room-" + std::to_string(u * kRoomsPerUnit + r), r);
  }
  world.fleet->setCurrentOrganization(org);
  world.settle();
  world.filters->resetDefaultFilters();
  world.filters->setDateRange(std::nullopt);
  world.locator.registerSingleton<ulvi::AlertStore>(world.alerts);
  world.locator.registerSingleton<ulvi::AlertFilterStore>(world.filters);

  // An alert every 2 minutes back from now, spread over the rooms; every tenth with a video.
  std::vector<std::shared_ptr<ulvi::ObservableAlert>> batch;
  batch.reserve(static_cast<std::size_t>(alerts));
  const auto now = world.clock.now();
  const ulvi::AlertType types[] = {ulvi::AlertType::fall, ulvi::AlertType::fall, ulvi::AlertType::fall};
  for (int i = 0; i < alerts; ++i) {
    const int room = (i * 7919) % kRooms;
    batch.push_back(ulvi::test::AlertWorld::alert({.id = "a" + std::to_string(i),
                                                   .type = types[i % 3],
                                                   .at = now - std::chrono::minutes(2 * i),
                                                   .roomset = units[static_cast<std::size_t>(room / kRoomsPerUnit)],
                                                   .room = "room-" + std::to_string(room),
                                                   .org = "care"}));
  }
  world.alerts->updateAlertsFromSP(batch);
  world.settle();

  ui::PanelController panel;
  Gtk::Window window;
  ui::OverlayHost host(panel, world.scheduler);
  window.add(host);
  window.set_default_size(1920, 1080);
  tevra::insights::EventsScreenOptions options;
  options.width = 1920;
  auto page = tevra::insights::makeEventsScreenBody(std::move(options));
  auto& screen = *page;
  host.setContent(std::move(page));
  window.show_all();
  for (int i = 0; i < 10; ++i) {
    world.settle();
    ui::test::flush();
  }
  auto& list = ui::test::find<ui::LazyList>(screen, "eventsList");
  const auto adj = list.get_vadjustment();
  const double range = adj->get_upper() - adj->get_page_size();
  std::printf("events list: %zu alerts listed, %zu entries, %.0f px of content, a page of %.0f px\n",
              world.alerts->filteredAlerts().size(), list.size(), adj->get_upper(), adj->get_page_size());
  if (list.size() == 0 || range <= 0) {
    std::fprintf(stderr, "events_scroll: the list is empty; nothing measured\n");
    return 1;
  }

  const auto dragged = drag(window, world, adj, 0, range / kFrames, kFrames);
  std::printf(
      "figure: events list, %d alerts: the scroll bar dragged top to bottom over %d frames: %.1f frames a second, "
      "median %.1f ms between frames, the longest %.1f ms (target >= 30 frames a second)\n",
      alerts, kFrames, dragged.fps, dragged.median, dragged.longest);
  // The wheel: three rows' worth a frame, from the middle.
  const auto wheel = drag(window, world, adj, range / 2, 3 * 64.0, kFrames / 2);
  std::printf(
      "figure: events list, the anchor: the wheel's steps (192 px a frame): %.1f frames a second, median %.1f ms, "
      "the longest %.1f ms; live entry widgets after the drag: %zu\n",
      wheel.fps, wheel.median, wheel.longest, list.liveWidgets());
  host.setContent(nullptr);
  window.remove();
  return 0;
}
