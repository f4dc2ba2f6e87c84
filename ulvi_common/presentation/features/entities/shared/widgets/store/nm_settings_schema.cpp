#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_settings_schema.h"

#include <algorithm>
#include <utility>

#include "ulvi_common/core/localization/localization_extension.h"

namespace ulvi::shell_widgets {
namespace {

const std::vector<std::pair<std::string_view, std::string_view>>& nmAdvancedHelp() {
  // The few properties outside the schema that installers meet; NetworkManager's own wording, in English.
  static const std::vector<std::pair<std::string_view, std::string_view>> help{
      {"type", "Connection type (wifi, ethernet…), set at creation."},
      {"autoconnect-priority", "Higher values are tried first when several profiles can connect."},
      {"autoconnect-retries", "How many times autoconnect is retried: -1 default, 0 forever."},
      {"metered", "Treat the link as metered: 0 unknown, 1 yes, 2 no."},
      {"permissions", "Users allowed to activate this profile (empty: everyone)."},
      {"secondaries", "Connections (VPN) activated together with this one."},
      {"mdns", "Multicast DNS (.local): -1 default, 0 off, 1 resolve, 2 full."},
      {"llmnr", "Link-Local Multicast Name Resolution: -1 default, 0 off, 1 resolve, 2 full."},
      {"lldp", "Receive LLDP frames: -1 default, 0 off, 1 receive."},
      {"stable-id", "Seed for the stable MAC address and IPv6 stable-privacy addresses."},
      {"wait-device-timeout", "Milliseconds to wait for the device to appear before failing."},
      {"dns-over-tls", "DNS-over-TLS: -1 default, 0 off, 1 opportunistic, 2 required."},
      {"mud-url", "Manufacturer Usage Description URL sent over DHCP."},
      {"gateway-ping-timeout", "Seconds to wait for the gateway to answer a ping before the link counts as up."},
      {"band", "Force a band: a (5 GHz) or bg (2.4 GHz)."},
      {"channel", "Wireless channel to use (0: any)."},
      {"bssid", "Only connect to the access point with this BSSID."},
      {"powersave", "Wi-Fi power saving: 0 default, 1 ignore, 2 disable, 3 enable."},
      {"mac-address", "Only use the device with this permanent MAC address."},
      {"mac-address-blacklist", "MAC addresses of devices this profile never uses."},
      {"ap-isolation", "Keep access-point clients from talking to each other: -1 default, 0 off, 1 on."},
      {"powersave-flags",
       "Secret storage: 0 = stored in the profile, 1 = ask an agent, 2 = not saved, 4 = not required."},
      {"auth-alg", "802.11 authentication algorithm: open, shared (WEP) or leap."},
      {"proto", "Allowed WPA protocol versions: wpa, rsn."},
      {"pairwise", "Allowed pairwise ciphers: tkip, ccmp."},
      {"group", "Allowed group ciphers: wep40, wep104, tkip, ccmp."},
      {"leap-username", "User name for LEAP authentication (legacy)."},
      {"leap-password", "Password for LEAP authentication (legacy)."},
      {"wep-key0", "Static WEP key #0 (legacy, insecure)."},
      {"wep-key1", "Static WEP key #1 (legacy, insecure)."},
      {"wep-key2", "Static WEP key #2 (legacy, insecure)."},
      {"wep-key3", "Static WEP key #3 (legacy, insecure)."},
      {"wep-key-type", "How WEP keys are read: 0 unknown, 1 key, 2 passphrase."},
      {"wep-tx-keyidx", "Index of the WEP key used to send (0 to 3)."},
      {"pmf", "Protected Management Frames: 0 default, 1 disable, 2 optional, 3 required."},
      {"fils", "Fast Initial Link Setup: 0 default, 1 disable, 2 optional, 3 required."},
      {"anonymous-identity", "Outer identity sent in the clear before the tunnel is set up."},
      {"domain-suffix-match", "The server certificate's name must end with this domain."},
      {"domain-match", "The server certificate's name must equal one of these domains."},
      {"ca-cert", "CA certificate that checks the authentication server."},
      {"ca-path", "Directory of CA certificates that check the server."},
      {"client-cert", "Client certificate for TLS authentication."},
      {"private-key", "Private key of the client certificate."},
      {"private-key-password", "Password of the private key."},
      {"subject-match", "Text the server certificate's subject must contain."},
      {"altsubject-matches", "Alternative subject names the server certificate must hold."},
      {"phase1-peapver", "PEAP version: 0 or 1 (empty: automatic)."},
      {"phase2-auth", "Inner authentication inside the tunnel: mschapv2, pap, gtc…"},
      {"phase2-autheap", "Inner EAP method inside the tunnel: mschapv2, md5, gtc…"},
      {"pac-file", "PAC file for EAP-FAST."},
      {"pin", "PIN of a smart card or SIM."},
      {"system-ca-certs", "Use the system's CA certificates to check the server."},
      {"route-metric", "Priority of this connection’s routes (lower wins)."},
      {"routes", "Static routes added with this connection."},
      {"route-table", "Routing table for this connection's routes (0: main)."},
      {"dns-priority", "Priority of this connection's DNS servers (lower wins)."},
      {"dns-options", "Resolver options (for example timeout:2, rotate)."},
      {"dhcp-hostname", "Host name sent to the DHCP server."},
      {"dhcp-client-id", "Client identifier sent to the DHCP server."},
      {"dhcp-timeout", "Seconds to wait for a DHCP lease (0: default)."},
      {"dhcp-send-hostname", "Whether the host name is sent to the DHCP server."},
      {"dad-timeout", "Milliseconds of duplicate address detection: -1 default, 0 off."},
      {"addr-gen-mode", "IPv6 interface identifier: 0 eui64, 1 stable-privacy."},
      {"ip6-privacy", "IPv6 privacy (temporary) addresses: -1 default, 0 off, 1 on, 2 prefer-temp."},
      {"token", "IPv6 interface token used to build the address."},
      {"auto-negotiate", "Negotiate speed and duplex with the link partner."},
      {"speed", "Forced link speed in Mbit/s (0: negotiate)."},
      {"duplex", "Forced duplex: half or full."},
      {"wake-on-lan", "Wake-on-LAN flags: 1 phy, 2 unicast, 4 multicast, 8 broadcast, 32 magic, 0x8000 ignore."},
      {"pac-script", "PAC script text for the automatic proxy."},
      {"browser-only", "The proxy is only for browsers."},
  };
  return help;
}

constexpr std::string_view kNmFlagsHelp =
    "Secret storage: 0 = stored in the profile, 1 = ask an agent, 2 = not saved, 4 = not required.";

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
    for (const auto& [name, text] : nmAdvancedHelp())
      if (name == lookup) return std::string(text);
  if (property.size() >= 6 && property.substr(property.size() - 6) == "-flags") return std::string(kNmFlagsHelp);
  return std::nullopt;
}

}  // namespace ulvi::shell_widgets
