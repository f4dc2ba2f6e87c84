#pragma once

// What the network prerequisites panel tells the customer's IT staff: the server address the sensors talk to
// and the sensors' MAC addresses to allow, one entry per usable address (LAN first), and the copy-all text.

#include <optional>
#include <string>
#include <vector>

namespace ulvi {
class ObservableOrganization;
}

namespace tevra::admin::sotra::network {

struct MacSource {
  std::optional<std::string> label, hostname, serial;
  std::string lanMac, wlanMac;
};

struct SensorMacEntry {
  std::string name;
  std::string mac;
  std::string kind;  // "LAN" or "WiFi"
  friend bool operator==(const SensorMacEntry&, const SensorMacEntry&) = default;
};

// Not empty, not the domain model's "unkown", not all zeros.
bool isUsableMac(const std::string& mac);
// Label trimmed, else host name trimmed, else serial, else "—".
std::string macEntryName(const MacSource& source);
std::vector<SensorMacEntry> sensorMacEntries(const std::vector<MacSource>& sources);
// Every room of every roomset the organization administers, in order; none without an organization.
std::vector<MacSource> macSourcesOf(const ulvi::ObservableOrganization* organization);
// Each address once, in first-seen order, one a line.
std::string copyAllMacs(const std::vector<SensorMacEntry>& entries);
// The organization's instance address when it has one, else `defaultAddress`.
std::string prerequisitesServerAddress(const ulvi::ObservableOrganization* organization,
                                       const std::string& defaultAddress);

}  // namespace tevra::admin::sotra::network
