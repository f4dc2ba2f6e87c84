#pragma once

// The drawer's "API Status" block (one row per server of the edition, from the HTTP metrics' health map)
// and the kiosk footer's serial number.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ulvi {

class KarvoApp;
struct EndpointHealthStatus;

struct ApiStatusEntry {
  std::string label;  // "OpenAPI", "Logistic", "Broker"
  std::string url;    // selects the health record; not shown
};

enum class ApiStatusLevel { healthy, warning, error };

struct ApiStatusRow {
  std::string label;
  ApiStatusLevel level = ApiStatusLevel::error;
  std::string word;          // "OK", "Auth", "Down", "?"
  std::uint32_t dotColor{};  // ARGB
};

// The entries of the running edition, in display order; none without an edition (no block at all).
std::vector<ApiStatusEntry> apiStatusEntries(const KarvoApp* app);
ApiStatusRow apiStatusRow(const ApiStatusEntry& entry, const std::optional<EndpointHealthStatus>& health);

// The serial number of a kiosk machine: the first of /root/.karvo_serial and $HOME/.karvo_serial (through the
// machine paths and the environment) whose trimmed text is not empty, not "N/A" and holds no "to be filled"
// in any case. Read errors leave it unknown.
std::optional<std::string> readKioskSerial();

}  // namespace ulvi
