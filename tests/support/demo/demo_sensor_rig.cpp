/*
 * Puts demonstration sensors within reach of a Bluetooth client: each sensor is a Unix socket
 * served from the GLib main context, and a mock BlueZ on a private bus can announce the same
 * addresses. An accepted connection becomes a link that is greeted, has to authenticate with its
 * first line, and then has its lines answered by the sensor's shell. `addDemoSensorsInRange` joins
 * the parts: it chooses rooms, derives names and addresses, and publishes what each sensor holds.
 * Callbacks run only while the main context does, and they keep plain pointers or references to
 * the shells, the rig and the server, which have to outlive them.
 */
#include "tests/support/demo/demo_sensor_rig.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "base/json/json.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_wifi_actions.h"
#include "tests/support/net/fake_server.h"

namespace tevra::demo {
namespace {

// One client connection, living from `onIncoming` until `closeLink` deletes it. It holds a
// reference on `connection` but does not own `shell`, which belongs to the rig. `buffer` is the
// target of the asynchronous read, so the link must not be freed while a read is outstanding.
struct Link {
  GSocketConnection* connection = nullptr;
  DemoSensorShell* shell = nullptr;
  std::string secret;
  // Bytes received that do not yet end in a newline.
  std::string pending;
  bool authenticated = false;
  // After the bare request line "bash": every line goes to the shell table.
  bool inShell = false;
  char buffer[4096];
};

// Called from `onRead` before a new read is started, so no pending operation still points at the
// link. The link is gone afterwards and the caller has to return at once.
void closeLink(Link* link) {
  g_io_stream_close(G_IO_STREAM(link->connection), nullptr, nullptr);
  g_object_unref(link->connection);
  delete link;
}

// Blocks until the whole text is written or the write fails. A failure is not reported here; a
// lost peer shows when the next read ends.
void send(Link* link, const std::string& text) {
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(link->connection));
  g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, nullptr);
}

void readMore(Link* link);

// A slow sensor's long reply: 64 KiB every 100 ms. The pacing holds its own reference on the connection, so a
// link closed meanwhile only makes the remaining writes fail.
constexpr std::size_t kPaceBytes = 64 * 1024;
// Owned by its timer: `sendPaced` allocates it and the last `sendNextPace` frees it.
struct Paced {
  GSocketConnection* connection;
  std::string text;
  std::size_t sent = 0;
};

// Writes one slice per tick. A text of 150 KiB goes out as 64, 64 and 22 KiB, and the third call
// finds nothing left, frees the state and removes the timer. A failed write ends it early in the
// same way.
gboolean sendNextPace(gpointer data) {
  auto* paced = static_cast<Paced*>(data);
  const std::size_t n = std::min(kPaceBytes, paced->text.size() - paced->sent);
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(paced->connection));
  const bool ok = g_output_stream_write_all(out, paced->text.data() + paced->sent, n, nullptr, nullptr, nullptr);
  paced->sent += n;
  if (ok && paced->sent < paced->text.size()) return G_SOURCE_CONTINUE;
  g_object_unref(paced->connection);
  delete paced;
  return G_SOURCE_REMOVE;
}

// Returns at once; the first slice leaves after 100 ms.
void sendPaced(Link* link, std::string text) {
  auto* paced = new Paced{G_SOCKET_CONNECTION(g_object_ref(link->connection)), std::move(text)};
  g_timeout_add(100, sendNextPace, paced);
}

// Returns false when the link must close.
bool onLine(Link* link, std::string line) {
  // Lines are cut at the newline, so a client that ends them with CR LF leaves a CR here, which
  // would spoil the comparison with the secret.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!link->authenticated) {
    // A wrong first line closes the link without a reply.
    if (line != "auth=" + link->secret) return false;
    link->authenticated = true;
    send(link, "ready\r\n");
    return true;
  }
  if (link->inShell) {
    send(link, link->shell->shellLine(line));
    return true;
  }
  // The switch is silent and lasts as long as the link: from the next line on, nothing is parsed
  // as a verb.
  if (line == "bash") {
    link->inShell = true;
    return true;
  }
  // Splits at the first equals sign only, so "set=a=b" gives the verb "set" and the arguments
  // "a=b". Without one, the whole line is the verb and the arguments are empty.
  const auto eq = line.find('=');
  const std::string verb = line.substr(0, eq);
  const std::string args = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  const auto reply = link->shell->answer(verb, args);
  // The reply names its verb, or "error" in its place, and ends with a marker and no newline, so
  // the client has to look for "!!END" to know it is complete.
  std::string wire = (reply.error ? "error=" : verb + "=") + reply.payload + "!!END";
  // A reply that fits in one slice is sent directly even by a slow sensor.
  if (link->shell->facts().slowReplies && wire.size() > kPaceBytes) {
    sendPaced(link, std::move(wire));
  } else {
    send(link, wire);
  }
  return true;
}

void onRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* link = static_cast<Link*>(data);
  const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
  // Zero means the peer closed the stream, a negative count that the read failed.
  if (n <= 0) {
    closeLink(link);
    return;
  }
  link->pending.append(link->buffer, static_cast<std::size_t>(n));
  // One read can bring several lines, or part of one. If "auth=x\nver" arrives, the first line is
  // handled now and "ver" waits in `pending` for the rest.
  for (auto nl = link->pending.find('\n'); nl != std::string::npos; nl = link->pending.find('\n')) {
    std::string line = link->pending.substr(0, nl);
    link->pending.erase(0, nl + 1);
    if (!onLine(link, std::move(line))) {
      closeLink(link);
      return;
    }
  }
  // The next read starts only once these lines are handled, since a GIO stream allows one
  // outstanding operation at a time.
  readMore(link);
}

void readMore(Link* link) {
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(link->connection));
  g_input_stream_read_async(in, link->buffer, sizeof link->buffer, G_PRIORITY_DEFAULT, nullptr, onRead, link);
}

}  // namespace

// The shells are held by pointer so that their addresses stay fixed while the map grows; the
// signal handlers keep those addresses.
struct DemoSensorRig::Impl {
  std::string secret;
  std::map<std::string, std::unique_ptr<DemoSensorShell>> shells;
  std::vector<GSocketService*> services;
  std::vector<std::string> paths;

  static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* shell = static_cast<DemoSensorShell*>(data);
    auto* link = new Link;
    // The service drops its own reference after the handler returns, so the link needs one to keep
    // the connection open.
    link->connection = G_SOCKET_CONNECTION(g_object_ref(connection));
    link->shell = shell;
    // Copied from the string that the signal handler in `add` attached to the connection just
    // before this call.
    link->secret = *static_cast<std::string*>(g_object_get_data(G_OBJECT(connection), "secret"));
    send(link, "auth\r\n");
    readMore(link);
    return TRUE;
  }
};

DemoSensorRig::DemoSensorRig(std::string folder, std::string secret)
    : folder_(std::move(folder)), impl_(std::make_unique<Impl>()) {
  impl_->secret = std::move(secret);
  // An existing folder is accepted; its mode is then narrowed so that only the owner can reach the
  // sockets inside.
  std::filesystem::create_directories(folder_);
  ::chmod(folder_.c_str(), 0700);
}

// Accepting stops before the members are destroyed, because the handlers point at the shells and
// the secret. The socket files are removed separately, as closing a listener leaves them on disk.
DemoSensorRig::~DemoSensorRig() {
  for (auto* s : impl_->services) {
    g_socket_service_stop(s);
    g_socket_listener_close(G_SOCKET_LISTENER(s));
    g_object_unref(s);
  }
  for (const auto& p : impl_->paths) std::filesystem::remove(p);
}

// Binds the socket first and stores the shell only if that worked, so a failure throws with the
// rig's maps and lists unchanged. The returned reference belongs to the rig.
DemoSensorShell& DemoSensorRig::add(const std::string& address, std::unique_ptr<DemoSensorShell> shell) {
  const std::string path = folder_ + "/" + address + ".sock";
  // A file left by an earlier run would make the bind fail.
  std::filesystem::remove(path);
  GSocketAddress* where = g_unix_socket_address_new(path.c_str());
  GSocketService* service = g_socket_service_new();
  GError* error = nullptr;
  const bool ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service), where, G_SOCKET_TYPE_STREAM,
                                                G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error);
  g_object_unref(where);
  if (!ok) {
    // Copied because the error that owns the text is freed on the next line.
    std::string message = error->message;
    g_error_free(error);
    g_object_unref(service);
    throw std::runtime_error("demo sensor socket " + path + ": " + message);
  }
  auto& stored = impl_->shells[address];
  stored = std::move(shell);
  // The secret travels with each connection: the handler knows only its shell.
  g_signal_connect(service, "incoming",
                   G_CALLBACK(+[](GSocketService* s, GSocketConnection* c, GObject* o, gpointer data) -> gboolean {
                     g_object_set_data(G_OBJECT(c), "secret", g_object_get_data(G_OBJECT(s), "secret"));
                     return Impl::onIncoming(s, c, o, data);
                   }),
                   stored.get());
  // The service keeps a pointer to the rig's string, not a copy. It has to be attached before the
  // service starts, since the handler passes it on to each connection.
  g_object_set_data(G_OBJECT(service), "secret", &impl_->secret);
  g_socket_service_start(service);
  impl_->services.push_back(service);
  impl_->paths.push_back(path);
  return *stored;
}

