/*
 * Switches a Wi-Fi access point on and off and reports the progress to listeners. A start reads
 * the passphrase, has the activator add the connection over D-Bus, then asks nmcli for the name of
 * the active connection; a stop passes that name back to nmcli. isBusy_ keeps the two from
 * overlapping, and each sends its closing event once the fields are final. Both are coroutines
 * that may outlive the service, so they hold their own copy of alive_ and test it after waiting,
 * before touching a member.
 */
#include "tevra/services/bluetooth/wake_hotspot_service.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "base/async/completer.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/utils/deployment_secret.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/trim.h"

namespace tevra::services::bluetooth {

using base::async::Completer;
using base::async::Task;

namespace {

// Applies to each nmcli run by itself, so the lookup and the stop each get the full time.
constexpr std::chrono::milliseconds kNmcliTimeout{30000};
constexpr int kDbusTimeoutMs = 60000;

// One GAsyncResult handed back to the awaiting coroutine (which owns the reference).
struct AsyncSlot {
  // Completed once, after result is set, so the coroutine finds the result when it resumes. Each
  // asynchronous call needs a slot of its own.
  Completer<void> done;
  GAsyncResult* result = nullptr;
};

void onAsyncReady(GObject*, GAsyncResult* res, gpointer data) {
  // data is a heap-allocated shared_ptr that this callback takes over and deletes. GIO releases
  // its own reference to the result after the callback, so another is taken for the coroutine,
  // which must unref it.
  auto* slot = static_cast<std::shared_ptr<AsyncSlot>*>(data);
  (*slot)->result = G_ASYNC_RESULT(g_object_ref(res));
  // This copy keeps the slot alive through tryComplete, even if the coroutine resumes there and
  // lets go of its own pointer.
  auto keep = *slot;
  delete slot;
  keep->done.tryComplete();
}

// Takes ownership of the error and frees it, so the caller must not use it afterwards. Stripping
// removes the "GDBus.Error:<name>: " prefix and leaves the readable part for lastError.
std::string takeError(GError* error) {
  if (!error) return "unknown D-Bus failure";
  g_dbus_error_strip_remote_error(error);
  std::string text = error->message ? error->message : "unknown D-Bus failure";
  g_error_free(error);
  return text;
}

// Builds one settings group. The builder takes over the floating references of the values, and the
// returned variant is floating too, so the container it is added to becomes its owner and nobody
// here unrefs it.
GVariant* section(std::initializer_list<std::pair<const char*, GVariant*>> entries) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  for (const auto& [key, value] : entries) g_variant_builder_add(&b, "{sv}", key, value);
  return g_variant_builder_end(&b);
}

class NetworkManagerHotspotActivator final : public HotspotActivator {
 public:
  explicit NetworkManagerHotspotActivator(std::optional<std::string> busAddress) : busAddress_(std::move(busAddress)) {}

  Task<void> activate(HotspotSettings s) override {
    auto connectSlot = std::make_shared<AsyncSlot>();
    // A given address opens a new connection, which needs the client authentication and message
    // bus flags to work as a bus client. Otherwise GIO's shared system bus connection is used.
    if (busAddress_) {
      g_dbus_connection_new_for_address(
          busAddress_->c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, onAsyncReady, new std::shared_ptr<AsyncSlot>(connectSlot));
    } else {
      g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, onAsyncReady, new std::shared_ptr<AsyncSlot>(connectSlot));
    }
    co_await connectSlot->done.future();
    GError* error = nullptr;
    // The finish function must match the call that was started, hence the same test as above.
    // Either one returns a reference that this coroutine has to release.
    GDBusConnection* bus = busAddress_ ? g_dbus_connection_new_for_address_finish(connectSlot->result, &error)
                                       : g_bus_get_finish(connectSlot->result, &error);
    g_object_unref(connectSlot->result);
    if (!bus) throw std::runtime_error(takeError(error));

    GVariantBuilder connection;
    g_variant_builder_init(&connection, G_VARIANT_TYPE("a{sa{sv}}"));
    g_variant_builder_add(&connection, "{s@a{sv}}", "connection",
                          section({{"id", g_variant_new_string(s.id.c_str())},
                                   {"type", g_variant_new_string("802-11-wireless")},
                                   {"autoconnect", g_variant_new_boolean(FALSE)}}));
    // NetworkManager takes the SSID as an array of bytes, not as a string, so the characters are
    // passed with an element size of 1.
    g_variant_builder_add(
        &connection, "{s@a{sv}}", "802-11-wireless",
        section({{"ssid", g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, s.ssid.data(), s.ssid.size(), 1)},
                 {"mode", g_variant_new_string("ap")}}));
    g_variant_builder_add(
        &connection, "{s@a{sv}}", "802-11-wireless-security",
        section({{"key-mgmt", g_variant_new_string("wpa-psk")}, {"psk", g_variant_new_string(s.passphrase.c_str())}}));
    // With "shared", NetworkManager hands out addresses to the devices that join.
    g_variant_builder_add(&connection, "{s@a{sv}}", "ipv4", section({{"method", g_variant_new_string("shared")}}));
    g_variant_builder_add(&connection, "{s@a{sv}}", "ipv6", section({{"method", g_variant_new_string("ignore")}}));
    // The two "/" paths leave the choice of device and access point to NetworkManager. params is
    // floating and is consumed by the call below, so it needs no unref.
    GVariant* params = g_variant_new("(@a{sa{sv}}oo@a{sv})", g_variant_builder_end(&connection), "/", "/",
                                     section({{"persist", g_variant_new_string("volatile")}}));

