// The gallery of shared UI elements: `tevra_ui_gallery` shows it; `tevra_ui_gallery --shots DIR` writes
// screenshots of it into DIR and exits.
#include <gtkmm/application.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <cstring>
#include <iostream>

#include "base/async/scheduler.h"
#include "tests/tevra/gallery/gallery.h"
#include "ulvi_common/presentation/ui/styles.h"

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "cannot open the display\n";
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  ui::loadStyles();
  ui::gallery::Gallery gallery(base::async::Scheduler::current());
  if (argc == 3 && std::strcmp(argv[1], "--shots") == 0) {
    const int n = gallery.shoot(argv[2]);
    std::cout << n << " screenshots in " << argv[2] << "\n";
    return n == 4 ? 0 : 1;
  }
  gallery.window().signal_hide().connect([] { gtk_main_quit(); });
  gtk_main();
  return 0;
}
