/*
 * Builds a private message bus with a mock BlueZ on it, starts the plug-in's native side and the
 * application's platform over one messenger, and takes it all down again. The constructor works in
 * stages and returns early with a reason when one fails, so the destructor has to cope with a
 * half-built world. A link runs from the connector, which lists the far end of every socketpair,
 * to a sensor object that reads that end line by line on the GLib loop. The mock is steered
 * through one blocking helper that turns a D-Bus error into an exception.
 */
#include "tests/plugins/bluetooth/bluez_fixture.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "base/async/scheduler.h"
#include "karvo_bluetooth/method_channel_karvo_bluetooth.h"
#include "karvo_bluetooth/print.h"
#include "plugins/karvo_bluetooth_plugin.h"
#include "tests/support/drive.h"

namespace tevra::test {

// The watch holds this object's address, so the sensor must stay where it was built until close()
// has removed the watch.
SocketSensor::SocketSensor(int fd, std::string secret) : fd_(fd), secret_(std::move(secret)) {
  watch_ = g_unix_fd_add(
      fd_, GIOCondition(G_IO_IN | G_IO_HUP),
      [](gint fd, GIOCondition condition, gpointer self) -> gboolean { return onReadable(fd, condition, self); }, this);
}
SocketSensor::~SocketSensor() { close(); }
// Can run twice, once by an explicit call and once from the destructor: the reset values make the
// second pass do nothing. The watch goes before the descriptor, so the loop does not poll a closed
// number.
void SocketSensor::close() {
  if (watch_) g_source_remove(watch_);
  watch_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
void SocketSensor::send(const std::string& text) {
  // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
  // would end the test program. A short write counts as a failure too.
  if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
    ADD_FAILURE() << "the sensor end could not write";
}
int SocketSensor::onReadable(int fd, unsigned, void* data) {
  auto* self = static_cast<SocketSensor*>(data);
  char buf[4096];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  // End of stream or a read error. Returning G_SOURCE_REMOVE makes GLib destroy the source, so the
  // id is cleared first; otherwise close() would remove a source that is gone.
  if (n <= 0) {
    self->watch_ = 0;
    return G_SOURCE_REMOVE;
  }
  // A stream keeps no message borders: one read may hold half a line or several. The loop takes
  // out the complete lines and leaves an unfinished tail for the next read.
  self->pending_.append(buf, static_cast<std::size_t>(n));
  for (auto at = self->pending_.find('\n'); at != std::string::npos; at = self->pending_.find('\n')) {
    std::string line = self->pending_.substr(0, at);
    self->pending_.erase(0, at + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Recorded before it is matched, so lines that get no answer show up in lines() as well.
    self->lines_.push_back(line);
    if (line == "auth=" + self->secret_) {
      self->send("ready\r\n");
    } else if (line == "ifaces") {
      // The reply ends in "!!END" and has no line break; the client has to cut the value out
      // between "ifaces=" and that mark.
      self->send(R"(ifaces=["eth0","wlan0"]!!END)");
    }
  }
  return G_SOURCE_CONTINUE;
}

base::async::Task<int> SocketpairConnector::connect(std::string address) {
  int sv[2];
  // The flags hold for both ends. Non-blocking, because the ends are read on the loop;
  // close-on-exec, because a copy inherited by a child process would keep the link open after the
  // test closes its end.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv) != 0)
    throw std::runtime_error("socketpair failed");
  if (!greeting.empty() && ::send(sv[1], greeting.data(), greeting.size(), MSG_NOSIGNAL) < 0)
    throw std::runtime_error("greeting not written");
  // The two lists grow together, so the same index in both describes one link.
  peers.push_back(sv[1]);
  addresses.push_back(address);
  co_return sv[0];
}

namespace {

void ownerAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) { *static_cast<bool*>(data) = true; }

}  // namespace

BluezWorld::BluezWorld() {
  // Looks for the very interpreter and template that are started below, so a machine without them
  // skips the tests instead of failing them.
  if (!std::filesystem::exists("/usr/bin/python3") ||
      !std::filesystem::exists("/usr/lib/python3/dist-packages/dbusmock/templates/bluez5.py")) {
    whyNot_ = "python3-dbusmock is not installed";
    return;
  }
  gchar* daemon = g_find_program_in_path("dbus-daemon");
  const bool haveDaemon = daemon != nullptr;
  g_free(daemon);
  if (!haveDaemon) {
    whyNot_ = "dbus-daemon is not installed";
    return;
  }
  bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus_);
  const std::string address = g_test_dbus_get_bus_address(bus_);
  // Must be set before the mock is started: the child inherits the environment, and its "--system"
  // option then leads to the private bus rather than the machine's own.
  g_setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), TRUE);
  GError* error = nullptr;
  conn_ = g_dbus_connection_new_for_address_sync(address.c_str(),
                                                 GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                 nullptr, nullptr, &error);
  if (!conn_) {
    whyNot_ = std::string("private bus: ") + error->message;
    g_error_free(error);
    return;
  }
  bool appeared = false;
  // The callback writes to a local variable, so each way out of the constructor from here on drops
  // the watch first.
  const guint watch = g_bus_watch_name_on_connection(conn_, "org.bluez", G_BUS_NAME_WATCHER_FLAGS_NONE, &ownerAppeared,
                                                     nullptr, &appeared, nullptr);
  // Debian's interpreter, where the package installs the module.
  mock_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE, &error, "/usr/bin/python3", "-m", "dbusmock", "--system",
                           "--template", "bluez5", nullptr);
  if (!mock_) {
    whyNot_ = std::string("dbusmock: ") + error->message;
    g_error_free(error);
    g_bus_unwatch_name(watch);
    return;
  }
  const bool up = pumpGlib([&] { return appeared; }, base::async::Millis(60000));
  g_bus_unwatch_name(watch);
  if (!up) {
    whyNot_ = "the mock BlueZ did not come up";
    return;
  }

  // The sink captures this object; the destructor replaces it before the printed lines are
  // destroyed.
  karvo_bluetooth::setPrintSink([this](std::string_view line) { printed.emplace_back(line); });
  messenger = std::make_unique<engine::Messenger>(scheduler);
  plugins::KarvoBluetoothOptions options;
  GDBusConnection* conn = conn_;
  // Each call hands out a reference of its own, so the fixture's reference stays untouched until
  // the destructor drops it.
  options.bus = [conn]() -> base::async::Task<GDBusConnection*> { co_return G_DBUS_CONNECTION(g_object_ref(conn)); };
  options.connector = connector;
  options.hasRfcomm = [] { return true; };
  native = plugins::startKarvoBluetoothNative(messenger->platform(), std::move(options));
  platform = karvo_bluetooth::MethodChannelKarvoBluetooth::create(messenger->app());
  previous_ = karvo_bluetooth::KarvoBluetoothPlatform::setInstance(platform);
  // Set last: it also tells the destructor that previous_ really holds the instance that was
  // replaced.
  ready_ = true;
}

