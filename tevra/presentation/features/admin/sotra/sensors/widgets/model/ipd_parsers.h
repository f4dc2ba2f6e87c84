#pragma once

// Reading a sensor's network dump (the Bluetooth "ipd" answer): its interfaces from `ip a`, its routes from
// `ip r` and each service's "Active:" line from `systemctl status`. The sensor sends raw command output.

#include <optional>
#include <string>
#include <vector>

namespace tevra::admin::sotra {

struct IpInterface {
  std::string name;
  bool up = false;
  std::optional<std::string> mac, ipv4;
  friend bool operator==(const IpInterface&, const IpInterface&) = default;
};
// Only "eth0" and "wlan0", in the order of the output; unknown lines are skipped.
std::vector<IpInterface> parseIpA(const std::string& text);
// Trimmed, non-empty lines.
std::vector<std::string> parseIpR(const std::string& text);

struct ActiveLine {
  std::string state;  // "unknown" without an "Active:" line
  std::optional<std::string> since;
  friend bool operator==(const ActiveLine&, const ActiveLine&) = default;
};
ActiveLine parseActive(const std::string& block);

enum class ServiceLook { active, inactive, failed, other };
ServiceLook serviceLook(const std::string& state);

struct IpdService {
  const char* key;
  const char* name;
};
// "sbi", "sha", "srb", "snm", "snw" with their service names, in the order shown.
const std::vector<IpdService>& ipdServices();

// The dump's text values by key; a missing or non-text value is empty.
struct IpdDump {
  std::string ipa, ipr;
  std::vector<std::string> services;  // in ipdServices() order
};
// Throws std::runtime_error("ipd parse error: …") when `output` is not a JSON object.
IpdDump parseIpdDump(const std::string& output);

}  // namespace tevra::admin::sotra
