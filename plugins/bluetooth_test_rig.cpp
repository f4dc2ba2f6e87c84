#include "plugins/bluetooth_test_rig.h"

#include <gio/gio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/async/completer.h"

namespace plugins {
namespace {

class UnixSocketConnector final : public RfcommConnector {
 public:
  explicit UnixSocketConnector(std::string folder) : folder_(std::move(folder)) {}

  base::async::Task<int> connect(std::string address) override {
    const std::string path = rigSocketPath(folder_, address);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // The path needs room for its closing zero byte, which the copy below includes; with Linux's
    // 108-byte field, 107 characters is the longest that fits.
    if (path.size() >= sizeof sa.sun_path) throw std::runtime_error("connect: socket path too long");
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
    // A local stream socket connects at once or not at all (a full backlog reads as refused).
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
      // Saved first, because close() may overwrite errno.
      const int e = errno;
      ::close(fd);
      throw std::runtime_error(std::string("connect: ") + std::strerror(e));
    }
    // The descriptor now belongs to the caller, who must close it.
    co_return fd;
  }

 private:
  std::string folder_;
};

// Turns GIO's callback into an awaitable result. The coroutine and the callback each hold the
// state, so it lives until both are done. The caller owns the returned reference.
base::async::Task<GDBusConnection*> busAt(std::string address) {
  struct State {
    base::async::Completer<void> done;
    GDBusConnection* bus = nullptr;
    GError* error = nullptr;
  };
  auto state = std::make_shared<State>();
  g_dbus_connection_new_for_address(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* holder = static_cast<std::shared_ptr<State>*>(data);
        // This copy keeps the state alive after the holder is deleted, while completing the future
        // may resume the coroutine.
        auto s = *holder;
        delete holder;
        s->bus = g_dbus_connection_new_for_address_finish(result, &s->error);
        s->done.tryComplete();
      },
      new std::shared_ptr<State>(state));
  co_await state->done.future();
  if (state->error) {
    std::string message = state->error->message;
    g_error_free(state->error);
    throw std::runtime_error("test bus: " + message);
  }
  co_return state->bus;
}

}  // namespace

// "aa:bb:cc:dd:ee:ff" in /run/rig gives "/run/rig/AA:BB:CC:DD:EE:FF.sock". Other characters are
// dropped, slashes and dots included, so an address cannot name another folder.
std::string rigSocketPath(const std::string& folder, const std::string& address) {
  std::string name;
  for (unsigned char c : address) {
    if (std::isxdigit(c) || c == ':') name += static_cast<char>(std::toupper(c));
  }
  return folder + "/" + name + ".sock";
}

std::shared_ptr<RfcommConnector> makeUnixSocketRfcommConnector(std::string folder) {
  return std::make_shared<UnixSocketConnector>(std::move(folder));
}

// Accepts "unix:path=/tmp/bus" but not "unix:path=/tmp/bus,guid=1" or an abstract socket.
bool isUnixPathBusAddress(const std::string& address) {
  const std::string prefix = "unix:path=/";
  if (address.rfind(prefix, 0) != 0) return false;
  // One path and nothing else: no further key, no second address.
  return address.find_first_of(",;", prefix.size()) == std::string::npos;
}

bool isPrivateFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return false;
  struct stat st {};
  // lstat describes a link itself, so a path ending in a link's name fails the directory test.
  // Mode 0700 passes; 0750 does not.
  if (::lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

KarvoBluetoothOptions testRigOptionsFromEnvironment() {
  KarvoBluetoothOptions options;
  const char* sw = g_getenv("TEVRA_TEST_SERVER");
  // Anything but exactly "1" returns the defaults before the other variables are read.
  if (!sw || std::string(sw) != "1") return options;
  if (const char* bus = g_getenv("TEVRA_TEST_BLUEZ_BUS")) {
    if (isUnixPathBusAddress(bus)) {
      std::string address = bus;
      // Captures its own copy of the address, since the function runs after this one has returned.
      options.bus = [address]() { return busAt(address); };
    } else {
      g_warning("karvo_bluetooth: TEVRA_TEST_BLUEZ_BUS ignored: not a unix:path= address");
    }
  }
  if (const char* dir = g_getenv("TEVRA_TEST_RFCOMM_DIR")) {
    if (isPrivateFolder(dir)) {
      options.connector = makeUnixSocketRfcommConnector(dir);
      // Set together with the connector: Unix sockets work whether or not the machine has RFCOMM.
      options.hasRfcomm = [] { return true; };
    } else {
      g_warning("karvo_bluetooth: TEVRA_TEST_RFCOMM_DIR ignored: not a folder of this user closed to others");
    }
  }
  return options;
}

}  // namespace plugins
