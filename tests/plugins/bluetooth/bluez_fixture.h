#pragma once

// BlueZ as python3-dbusmock's bluez5 template on a private bus, the plug-in's native side on one end of a
// messenger and the application's platform on the other, on the GLib default loop. Links go through a
// connector that hands out one end of a socketpair; the test keeps the other (a SocketSensor speaking the
// sensor's command shell). Every wait is a bounded loop pump on a D-Bus reply, signal or answer.
// Bodies in bluez_fixture.cpp.

#include <memory>
#include <string>
#include <vector>

#include "base/async/glib_scheduler.h"
#include "engine/messenger.h"
#include "karvo_bluetooth/platform.h"
#include "plugins/rfcomm_connector.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GTestDBus GTestDBus;
typedef struct _GSubprocess GSubprocess;
typedef struct _GVariant GVariant;

namespace tevra::test {

// The sensor end of a socketpair (its greeting was written by the connector): answers "auth=<secret>" with
// "ready" and "ifaces" with a list; everything on the GLib loop.
class SocketSensor {
 public:
  SocketSensor(int fd, std::string secret);
  ~SocketSensor();
  void close();
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static int onReadable(int fd, unsigned condition, void* data);
  void send(const std::string& text);
  int fd_;
  unsigned watch_ = 0;
  std::string secret_;
  std::string pending_;
  std::vector<std::string> lines_;
};

class SocketpairConnector final : public plugins::RfcommConnector {
 public:
  base::async::Task<int> connect(std::string address) override;
  // Written on the sensor end at once, before anyone listens on the other.
  std::string greeting = "auth\r\n";
  // The sensor ends, in connection order (the test closes them).
  std::vector<int> peers;
  std::vector<std::string> addresses;
};

class BluezWorld {
 public:
  BluezWorld();
  ~BluezWorld();
  // False (with the reason) when python3-dbusmock or dbus-daemon is missing.
  bool ready() const { return ready_; }
  const std::string& whyNot() const { return whyNot_; }

  // org.bluez.Mock calls (synchronous: the mock answers after emitting its signals).
  void addAdapter(const std::string& name);
  std::string addDevice(const std::string& adapter, const std::string& address, const std::string& name);
  // org.freedesktop.DBus.Mock.UpdateProperties on `path`; `props` is consumed.
  void updateProperties(const std::string& path, const std::string& iface, GVariant* props);
  void failPair(const std::string& devicePath);

  base::async::GlibScheduler scheduler;
  std::unique_ptr<engine::Messenger> messenger;
  std::shared_ptr<karvo_bluetooth::KarvoBluetoothPlatform> platform;
  std::shared_ptr<SocketpairConnector> connector = std::make_shared<SocketpairConnector>();
  std::shared_ptr<void> native;
  std::vector<std::string> printed;
  bool printedLine(const std::string& line) const;

 private:
  void mockCall(const std::string& path, const std::string& iface, const std::string& method, GVariant* args);
  bool ready_ = false;
  std::string whyNot_;
  GTestDBus* bus_ = nullptr;
  GSubprocess* mock_ = nullptr;
  GDBusConnection* conn_ = nullptr;
  std::shared_ptr<karvo_bluetooth::KarvoBluetoothPlatform> previous_;
};

}  // namespace tevra::test
