// The main of the test programs that draw widgets: a display (an Xvfb of their own when there is none), GTK,
// and detached-task failures turned into test failures. Listing the tests needs no display.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <vector>

#include "base/async/errors.h"
#include "tests/tevra/support/ui_test.h"

int main(int argc, char** argv) {
  std::vector<char*> original(argv, argv + argc);
  testing::InitGoogleTest(&argc, argv);
  if (!testing::GTEST_FLAG(list_tests)) {
    ui::test::ensureDisplay(static_cast<int>(original.size()), original.data());
    // The same conditions wherever the tests run.
    g_setenv("GDK_BACKEND", "x11", TRUE);
    g_setenv("GTK_THEME", "Adwaita", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    // A loaded X server can refuse a connection for a moment: try a few times before failing.
    bool open = gtk_init_check(&argc, &argv);
    for (int attempt = 1; !open && attempt < 10; ++attempt) {
      g_usleep(200'000);
      open = gtk_init_check(&argc, &argv);
    }
    if (!open) {
      std::fprintf(stderr, "cannot open the display\n");
      return 1;
    }
    Gtk::Main::init_gtkmm_internals();
  }
  base::async::setUnhandledErrorSink([](std::exception_ptr e) {
    ADD_FAILURE() << "a detached task or callback threw: " << base::async::describeError(e);
  });
  return RUN_ALL_TESTS();
}
