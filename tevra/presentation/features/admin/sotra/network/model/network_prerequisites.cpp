/*
 * Turns an organization's rooms into the list of MAC addresses and the server address that a
 * customer's network has to allow. macSourcesOf flattens roomsets into plain sources,
 * sensorMacEntries names them and drops unusable addresses, and copyAllMacs joins the result into
 * text. The functions keep no state, and the steps after macSourcesOf work on plain structs
 * without any domain object.
 */
#include "tevra/presentation/features/admin/sotra/network/model/network_prerequisites.h"

#include <set>

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace tevra::admin::sotra::network {
namespace {

// Absent and blank text both come back empty, which lets macEntryName move on to its next
// candidate: label "  " with host name "box-7 " yields "box-7".
std::string prereqTrimmed(const std::optional<std::string>& text) {
  if (!text) return {};
  const auto first = text->find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text->find_last_not_of(" \t\r\n");
  return text->substr(first, last - first + 1);
}

}  // namespace

bool isUsableMac(const std::string& mac) { return !mac.empty() && mac != "unkown" && mac != "00:00:00:00:00:00"; }

std::string macEntryName(const MacSource& source) {
  if (auto label = prereqTrimmed(source.label); !label.empty()) return label;
  if (auto host = prereqTrimmed(source.hostname); !host.empty()) return host;
  return source.serial.value_or("—");
}

std::vector<SensorMacEntry> sensorMacEntries(const std::vector<MacSource>& sources) {
  std::vector<SensorMacEntry> out;
  for (const auto& source : sources) {
    const std::string name = macEntryName(source);
    // LAN and WiFi are tested separately, so one source gives zero, one or two entries under the
    // same name.
    if (isUsableMac(source.lanMac)) out.push_back({name, source.lanMac, "LAN"});
    if (isUsableMac(source.wlanMac)) out.push_back({name, source.wlanMac, "WiFi"});
  }
  return out;
}

std::vector<MacSource> macSourcesOf(const ulvi::ObservableOrganization* organization) {
  std::vector<MacSource> out;
  if (!organization) return out;
  const auto roomsets = organization->adminRoomsets();
  if (!roomsets) return out;
  for (const auto& roomset : *roomsets) {
    if (!roomset) continue;
    const auto rooms = roomset->rooms();
    if (!rooms) continue;
    for (const auto& room : *rooms)
      if (room) out.push_back({room->label(), room->hostname(), room->serial(), room->lan_mac(), room->wlan_mac()});
  }
  return out;
}

std::string copyAllMacs(const std::vector<SensorMacEntry>& entries) {
  std::set<std::string> seen;
  std::string out;
  for (const auto& e : entries) {
    // The set only detects repeats while the output follows the input order: A, B, A becomes
    // "A\nB", with no newline at the end.
    if (!seen.insert(e.mac).second) continue;
    if (!out.empty()) out += '\n';
    out += e.mac;
  }
  return out;
}

std::string prerequisitesServerAddress(const ulvi::ObservableOrganization* organization,
                                       const std::string& defaultAddress) {
  if (organization) {
    const auto address = organization->apiInstanceUrl().value_or("");
    if (!address.empty()) return address;
  }
  return defaultAddress;
}

}  // namespace tevra::admin::sotra::network
