#pragma once

// What the core server reports of the Wi-Fi of a room's sensor (the networks it sees now, and saw in the
// past) and the Wi-Fi connection actions it runs there. The two requests are sent only.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// `rate` and `bars` are texts, not numbers.
struct WifiNetwork {
  std::optional<std::string> ssid{};
  std::optional<std::string> bssid{};
  std::optional<bool> inUse{};
  std::optional<std::int64_t> signal{};
  std::optional<std::string> mode{};
  std::optional<std::int64_t> channel{};
  std::optional<std::string> rate{};
  std::optional<std::string> bars{};
  std::optional<std::string> security{};
  ULVI_WIRE_RECORD(WifiNetwork)
};

// Answer of POST /room/{id}/wifi-scan.
struct WifiScanResult {
  std::vector<WifiNetwork> networks{};
  ULVI_WIRE_RECORD(WifiScanResult)
};

// Body of POST /room/{id}/wifi-history; `sinceUtc` is a UTC instant and is always written.
struct WifiHistoryRequest {
  DateTime sinceUtc{};
  std::int64_t maxEntries = 500;
  ULVI_WIRE_RECORD(WifiHistoryRequest)
};

// A network in a history entry: a subset of WifiNetwork's keys, in another order.
struct WifiHistoryNetwork {
  std::optional<std::string> ssid{};
  std::optional<std::string> bssid{};
  std::optional<std::int64_t> signal{};
  std::optional<std::string> security{};
  std::optional<std::int64_t> channel{};
  std::optional<bool> inUse{};
  ULVI_WIRE_RECORD(WifiHistoryNetwork)
};

struct WifiHistoryEntry {
  std::optional<DateTime> date{};
  std::vector<WifiHistoryNetwork> networks{};
  ULVI_WIRE_RECORD(WifiHistoryEntry)
};

// Answer of POST /room/{id}/wifi-history.
struct WifiHistoryResult {
  std::vector<WifiHistoryEntry> entries{};
  ULVI_WIRE_RECORD(WifiHistoryResult)
};

// Body of POST /room/{id}/wifi-up and /wifi-delete.
struct WifiConnectionActionRequest {
  std::string connectionId{};
  ULVI_WIRE_RECORD(WifiConnectionActionRequest)
};

// "exitCode" is camel case here, unlike the bash-command result.
struct WifiConnectionActionResult {
  std::optional<bool> ok{};
  std::optional<std::int64_t> exitCode{};
  std::optional<std::string> stdOut{};  // "stdout"
  std::optional<std::string> stdErr{};  // "stderr"
  ULVI_WIRE_RECORD(WifiConnectionActionResult)
};

using ULVIResponseWifiScanResult = Envelope<std::optional<WifiScanResult>>;
using ULVIResponseWifiHistoryResult = Envelope<std::optional<WifiHistoryResult>>;
using ULVIResponseWifiConnectionActionResult = Envelope<std::optional<WifiConnectionActionResult>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in wifi.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::WifiScanResult>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::WifiHistoryResult>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::WifiConnectionActionResult>>;
