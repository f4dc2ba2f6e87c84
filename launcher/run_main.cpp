#include "launcher/run_main.h"

#include <gio/gio.h>
#include <glib.h>
#include <malloc.h>

#include <string_view>

#include "base/sys/log_line.h"
#include "launcher/command_line.h"
#include "launcher/my_application.h"

namespace launcher {
namespace {
double nowSeconds() { return static_cast<double>(g_get_real_time()) / 1000000.0; }

// The launcher's printed lines are log lines like the application's: standard output, or the journal with a
// priority when that is where standard output goes.
void printAsLogLine(const gchar* text) {
  std::string_view line(text);
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  base::sys::writeLogLine(base::sys::LogPriority::kInfo, line);
}

// The accessibility bus, asked of the session bus while its address is still known: once it is removed, the
// accessibility bridge finds its bus only through AT_SPI_BUS_ADDRESS or the X root window's AT_SPI_BUS property,
// which sessions started by dbus-launch or dbus-run-session, remote desktops and kiosk sessions without a user
// manager often lack, and no screen reader would see the program.
void keepAccessibilityBus() {
  if (g_getenv("AT_SPI_BUS_ADDRESS") || g_strcmp0(g_getenv("NO_AT_BRIDGE"), "1") == 0) return;
  const gchar* session = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!session || !*session || g_str_has_prefix(session, "disabled:")) return;
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      session,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!bus) {
    g_print("Accessibility bus: session bus unreachable (%s)\n", error->message);
    g_error_free(error);
    return;
  }
  // The bus starts its launcher when none runs yet, as the bridge's own lookup would.
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
  if (reply) {
    const gchar* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    if (address && *address) g_setenv("AT_SPI_BUS_ADDRESS", address, TRUE);
    g_variant_unref(reply);
  } else {
    g_print("Accessibility bus: no address from the session bus (%s)\n", error->message);
    g_error_free(error);
  }
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
}
}  // namespace

int runMain(int argc, char** argv) {
  // One malloc arena for every thread, set before any thread starts: the fleet's answers are decoded on a worker,
  // and the records kept from them held pages of that worker's arena that the decode's transient data had used and
  // that the loop's allocations could not reuse (2,000 rooms: anonymous RSS 65.5–72.0 MB with glibc's default of
  // one arena per thread, 59.1–61.7 MB with one; docs/performance.md).
  mallopt(M_ARENA_MAX, 1);
  // Unless a caller (a test) reads the lines itself.
  if (GPrintFunc previous = g_set_print_handler(printAsLogLine)) g_set_print_handler(previous);
  // --help, --version and a refused command line answer alone, before any start-up line.
  if (const auto status = answerWithoutRunning(parseCommandLine(argv))) return *status;
  const double t0 = nowSeconds();
  const bool timing = timingLinesEnabled();
  if (timing) g_print("[STARTUP %.3f] main() started\n", 0.0);
  if (timing) g_print("[STARTUP %.3f] Disabling D-Bus session bus for kiosk...\n", nowSeconds() - t0);
  keepAccessibilityBus();
  // On every machine, before GTK or the engine start.
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Without an address and without the user's bus socket, registering the application autolaunched a session bus
  // (dbus-launch and a dbus-daemon that outlived every run): an address naming no transport starts nothing.
  const gchar* runtimeDir = g_getenv("XDG_RUNTIME_DIR");
  gchar* userBus = runtimeDir ? g_build_filename(runtimeDir, "bus", nullptr) : nullptr;
  if (!userBus || !g_file_test(userBus, G_FILE_TEST_EXISTS)) g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
  g_free(userBus);
  // The window draws nothing with GL: GDK's GL probe cost 150 ms at start and 47 MiB of driver mappings.
  g_setenv("GDK_GL", "disable", FALSE);
  if (timing) g_print("[STARTUP %.3f] D-Bus session bus disabled\n", nowSeconds() - t0);

  double t = nowSeconds();
  MyApplication* app = my_application_new();
  if (timing) g_print("[STARTUP %.3f] my_application_new() completed (+%.3fs)\n", nowSeconds() - t0, nowSeconds() - t);

  t = nowSeconds();
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  if (timing) g_print("[STARTUP %.3f] g_application_run() completed (+%.3fs)\n", nowSeconds() - t0, nowSeconds() - t);

  g_object_unref(app);
  return status;
}

}  // namespace launcher
