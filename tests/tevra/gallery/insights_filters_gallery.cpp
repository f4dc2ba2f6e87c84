// The insights filters to look at by hand until their screens exist: the statistics bar, the events head with
// its wide row, and the narrow row with its sheet open, over the alert fixture ("care" with its wing).
// `tevra_insights_gallery` shows them; `tevra_insights_gallery --shots DIR` writes a PNG of each and exits.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <cstring>
#include <filesystem>
#include <iostream>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/features/insights/event_filters_view.h"
#include "tevra/presentation/features/insights/loading_progress_bar.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace {

using namespace tevra::insights;

// Fills one window with the filter widgets over a single alert world, which main leaves open or
// saves as two pictures. showWide and showNarrow each replace the host's content and resize that
// same window, so only the latest view exists at a time. Both build on section, which varies with
// the width it is given. Members are built in the order written: care needs world, and host needs
// panel and the world's scheduler.
struct Gallery {
  ulvi::test::AlertWorld world;
  std::shared_ptr<ulvi::ObservableOrganization> care = world.careWithWing();
  ui::PanelController panel;
  Gtk::Window window;
  ui::OverlayHost host{panel, world.scheduler};

  Gallery() {
    window.get_style_context()->add_class("tevra");
    window.add(host);
  }

  EventFilterServices services() {
    EventFilterServices s;
    s.filters = world.filters;
    s.fleet = world.fleet;
    s.now = [this] { return world.clock.now(); };
    s.keyboardHeight = [] { return 0.0; };
    return s;
  }

  void showWide() {
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
    page->set_border_width(24);
    InsightsFiltersBarOptions bar;
    bar.datePresets = statisticsDatePresets();
    bar.rangeForLabel = [](const std::string& label) { return ulvi::DateRangeExtension::convertToRange(label); };
    // release() gives up the unique_ptr's ownership and Gtk::manage passes it to the page; with
    // get() the widget would be deleted twice.
    page->pack_start(*Gtk::manage(makeInsightsFiltersBar(std::move(bar), services()).release()), Gtk::PACK_SHRINK);
    // The width is a plain number, not read from the window, so it must stay equal to the resize
    // below.
    page->pack_start(*Gtk::manage(section(1280).release()), Gtk::PACK_SHRINK);
    host.setContent(std::move(page));
    window.resize(1280, 800);
    window.show_all();
  }

  void showNarrow() {
    host.setContent(section(500));
    window.resize(500, 800);
    window.show_all();
    // GTK handles the show and the resize first, so the click that opens the sheet meets a
    // laid-out window.
    ui::test::flush();
    ui::test::find<Gtk::Button>(host, "filtersButton").clicked();
  }

  std::unique_ptr<Gtk::Widget> section(double width) {
    DropdownsSectionOptions o;
    o.width = width;
    o.alerts = world.alerts;
    o.onEditCuration = [] {};
    o.toolbar.alerts = world.alerts;
    o.toolbar.width = width;
    o.toolbar.progress = [this] {
      LoadingProgressServices p;
      p.alerts = world.alerts;
      p.scheduler = &world.scheduler;
      return p;
    };
    o.clearCache = [](std::string) -> base::async::Task<void> { co_return; };
    return makeDropdownsSection(std::move(o), services());
  }
};

}  // namespace

int main(int argc, char** argv) {
  // This also takes GTK's own options out of argv, so the argc test below counts only what is
  // left.
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "cannot open the display\n";
    return 1;
  }
  // GTK was started through its C function, so gtkmm's type wrappers must be registered here,
  // before Gallery creates its first widget.
  Gtk::Main::init_gtkmm_internals();
  ui::loadStyles();
  Gallery gallery;
  gallery.showWide();
  if (argc == 3 && std::strcmp(argv[1], "--shots") == 0) {
    const std::filesystem::path folder = argv[2];
    int written = 0;
    ui::test::flush();
    written += ui::test::saveScreenshot(gallery.window, folder / "insights-filters-wide.png") ? 1 : 0;
    gallery.showNarrow();
    ui::test::flush();
    written += ui::test::saveScreenshot(gallery.window, folder / "insights-filters-narrow.png") ? 1 : 0;
    std::cout << written << " screenshots in " << folder << "\n";
    // One failed picture is enough for exit code 1, though the other is still attempted.
    return written == 2 ? 0 : 1;
  }
  // Closing the window only hides it; without this handler gtk_main would never return.
  gallery.window.signal_hide().connect([] { gtk_main_quit(); });
  gtk_main();
  return 0;
}
