/*
 * Describes the machine's network by joining sysfs files, the system's interface list and the
 * output of command-line tools. The interface name links these sources: it is classified first,
 * and names without a type are skipped before their MAC, state or addresses are looked up.
 * getNetworkInfo condenses the result to one Ethernet and one Wi-Fi side and keeps it in cache_,
 * while the interface and route queries do their work again on each call. The process runner, the
 * interface list and the path root come from Options and can be replaced there.
 */
#include "ulvi_common/services/network_info_service.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/utils/smart_logging_extension.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {
namespace {

namespace fs = std::filesystem;

// A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    out.emplace_back(text.substr(pos, eol - pos));
    pos = eol + 1;
  }
  return out;
}

std::string networkOrNull(const std::optional<std::string>& v) { return v ? *v : "null"; }

// A name from the system is one path segment; anything else is not an interface of ours.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Reads to the end of the stream instead of relying on a file size, which sysfs does not report
// truthfully. An empty file gives an empty string, which differs from the nullopt of a file that
// cannot be opened.
std::optional<std::string> readSysFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// getifaddrs returns one entry per address, so a name can come up several times. The entries are
// merged by name in order of first appearance, with `index` holding each name's position in `out`.
std::vector<OsNetworkInterface> systemInterfaces() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) throw std::runtime_error("getifaddrs failed");
  std::vector<OsNetworkInterface> out;
  std::map<std::string, std::size_t> index;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_name == nullptr) continue;
    std::string name = a->ifa_name;
    // out.size() is the position that the push_back on the next line fills, so the two statements
    // must stay together.
    auto [it, added] = index.try_emplace(name, out.size());
    if (added) out.push_back({name, {}});
    // ifa_addr may be null for an interface without an address. Such an interface is still listed,
    // with no IPv4 addresses.
    if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET) {
      char buf[INET_ADDRSTRLEN] = {};
      const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
      if (::inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf) != nullptr)
        out[it->second].ipv4Addresses.emplace_back(buf);
    }
  }
  ::freeifaddrs(list);
  return out;
}

// The system's order decides which address represents an interface that has several.
std::optional<std::string> firstIpv4(const OsNetworkInterface& iface) {
  for (const auto& a : iface.ipv4Addresses) {
    if (a != "127.0.0.1") return a;
  }
  return std::nullopt;
}

// Holds the pointer in a function-local static and returns it by reference, so that instance() can
// read it and setInstance() can swap it. The pointed-to service is not owned here.
NetworkInfoService*& installed() {
  static NetworkInfoService* s = nullptr;
  return s;
}

}  // namespace

// The tests look at the start of the name, so "veth0" does not pass as "eth". Examples: "enp3s0"
// gives "Ethernet", "wlp2s0" gives "WiFi", "docker0" and "wwan0" give nothing.
std::optional<std::string> classifyNetworkInterface(std::string_view name) {
  if (name == "lo") return std::nullopt;
  for (std::string_view p : {"br-", "docker", "veth", "virbr"}) {
    if (name.starts_with(p)) return std::nullopt;
  }
  for (std::string_view p : {"eth", "enp", "eno"}) {
    if (name.starts_with(p)) return std::string("Ethernet");
  }
  for (std::string_view p : {"wlan", "wlp"}) {
    if (name.starts_with(p)) return std::string("WiFi");
  }
  return std::nullopt;
}

std::string NetworkInterfaceInfo::toString() const {
  return "NetworkInterfaceInfo(name: " + name + ", macAddress: " + macAddress +
         ", isConnected: " + (isConnected ? "true" : "false") + ", ipAddress: " + networkOrNull(ipAddress) +
         ", type: " + type + ", ssid: " + networkOrNull(ssid) + ", isUp: " + (isUp ? "true" : "false") + ")";
}

std::string NetworkRoute::toString() const {
  return "NetworkRoute(destination: " + destination + ", gateway: " + gateway + ", interface: " + interface + ")";
}

NetworkInfoService::NetworkInfoService() : NetworkInfoService(Options{}) {}

// Fills in the runner and the interface list when the caller gave none, so later code calls both
// without a check. A null `paths` is left as it is and resolved at each use by paths().
NetworkInfoService::NetworkInfoService(Options options) : options_(std::move(options)) {
  if (!options_.runner) options_.runner = std::make_shared<base::sys::GioProcessRunner>();
  if (!options_.listInterfaces) options_.listInterfaces = systemInterfaces;
}

NetworkInfoService& NetworkInfoService::instance() {
  // An installed instance wins, and while there is one the process-wide object below is not
  // created by this call.
  if (auto* s = installed()) return *s;
  static NetworkInfoService process;
  return process;
}

NetworkInfoService* NetworkInfoService::setInstance(NetworkInfoService* s) { return std::exchange(installed(), s); }

