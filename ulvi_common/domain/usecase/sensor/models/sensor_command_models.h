#pragma once

// The params and results of the sensor Wi-Fi scan and shell command use cases.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi::usecase {

struct ScanWifiNetworksParams {
  std::string roomOid{};
  ApiType apiType = ApiType::unknown;
  // The base URL the room's server client is registered under in the service locator.
  std::string instanceUrl{};
  std::chrono::milliseconds timeout{60'000};
};

struct WifiNetworkInfo {
  std::string ssid{};
  std::optional<std::string> bssid{};
  std::optional<std::int64_t> signal{};
  std::string sensor{};  // "ULVICore Sensor" or "OpenAPI Sensor"

  std::string toString() const;
  // One access point: same SSID and BSSID.
  friend bool operator==(const WifiNetworkInfo& a, const WifiNetworkInfo& b) {
    return a.ssid == b.ssid && a.bssid == b.bssid;
  }
};

struct ExecuteBashCommandParams {
  std::string roomOid{};
  ApiType apiType = ApiType::unknown;
  std::string command{};
  std::string instanceUrl{};
  std::chrono::milliseconds timeout{60'000};
};

struct BashCommandResult {
  std::string command{};
  std::int64_t exitCode = -1;  // -1: not run, or its answer not read
  std::string stdOut{};
  std::string stdErr{};  // the error output, or the use case's own failure text
  wire::DateTime executedAt{};
  std::optional<std::string> error{};
  std::string roomOid{};
  std::string sensor{};  // "ULVICore Sensor", "OpenAPI Sensor", or "Unknown Sensor" after an exception

  std::string toString() const;
  friend bool operator==(const BashCommandResult&, const BashCommandResult&) = default;
};

}  // namespace ulvi::usecase

template <>
struct std::hash<ulvi::usecase::WifiNetworkInfo> {
  std::size_t operator()(const ulvi::usecase::WifiNetworkInfo& n) const noexcept {
    const std::size_t a = std::hash<std::string>()(n.ssid);
    const std::size_t b = std::hash<std::optional<std::string>>()(n.bssid);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};
