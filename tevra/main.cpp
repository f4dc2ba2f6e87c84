// The application library's entry: the engine calls tevra_app_main once, on the main loop.
#include <gtkmm/box.h>
#include <gtkmm/container.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "base/sys/machine_paths.h"
#include "engine/host.h"
#include "tevra/presentation/my_app/provisional_root_view.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace {

// Until the edition settings decide it, the kiosk presentation follows the same marker files as
// the launcher.
bool kioskMarkerPresent() {
  const auto& paths = base::sys::MachinePaths::current();
  std::error_code ec;
  return std::filesystem::exists(paths.resolve("/root/.karvo_serial"), ec) ||
         std::filesystem::exists(paths.inHome(".karvo_serial"), ec);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tevra_app_main(engine::Host* host) {
  if (!host || !host->container()) return 1;
  Gtk::Main::init_gtkmm_internals();
  ui::loadStyles();

  Gtk::Container* container = Glib::wrap(host->container());
  if (auto* window = dynamic_cast<Gtk::Window*>(container->get_toplevel())) {
    window->get_style_context()->add_class("tevra");
    ui::setKioskPresentation(*window, kioskMarkerPresent());
    ui::trackWidthClass(*window);
  }

  // The container owns the root from here on; the start-up sequence will replace it.
  auto root = tevra::presentation::my_app::makeProvisionalRootView();
  auto* widget = Gtk::manage(root.release());
  if (auto* box = dynamic_cast<Gtk::Box*>(container)) {
    box->pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
  } else {
    container->add(*widget);
  }
  widget->show();
  return 0;
}