const base::sys::MachinePaths& NetworkInfoService::paths() const {
  return options_.paths ? *options_.paths : base::sys::MachinePaths::current();
}

std::optional<std::vector<std::string>> NetworkInfoService::sysInterfaceNames() const {
  std::error_code ec;
  const auto dir = paths().resolve("/sys/class/net");
  std::vector<std::string> names;
  // An error in the middle of the listing ends the loop as well, and the partial list is then
  // given up for nullopt.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  if (ec) return std::nullopt;
  // Directory order is unspecified. Sorting makes "the first Ethernet interface" the same on each
  // run; the comparison is bytewise, so "eth10" comes before "eth2".
  std::sort(names.begin(), names.end());
  return names;
}

// Gives nullopt for a name that is not a single path segment, an unreadable or blank file, and the
// all-zero address. Callers that need text put kZeroMac back themselves.
std::optional<std::string> NetworkInfoService::macAddressOf(std::string_view name) const {
  if (!isPlainName(name)) return std::nullopt;
  auto text = readSysFile(paths().resolve("/sys/class/net/" + std::string(name) + "/address"));
  if (!text) return std::nullopt;
  std::string mac = trimmed(*text);
  if (mac.empty() || mac == kZeroMac) return std::nullopt;
  return mac;
}

bool NetworkInfoService::isInterfaceUp(std::string_view name) const {
  const auto path = paths().resolve("/sys/class/net/" + std::string(name) + "/operstate");
  // The file is read only for a plain name; a name with a slash, for example, takes the same
  // failure path as a missing file and counts as down.
  auto text = isPlainName(name) ? readSysFile(path) : std::nullopt;
  if (!text) {
    smartPrint("NetworkInfoService: Failed to get operstate for " + std::string(name) + ": cannot read " +
               path.string());
    return false;
  }
  std::string state = trimmed(*text);
  std::transform(state.begin(), state.end(), state.begin(), [](unsigned char c) { return std::tolower(c); });
  // Linux reports "unknown" for drivers that do not maintain this state, so such an interface may
  // well be working and counts as up.
  return state == "up" || state == "unknown";
}

base::async::Task<NetworkInfo> NetworkInfoService::getNetworkInfo() {
  if (cache_) co_return *cache_;
  // These four values are filled independently, each from the first interface that supplies it,
  // and a value once set is not replaced.
  std::optional<std::string> ethMac, wifiMac, ethIp, wifiIp;

  // MAC pass over /sys/class/net.
  if (auto names = sysInterfaceNames()) {
    for (const auto& name : *names) {
      const auto type = classifyNetworkInterface(name);
      if (!type) continue;
      auto mac = macAddressOf(name);
      if (!mac) continue;
      if (*type == "Ethernet" && !ethMac) ethMac = mac;
      if (*type == "WiFi" && !wifiMac) wifiMac = mac;
    }
  }

  // Address pass over the system's list.
  try {
    for (const auto& iface : options_.listInterfaces()) {
      const auto type = classifyNetworkInterface(iface.name);
      if (!type) continue;
      // This pass also covers interfaces without a usable MAC in sysfs: the zero address then
      // fills the slot, unless the MAC pass has already set a real one.
      const std::string mac = macAddressOf(iface.name).value_or(std::string(kZeroMac));
      if (*type == "Ethernet" && !ethMac) ethMac = mac;
      if (*type == "WiFi" && !wifiMac) wifiMac = mac;
      if (auto ip = firstIpv4(iface)) {
        if (*type == "Ethernet" && !ethIp) ethIp = ip;
        if (*type == "WiFi" && !wifiIp) {
          wifiIp = ip;
          smartPrint("NetworkInfoService: WiFi - IP: " + *ip + ", MAC: " + wifiMac.value_or("null"));
        }
      }
    }
  } catch (const std::exception& e) {
    smartLogError("NetworkInfoService: Error getting network info", e);
    // The MACs found by the first pass are dropped too. Since cache_ stays empty, the next call
    // tries again.
    co_return NetworkInfo{};
  }

  NetworkInfo info;
  if (ethMac) info.macAddress = *ethMac;
  if (wifiMac) info.macAddressWan = *wifiMac;
  info.ip = ethIp;
  info.ipWan = wifiIp;
  // A result without addresses is cached as well, as long as the interface list itself could be
  // read.
  cache_ = info;
  co_return info;
}