DemoSensorShell* DemoSensorRig::shell(const std::string& address) {
  auto it = impl_->shells.find(address);
  return it == impl_->shells.end() ? nullptr : it->second.get();
}

// Turns a name into a repeatable address, so the socket and the Bluetooth entry agree without a
// shared table. The four bytes of `h` follow the fixed DE, and the last byte is the top of `g`: an
// `h` of 0x811C9DC5 gives DE:81:1C:9D:C5 and then that byte. As `g` is computed from `h`, two
// names with the same `h` share an address.
std::string demoSensorAddress(const std::string& sensorName) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : sensorName) h = (h ^ c) * 16777619u;
  std::uint32_t g = h * 2654435761u;
  // Six pairs and five colons make 17 characters, plus the terminating null.
  char text[18];
  std::snprintf(text, sizeof text, "DE:%02X:%02X:%02X:%02X:%02X", (h >> 24) & 0xFF, (h >> 16) & 0xFF, (h >> 8) & 0xFF,
                h & 0xFF, (g >> 24) & 0xFF);
  return text;
}

struct DemoBluezMock::Impl {
  GTestDBus* bus = nullptr;
  GDBusConnection* conn = nullptr;
  GSubprocess* mock = nullptr;
  std::vector<std::string> paths;
  guint ticker = 0;
  int tick = 0;

  // Waits up to 30 seconds for the reply and turns a failure into an exception that names the
  // method. The caller owns the returned variant and has to unref it; floating `args` are consumed
  // by the call.
  GVariant* call(const std::string& path, const char* iface, const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(conn, "org.bluez", path.c_str(), iface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
    if (!reply) {
      std::string text = error->message;
      g_error_free(error);
      throw std::runtime_error(std::string(method) + ": " + text);
    }
    return reply;
  }
  static gboolean moveSignal(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    ++self->tick;
    for (std::size_t i = 0; i < self->paths.size(); ++i) {
      // Stays between -48 and -77 and differs from device to device. Device 1 reads -58 at tick 1,
      // from 7 + 3 = 10, and -61 at tick 2.
      const int rssi = -48 - static_cast<int>((i * 7 + static_cast<std::size_t>(self->tick) * 3) % 30);
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&b, "{sv}", "RSSI", g_variant_new_int16(static_cast<gint16>(rssi)));
      // An exception must not pass through GLib's C code, so a failed update is dropped and the
      // device is tried again at the next tick.
      try {
        g_variant_unref(self->call(self->paths[i], "org.freedesktop.DBus.Mock", "UpdateProperties",
                                   g_variant_new("(s@a{sv})", "org.bluez.Device1", g_variant_builder_end(&b))));
      } catch (...) {
      }
    }
    return G_SOURCE_CONTINUE;
  }
};

