#pragma once

// The network configurations screen without GTK: the card's tiles (sort, denominator, scope chip), the
// in-use test and the superseded name of the versioned save, the Wi-Fi field checks, the scan's sightings
// and nmcli lines, the humanized installation events and the deployment list's rows. All pure; the views
// read the stores and hand their values in.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ulvi_common/constants/wifi_security_type.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"
#include "ulvi_common/domain/entity/network/wifi_configuration.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
}  // namespace ulvi

namespace tevra::admin::sotra::network {

using Translate = std::function<std::string(std::string_view key)>;

// ---- the card ----

struct NetworkTileData {
  ulvi::WifiConfiguration configuration;
  std::optional<ulvi::CustomizationStatus> status;
  std::optional<int> denominator;
};

// The first status with that oid.
std::optional<ulvi::CustomizationStatus> statusFor(const std::vector<ulvi::CustomizationStatus>& statuses,
                                                   std::string_view oid);
// Targets of the latest active request: a care unit's rooms, the organization's rooms, none for a hand-picked set.
std::optional<int> denominatorFor(const ulvi::CustomizationStatus* status,
                                  const ulvi::ObservableOrganization* organization);
// Most pending first, then most failed, then by name ignoring case. No organization: none.
std::vector<NetworkTileData> computeTiles(const std::vector<ulvi::WifiConfiguration>& configurations,
                                          const std::vector<ulvi::CustomizationStatus>& statuses,
                                          const ulvi::ObservableOrganization* organization);

enum class ScopeIcon { roomset, manual, organization };
struct ScopeChip {
  ScopeIcon icon = ScopeIcon::manual;
  std::string key;
  std::string name;  // "{name}" of the roomset key
};
ScopeChip resolveScope(const ulvi::CustomizationStatus* status, const ulvi::ObservableOrganization* organization);

// What the badges show: nothing without status, the not-deployed chip when all three are 0.
struct BadgeCounts {
  bool shown = false;
  bool notDeployed = false;
  int done = 0, pending = 0, failed = 0;
  std::optional<int> denominator;
  std::string doneText() const;  // "5/12", or "5" without denominator
};
BadgeCounts badgeCounts(const ulvi::CustomizationStatus* status, std::optional<int> denominator);

// ---- the form ----

// Sensors run it: an implementation (any request) is done with the status's hash, or either hash is empty.
bool isInUse(const std::optional<ulvi::CustomizationStatus>& status);
// The old name followed by the suffix (its "{date}" as "dd/MM/yy HH:mm" of `localTime`).
std::string supersededName(const std::string& name, const std::string& suffixTemplate, const std::tm& localTime);

enum class DeployScope { none, organization, roomset };
// The scope an existing configuration opens with, from its latest active request; a hand-picked set: none.
std::pair<DeployScope, std::optional<std::string>> hydrateScope(const std::optional<ulvi::CustomizationStatus>& status);

// Field checks before anything is sent; the translation key of the fault, or none.
std::optional<std::string> requiredFault(std::string_view value);
std::optional<std::string> ssidFault(std::string_view trimmedSsid);
std::optional<std::string> pskFault(std::string_view psk);
std::string trimmed(std::string_view text);

// ---- the scan ----

struct Sighting {
  std::string source;
  std::string signal;
  std::string security;
};
// SSIDs in the order first seen, each with at most one sighting per source.
class Sightings {
 public:
  void add(const std::string& ssid, Sighting sighting);
  // One nmcli terse line (BSSID:SSID:SIGNAL:SECURITY) from `source`; blank or SSID-less lines are skipped.
  void addLine(std::string_view line, const std::string& source);
  void addOutput(std::string_view output, const std::string& source);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  const std::vector<std::pair<std::string, std::vector<Sighting>>>& entries() const { return entries_; }
  // Every SSID for an empty query, else those containing it, ignoring case.
  std::vector<std::string> suggestions(std::string_view query) const;
  const std::vector<Sighting>* find(std::string_view ssid) const;

 private:
  std::vector<std::pair<std::string, std::vector<Sighting>>> entries_;
};
// The integer part of the mean of the signals read as integers (others count 0).
int averageSignal(const std::vector<Sighting>& sightings);
enum class SignalColour { red, orange, green };
SignalColour signalColour(int average);  // red to 30, orange to 60, green above
// The security a sighting implies; none leaves the form's choice.
std::optional<ulvi::WifiSecurityType> inferSecurity(std::string_view security);
// The status line under the SSID field.
std::string scanStatusLine(bool scanning, int done, int total, std::size_t count, const Translate& tr);

// ---- the deployment list ----

// A server event message in the user's words; unknown messages as received.
std::string humanizeEvent(const std::string& message, const Translate& tr);
// "yyyy-MM-dd HH:mm:ss" of the server's UTC value on the local clock; "—" without one.
std::string eventDateText(const std::optional<ulvi::wire::DateTime>& date);

enum class DeploymentMode { preview, manual, existing };

struct DeploymentRow {
  std::string label;
  std::optional<std::string> serial, ip, mac;
  std::optional<std::int64_t> online;
  std::optional<ulvi::CustomizationInstallationRequestImplementation> implementation;
  bool pendingSave = false;
  std::optional<std::int64_t> signal;
  std::string key;                    // the expansion key
  std::optional<std::string> roomId;  // for deploy and open
  bool canRetry = false, canDeploy = false;
  std::vector<ulvi::CustomizationInstallationEvent> history;  // newest first
  // The pill's key and whether Retry or Deploy is shown.
  std::string statusKey() const;
  bool showsRetry() const { return canRetry && implementation && implementation->status != 3; }
  bool showsDeploy() const { return !showsRetry() && canDeploy && !implementation; }
};

struct DeploymentList {
  DeploymentMode mode = DeploymentMode::manual;
  int done = 0;
  int total = 0;
  std::vector<DeploymentRow> rows;
};

// A kiosk's row is named by `tr` ("sotra.wifi_form.deployments.kiosk" with the id's first 8 characters).
DeploymentList buildDeploymentList(const std::optional<ulvi::CustomizationStatus>& status,
                                   const ulvi::ObservableOrganization* organization, DeployScope scope,
                                   const std::optional<std::string>& roomsetId, const Translate& tr);

}  // namespace tevra::admin::sotra::network
