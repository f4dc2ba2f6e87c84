#pragma once

// The text side of NetworkManager editing on a remote device: reading `nmcli -t` output (colon-separated
// fields with backslash escapes) and building the modify command. Pure and synchronous.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ulvi_common/domain/entity/network/nm_connection.h"

namespace ulvi {

// Ordered pairs (first appearance keeps its place); a small linear map is enough for a few hundred entries.
using NmOrderedMap = std::vector<std::pair<std::string, std::string>>;

// The properties of one connection as `nmcli -t connection show <uuid>` prints them, escapes removed, in
// order of first appearance. The map keeps "--" (unset) values; the reads hide them.
class NmConnectionDetail {
 public:
  NmConnectionDetail() = default;
  explicit NmConnectionDetail(NmOrderedMap values) : values_(std::move(values)) {}

  const NmOrderedMap& values() const { return values_; }
  // Replaces the value of a known key in place, else appends.
  void set(std::string key, std::string value);
  // The raw value, "--" included; none when absent.
  std::optional<std::string> raw(std::string_view key) const;
  // None when absent, empty or "--".
  std::optional<std::string> operator[](std::string_view key) const;

  std::optional<std::string> ssid() const { return (*this)["802-11-wireless.ssid"]; }
  std::optional<std::string> wifiSecurity() const { return (*this)["802-11-wireless-security.key-mgmt"]; }
  std::optional<std::string> ipv4Method() const { return (*this)["ipv4.method"]; }
  std::optional<std::string> ipv4Addresses() const { return (*this)["ipv4.addresses"]; }
  std::optional<std::string> ipv4Gateway() const { return (*this)["ipv4.gateway"]; }
  std::optional<std::string> ipv4Dns() const { return (*this)["ipv4.dns"]; }
  std::optional<std::string> ipv6Method() const { return (*this)["ipv6.method"]; }
  // Manual IPv4, else manual IPv6 (any letter case).
  bool isStatic() const;

  friend bool operator==(const NmConnectionDetail&, const NmConnectionDetail&) = default;

 private:
  NmOrderedMap values_;
};

// Setting name -> (property name without the setting prefix -> value), settings and properties in order.
using NmSettingGroups = std::vector<std::pair<std::string, NmOrderedMap>>;

struct NmcliParser {
  static constexpr std::string_view kListCommand = "nmcli -t -f NAME,UUID,TYPE,DEVICE,STATE connection show";

  // The fields of one terse line: a backslash takes the next character literally (a final lone one stays),
  // an unescaped colon ends a field; n colons give n + 1 fields.
  static std::vector<std::string> splitTerse(std::string_view line);
  static std::vector<NmConnection> parseConnectionList(std::string_view text);
  // A line without a colon or with an empty name is skipped; a value keeps its colons.
  static NmConnectionDetail parseConnectionDetail(std::string_view text);
  // Lower-case settings only (the run-time sections are printed in capitals), minus the read-only keys.
  static bool isEditableKey(std::string_view key);
  static NmSettingGroups editableSettings(const NmOrderedMap& detail);
  // One shell word taken literally.
  static std::string shellQuote(std::string_view text);
  // "nmcli connection modify '<id>' '<key>' '<value>' …"; empty without changes. An empty value clears.
  static std::string buildModifyCommand(std::string_view connectionId, const NmOrderedMap& changes);

  // The other commands the block sends, every outside text quoted.
  static std::string detailCommand(std::string_view uuid);
  static std::string upDownCommand(std::string_view uuid, bool up);
  static std::string createCommand(std::string_view type, std::string_view name, std::string_view ssid);
  // Prints the connection's keyfile, or "__NOKEYFILE__".
  static std::string keyfileScript(std::string_view uuid);
};

}  // namespace ulvi
