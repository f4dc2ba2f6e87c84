#pragma once

// A session bus of a test program's own: a runtime folder for the process and a dbus-daemon listening there
// as "bus". The launcher leaves no DBUS_SESSION_BUS_ADDRESS, so GLib and the plug-ins find it there, as they
// find the desktop's bus.
#include <filesystem>
#include <string>

namespace tevra::test {

class PrivateSessionBus {
 public:
  // Sets XDG_RUNTIME_DIR to a folder named after `tag` and the process, and unsets DBUS_SESSION_BUS_ADDRESS.
  // Must run before anything of GLib reads them: from a namespace-scope initializer. Returns true.
  static bool prepareEnvironment(const std::string& tag);
  // Starts the daemon (a test suite's set-up); false when there is no dbus-daemon to run.
  static bool start();
  // Stops it and removes the folder (the suite's tear-down).
  static void stop();
  // The daemon's address; empty when it is not running.
  static const std::string& address();
  // The runtime folder (the bus socket is "bus" in it).
  static const std::filesystem::path& runtimeDir();
};

}  // namespace tevra::test
