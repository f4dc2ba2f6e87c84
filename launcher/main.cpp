#include <glib.h>

#include "launcher/run_main.h"

namespace {
// GLib's slice allocator keeps per-thread magazines and never gives their pages back: about 8 MB of the kiosk's
// heap at any scale (docs/performance.md). Slices must come from malloc before the first one
// is made, and GLib's own constructors make some, so this runs from the program's preinit array, before any
// library's constructor. It only sets GLib's configuration; GLib 2.76 and later do the same by default (and
// deprecate the call).
void slicesFromMalloc(int, char**, char**) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_slice_set_config(G_SLICE_CONFIG_ALWAYS_MALLOC, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}
[[gnu::used, gnu::section(".preinit_array")]] void (*const kSlicesFromMalloc)(int, char**, char**) = slicesFromMalloc;
}  // namespace

int main(int argc, char** argv) { return launcher::runMain(argc, argv); }
