#include "tests/support/private_session_bus.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace tevra::test {
namespace {

namespace fs = std::filesystem;

struct Bus {
  fs::path runtimeDir;
  GSubprocess* daemon = nullptr;
  std::string address;
};

Bus& bus() {
  static Bus b;
  return b;
}

}  // namespace

bool PrivateSessionBus::prepareEnvironment(const std::string& tag) {
  bus().runtimeDir = fs::temp_directory_path() / (tag + "-" + std::to_string(getpid()));
  g_setenv("XDG_RUNTIME_DIR", bus().runtimeDir.c_str(), TRUE);
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  return true;
}

bool PrivateSessionBus::start() {
  auto& b = bus();
  if (b.daemon) return true;
  gchar* program = g_find_program_in_path("dbus-daemon");
  if (!program) return false;
  g_free(program);
  fs::create_directories(b.runtimeDir);
  ::chmod(b.runtimeDir.c_str(), 0700);
  const auto listen = "--address=unix:path=" + (b.runtimeDir / "bus").string();
  GError* error = nullptr;
  b.daemon =
      g_subprocess_new(GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), &error,
                       "dbus-daemon", "--session", listen.c_str(), "--nofork", "--print-address", nullptr);
  if (!b.daemon) {
    g_clear_error(&error);
    return false;
  }
  // The daemon prints its address once it listens.
  GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(b.daemon));
  gchar* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
  if (line) b.address = line;
  g_free(line);
  g_object_unref(out);
  return !b.address.empty();
}

void PrivateSessionBus::stop() {
  auto& b = bus();
  if (b.daemon) {
    g_subprocess_force_exit(b.daemon);
    g_subprocess_wait(b.daemon, nullptr, nullptr);
    g_clear_object(&b.daemon);
  }
  b.address.clear();
  std::error_code ec;
  if (!b.runtimeDir.empty()) fs::remove_all(b.runtimeDir, ec);
}

const std::string& PrivateSessionBus::address() { return bus().address; }
const std::filesystem::path& PrivateSessionBus::runtimeDir() { return bus().runtimeDir; }

}  // namespace tevra::test