    auto callSlot = std::make_shared<AsyncSlot>();
    g_dbus_connection_call(bus, "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
                           "org.freedesktop.NetworkManager", "AddAndActivateConnection2", params,
                           G_VARIANT_TYPE("(ooa{sv})"), G_DBUS_CALL_FLAGS_NONE, kDbusTimeoutMs, nullptr, onAsyncReady,
                           new std::shared_ptr<AsyncSlot>(callSlot));
    co_await callSlot->done.future();
    // error is still null here, as GLib requires, because a failed connection has already thrown.
    GVariant* reply = g_dbus_connection_call_finish(bus, callSlot->result, &error);
    g_object_unref(callSlot->result);
    // Released before the reply is tested, so that the failure path does not leak the connection.
    g_object_unref(bus);
    if (!reply) throw std::runtime_error(takeError(error));
    // The returned object paths are not kept; the connection is found again by name through nmcli.
    g_variant_unref(reply);
  }

 private:
  std::optional<std::string> busAddress_;
};

// Picks the most telling text: the start error, then what nmcli wrote to stderr, then the bare
// code, as in "nmcli exit 10".
std::string exitText(const base::sys::ProcessResult& r) {
  if (r.startFailed) return r.startError.empty() ? std::string("nmcli could not start") : r.startError;
  std::string err = ulvi::trimmed(r.err);
  if (!err.empty()) return err;
  return "nmcli exit " + std::to_string(r.exitCode);
}

}  // namespace

std::optional<std::string> loadHotspotPassphrase() {
  return ulvi::loadDeploymentSecret(kHotspotPassphraseFile, kHotspotPassphraseVariable, "Hotspot passphrase");
}

std::shared_ptr<HotspotActivator> makeNetworkManagerHotspotActivator(std::optional<std::string> busAddress) {
  return std::make_shared<NetworkManagerHotspotActivator>(std::move(busAddress));
}

bool isTrustedTool(const std::string& path) {
  // The empty test must come first, since front() on an empty string is undefined.
  if (path.empty() || path.front() != '/') return false;
  const auto& paths = base::sys::MachinePaths::current();
  struct stat st {};
  // stat follows symbolic links, so the type, mode and owner tested below are those of the target.
  if (::stat(paths.resolve(path).c_str(), &st) != 0) return false;
  const bool realRoot = paths.root() == std::filesystem::path("/");
  // Mode 0755 passes; 0775 fails because the group may write.
  if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return st.st_uid == 0 || !realRoot;
}

// For "Office:802-3-ethernet:eth0" and then "My Hotspot:802-11-wireless:wlan0" the result is "My
// Hotspot", in its original case, because nmcli is later given that name.
std::optional<std::string> parseActiveHotspotConnection(const std::string& terseOutput) {
  std::size_t start = 0;
  // After a final newline one more, empty line is read; it has a single field and is skipped. The
  // last line sets start past the size, which ends the loop.
  while (start <= terseOutput.size()) {
    std::size_t end = terseOutput.find('\n', start);
    if (end == std::string::npos) end = terseOutput.size();
    const std::string line = terseOutput.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> fields;
    for (std::size_t p = 0;;) {
      const auto colon = line.find(':', p);
      fields.push_back(line.substr(p, colon == std::string::npos ? std::string::npos : colon - p));
      if (colon == std::string::npos) break;
      p = colon + 1;
    }
    if (fields.size() < 2) continue;
    std::string lower = fields[0];
    // The cast matters: tolower is undefined for negative values, which the bytes of a UTF-8 name
    // can be where char is signed.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (fields[1] == "802-11-wireless" && lower.find("hotspot") != std::string::npos) return fields[0];
  }
  return std::nullopt;
}

WakeHotspotService::WakeHotspotService(Options options)
    : options_(std::move(options)), alive_(std::make_shared<bool>(true)) {
  // Only the options left empty are filled in, so a caller can replace one collaborator and keep
  // the others.
  if (!options_.runner) options_.runner = std::make_shared<base::sys::GioProcessRunner>();
  if (!options_.activator) options_.activator = makeNetworkManagerHotspotActivator();
  if (!options_.passphrase) options_.passphrase = [] { return loadHotspotPassphrase(); };
  if (!options_.toolCheck) options_.toolCheck = isTrustedTool;
}