// The two prerequisites are checked before anything is started, so a machine without them gets a
// plain message. After that the order is fixed: the bus, a connection to it, a watch on the name,
// and then the mock that will own that name.
DemoBluezMock::DemoBluezMock() : impl_(std::make_unique<Impl>()) {
  if (!std::filesystem::exists("/usr/lib/python3/dist-packages/dbusmock/templates/bluez5.py"))
    throw std::runtime_error("python3-dbusmock is not installed");
  gchar* daemon = g_find_program_in_path("dbus-daemon");
  const bool haveDaemon = daemon != nullptr;
  g_free(daemon);
  if (!haveDaemon) throw std::runtime_error("dbus-daemon is not installed");
  impl_->bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(impl_->bus);
  const std::string full = g_test_dbus_get_bus_address(impl_->bus);
  // Clients need only the path (the plug-in takes a lone "unix:path=" address); the daemon's guid stays here.
  address_ = full.substr(0, full.find(','));
  GError* error = nullptr;
  impl_->conn =
      g_dbus_connection_new_for_address_sync(full.c_str(),
                                             GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                             nullptr, nullptr, &error);
  if (!impl_->conn) {
    std::string text = error->message;
    g_error_free(error);
    throw std::runtime_error("private bus: " + text);
  }
  // Set by the watch callback, which runs while the loop below iterates the main context. The
  // watch holds this local's address, so it has to be removed before each way out of the
  // constructor.
  bool appeared = false;
  const guint watch = g_bus_watch_name_on_connection(
      impl_->conn, "org.bluez", G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer data) { *static_cast<bool*>(data) = true; }, nullptr,
      &appeared, nullptr);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE);
  // The mock is started with "--system"; this variable points it at the private bus, leaving the
  // machine's own system bus alone.
  g_subprocess_launcher_setenv(launcher, "DBUS_SYSTEM_BUS_ADDRESS", full.c_str(), TRUE);
  impl_->mock = g_subprocess_launcher_spawn(launcher, &error, "/usr/bin/python3", "-m", "dbusmock", "--system",
                                            "--template", "bluez5", nullptr);
  g_object_unref(launcher);
  if (!impl_->mock) {
    std::string text = error->message;
    g_error_free(error);
    g_bus_unwatch_name(watch);
    throw std::runtime_error("dbusmock: " + text);
  }
  const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (!appeared && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_bus_unwatch_name(watch);
  if (!appeared) throw std::runtime_error("the mock BlueZ did not come up");
  // The adapter has to exist before `addDevice`, which places its devices under hci0.
  g_variant_unref(
      impl_->call("/org/bluez", "org.bluez.Mock", "AddAdapter", g_variant_new("(ss)", "hci0", "tevra-demo")));
  impl_->ticker = g_timeout_add_seconds(2, &Impl::moveSignal, impl_.get());
}

// The ticker goes first because it calls through `conn`. The mock and the connection then leave
// the bus before the bus itself is stopped.
DemoBluezMock::~DemoBluezMock() {
  if (impl_->ticker) g_source_remove(impl_->ticker);
  if (impl_->mock) {
    g_subprocess_force_exit(impl_->mock);
    g_subprocess_wait(impl_->mock, nullptr, nullptr);
    g_object_unref(impl_->mock);
  }
  if (impl_->conn) {
    g_dbus_connection_close_sync(impl_->conn, nullptr, nullptr);
    g_object_unref(impl_->conn);
  }
  if (impl_->bus) {
    g_test_dbus_down(impl_->bus);
    g_object_unref(impl_->bus);
  }
}

void DemoBluezMock::addDevice(const std::string& address, const std::string& name) {
  g_variant_unref(impl_->call("/org/bluez", "org.bluez.Mock", "AddDevice",
                              g_variant_new("(sss)", "hci0", address.c_str(), name.c_str())));
  // The object path uses underscores for the colons, so an address starting DE:81 ends up under
  // dev_DE_81. It is remembered after the call succeeded, so `moveSignal` updates only devices the
  // mock knows.
  std::string dev = address;
  std::replace(dev.begin(), dev.end(), ':', '_');
  impl_->paths.push_back("/org/bluez/hci0/dev_" + dev);
}

