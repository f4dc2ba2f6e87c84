#include "plugins/karvo_bluetooth_plugin.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/value.h"
#include "plugins/bluetooth_test_rig.h"
#include "plugins/rfcomm_connector.h"

namespace plugins {

namespace {

using engine::Value;

constexpr const char* kBluez = "org.bluez";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kAgentPath = "/com/karvo/tevra/bluetooth_agent";
constexpr int kCallTimeoutMs = 25000;
// Pairing waits on the remote side and BlueZ's own time-outs.
constexpr int kPairTimeoutMs = 90000;

constexpr const char* kAgentXml = R"(<node><interface name="org.bluez.Agent1">
<method name="Release"/>
<method name="RequestPinCode"><arg type="o" direction="in"/><arg type="s" direction="out"/></method>
<method name="DisplayPinCode"><arg type="o" direction="in"/><arg type="s" direction="in"/></method>
<method name="RequestPasskey"><arg type="o" direction="in"/><arg type="u" direction="out"/></method>
<method name="DisplayPasskey"><arg type="o" direction="in"/><arg type="u" direction="in"/><arg type="q" direction="in"/></method>
<method name="RequestConfirmation"><arg type="o" direction="in"/><arg type="u" direction="in"/></method>
<method name="RequestAuthorization"><arg type="o" direction="in"/></method>
<method name="AuthorizeService"><arg type="o" direction="in"/><arg type="s" direction="in"/></method>
<method name="Cancel"/>
</interface></node>)";

struct BusError : std::runtime_error {
  BusError(std::string name, const std::string& message) : std::runtime_error(message), name(std::move(name)) {}
  std::string name;
};

struct VariantDeleter {
  void operator()(GVariant* v) const {
    if (v) g_variant_unref(v);
  }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

struct CallState {
  base::async::Completer<void> done;
  GVariant* reply = nullptr;
  GError* error = nullptr;
};

// One asynchronous D-Bus call; `params` is consumed. Throws BusError with the remote error's name.
base::async::Task<VariantPtr> busCall(GDBusConnection* bus, std::string path, std::string iface, std::string method,
                                      GVariant* params, int timeoutMs = kCallTimeoutMs) {
  auto state = std::make_shared<CallState>();
  g_dbus_connection_call(
      bus, kBluez, path.c_str(), iface.c_str(), method.c_str(), params, nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMs,
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* holder = static_cast<std::shared_ptr<CallState>*>(data);
        auto s = *holder;
        delete holder;
        s->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &s->error);
        s->done.tryComplete();
      },
      new std::shared_ptr<CallState>(state));
  co_await state->done.future();
  if (state->error) {
    gchar* remote = g_dbus_error_get_remote_error(state->error);
    std::string name = remote ? remote : "";
    g_free(remote);
    g_dbus_error_strip_remote_error(state->error);
    std::string message = state->error->message;
    g_error_free(state->error);
    throw BusError(name, message);
  }
  co_return VariantPtr(state->reply);
}

base::async::Task<GDBusConnection*> systemBus() {
  struct State {
    base::async::Completer<void> done;
    GDBusConnection* bus = nullptr;
    GError* error = nullptr;
  };
  auto state = std::make_shared<State>();
  g_bus_get(
      G_BUS_TYPE_SYSTEM, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* holder = static_cast<std::shared_ptr<State>*>(data);
        auto s = *holder;
        delete holder;
        s->bus = g_bus_get_finish(result, &s->error);
        s->done.tryComplete();
      },
      new std::shared_ptr<State>(state));
  co_await state->done.future();
  if (state->error) {
    std::string message = state->error->message;
    g_error_free(state->error);
    throw std::runtime_error("system bus: " + message);
  }
  co_return state->bus;
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

struct DeviceInfo {
  std::string address;
  std::optional<std::string> name;
  bool paired = false;
  std::optional<std::int64_t> rssi;
};

// Reads the Device1 properties of `props` (a{sv}) into `d`.
void readDeviceProps(GVariant* props, DeviceInfo& d) {
  GVariantIter it;
  const gchar* key;
  GVariant* value;
  g_variant_iter_init(&it, props);
  while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
    const std::string k = key;
    if (k == "Address" && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
      d.address = g_variant_get_string(value, nullptr);
    } else if (k == "Name" && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
      d.name = g_variant_get_string(value, nullptr);
    } else if (k == "Paired" && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
      d.paired = g_variant_get_boolean(value);
    } else if (k == "RSSI" && g_variant_is_of_type(value, G_VARIANT_TYPE_INT16)) {
      d.rssi = g_variant_get_int16(value);
    }
    g_variant_unref(value);
  }
}

