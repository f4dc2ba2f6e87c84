#pragma once

// The demonstration sensors' command shells on Unix sockets, one "<ADDRESS>.sock" per sensor in a folder of
// the user (the Bluetooth plug-in reaches them under the test-server switch, TEVRA_TEST_RFCOMM_DIR): each link
// is greeted with "auth", answers "ready" only to "auth=<the demo secret>" (another answer closes it), then
// answers each request line from the sensor's DemoSensorShell as "<verb>=<payload>!!END" or
// "error=<message>!!END"; after the bare request line "bash" every line goes to the shell's table
// (DemoSensorShell::shellLine) instead. On the default GLib main context.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/demo/demo_sensor.h"

namespace tevra::demo {

class DemoSensorRig {
 public:
  // `folder` is made (mode 0700) when missing. Throws std::runtime_error when a socket cannot be served.
  DemoSensorRig(std::string folder, std::string secret);
  ~DemoSensorRig();
  DemoSensorRig(const DemoSensorRig&) = delete;
  DemoSensorRig& operator=(const DemoSensorRig&) = delete;

  // Serves `shell` at `address` (upper-cased hexadecimal pairs with ':').
  DemoSensorShell& add(const std::string& address, std::unique_ptr<DemoSensorShell> shell);
  const std::string& folder() const { return folder_; }
  DemoSensorShell* shell(const std::string& address);

  struct Impl;

 private:
  std::string folder_;
  std::unique_ptr<Impl> impl_;
};

// A stable Bluetooth address for a demonstration sensor name.
std::string demoSensorAddress(const std::string& sensorName);

// BlueZ for the demonstration: python3-dbusmock's bluez5 template on a private bus of its own (never the
// machine's), one adapter and one device per sensor in range with a signal strength that moves every 2 s.
class DemoBluezMock {
 public:
  // Throws std::runtime_error when dbus-daemon or python3-dbusmock is missing or the mock does not come up.
  DemoBluezMock();
  ~DemoBluezMock();
  DemoBluezMock(const DemoBluezMock&) = delete;
  DemoBluezMock& operator=(const DemoBluezMock&) = delete;
  // The private bus ("unix:path=..."), for TEVRA_TEST_BLUEZ_BUS.
  const std::string& busAddress() const { return address_; }
  void addDevice(const std::string& address, const std::string& name);
  // The devices' object paths, as BlueZ lists them.
  std::vector<std::string> devicePaths();

  struct Impl;

 private:
  std::string address_;
  std::unique_ptr<Impl> impl_;
};

class DemoServer;
// The sensors in range of the demonstration machine: six rooms of "tilleuls" (those its Wi-Fi configuration
// waits for first) and three of "horizon", each named by its room's host name as clients read it (a room
// without an external id is given a sensor's name, demoSensorName, which Bluetooth discovery counts); the first
// one's traceroute stops and the second one's clock is 45 s behind. Returns how many were added.
int addDemoSensorsInRange(DemoSensorRig& rig, DemoServer& server, DemoBluezMock* bluez = nullptr);

}  // namespace tevra::demo
