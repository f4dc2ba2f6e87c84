#include "plugins/rfcomm_connector.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/async/background.h"
#include "base/async/completer.h"
#include "base/async/scheduler.h"

#if TEVRA_HAVE_LIBBLUETOOTH
#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#endif

namespace plugins {

#if TEVRA_HAVE_LIBBLUETOOTH

namespace {

constexpr base::async::Millis kConnectBound{15000};

// The RFCOMM channel of the Serial Port service, or 1 when SDP does not say. Blocking: run on a worker.
int serialPortChannel(const std::string& address) {
  bdaddr_t target;
  if (str2ba(address.c_str(), &target) != 0) return 1;
  bdaddr_t any = {{0, 0, 0, 0, 0, 0}};
  sdp_session_t* session = sdp_connect(&any, &target, SDP_RETRY_IF_BUSY);
  if (!session) return 1;
  int channel = 1;
  uuid_t serial;
  sdp_uuid16_create(&serial, SERIAL_PORT_SVCLASS_ID);
  sdp_list_t* search = sdp_list_append(nullptr, &serial);
  uint32_t range = 0x0000ffff;
  sdp_list_t* attributes = sdp_list_append(nullptr, &range);
  sdp_list_t* found = nullptr;
  if (sdp_service_search_attr_req(session, search, SDP_ATTR_REQ_RANGE, attributes, &found) == 0) {
    for (sdp_list_t* r = found; r; r = r->next) {
      auto* record = static_cast<sdp_record_t*>(r->data);
      sdp_list_t* protos = nullptr;
      if (sdp_get_access_protos(record, &protos) == 0) {
        const int ch = sdp_get_proto_port(protos, RFCOMM_UUID);
        if (ch > 0 && channel == 1) channel = ch;
        for (sdp_list_t* p = protos; p; p = p->next) sdp_list_free(static_cast<sdp_list_t*>(p->data), nullptr);
        sdp_list_free(protos, nullptr);
      }
      sdp_record_free(record);
    }
    sdp_list_free(found, nullptr);
  }
  sdp_list_free(search, nullptr);
  sdp_list_free(attributes, nullptr);
  sdp_close(session);
  return channel;
}

std::string connectError(int err) {
  // The kernel answers a link it could not authenticate or encrypt with a permission error.
  if (err == EACCES || err == EPERM)
    return "connect: the Bluetooth link could not be encrypted (pairing missing or refused)";
  if (err == ETIMEDOUT) return "connect: no answer from the device within 15 s";
  return std::string("connect: ") + std::strerror(err);
}

struct Pending {
  base::async::Completer<int> done;
  guint watch = 0;
  base::async::TimerHandle bound;
};

class BluezRfcommConnector final : public RfcommConnector {
 public:
  base::async::Task<int> connect(std::string address) override {
    bdaddr_t target;
    if (str2ba(address.c_str(), &target) != 0) throw std::runtime_error("connect: malformed address " + address);
    // Started before the co_await: g++ 12 destroys a capturing lambda of a co_await expression twice.
    auto lookup = base::async::runInBackground([address] { return serialPortChannel(address); });
    const int channel = co_await std::move(lookup);

    const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, BTPROTO_RFCOMM);
    if (fd < 0) throw std::runtime_error(std::string("connect: no RFCOMM sockets: ") + std::strerror(errno));
    // The link carries the shared secret and root shells: nothing goes over it unencrypted.
    bt_security security{};
    security.level = BT_SECURITY_MEDIUM;
    if (::setsockopt(fd, SOL_BLUETOOTH, BT_SECURITY, &security, sizeof security) != 0) {
      ::close(fd);
      throw std::runtime_error("connect: the Bluetooth link cannot be encrypted here (security level refused)");
    }
    sockaddr_rc remote{};
    remote.rc_family = AF_BLUETOOTH;
    remote.rc_bdaddr = target;
    remote.rc_channel = static_cast<uint8_t>(channel);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS) {
      const int err = errno;
      ::close(fd);
      throw std::runtime_error(connectError(err));
    }

    auto pending = std::make_shared<Pending>();
    Pending* p = pending.get();
    p->watch = g_unix_fd_add(
        fd, G_IO_OUT,
        [](gint, GIOCondition, gpointer data) -> gboolean {
          auto* p = static_cast<Pending*>(data);
          p->watch = 0;
          p->bound.cancel();
          p->done.tryComplete(0);
          return G_SOURCE_REMOVE;
        },
        p);
    p->bound = base::async::Scheduler::current().after(kConnectBound, [p] {
      p->bound.detach();
      if (p->watch) g_source_remove(p->watch);
      p->watch = 0;
      p->done.tryComplete(ETIMEDOUT);
    });
    int err = co_await p->done.future();
    if (err == 0) {
      socklen_t len = sizeof err;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    }
    if (err == 0) {
      // The level the kernel reached must be the one asked for.
      bt_security reached{};
      socklen_t len = sizeof reached;
      if (::getsockopt(fd, SOL_BLUETOOTH, BT_SECURITY, &reached, &len) != 0 || reached.level < BT_SECURITY_MEDIUM)
        err = EACCES;
    }
    if (err != 0) {
      ::close(fd);
      throw std::runtime_error(connectError(err));
    }
    co_return fd;
  }
};

}  // namespace

std::shared_ptr<RfcommConnector> makeBluezRfcommConnector() { return std::make_shared<BluezRfcommConnector>(); }

bool kernelHasRfcomm() {
  const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

#else

namespace {
class NoRfcommConnector final : public RfcommConnector {
 public:
  base::async::Task<int> connect(std::string) override {
    throw std::runtime_error("connect: built without Bluetooth support");
    co_return -1;
  }
};
}  // namespace

std::shared_ptr<RfcommConnector> makeBluezRfcommConnector() { return std::make_shared<NoRfcommConnector>(); }
bool kernelHasRfcomm() { return false; }

#endif

}  // namespace plugins
