#pragma once

// What the Bluetooth diagnostic shows and sends, without GTK: which check rows open their payload, the
// payload panels as labelled rows (interfaces, clock, HTTPS reach with timings, traceroute hops), the
// summary and the document sent to support, and the names of the files the Bluetooth tools write.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "tevra/services/bluetooth/bt_diagnostic_runner.h"

namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

using services::bluetooth::BtCheck;
using services::bluetooth::BtCheckState;

enum class KvTone { plain, red, teal, orange };
struct KvRow {
  std::string label;
  std::string value;
  KvTone tone = KvTone::plain;
  friend bool operator==(const KvRow&, const KvRow&) = default;
};

// Finished (success, warning, failure, skipped) and with a payload.
bool checkExpandable(const BtCheck& check);

enum class PayloadLayout { ifaces, clock, reach, traceroute, raw };
// By the check's id and the payload's shape; any other shape is shown raw.
PayloadLayout payloadLayout(const BtCheck& check);
// A JSON value as shown: a text as itself, anything else as JSON.
std::string jsonText(const base::json::Json& value);

struct IfaceCardModel {
  std::string name;         // "?" when missing
  std::string oper;         // "oper " + operstate
  bool up = false;          // an IPv4 address, or operstate "UP" in any case
  std::vector<KvRow> rows;  // IPv4, IPv6 (global), MAC, MTU
};
// eth0, then wlan0, then the others in payload order without lo, sit0, docker* and br-*.
std::vector<IfaceCardModel> ifaceCards(const base::json::Json& payload);

// "2.5min laptop ahead sensor", "12.0s laptop behind sensor": now minus the sensor's epoch, in ms.
std::string clockSkewText(std::int64_t laptopMinusSensorMs);
std::vector<KvRow> clockRows(const base::json::Json& payload, std::chrono::system_clock::time_point now);

struct TimingRowModel {
  std::string label;
  std::string value;  // "120 ms" or "—"
  bool total = false;
};
struct ReachModel {
  std::vector<KvRow> rows;
  std::vector<TimingRowModel> timings;  // DNS, Connect, TLS, Total
  std::string headers;                  // empty: no block
  std::string bodyPreview;
};
ReachModel reachModel(const base::json::Json& payload);

enum class HopTone { reached, known, unknown };
struct HopRowModel {
  std::string ttl;
  std::string address;  // "*" when missing
  std::string rtt;      // "12.5 ms" or "*"
  HopTone tone = HopTone::unknown;
};
struct TracerouteModel {
  std::vector<KvRow> rows;
  std::vector<HopRowModel> hops;  // empty: "(no hops)"
};
TracerouteModel tracerouteModel(const base::json::Json& payload);

// One line per check, each ended by a line feed: glyph, space, label, and " — " detail when not empty.
std::string composeSummary(const std::vector<BtCheck>& checks);

// The room as the support document and the ticket name it.
struct SensorFacts {
  std::optional<std::string> oid, label, serial, hostname, ipLan, ipWan;
  static SensorFacts of(const ulvi::ObservableRoom& room);
};
// {"kind", "capturedAt", "sensor", "checks"} in this order.
base::json::Json diagnosticDocument(const std::vector<BtCheck>& checks, const SensorFacts& sensor,
                                    std::chrono::system_clock::time_point capturedAt);
// "btdiag-<serial, else host name, else sensor>-<ms>.json", one safe path component.
std::string diagnosticFileName(const SensorFacts& sensor, std::chrono::system_clock::time_point at);
// "sensor-logs-<serial, unknown without one or for wtf>-<local time to the second, ':' as '-'>.json".
std::string bluetoothLogsFileName(const std::optional<std::string>& serial, std::chrono::system_clock::time_point at);
// "1234.5": characters / 1024 with one decimal.
std::string kiloCharacters(std::size_t characters);

}  // namespace tevra::admin::sotra
