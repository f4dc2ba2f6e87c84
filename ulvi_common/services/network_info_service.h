#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"

namespace base::sys {
class MachinePaths;
class ProcessRunner;
}  // namespace base::sys

namespace ulvi {

inline constexpr std::string_view kZeroMac = "00:00:00:00:00:00";

// The machine's Ethernet and Wi-Fi addresses (Wi-Fi is the "WAN" side in the servers' vocabulary).
struct NetworkInfo {
  std::optional<std::string> ip;
  std::string macAddress{kZeroMac};
  std::optional<std::string> ipWan;
  std::string macAddressWan{kZeroMac};

  bool operator==(const NetworkInfo&) const = default;
};

// One physical interface.
struct NetworkInterfaceInfo {
  std::string name;
  std::string macAddress;
  bool isConnected = false;
  std::optional<std::string> ipAddress;
  std::string type;  // "Ethernet" or "WiFi"
  std::optional<std::string> ssid;
  bool isUp = false;

  // "NetworkInterfaceInfo(name: eth0, macAddress: ..., isConnected: true, ipAddress: ..., type: Ethernet,
  // ssid: null, isUp: true)".
  std::string toString() const;
  bool operator==(const NetworkInterfaceInfo&) const = default;
};

// One route of the routing table.
struct NetworkRoute {
  std::string destination;
  std::string gateway;    // "direct" when the route has none
  std::string interface;  // "N/A" when the route names none

  // "NetworkRoute(destination: default, gateway: 192.168.1.1, interface: eth0)".
  std::string toString() const;
  bool operator==(const NetworkRoute&) const = default;
};

// One interface as the operating system lists it, with its IPv4 addresses in the system's order.
struct OsNetworkInterface {
  std::string name;
  std::vector<std::string> ipv4Addresses;
};

// "Ethernet", "WiFi", or nothing for interfaces that are not reported (loopback, bridges, containers,
// USB adapters named "enx...", anything unknown).
std::optional<std::string> classifyNetworkInterface(std::string_view name);

// What the machine's network looks like: read from /sys/class/net (through MachinePaths), the system's
// interface list, and iwgetid, nmcli and ip run directly (no shell). Never raises: failures are logged
// and give defaults.
class NetworkInfoService {
 public:
  struct Options {
    // Default: a GioProcessRunner.
    std::shared_ptr<base::sys::ProcessRunner> runner;
    // Default: getifaddrs. May throw; the caller falls back.
    std::function<std::vector<OsNetworkInterface>()> listInterfaces;
    // Where /sys/class/net is; default MachinePaths::current() at each use (not owned).
    const base::sys::MachinePaths* paths = nullptr;
  };

  NetworkInfoService();
  explicit NetworkInfoService(Options options);

  // The installed instance, else the process-wide one (created on first use).
  static NetworkInfoService& instance();
  // Installs `s` (nullptr restores the process one) and returns the previous one.
  static NetworkInfoService* setInstance(NetworkInfoService* s);

  // Computed once, then served from the cache (a failed computation is not cached).
  base::async::Task<NetworkInfo> getNetworkInfo();
  // Afresh on every call, in the order of /sys/class/net.
  base::async::Task<std::vector<NetworkInterfaceInfo>> getNetworkInterfaces();
  base::async::Task<std::optional<std::string>> getWifiSSID(std::string interfaceName);
  base::async::Task<std::vector<NetworkRoute>> getNetworkRoutes();

 private:
  const base::sys::MachinePaths& paths() const;
  std::optional<std::string> macAddressOf(std::string_view name) const;
  bool isInterfaceUp(std::string_view name) const;
  // The names under /sys/class/net, sorted as `ls` sorts them; nothing when the folder cannot be listed.
  std::optional<std::vector<std::string>> sysInterfaceNames() const;

  Options options_;
  std::optional<NetworkInfo> cache_;
};

}  // namespace ulvi