struct Objects {
  std::vector<std::pair<std::string, bool>> adapters;  // path, Powered
  std::map<std::string, DeviceInfo> devices;           // by object path
};

Objects parseManagedObjects(GVariant* reply) {
  Objects out;
  GVariant* all = g_variant_get_child_value(reply, 0);
  GVariantIter objects;
  g_variant_iter_init(&objects, all);
  const gchar* path;
  GVariant* ifaces;
  while (g_variant_iter_next(&objects, "{&o@a{sa{sv}}}", &path, &ifaces)) {
    GVariantIter it;
    g_variant_iter_init(&it, ifaces);
    const gchar* iface;
    GVariant* props;
    while (g_variant_iter_next(&it, "{&s@a{sv}}", &iface, &props)) {
      if (std::strcmp(iface, kAdapter) == 0) {
        gboolean powered = FALSE;
        g_variant_lookup(props, "Powered", "b", &powered);
        out.adapters.emplace_back(path, powered);
      } else if (std::strcmp(iface, kDevice) == 0) {
        DeviceInfo d;
        readDeviceProps(props, d);
        out.devices[path] = d;
      }
      g_variant_unref(props);
    }
    g_variant_unref(ifaces);
  }
  g_variant_unref(all);
  return out;
}

// One link: its socket, its read channel, the writes waiting to be fully written.
struct Link {
  struct Write {
    engine::Bytes bytes;
    std::size_t offset = 0;
    std::optional<engine::MethodResponse> response;
  };
  int fd = -1;
  std::unique_ptr<engine::EventChannel> channel;
  std::optional<engine::EventSink> sink;
  guint readWatch = 0;
  guint writeWatch = 0;
  bool ended = false;
  std::deque<Write> writes;
};

