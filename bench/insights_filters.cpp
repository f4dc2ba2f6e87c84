// The insights filters at 2,000 rooms (the size of `demo_server --scale 2000`): opening the wide row's rooms
// list and one toggle in it, then opening the narrow sheet (a check row per room, each bound to the store) and
// one toggle there. Needs a display: `xvfb-run -a build/bench/insights_filters`.
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/features/insights/event_filters_view.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace {

// Must be a multiple of kRoomsPerUnit, as the division that gives the number of units drops a
// remainder: 2000 / 20 makes 100 units, with rooms room-0 to room-1999.
constexpr int kRooms = 2000;
constexpr int kRoomsPerUnit = 20;

// The flush is inside the measured span, so the figure includes the interface work the step left
// pending, not just its signal handlers. The steady clock keeps changes of the system time out of
// it.
double timeMs(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  ui::test::flush();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  // The order matters: GTK is only tried once DISPLAY is known to be set and not empty.
  // gtk_init_check reports a failure to open it, where gtk_init would end the program.
  if (!display || !*display || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "insights_filters: no display (run under xvfb-run -a); nothing measured\n");
    return 1;
  }
  // GTK was started through its C interface, with no Gtk::Main object, so gtkmm's own type
  // wrapping must be set up before the first widget is made.
  Gtk::Main::init_gtkmm_internals();
  ui::loadStyles();  // the production look
  ulvi::test::AlertWorld world;
  auto org = world.org("scale", true);
  for (int u = 0; u < kRooms / kRoomsPerUnit; ++u) {
    auto unit = world.roomset(*org, "u" + std::to_string(u), "Unit " + std::to_string(u));
    for (int r = 0; r < kRoomsPerUnit; ++r)
      world.room(*org, unit.get(), "room-" + std::to_string(u * kRoomsPerUnit + r), r);
  }
  world.fleet->setCurrentOrganization(org);
  world.settle();
  world.filters->resetDefaultFilters();
  std::printf("rooms offered: %zu\n", world.filters->allRooms().size());

  tevra::insights::EventFilterServices s;
  s.filters = world.filters;
  s.fleet = world.fleet;
  // Holds `world` by reference; it is declared before the services and the widgets, so it outlives
  // them.
  s.now = [&world] { return world.clock.now(); };
  s.keyboardHeight = [] { return 0.0; };
  ui::PanelController panel;
  Gtk::Window window;
  ui::OverlayHost host(panel, world.scheduler);
  window.add(host);
  window.set_default_size(1280, 800);
  host.setContent(tevra::insights::makeDropdownsSectionBodyWeb(tevra::insights::eventDatePresets(), {}, s));
  window.show_all();
  // Settles the first display before any timing, so its cost stays out of the first figure.
  ui::test::flush();

  auto& rooms = ui::test::find<Gtk::Button>(host, "filterRooms");
  std::printf("wide: open the rooms list   %8.1f ms\n", timeMs([&] { rooms.clicked(); }));
  // The item is looked up between the two timed steps, so the search through the widgets counts in
  // neither.
  auto& first = ui::test::find<Gtk::Button>(window, "filterRoomsItem:room-0");
  std::printf("wide: toggle one room       %8.1f ms\n", timeMs([&] { first.clicked(); }));
  // Untimed, and the last use of `rooms`: the content it belongs to is replaced below.
  rooms.clicked();

  window.resize(500, 800);
  host.setContent(tevra::insights::makeDropdownsSectionBodyMobile(tevra::insights::eventDatePresets(), s));
  window.show_all();
  ui::test::flush();
  auto& open = ui::test::find<Gtk::Button>(host, "filtersButton");
  std::printf("narrow: open the sheet      %8.1f ms\n", timeMs([&] { open.clicked(); }));
  auto& check = ui::test::find<Gtk::CheckButton>(host, "sheetRoom:room-1");
  // Inverts whatever state the check has, since setting the state it already holds would emit no
  // toggle and measure nothing.
  std::printf("narrow: toggle one room     %8.1f ms\n", timeMs([&] { check.set_active(!check.get_active()); }));
  window.remove();
  return 0;
}