// Waiting coroutines share this flag and return without touching the destroyed object once they
// see false.
WakeHotspotService::~WakeHotspotService() { *alive_ = false; }

// An explicit nmcliPath wins over the setting. The check gets the path as configured, the caller
// gets it resolved against the machine root. lastError_ is left alone here: a start goes on
// without a name, while a stop reports the failure itself.
std::optional<std::string> WakeHotspotService::usableNmcli() {
  const std::string path = options_.nmcliPath.value_or(ulvi::AppConfig::read(kNmcliPathSetting, kDefaultNmcliPath));
  if (options_.toolCheck(path)) return base::sys::MachinePaths::current().resolve(path).string();
  return std::nullopt;
}

Task<void> WakeHotspotService::start() {
  if (isActive_ || isBusy_) co_return;
  auto alive = alive_;
  isBusy_ = true;
  lastError_.reset();
  changed();
  auto& log = ulvi::Logger::instance();
  const auto passphrase = options_.passphrase();
  if (!passphrase) {
    lastError_ = "hotspot password not configured";
    log.userError("WakeHotspotService: hotspot start failed", ulvi::LogError(*lastError_));
  } else {
    try {
      HotspotSettings settings;
      settings.passphrase = *passphrase;
      // The local pointer keeps the activator alive while it is awaited, even if the service and
      // its options are destroyed meanwhile.
      auto activator = options_.activator;
      co_await activator->activate(std::move(settings));
      if (!*alive) co_return;
      std::optional<std::string> name;
      // The name is optional: if nmcli is unusable or finds nothing, the hotspot still counts as
      // up and stop falls back to kHotspotConnectionId.
      if (auto nmcli = usableNmcli()) name = co_await findActiveHotspotConnection(*nmcli);
      if (!*alive) co_return;
      connectionName_ = name;
      isActive_ = true;
      log.user("WakeHotspotService: hotspot up (conn=" + name.value_or("null") + ")");
    } catch (const std::exception& e) {
      if (!*alive) co_return;
      lastError_ = e.what();
      log.userError("WakeHotspotService: hotspot start failed", ulvi::LogError(*lastError_));
    }
  }
  // Cleared before the event, so a listener that reads the fields sees the final state.
  isBusy_ = false;
  changed();
}

// Any failure gives no name instead of an exception, so a lookup cannot turn a successful start
// into a failed one. No member is used after the wait, so alive_ is not tested here; the caller
// does that.
Task<std::optional<std::string>> WakeHotspotService::findActiveHotspotConnection(std::string nmcli) {
  try {
    base::sys::ProcessOptions o;
    o.timeout = kNmcliTimeout;
    auto runner = options_.runner;
    // The field order must match parseActiveHotspotConnection, which takes the name from the first
    // field and the type from the second.
    std::vector<std::string> argv = {nmcli, "-t", "-f", "NAME,TYPE,DEVICE", "connection", "show", "--active"};
    auto r = co_await runner->run(std::move(argv), o);
    if (r.exitCode != 0) co_return std::nullopt;
    co_return parseActiveHotspotConnection(r.out);
  } catch (...) {
    co_return std::nullopt;
  }
}

Task<void> WakeHotspotService::stop() {
  if (!isActive_ || isBusy_) co_return;
  auto alive = alive_;
  isBusy_ = true;
  changed();
  auto& log = ulvi::Logger::instance();
  try {
    auto nmcli = usableNmcli();
    if (!nmcli) {
      lastError_ = "nmcli not usable: " +
                   options_.nmcliPath.value_or(ulvi::AppConfig::read(kNmcliPathSetting, kDefaultNmcliPath));
      log.userError("WakeHotspotService: nmcli down failed", ulvi::LogError(*lastError_));
    } else {
      base::sys::ProcessOptions o;
      o.timeout = kNmcliTimeout;
      auto runner = options_.runner;
      // Each element is one argument and no shell is involved, so a name with spaces stays whole.
      std::vector<std::string> argv = {*nmcli, "c", "down", connectionName_.value_or(kHotspotConnectionId)};
      auto r = co_await runner->run(std::move(argv), o);
      if (!*alive) co_return;
      if (r.exitCode != 0) {
        lastError_ = exitText(r);
        log.userError("WakeHotspotService: nmcli down failed", ulvi::LogError(*lastError_));
      } else {
        log.user("WakeHotspotService: hotspot down");
      }
    }
  } catch (const std::exception& e) {
    if (!*alive) co_return;
    lastError_ = e.what();
    log.userError("WakeHotspotService: stop threw", ulvi::LogError(*lastError_));
  }
  // Runs after success and failure alike: a failed "down" shows only in lastError_, and start is
  // accepted again.
  isActive_ = false;
  connectionName_.reset();
  isBusy_ = false;
  changed();
}

}  // namespace tevra::services::bluetooth