BluezWorld::~BluezWorld() {
  if (ready_) karvo_bluetooth::KarvoBluetoothPlatform::setInstance(previous_);
  platform.reset();
  native.reset();
  // The condition never holds, so this runs the loop for 20 ms and lets work queued by the two
  // resets finish while the messenger still exists.
  pumpGlib([] { return false; }, base::async::Millis(20));
  messenger.reset();
  karvo_bluetooth::setPrintSink({});
  for (int fd : connector->peers) ::close(fd);
  if (mock_) {
    // Killed and then waited for, so the mock is gone before its bus is shut down.
    g_subprocess_force_exit(mock_);
    g_subprocess_wait(mock_, nullptr, nullptr);
    g_object_unref(mock_);
  }
  if (conn_) {
    g_dbus_connection_close_sync(conn_, nullptr, nullptr);
    g_object_unref(conn_);
  }
  if (bus_) {
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }
  g_unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

// Blocks without turning the default loop, so signals the mock sends meanwhile reach the plug-in
// only at a later pump. A freshly built, floating `args` is consumed by the call.
void BluezWorld::mockCall(const std::string& path, const std::string& iface, const std::string& method,
                          GVariant* args) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(conn_, "org.bluez", path.c_str(), iface.c_str(), method.c_str(), args,
                                                nullptr, G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
  if (!reply) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error(method + ": " + why);
  }
  g_variant_unref(reply);
}

void BluezWorld::addAdapter(const std::string& name) {
  mockCall("/org/bluez", "org.bluez.Mock", "AddAdapter", g_variant_new("(ss)", name.c_str(), "tevra-test"));
}
std::string BluezWorld::addDevice(const std::string& adapter, const std::string& address, const std::string& name) {
  mockCall("/org/bluez", "org.bluez.Mock", "AddDevice",
           g_variant_new("(sss)", adapter.c_str(), address.c_str(), name.c_str()));
  // The path is put together here, not read from the reply: "AA:BB:CC:DD:EE:01" on "hci0" gives
  // "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01".
  std::string dev = address;
  std::replace(dev.begin(), dev.end(), ':', '_');
  return "/org/bluez/" + adapter + "/dev_" + dev;
}
void BluezWorld::updateProperties(const std::string& path, const std::string& iface, GVariant* props) {
  mockCall(path, "org.freedesktop.DBus.Mock", "UpdateProperties", g_variant_new("(s@a{sv})", iface.c_str(), props));
}
// Replaces Pair on this one device object with Python code that raises; other devices keep the
// template's pairing. The device must have been added before.
void BluezWorld::failPair(const std::string& devicePath) {
  mockCall(
      devicePath, "org.freedesktop.DBus.Mock", "AddMethod",
      g_variant_new("(sssss)", "org.bluez.Device1", "Pair", "", "",
                    "raise dbus.exceptions.DBusException('refused', name='org.bluez.Error.AuthenticationFailed')"));
}

bool BluezWorld::printedLine(const std::string& line) const {
  return std::find(printed.begin(), printed.end(), line) != printed.end();
}

}  // namespace tevra::test