std::vector<std::string> DemoBluezMock::devicePaths() {
  std::vector<std::string> out;
  GVariant* reply = impl_->call("/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr);
  GVariant* objects = g_variant_get_child_value(reply, 0);
  GVariantIter it;
  g_variant_iter_init(&it, objects);
  const gchar* path = nullptr;
  GVariant* ifaces = nullptr;
  // `path` is borrowed from `objects` and is copied into `out` before that is released, while
  // `ifaces` is a new reference on each turn and needs its own unref. Objects without the device
  // interface, such as the adapter, are passed over.
  while (g_variant_iter_next(&it, "{&o@a{sa{sv}}}", &path, &ifaces)) {
    GVariant* device = g_variant_lookup_value(ifaces, "org.bluez.Device1", nullptr);
    if (device) {
      out.emplace_back(path);
      g_variant_unref(device);
    }
    g_variant_unref(ifaces);
  }
  g_variant_unref(objects);
  g_variant_unref(reply);
  return out;
}

// Takes up to 6 rooms of one organization and 3 of the other, and returns how many sensors were
// added, which is lower when there are too few rooms. Without `bluez` the sockets are still
// served, but nothing is announced.
int addDemoSensorsInRange(DemoSensorRig& rig, DemoServer& server, DemoBluezMock* bluez) {
  auto& state = server.state();
  auto& network = server.network();
  // The customizations read below come from the network, so it has to be seeded first.
  network.ensureSeeded(state);
  int added = 0;
  struct InRange {
    std::string address, roomId, organization;
  };
  std::vector<InRange> inRange;
  auto hostnameOf = [](const DemoRoom& room) {
    return room.externalId.empty() ? "ext-" + room.serialNumber : room.externalId;
  };
  for (const auto& [organization, count] : std::vector<std::pair<std::string, int>>{{"tilleuls", 6}, {"horizon", 3}}) {
    std::vector<std::string> rooms;
    // The rooms a configuration waits for come first, so the installer has something to deliver.
    for (const auto& c : network.customizations)
      if (c.organizationLabel == organization)
        for (const auto& impl : c.implementations)
          if ((impl.status == 1 || impl.status == 2) &&
              std::find(rooms.begin(), rooms.end(), impl.roomId) == rooms.end())
            rooms.push_back(impl.roomId);
    // The organization's other rooms follow; the search keeps a room already listed from being
    // taken twice.
    for (const auto* rs : state.roomsetsOf(organization))
      for (const auto& oid : rs->roomOids)
        if (std::find(rooms.begin(), rooms.end(), oid) == rooms.end()) rooms.push_back(oid);
    int taken = 0;
    for (const auto& oid : rooms) {
      if (taken == count) break;
      auto found = state.rooms.find(oid);
      // An oid without a room is skipped and does not use up one of the places.
      if (found == state.rooms.end()) continue;
      DemoRoom* room = &found->second;
      // A sensor in range carries a sensor's name, which Bluetooth discovery counts and which is also the host
      // name its room gives the clients, so the sighting joins the room's entry.
      if (room->externalId.empty()) room->externalId = demoSensorName(hostnameOf(*room));
      DemoSensorShell::Facts facts;
      // Read after the room may have been given its name, so the shell, the derived address and
      // the Bluetooth entry use the same one.
      facts.hostname = hostnameOf(*room);
      // `added` counts across both organizations, so each special behaviour falls to a single
      // sensor: stopping traceroutes to the first, a clock 45 seconds off to the second, slow
      // replies to the third.
      facts.tracerouteStops = added == 0;
      facts.clockSkewSeconds = added == 1 ? 45 : 0;
      facts.slowReplies = added == 2;
      facts.ssid = demoSensorSsid(*room);
      // The oid is copied because the loop variable ends with its turn, while `server` is held by
      // reference and has to outlive the shell.
      facts.commands = [&server, oid](const std::string& command) { return server.runOnSensor(oid, command); };
      const std::string address = demoSensorAddress(facts.hostname);
      auto& shell = rig.add(address, std::make_unique<DemoSensorShell>(
                                         facts, [] { return static_cast<std::int64_t>(std::time(nullptr)); }));
      shell.onRequest = [&server, address](const std::string& request) {
        server.log("sensor " + address + ": " + request);
      };
      if (bluez) bluez->addDevice(address, facts.hostname);
      inRange.push_back({address, oid, organization});
      ++taken;
      ++added;
    }
  }
  // What each sensor in range holds now, for a scenario to check what a tool delivered over Bluetooth:
  // GET /bluetooth/sensors [{"address", "hostname", "roomId", "organization", "keyfiles": {file: text},
  // "activeConnection", "storedWifi"}] (null where the sensor holds none).
  server.controlServer().route("GET", "/bluetooth/sensors", [&rig, inRange](const test::RecordedRequest&) {
    using base::json::Json;
    // Built anew for each request from the live shells, so it shows what has been delivered up to
    // then. The list of sensors is the copy captured when the route was set.
    Json out = Json::array();
    for (const auto& s : inRange) {
      const DemoSensorShell* shell = rig.shell(s.address);
      if (!shell) continue;
      Json keyfiles = Json::object();
      for (const auto& [file, text] : shell->keyfiles()) keyfiles[file] = text;
      auto orNull = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
      out.push_back({{"address", s.address},
                     {"hostname", shell->facts().hostname},
                     {"roomId", s.roomId},
                     {"organization", s.organization},
                     {"keyfiles", keyfiles},
                     {"activeConnection", orNull(shell->activeConnection())},
                     {"storedWifi", orNull(shell->storedWifi())}});
    }
    return test::Reply::json(out.dump());
  });
  return added;
}

}  // namespace tevra::demo