base::async::Task<std::vector<NetworkInterfaceInfo>> NetworkInfoService::getNetworkInterfaces() {
  smartPrint("NetworkInfoService: Getting all network interfaces...");
  std::vector<NetworkInterfaceInfo> out;
  auto names = sysInterfaceNames();
  if (!names) {
    smartPrint("NetworkInfoService: Failed to list network interfaces");
    co_return out;
  }
  smartPrint("NetworkInfoService: Found " + std::to_string(names->size()) + " interfaces via /sys/class/net");
  std::optional<std::string> failure;
  try {
    std::map<std::string, OsNetworkInterface> byName;
    // Indexed by name because the loop below follows the sorted sysfs names, not the system's
    // order. On a repeated name the first entry stays.
    for (auto& iface : options_.listInterfaces()) byName.try_emplace(iface.name, std::move(iface));
    for (const auto& name : *names) {
      const auto type = classifyNetworkInterface(name);
      if (!type) continue;
      NetworkInterfaceInfo info;
      info.name = name;
      info.type = *type;
      info.macAddress = macAddressOf(name).value_or(std::string(kZeroMac));
      info.isUp = isInterfaceUp(name);
      if (auto it = byName.find(name); it != byName.end()) info.ipAddress = firstIpv4(it->second);
      // Being up is not enough: an interface with a cable but no IPv4 address is reported as up
      // and not connected.
      info.isConnected = info.isUp && info.ipAddress.has_value();
      if (*type == "WiFi") info.ssid = co_await getWifiSSID(name);
      smartPrint("NetworkInfoService: Added " + info.type + " interface " + name +
                 " (UP: " + (info.isUp ? "true" : "false") + ", connected: " + (info.isConnected ? "true" : "false") +
                 ", IP: " + networkOrNull(info.ipAddress) + ", MAC: " + info.macAddress +
                 ", SSID: " + networkOrNull(info.ssid) + ")");
      out.push_back(std::move(info));
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Interfaces finished before the exception are still returned, so the caller may get a partial
  // list.
  if (failure) {
    smartPrint("NetworkInfoService: Error getting network interfaces: " + *failure);
    co_return out;
  }
  smartPrint("NetworkInfoService: Created " + std::to_string(out.size()) + " interfaces");
  co_return out;
}

// Asks iwgetid about this interface first and falls back to nmcli when the tool does not start,
// exits with an error or prints nothing. Taking the name by value keeps it alive in the coroutine
// frame across both runs.
base::async::Task<std::optional<std::string>> NetworkInfoService::getWifiSSID(std::string interfaceName) {
  std::vector<std::string> iwgetid = {"iwgetid", "-r", interfaceName};
  auto r = co_await options_.runner->run(std::move(iwgetid));
  if (r.startFailed) {
    smartPrint("NetworkInfoService: iwgetid not available: " + r.startError);
  } else if (r.exitCode == 0) {
    std::string ssid = trimmed(r.out);
    if (!ssid.empty()) {
      smartPrint("NetworkInfoService: Found SSID \"" + ssid + "\" for " + interfaceName + " via iwgetid");
      co_return ssid;
    }
  }
  std::vector<std::string> nmcli = {"nmcli", "-t", "-f", "ACTIVE,SSID", "dev", "wifi"};
  auto n = co_await options_.runner->run(std::move(nmcli));
  if (n.startFailed) {
    smartPrint("NetworkInfoService: nmcli not available: " + n.startError);
  } else if (n.exitCode == 0) {
    for (const auto& line : lines(n.out)) {
      // "oui" is the French locale's "yes". The line says nothing of the interface.
      if (!line.starts_with("yes:") && !line.starts_with("oui:")) continue;
      std::string ssid = trimmed(line.substr(line.rfind(':') + 1));
      if (!ssid.empty()) {
        smartPrint("NetworkInfoService: Found SSID \"" + ssid + "\" for " + interfaceName + " via nmcli");
        co_return ssid;
      }
      // The first active line decides. If its SSID is blank, the search ends without a name.
      break;
    }
  }
  co_return std::nullopt;
}

base::async::Task<std::vector<NetworkRoute>> NetworkInfoService::getNetworkRoutes() {
  std::vector<NetworkRoute> routes;
  std::vector<std::string> argv = {"ip", "route"};
  auto r = co_await options_.runner->run(std::move(argv));
  if (r.startFailed) {
    smartPrint("NetworkInfoService: Error getting routes: " + r.startError);
    co_return routes;
  }
  if (r.exitCode == 0) {
    for (const auto& raw : lines(r.out)) {
      std::istringstream words(raw);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.empty()) continue;
      std::optional<std::string> gateway, device;
      // Stops one word early, so a "via" or "dev" at the end of the line does not read past the
      // vector.
      for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i] == "via") gateway = w[i + 1];
        if (w[i] == "dev") device = w[i + 1];
      }
      if (w[0] != "default" && !gateway) continue;
      routes.push_back({w[0], gateway.value_or("direct"), device.value_or("N/A")});
    }
  }
  smartPrint("NetworkInfoService: Found " + std::to_string(routes.size()) + " routes");
  co_return routes;
}

}  // namespace ulvi
