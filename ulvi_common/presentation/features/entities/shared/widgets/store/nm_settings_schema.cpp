#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_settings_schema.h"

#include <algorithm>
#include <utility>

#include "ulvi_common/core/localization/localization_extension.h"

namespace ulvi::shell_widgets {
namespace {

// The properties outside the schema that installers meet; each one's help is "nm.advanced." + its name.
const std::vector<std::string_view>& nmAdvancedHelp() {
  static const std::vector<std::string_view> names{"type",
                                                   "autoconnect-priority",
                                                   "autoconnect-retries",
                                                   "metered",
                                                   "permissions",
                                                   "secondaries",
                                                   "mdns",
                                                   "llmnr",
                                                   "lldp",
                                                   "stable-id",
                                                   "wait-device-timeout",
                                                   "dns-over-tls",
                                                   "mud-url",
                                                   "gateway-ping-timeout",
                                                   "band",
                                                   "channel",
                                                   "bssid",
                                                   "powersave",
                                                   "mac-address",
                                                   "mac-address-blacklist",
                                                   "ap-isolation",
                                                   "powersave-flags",
                                                   "auth-alg",
                                                   "proto",
                                                   "pairwise",
                                                   "group",
                                                   "leap-username",
                                                   "leap-password",
                                                   "wep-key0",
                                                   "wep-key1",
                                                   "wep-key2",
                                                   "wep-key3",
                                                   "wep-key-type",
                                                   "wep-tx-keyidx",
                                                   "pmf",
                                                   "fils",
                                                   "anonymous-identity",
                                                   "domain-suffix-match",
                                                   "domain-match",
                                                   "ca-cert",
                                                   "ca-path",
                                                   "client-cert",
                                                   "private-key",
                                                   "private-key-password",
                                                   "subject-match",
                                                   "altsubject-matches",
                                                   "phase1-peapver",
                                                   "phase2-auth",
                                                   "phase2-autheap",
                                                   "pac-file",
                                                   "pin",
                                                   "system-ca-certs",
                                                   "route-metric",
                                                   "routes",
                                                   "route-table",
                                                   "dns-priority",
                                                   "dns-options",
                                                   "dhcp-hostname",
                                                   "dhcp-client-id",
                                                   "dhcp-timeout",
                                                   "dhcp-send-hostname",
                                                   "dad-timeout",
                                                   "addr-gen-mode",
                                                   "ip6-privacy",
                                                   "token",
                                                   "auto-negotiate",
                                                   "speed",
                                                   "duplex",
                                                   "wake-on-lan",
                                                   "pac-script",
                                                   "browser-only"};
  return names;
}

}  // namespace

std::string nmFieldKindName(NmFieldKind kind) {
  switch (kind) {
    case NmFieldKind::text:
      return "_Kind.text";
    case NmFieldKind::secret:
      return "_Kind.secret";
    case NmFieldKind::integer:
      return "_Kind.integer";
    case NmFieldKind::boolean:
      return "_Kind.boolean";
    case NmFieldKind::options:
      return "_Kind.options";
  }
  return "_Kind.text";
}

const std::vector<NmFieldSpec>& nmSchema() {
  static const std::vector<NmFieldSpec> schema{
      {"connection.id", "nm.schema.connection.id", NmFieldKind::text, {}, "nm.schema.connection.id.help"},
      {"connection.interface-name",
       "nm.schema.connection.interface-name",
       NmFieldKind::text,
       {},
       "nm.schema.connection.interface-name.help"},
      {"connection.autoconnect",
       "nm.schema.connection.autoconnect",
       NmFieldKind::boolean,
       {},
       "nm.schema.connection.autoconnect.help"},
      {"connection.zone", "nm.schema.connection.zone", NmFieldKind::text, {}, "nm.schema.connection.zone.help"},
      {"802-11-wireless.ssid",
       "nm.schema.802-11-wireless.ssid",
       NmFieldKind::text,
       {},
       "nm.schema.802-11-wireless.ssid.help"},
      {"802-11-wireless.mode",
       "nm.schema.802-11-wireless.mode",
       NmFieldKind::options,
       {"infrastructure", "ap", "adhoc"},
       "nm.schema.802-11-wireless.mode.help"},
      {"802-11-wireless.hidden",
       "nm.schema.802-11-wireless.hidden",
       NmFieldKind::boolean,
       {},
       "nm.schema.802-11-wireless.hidden.help"},
      {"802-11-wireless.cloned-mac-address",
       "nm.schema.802-11-wireless.cloned-mac-address",
       NmFieldKind::text,
       {},
       "nm.schema.802-11-wireless.cloned-mac-address.help"},
      {"802-11-wireless.mtu",
       "nm.schema.802-11-wireless.mtu",
       NmFieldKind::integer,
       {},
       "nm.schema.802-11-wireless.mtu.help"},
      {"802-11-wireless-security.key-mgmt",
       "nm.schema.802-11-wireless-security.key-mgmt",
       NmFieldKind::options,
       {"none", "wpa-psk", "sae", "wpa-eap"},
       "nm.schema.802-11-wireless-security.key-mgmt.help"},
      {"802-11-wireless-security.psk",
       "nm.schema.802-11-wireless-security.psk",
       NmFieldKind::secret,
       {},
       "nm.schema.802-11-wireless-security.psk.help"},
      {"802-3-ethernet.mtu",
       "nm.schema.802-3-ethernet.mtu",
       NmFieldKind::integer,
       {},
       "nm.schema.802-3-ethernet.mtu.help"},
      {"802-3-ethernet.cloned-mac-address",
       "nm.schema.802-3-ethernet.cloned-mac-address",
       NmFieldKind::text,
       {},
       "nm.schema.802-3-ethernet.cloned-mac-address.help"},
      {"802-1x.eap", "nm.schema.802-1x.eap", NmFieldKind::text, {}, "nm.schema.802-1x.eap.help"},
      {"802-1x.identity", "nm.schema.802-1x.identity", NmFieldKind::text, {}, "nm.schema.802-1x.identity.help"},
      {"802-1x.password", "nm.schema.802-1x.password", NmFieldKind::secret, {}, "nm.schema.802-1x.password.help"},
      {"ipv4.method",
       "nm.schema.ipv4.method",
       NmFieldKind::options,
       {"auto", "manual", "link-local", "shared", "disabled"},
       "nm.schema.ipv4.method.help"},
      {"ipv4.addresses", "nm.schema.ipv4.addresses", NmFieldKind::text, {}, "nm.schema.ipv4.addresses.help"},
      {"ipv4.gateway", "nm.schema.ipv4.gateway", NmFieldKind::text, {}, "nm.schema.ipv4.gateway.help"},
      {"ipv4.dns", "nm.schema.ipv4.dns", NmFieldKind::text, {}, "nm.schema.ipv4.dns.help"},
      {"ipv4.dns-search", "nm.schema.ipv4.dns-search", NmFieldKind::text, {}, "nm.schema.ipv4.dns-search.help"},
      {"ipv4.never-default",
       "nm.schema.ipv4.never-default",
       NmFieldKind::boolean,
       {},
       "nm.schema.ipv4.never-default.help"},
      {"ipv4.ignore-auto-dns",
       "nm.schema.ipv4.ignore-auto-dns",
       NmFieldKind::boolean,
       {},
       "nm.schema.ipv4.ignore-auto-dns.help"},
      {"ipv4.ignore-auto-routes",
       "nm.schema.ipv4.ignore-auto-routes",
       NmFieldKind::boolean,
       {},
       "nm.schema.ipv4.ignore-auto-routes.help"},
      {"ipv4.may-fail", "nm.schema.ipv4.may-fail", NmFieldKind::boolean, {}, "nm.schema.ipv4.may-fail.help"},
      {"ipv6.method",
       "nm.schema.ipv6.method",
       NmFieldKind::options,
       {"auto", "dhcp", "manual", "link-local", "ignore", "disabled"},
       "nm.schema.ipv6.method.help"},
      {"ipv6.addresses", "nm.schema.ipv6.addresses", NmFieldKind::text, {}, "nm.schema.ipv6.addresses.help"},
      {"ipv6.gateway", "nm.schema.ipv6.gateway", NmFieldKind::text, {}, "nm.schema.ipv6.gateway.help"},
      {"ipv6.dns", "nm.schema.ipv6.dns", NmFieldKind::text, {}, "nm.schema.ipv6.dns.help"},
      {"ipv6.may-fail", "nm.schema.ipv6.may-fail", NmFieldKind::boolean, {}, "nm.schema.ipv6.may-fail.help"},
      {"proxy.method", "nm.schema.proxy.method", NmFieldKind::options, {"none", "auto"}, "nm.schema.proxy.method.help"},
      {"proxy.pac-url", "nm.schema.proxy.pac-url", NmFieldKind::text, {}, "nm.schema.proxy.pac-url.help"},
  };
  return schema;
}

const NmFieldSpec* nmSchemaEntry(std::string_view key) {
  const auto& schema = nmSchema();
  auto it = std::find_if(schema.begin(), schema.end(), [key](const NmFieldSpec& f) { return f.key == key; });
  return it == schema.end() ? nullptr : &*it;
}

const std::vector<std::string>& nmSettingOrder() {
  static const std::vector<std::string> order{
      "connection", "802-11-wireless", "802-11-wireless-security", "802-3-ethernet", "802-1x", "ipv4", "ipv6", "proxy"};
  return order;
}

std::string nmSettingLabel(std::string_view setting) {
  const auto& order = nmSettingOrder();
  if (std::find(order.begin(), order.end(), setting) == order.end()) return std::string(setting);
  return ulvi::tr("nm.setting." + std::string(setting));
}

bool nmSettingLess(std::string_view a, std::string_view b) {
  const auto& order = nmSettingOrder();
  auto rank = [&order](std::string_view s) {
    auto it = std::find(order.begin(), order.end(), s);
    return it == order.end() ? 999 : static_cast<int>(it - order.begin());
  };
  const int ra = rank(a);
  const int rb = rank(b);
  if (ra != rb) return ra < rb;
  return ra == 999 && a < b;
}

std::optional<std::string> nmAdvancedHelpFor(std::string_view key) {
  const auto dot = key.find('.');
  const std::string_view property = dot == std::string_view::npos ? key : key.substr(dot + 1);
  for (std::string_view lookup : {key, property})
    for (const auto name : nmAdvancedHelp())
      if (name == lookup) return ulvi::tr("nm.advanced." + std::string(name));
  // Every secret's storage flags read like the power-save flags' text.
  if (property.size() >= 6 && property.substr(property.size() - 6) == "-flags")
    return ulvi::tr("nm.advanced.powersave-flags");
  return std::nullopt;
}

}  // namespace ulvi::shell_widgets
