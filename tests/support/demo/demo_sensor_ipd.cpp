/*
 * Builds the dump from fixed command outputs, with the host name and the Wi-Fi address filled in.
 * The address and route texts and the five service blocks are joined into one JSON object and
 * returned as text. Nothing is read from the machine, so the same arguments give the same dump.
 */
#include "tests/support/demo/demo_sensor_ipd.h"

#include "base/json/json.h"

namespace tevra::demo {

namespace {

// The unit name serves as title, file path, process name and control group at once. The active
// text is inserted as given, so the caller writes the state, its date and its age; a pid of 0 goes
// with the units that are not running.
std::string ipdServiceBlock(const std::string& unit, const std::string& description, const std::string& active,
                            int pid) {
  return "● " + unit + ".service - " + description + "\n     Loaded: loaded (/etc/systemd/system/" + unit +
         ".service; enabled; vendor preset: enabled)\n     Active: " + active +
         "\n   Main PID: " + std::to_string(pid) + " (" + unit +
         ")\n      Tasks: 3 (limit: 4915)\n     CGroup: /system.slice/" + unit + ".service\n";
}

}  // namespace

std::string demoIpdDump(const std::string& hostname, const std::string& wlanIpv4) {
  const std::string ipa =
      "1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN group default qlen 1000\n"
      "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n"
      "    inet 127.0.0.1/8 scope host lo\n"
      "       valid_lft forever preferred_lft forever\n"
      "2: eth0: <NO-CARRIER,BROADCAST,MULTICAST,UP> mtu 1500 qdisc mq state DOWN group default qlen 1000\n"
      "    link/ether 02:5a:ae:10:00:01 brd ff:ff:ff:ff:ff:ff\n"
      "3: wlan0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc pfifo_fast state UP group default qlen 1000\n"
      "    link/ether 02:5a:ae:10:00:02 brd ff:ff:ff:ff:ff:ff\n"
      "    inet " +
      wlanIpv4 +
      "/24 brd 192.168.50.255 scope global dynamic noprefixroute wlan0\n"
      "       valid_lft 85957sec preferred_lft 85957sec\n"
      "    inet6 fe80::5a:aeff:fe10:2/64 scope link\n"
      "       valid_lft forever preferred_lft forever\n";
  const std::string ipr =
      "default via 192.168.50.1 dev wlan0 proto dhcp metric 600\n"
      "192.168.50.0/24 dev wlan0 proto kernel scope link src " +
      wlanIpv4 + " metric 600\n";
  // Ends in "; " because each block appends its own age; the inactive unit has neither.
  const std::string since = "since Wed 2026-12-16 07:58:12 CET; ";
  base::json::Json dump{
      {"ipa", ipa},
      {"ipr", ipr},
      {"sbi", ipdServiceBlock("ha-bluulvi", "Bluetooth command shell of " + hostname,
                              "active (running) " + since + "1h 12min ago", 412)},
      {"sha", ipdServiceBlock("ha-falldetector", "Fall detector", "active (running) " + since + "1h 12min ago", 455)},
      {"srb", ipdServiceBlock("ha-pivar", "Relay agent", "failed (Result: exit-code) " + since + "58min ago", 0)},
      {"snm", ipdServiceBlock("NetworkManager", "Network Manager", "active (running) " + since + "1h 13min ago", 301)},
      {"snw", ipdServiceBlock("network", "Raise network interfaces", "inactive (dead)", 0)}};
  return dump.dump();
}

}  // namespace tevra::demo