class KarvoBluetoothNative {
 public:
  KarvoBluetoothNative(engine::BinaryMessenger& messenger, KarvoBluetoothOptions options)
      : messenger_(messenger),
        options_(std::move(options)),
        methods_(messenger, kKarvoBluetoothPluginMethodChannel),
        discovery_(messenger, kKarvoBluetoothPluginDiscoveryChannel),
        debug_(messenger, kKarvoBluetoothPluginDebugChannel) {
    if (!options_.bus) options_.bus = [] { return systemBus(); };
    if (!options_.connector) options_.connector = makeBluezRfcommConnector();
    if (!options_.hasRfcomm) options_.hasRfcomm = [] { return kernelHasRfcomm(); };
    methods_.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResponse response) {
      handle(call.method, call.arguments, std::move(response)).detach();
    });
    discovery_.setStreamHandler({[this](const Value&, engine::EventSink sink) -> std::optional<engine::PlatformError> {
                                   discoverySink_ = sink;
                                   return std::nullopt;
                                 },
                                 [this](const Value&) -> std::optional<engine::PlatformError> {
                                   discoverySink_.reset();
                                   return std::nullopt;
                                 }});
    debug_.setStreamHandler({[this](const Value&, engine::EventSink sink) -> std::optional<engine::PlatformError> {
                               debugSink_ = sink;
                               return std::nullopt;
                             },
                             [this](const Value&) -> std::optional<engine::PlatformError> {
                               debugSink_.reset();
                               return std::nullopt;
                             }});
  }

  ~KarvoBluetoothNative() {
    *alive_ = false;
    unsubscribe();
    for (auto& [id, link] : links_) closeLink(*link, false);
    if (bus_) {
      if (agentId_) g_dbus_connection_unregister_object(bus_, agentId_);
      g_object_unref(bus_);
    }
    if (!secret_.empty()) std::fill(secret_.begin(), secret_.end(), '\0');
  }

 private:
  base::async::Task<void> handle(std::string method, Value args, engine::MethodResponse response) {
    auto alive = alive_;
    try {
      if (method == "setAuthSecret") {
        const auto* s = args["secret"].getIf<std::string>();
        if (!s) {
          response.error("bad_arguments", "setAuthSecret needs \"secret\"");
          co_return;
        }
        secret_ = *s;
        response.success();
        co_return;
      }
      if (method == "write") {
        write(args, std::move(response));
        co_return;
      }
      if (method == "disconnect") {
        disconnect(args);
        response.success();
        co_return;
      }
      if (method == "connect") {
        co_await connect(args, std::move(response));
        co_return;
      }
      if (method != "isAvailable" && method != "isEnabled" && method != "startDiscovery" &&
          method != "cancelDiscovery" && method != "bondDevice" && method != "getDeviceBondState") {
        response.notImplemented();
        co_return;
      }

      GDBusConnection* bus = nullptr;
      try {
        bus = co_await ensureBus();
      } catch (const std::exception& e) {
        if (!*alive) co_return;
        if (method == "isAvailable" || method == "isEnabled") {
          response.success(Value(false));
        } else {
          response.error("unavailable", e.what());
        }
        co_return;
      }
      if (!*alive) co_return;

      if (method == "isAvailable" || method == "isEnabled") {
        Objects objects;
        try {
          objects = co_await managedObjects(bus);
        } catch (const BusError&) {
          // No BlueZ on the bus: neither available nor on.
        }
        if (!*alive) co_return;
        if (method == "isAvailable") {
          response.success(Value(!objects.adapters.empty() && options_.hasRfcomm()));
        } else {
          response.success(Value(!objects.adapters.empty() && objects.adapters.front().second));
        }
      } else if (method == "startDiscovery") {
        co_await startDiscovery(bus, std::move(response));
      } else if (method == "cancelDiscovery") {
        co_await cancelDiscovery(bus);
        if (*alive) response.success();
      } else if (method == "bondDevice") {
        co_await bond(bus, args, std::move(response));
      } else {
        const auto* address = args["address"].getIf<std::string>();
        auto objects = co_await managedObjects(bus);
        if (!*alive) co_return;
        int code = 10;
        if (address) {
          for (const auto& [path, d] : objects.devices)
            if (upper(d.address) == upper(*address)) code = bondCode(d);
        }
        response.success(Value(code));
      }
    } catch (const BusError& e) {
      if (*alive && response.pending()) response.error(method + "_failed", e.what(), Value(e.name));
    } catch (const std::exception& e) {
      if (*alive && response.pending()) response.error(method + "_failed", e.what());
    }
  }

  base::async::Task<GDBusConnection*> ensureBus() {
    if (bus_) co_return bus_;
    auto alive = alive_;
    GDBusConnection* bus = co_await options_.bus();
    if (!*alive) {
      g_object_unref(bus);
      throw std::runtime_error("plug-in gone");
    }
    if (bus_) {
      g_object_unref(bus);
    } else {
      bus_ = bus;
    }
    co_return bus_;
  }

  base::async::Task<Objects> managedObjects(GDBusConnection* bus) {
    auto reply = co_await busCall(bus, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr);
    co_return parseManagedObjects(reply.get());
  }

  int bondCode(const DeviceInfo& d) const {
    if (d.paired) return 12;
    if (pairing_.count(upper(d.address))) return 11;
    return 10;
  }

  Value deviceEvent(const DeviceInfo& d) const {
    Value::Map device{{"address", Value(d.address)}, {"type", Value(1)}, {"bondState", Value(bondCode(d))}};
    if (d.name) device["name"] = Value(*d.name);
    Value::Map event{{"device", Value(std::move(device))}};
    if (d.rssi) event["rssi"] = Value(*d.rssi);
    return Value(std::move(event));
  }

  void emitDiscovery(const Value& event) {
    if (discoverySink_) discoverySink_->success(event);
  }
  void debug(const std::string& message) {
    if (debugSink_) debugSink_->success(Value(Value::Map{{"message", Value(message)}}));
  }

  // Discovery.

  base::async::Task<void> startDiscovery(GDBusConnection* bus, engine::MethodResponse response) {
    auto alive = alive_;
    // A cancel that comes while this start waits wins: the start then answers without discovering.
    const auto generation = ++discoveryGeneration_;
    auto cancelled = [&] { return !*alive || generation != discoveryGeneration_; };
    auto objects = co_await managedObjects(bus);
    if (!*alive) co_return;
    if (cancelled()) {
      response.success();
      co_return;
    }
    if (objects.adapters.empty()) {
      response.error("unavailable", "no Bluetooth adapter");
      co_return;
    }
    adapter_ = objects.adapters.front().first;
    devices_ = objects.devices;
    GVariantBuilder filter;
    g_variant_builder_init(&filter, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&filter, "{sv}", "Transport", g_variant_new_string("bredr"));
    g_variant_builder_add(&filter, "{sv}", "DuplicateData", g_variant_new_boolean(TRUE));
    co_await busCall(bus, adapter_, kAdapter, "SetDiscoveryFilter", g_variant_new("(a{sv})", &filter));
    if (!*alive) co_return;
    if (cancelled()) {
      response.success();
      co_return;
    }
    subscribe(bus);
    discovering_ = true;
    try {
      co_await busCall(bus, adapter_, kAdapter, "StartDiscovery", nullptr);
    } catch (const BusError& e) {
      if (e.name != "org.bluez.Error.InProgress") {
        if (*alive) {
          discovering_ = false;
          unsubscribe();
        }
        throw;
      }
    }
    if (!*alive) co_return;
    if (cancelled()) {
      // Cancelled while BlueZ was starting: undo it.
      try {
        co_await busCall(bus, adapter_, kAdapter, "StopDiscovery", nullptr);
      } catch (const BusError&) {
      }
      if (*alive) response.success();
      co_return;
    }
    debug("Discovery started on " + adapter_);
    response.success();
  }

  base::async::Task<void> cancelDiscovery(GDBusConnection* bus) {
    auto alive = alive_;
    ++discoveryGeneration_;
    const bool was = discovering_;
    discovering_ = false;
    unsubscribe();
    if (!was || adapter_.empty()) co_return;
    try {
      co_await busCall(bus, adapter_, kAdapter, "StopDiscovery", nullptr);
    } catch (const BusError&) {
      // Already stopped (by BlueZ or another client): nothing to undo.
    }
    if (*alive) debug("Discovery stopped");
  }

  void subscribe(GDBusConnection* bus) {
    if (addedId_) return;
    addedId_ = g_dbus_connection_signal_subscribe(bus, kBluez, "org.freedesktop.DBus.ObjectManager", "InterfacesAdded",
                                                  nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &onInterfacesAdded, this,
                                                  nullptr);
    changedId_ =
        g_dbus_connection_signal_subscribe(bus, kBluez, "org.freedesktop.DBus.Properties", "PropertiesChanged", nullptr,
                                           kDevice, G_DBUS_SIGNAL_FLAGS_NONE, &onPropertiesChanged, this, nullptr);
  }
  void unsubscribe() {
    if (!bus_) return;
    if (addedId_) g_dbus_connection_signal_unsubscribe(bus_, addedId_);
    if (changedId_) g_dbus_connection_signal_unsubscribe(bus_, changedId_);
    addedId_ = changedId_ = 0;
  }

  static void onInterfacesAdded(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* params, gpointer data) {
    auto* self = static_cast<KarvoBluetoothNative*>(data);
    if (!self->discovering_ || !g_variant_is_of_type(params, G_VARIANT_TYPE("(oa{sa{sv}})"))) return;
    const gchar* path;
    GVariant* ifaces;
    g_variant_get(params, "(&o@a{sa{sv}})", &path, &ifaces);
    GVariant* props = g_variant_lookup_value(ifaces, kDevice, G_VARIANT_TYPE("a{sv}"));
    if (props) {
      DeviceInfo d;
      readDeviceProps(props, d);
      g_variant_unref(props);
      if (!d.address.empty()) {
        self->devices_[path] = d;
        self->emitDiscovery(self->deviceEvent(d));
      }
    }
    g_variant_unref(ifaces);
  }

  static void onPropertiesChanged(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                                  GVariant* params, gpointer data) {
    auto* self = static_cast<KarvoBluetoothNative*>(data);
    if (!self->discovering_ || !g_variant_is_of_type(params, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    auto it = self->devices_.find(path);
    if (it == self->devices_.end()) return;
    const gchar* iface;
    GVariant* changed;
    g_variant_get(params, "(&s@a{sv}@as)", &iface, &changed, nullptr);
    bool hasRssi = false;
    gint16 rssi = 0;
    if (g_variant_lookup(changed, "RSSI", "n", &rssi)) hasRssi = true;
    readDeviceProps(changed, it->second);
    g_variant_unref(changed);
    // A device already known must be renewed in each window, or a sensor in range would be reported lost.
    if (hasRssi) {
      const DeviceInfo d = it->second;
      self->emitDiscovery(self->deviceEvent(d));
      self->emitDiscovery(
          Value(Value::Map{{"type", Value("rssiUpdate")}, {"address", Value(d.address)}, {"rssi", Value(*d.rssi)}}));
    }
  }

  // Bonding.

  base::async::Task<void> ensureAgent(GDBusConnection* bus) {
    if (agentRegistered_) co_return;
    auto alive = alive_;
    if (!agentId_) {
      static const GDBusInterfaceVTable vtable = {&onAgentCall, nullptr, nullptr, {nullptr}};
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kAgentXml, nullptr);
      agentId_ =
          g_dbus_connection_register_object(bus, kAgentPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
      g_dbus_node_info_unref(node);
    }
    try {
      co_await busCall(bus, "/org/bluez", "org.bluez.AgentManager1", "RegisterAgent",
                       g_variant_new("(os)", kAgentPath, "NoInputNoOutput"));
    } catch (const BusError& e) {
      if (e.name != "org.bluez.Error.AlreadyExists") throw;
    }
    if (*alive) agentRegistered_ = true;
  }

  static void onAgentCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                          GDBusMethodInvocation* invocation, gpointer) {
    const std::string m = method;
    // No display and no keyboard: confirmations and authorizations are accepted, codes cannot be entered.
    if (m == "RequestPinCode" || m == "RequestPasskey") {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.bluez.Error.Rejected", "no input");
      return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  base::async::Task<void> bond(GDBusConnection* bus, Value args, engine::MethodResponse response) {
    auto alive = alive_;
    const auto* a = args["address"].getIf<std::string>();
    if (!a) {
      response.error("bad_arguments", "bondDevice needs \"address\"");
      co_return;
    }
    const std::string address = upper(*a);
    co_await ensureAgent(bus);
    if (!*alive) co_return;
    auto objects = co_await managedObjects(bus);
    if (!*alive) co_return;
    std::string path;
    for (const auto& [p, d] : objects.devices)
      if (upper(d.address) == address) path = p;
    if (path.empty()) {
      response.error("bond_failed", "no such device: " + address);
      co_return;
    }
    debug("Bonding " + address);
    pairing_.insert(address);
    try {
      co_await busCall(bus, path, kDevice, "Pair", nullptr, kPairTimeoutMs);
    } catch (const BusError& e) {
      if (!*alive) co_return;
      pairing_.erase(address);
      if (e.name == "org.bluez.Error.AlreadyExists") {
        response.success(Value(true));
      } else {
        response.error("bond_failed", e.what(), Value(e.name));
      }
      co_return;
    }
    if (!*alive) co_return;
    pairing_.erase(address);
    response.success(Value(true));
  }

  // Links.

  base::async::Task<void> connect(Value args, engine::MethodResponse response) {
    auto alive = alive_;
    const auto* a = args["address"].getIf<std::string>();
    if (!a) {
      response.error("bad_arguments", "connect needs \"address\"");
      co_return;
    }
    const std::string address = *a;
    int fd = -1;
    try {
      fd = co_await options_.connector->connect(address);
    } catch (const std::exception& e) {
      if (*alive) response.error("connect_failed", e.what());
      co_return;
    }
    if (!*alive) {
      ::close(fd);
      co_return;
    }
    const std::int64_t id = nextId_++;
    auto link = std::make_unique<Link>();
    link->fd = fd;
    link->channel = std::make_unique<engine::EventChannel>(messenger_, "karvo_bluetooth/read/" + std::to_string(id));
    Link* l = link.get();
    // Reading starts with the listener, so nothing the sensor sends first (its greeting) is lost.
    link->channel->setStreamHandler(
        {[this, l](const Value&, engine::EventSink sink) -> std::optional<engine::PlatformError> {
           l->sink = sink;
           startReading(*l);
           return std::nullopt;
         },
         [l](const Value&) -> std::optional<engine::PlatformError> {
           if (l->readWatch) g_source_remove(l->readWatch);
           l->readWatch = 0;
           l->sink.reset();
           return std::nullopt;
         }});
    links_[id] = std::move(link);
    debug("Connected " + address + " as link " + std::to_string(id));
    response.success(Value(id));
  }

  void startReading(Link& l) {
    if (l.readWatch || l.ended || l.fd < 0) return;
    l.readWatch = g_unix_fd_add(l.fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &onReadable, &l);
  }

  static gboolean onReadable(gint fd, GIOCondition, gpointer data) {
    auto* l = static_cast<Link*>(data);
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (l->sink) l->sink->success(Value(engine::Bytes(buffer, buffer + n)));
      return G_SOURCE_CONTINUE;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
    const int err = errno;
    l->readWatch = 0;
    l->ended = true;
    if (l->sink) {
      if (n < 0) l->sink->error("read_failed", std::strerror(err));
      l->sink->endOfStream();
    }
    return G_SOURCE_REMOVE;
  }

  void write(const Value& args, engine::MethodResponse response) {
    const auto* id = args["id"].getIf<std::int64_t>();
    const auto* bytes = args["bytes"].getIf<engine::Bytes>();
    auto it = id ? links_.find(*id) : links_.end();
    if (it == links_.end() || it->second->fd < 0) {
      response.error("not_connected", "no such link");
      return;
    }
    if (!bytes) {
      response.error("bad_arguments", "write needs \"bytes\"");
      return;
    }
    Link& l = *it->second;
    l.writes.push_back(Link::Write{*bytes, 0, std::move(response)});
    flush(l);
  }

  // Writes what the socket takes; each write is answered once its last byte is out.
  static void flush(Link& l) {
    while (!l.writes.empty()) {
      auto& w = l.writes.front();
      while (w.offset < w.bytes.size()) {
        const ssize_t n = ::send(l.fd, w.bytes.data() + w.offset, w.bytes.size() - w.offset, MSG_NOSIGNAL);
        if (n >= 0) {
          w.offset += static_cast<std::size_t>(n);
          continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          if (!l.writeWatch) l.writeWatch = g_unix_fd_add(l.fd, G_IO_OUT, &onWritable, &l);
          return;
        }
        const std::string why = std::strerror(errno);
        for (auto& pending : l.writes) pending.response->error("write_failed", why);
        l.writes.clear();
        return;
      }
      w.response->success();
      l.writes.pop_front();
    }
  }

  static gboolean onWritable(gint, GIOCondition, gpointer data) {
    auto* l = static_cast<Link*>(data);
    l->writeWatch = 0;
    flush(*l);
    return G_SOURCE_REMOVE;
  }

  void disconnect(const Value& args) {
    const auto* id = args["id"].getIf<std::int64_t>();
    if (!id) return;
    auto it = links_.find(*id);
    if (it == links_.end()) return;
    closeLink(*it->second, true);
    links_.erase(it);
    debug("Disconnected link " + std::to_string(*id));
  }

  static void closeLink(Link& l, bool answer) {
    if (l.readWatch) g_source_remove(l.readWatch);
    if (l.writeWatch) g_source_remove(l.writeWatch);
    l.readWatch = l.writeWatch = 0;
    if (answer)
      for (auto& w : l.writes) w.response->error("not_connected", "link closed");
    l.writes.clear();
    if (l.fd >= 0) ::close(l.fd);
    l.fd = -1;
    if (l.sink && !l.ended && answer) l.sink->endOfStream();
    l.ended = true;
  }

  engine::BinaryMessenger& messenger_;
  KarvoBluetoothOptions options_;
  engine::MethodChannel methods_;
  engine::EventChannel discovery_;
  engine::EventChannel debug_;
  std::optional<engine::EventSink> discoverySink_;
  std::optional<engine::EventSink> debugSink_;
  GDBusConnection* bus_ = nullptr;
  std::string secret_;
  std::string adapter_;
  bool discovering_ = false;
  std::uint64_t discoveryGeneration_ = 0;
  guint addedId_ = 0;
  guint changedId_ = 0;
  guint agentId_ = 0;
  bool agentRegistered_ = false;
  std::map<std::string, DeviceInfo> devices_;
  std::set<std::string> pairing_;
  std::map<std::int64_t, std::unique_ptr<Link>> links_;
  std::int64_t nextId_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::shared_ptr<void> startKarvoBluetoothNative(engine::BinaryMessenger& messenger, KarvoBluetoothOptions options) {
  return std::make_shared<KarvoBluetoothNative>(messenger, std::move(options));
}

}  // namespace plugins

extern "C" void karvo_bluetooth_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  // Only under the test-server switch: the demonstration rig's bus and sensor sockets.
  registrar->keep(plugins::startKarvoBluetoothNative(registrar->messenger(), plugins::testRigOptionsFromEnvironment()));
}
