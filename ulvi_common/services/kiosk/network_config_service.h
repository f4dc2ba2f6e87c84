#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/async/task.h"

namespace base::sys {
class MachinePaths;
class ProcessRunner;
}  // namespace base::sys

namespace ulvi {

// One line of NetworkManager's Wi-Fi scan list.
struct WiFiNetwork {
  std::string ssid;
  int signal = 0;  // 0 to 100; 0 when the column is not a number
  std::string security;
  bool isCurrent = false;  // the SSID is currentSsid() at the time of the scan

  friend bool operator==(const WiFiNetwork&, const WiFiNetwork&) = default;
};

// One saved NetworkManager profile of type Wi-Fi.
struct SavedWiFiConnection {
  std::string name;
  std::string uuid;
  bool autoconnect = false;
  bool isActive = false;

  friend bool operator==(const SavedWiFiConnection&, const SavedWiFiConnection&) = default;
};

// The outcome of connectToWiFi.
struct ConnectionResult {
  bool success = false;
  bool activated = false;  // brought up now; false when only saved, and on failure
  std::optional<std::string> errorMessage;
  std::optional<std::string> infoMessage;

  static ConnectionResult succeeded(bool activated = true, std::optional<std::string> infoMessage = std::nullopt);
  static ConnectionResult error(std::string message);
};

// The static IPv4 settings of the network page, as typed.
struct StaticIpv4Settings {
  std::string address;
  std::string subnetMask;  // dotted ("255.255.255.0") or a prefix length ("24")
  std::string gateway;
  std::string dns1;
  std::string dns2;
};

// What nmcli is given for a static address: checked IPv4 values only.
struct StaticIpv4Plan {
  std::string addressWithPrefix;  // "192.168.1.10/24"
  std::optional<std::string> gateway;
  std::vector<std::string> dns;

  friend bool operator==(const StaticIpv4Plan&, const StaticIpv4Plan&) = default;
};

// The kiosk machine's own network tool: whether the machine is online (a usable IPv4 address with a default
// route, and one of the servers' "/alive" answering 200), the Wi-Fi networks in range, the saved Wi-Fi
// profiles, and new WPA2 personal or enterprise profiles written as NetworkManager keyfiles and brought up.
//
// Tools run through the process runner with argument lists (no shell); the keyfile folder is
// "/etc/NetworkManager/system-connections" through MachinePaths. Off a Linux kiosk nothing runs and every
// operation gives its neutral answer. Nothing raises: failures are logged and become false, an empty list
// or a failed ConnectionResult. Passwords never reach a log line, not even their length.
class NetworkConfigService {
 public:
  struct Options {
    // Default: a GioProcessRunner.
    std::shared_ptr<base::sys::ProcessRunner> runner;
    // Default: KarvoApp::isLinuxKiosk.
    std::function<bool()> isLinuxKiosk;
    // The "/alive" URLs probed; default: those of the production open API, broker and logistic hosts.
    std::vector<std::string> probeUrls;
    // Default: randomUuidV4.
    std::function<std::string()> newUuid;
    // Where the keyfile folder is; default MachinePaths::current() at each use (not owned).
    const base::sys::MachinePaths* paths = nullptr;
  };

  static constexpr std::string_view kKeyfileDirectory = "/etc/NetworkManager/system-connections";

  NetworkConfigService();
  explicit NetworkConfigService(Options options);

  // The process-wide service, created on first use.
  static NetworkConfigService& instance();
  // Installs `s` (nullptr restores the process one) and returns the previous one (tests).
  static NetworkConfigService* setInstance(NetworkConfigService* s);

  base::async::Task<void> initialize();
  base::async::Task<bool> checkConnectivity();
  // Strongest signal first.
  base::async::Task<std::vector<WiFiNetwork>> scanWiFiNetworks();
  // Active ones first, then by name (lower case).
  base::async::Task<std::vector<SavedWiFiConnection>> listSavedWiFiConnections();
  base::async::Task<bool> deleteWiFiConnectionByUuid(std::string uuid);
  // WPA2 enterprise (PEAP, MSCHAPv2) when `enterprise` and a user name are given, else WPA2 personal.
  // Values holding control characters are refused before anything runs or is written.
  base::async::Task<ConnectionResult> connectToWiFi(std::string ssid, std::string password, bool enterprise = false,
                                                    std::optional<std::string> username = std::nullopt);

  // The static address on the NetworkManager profile active on `device` (found by its UUID, never by a
  // profile name): "con mod <uuid> ipv4.method manual ...", then "con up <uuid>" (no "down" first, which can
  // leave the kiosk offline). Checked first (planStaticIpv4); nothing runs on bad input or off a kiosk.
  base::async::Task<ConnectionResult> applyStaticIpv4(std::string device, StaticIpv4Settings settings);
  // The settings trimmed and checked: address, gateway and DNS must be IPv4 addresses, the mask a dotted
  // contiguous mask or a prefix length 0 to 32. Gives the plan, or the failure text.
  static std::variant<StaticIpv4Plan, std::string> planStaticIpv4(const StaticIpv4Settings& settings);

  bool isOnline() const { return isOnline_; }
  const std::optional<std::string>& currentSsid() const { return currentSsid_; }

  // A keyfile name for the SSID: every character outside [A-Za-z0-9._-] becomes "_" (a multi-byte character
  // gives one "_"), a leading "." or "-" too, at most 200 characters, never empty.
  static std::string fileNameStemForSsid(std::string_view ssid);
  // Splits one line of nmcli's terse output at ':' not preceded by a backslash ("\:" is a colon).
  static std::vector<std::string> splitNmcliFields(std::string_view line);

 private:
  base::async::Task<bool> isSsidInRange(std::string ssid);
  base::async::Task<ConnectionResult> createProfile(std::string ssid, std::string password,
                                                    std::optional<std::string> username);
  std::filesystem::path keyfilePathFor(const std::string& ssid) const;
  bool kiosk() const;

  Options options_;
  bool isInitialized_ = false;
  bool isOnline_ = true;
  std::optional<std::string> currentSsid_;
};

}  // namespace ulvi
