#include "ulvi_common/domain/entity/network/network_config_customization.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/crypto/encoding.h"
#include "ulvi_common/domain/entity/customization/customization.h"
#include "ulvi_common/utils/nm_keyfile_value.h"

namespace ulvi {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool hasControlCharacter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool isSectionHeader(std::string_view trimmed) {
  return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool methodIsManual(const KeyfileSections& sections, std::string_view section) {
  const auto method = sections.value(section, "method");
  return method && lower(*method) == "manual";
}

// Backslash, ampersand and the delimiter are special in a sed replacement.
std::string sedReplacement(std::string_view text, char delimiter) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '&' || c == delimiter) out += '\\';
    out += c;
  }
  return out;
}

void requireNoNul(std::string_view value, const char* what) {
  if (value.find('\0') != std::string_view::npos) {
    throw std::invalid_argument(std::string("The ") + what + " must not contain a NUL character");
  }
}

}  // namespace

std::string shellSingleQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::optional<InvalidKeyfileValue> NetworkConfigCustomization::findInvalidValue(std::string_view connectionName,
                                                                                const WifiConfig& config) {
  constexpr const char* kSuffix = " must not contain control characters such as line breaks or tabs.";
  if (hasControlCharacter(connectionName)) {
    return InvalidKeyfileValue(KeyfileField::connectionName, std::string("The configuration name") + kSuffix);
  }
  if (hasControlCharacter(config.ssid)) {
    return InvalidKeyfileValue(KeyfileField::ssid, std::string("The network name (SSID)") + kSuffix);
  }
  if (config.security == WifiSecurityType::A802 && config.username && hasControlCharacter(*config.username)) {
    return InvalidKeyfileValue(KeyfileField::identity, std::string("The identity") + kSuffix);
  }
  if (config.security != WifiSecurityType::Open && config.passkey && hasControlCharacter(*config.passkey)) {
    return InvalidKeyfileValue(KeyfileField::passkey, std::string("The password") + kSuffix);
  }
  if (config.ssid.size() > nm_keyfile::kMaxSsidBytes) {
    return InvalidKeyfileValue(KeyfileField::ssid, "The network name (SSID) must not be longer than 32 bytes.");
  }
  // A value that is not UTF-8 does not read back from a keyfile.
  constexpr const char* kText = " must be text (UTF-8).";
  if (!nm_keyfile::escapeValue(connectionName)) {
    return InvalidKeyfileValue(KeyfileField::connectionName, std::string("The configuration name") + kText);
  }
  if (!nm_keyfile::escapeSsid(config.ssid)) {
    return InvalidKeyfileValue(KeyfileField::ssid, std::string("The network name (SSID)") + kText);
  }
  if (config.security == WifiSecurityType::A802 && config.username && !nm_keyfile::escapeValue(*config.username)) {
    return InvalidKeyfileValue(KeyfileField::identity, std::string("The identity") + kText);
  }
  if (config.security != WifiSecurityType::Open && config.passkey && !nm_keyfile::escapeValue(*config.passkey)) {
    return InvalidKeyfileValue(KeyfileField::passkey, std::string("The password") + kText);
  }
  return std::nullopt;
}

std::string NetworkConfigCustomization::buildNmConnection(std::string_view connectionName, const WifiConfig& config) {
  if (auto invalid = findInvalidValue(connectionName, config)) throw *invalid;
  const std::string passkey = config.passkey.value_or("");
  const std::string username = config.username.value_or("");
  nm_keyfile::Writer w;
  w.group("connection").text("id", connectionName).fixed("type", "wifi");
  w.fixed("interface-name", kInterfacePlaceholder);
  w.group("wifi").fixed("mode", "infrastructure").ssid("ssid", config.ssid);
  if (config.hidden) w.fixed("hidden", "true");
  // The order of the values matters: above PSK is enterprise, above Open is a pre-shared key.
  if (config.security > WifiSecurityType::PSK) {
    w.group("wifi-security").fixed("key-mgmt", "wpa-eap");
    w.group("802-1x").fixed("eap", "peap").text("identity", username).text("password", passkey);
    w.fixed("phase2-auth", "mschapv2");
  } else if (config.security > WifiSecurityType::Open) {
    w.group("wifi-security").fixed("key-mgmt", "wpa-psk").text("psk", passkey);
  }
  w.group("ipv4").fixed("method", "auto");
  w.group("ipv6").fixed("method", "auto");
  // Read back before it is saved or sent: a sensor given a keyfile that reads otherwise leaves Wi-Fi.
  if (const auto failed = w.failure()) {
    const KeyfileField field = failed->key == "id"         ? KeyfileField::connectionName
                               : failed->key == "ssid"     ? KeyfileField::ssid
                               : failed->key == "identity" ? KeyfileField::identity
                                                           : KeyfileField::passkey;
    throw InvalidKeyfileValue(
        field, "The value " + failed->group + "." + failed->key + " would not reach NetworkManager as typed.");
  }
  return w.keyfile();
}

std::optional<WifiConfig> NetworkConfigCustomization::parseNmConnection(std::string_view text) {
  if (text.find("[connection]") == std::string_view::npos && text.find("[wifi]") == std::string_view::npos) {
    return std::nullopt;
  }
  const KeyfileSections sections = KeyfileSections::parse(text);
  const auto* wifi = sections.section("wifi");
  if (wifi == nullptr) return std::nullopt;
  // Values as NetworkManager reads them (unescaped); a text GLib does not read keeps its values as written.
  const auto reader = nm_keyfile::Reader::load(text);
  auto value = [&](std::string_view section, std::string_view key) -> std::optional<std::string> {
    if (reader)
      if (auto v = reader->value(section, key)) return v;
    return sections.value(section, key);
  };
  WifiConfig config;
  if (const auto* ssid = wifi->find("ssid")) {
    const auto read = reader ? reader->ssid() : std::nullopt;
    config.ssid = read ? *read : *ssid;
  }
  const auto* hidden = wifi->find("hidden");
  config.hidden = hidden && lower(*hidden) == "true";
  const std::string keyManagement = sections.value("wifi-security", "key-mgmt").value_or("");
  if (keyManagement == "wpa-eap" || sections.section("802-1x") != nullptr) {
    config.security = WifiSecurityType::A802;
    config.username = value("802-1x", "identity");
    config.passkey = value("802-1x", "password");
  } else if (keyManagement == "wpa-psk") {
    config.security = WifiSecurityType::PSK;
    config.passkey = value("wifi-security", "psk");
  } else {
    config.security = WifiSecurityType::Open;
  }
  return config;
}

bool NetworkConfigCustomization::isStaticIpCustomization(const Customization& customization) {
  if (!customization.data || customization.data->empty()) return false;
  const std::string& data = *customization.data;
  if (data.find("[ipv4]") == std::string::npos && data.find("[ipv6]") == std::string::npos) return false;
  const KeyfileSections sections = KeyfileSections::parse(data);
  return methodIsManual(sections, "ipv4") || methodIsManual(sections, "ipv6");
}

std::string NetworkConfigCustomization::prepareCapturedKeyfile(std::string_view text) {
  const KeyfileSections sections = KeyfileSections::parse(text);
  const bool isStatic = methodIsManual(sections, "ipv4") || methodIsManual(sections, "ipv6");
  const std::string interfaceLine = "interface-name=" + std::string(kInterfacePlaceholder);
  const std::string addressLine = "addresses=" + std::string(kStaticIpPlaceholder);

  std::vector<std::string> out;
  std::string section;
  bool interfaceReplaced = false;
  for (std::string_view line : splitLines(text)) {
    const std::string_view trimmed = trimKeyfileText(line);
    if (isSectionHeader(trimmed)) {
      section = std::string(trimmed.substr(1, trimmed.size() - 2));
    } else if (section == "connection" && startsWith(trimmed, "interface-name=")) {
      out.push_back(interfaceLine);
      interfaceReplaced = true;
      continue;
    } else if (isStatic && section == "ipv4" && startsWith(trimmed, "addresses=")) {
      out.push_back(addressLine);
      continue;
    }
    out.emplace_back(line);
  }
  if (!interfaceReplaced) {
    const auto header =
        std::find_if(out.begin(), out.end(), [](const std::string& l) { return trimKeyfileText(l) == "[connection]"; });
    if (header != out.end()) out.insert(header + 1, interfaceLine);
  }
  std::string joined;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += out[i];
  }
  return joined;
}

std::string_view NetworkConfigCustomization::interfaceForKeyfile(std::string_view text) {
  const auto type = KeyfileSections::parse(text).value("connection", "type");
  return type && lower(*type).find("ethernet") != std::string::npos ? "eth0" : "wlan0";
}

bool NetworkConfigCustomization::isValidStaticAddress(std::string_view address) {
  return std::all_of(address.begin(), address.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' || c == ':' ||
           c == '/' || c == ',';
  });
}

std::string NetworkConfigCustomization::buildApplyKeyfileCommand(std::string_view keyfile,
                                                                 std::string_view connectionName,
                                                                 std::optional<std::string_view> staticIp,
                                                                 std::string_view directory) {
  const bool withAddress = staticIp && !staticIp->empty();
  if (withAddress && !isValidStaticAddress(*staticIp)) {
    throw std::invalid_argument(
        "The static address must be a list of addresses with prefixes (digits, hexadecimal letters, '.', ':', '/' "
        "and ',' only)");
  }
  const std::string id =
      KeyfileSections::parse(keyfile).value("connection", "id").value_or(std::string(connectionName));
  requireNoNul(connectionName, "connection name");
  requireNoNul(id, "connection id");

  std::string dir(directory);
  if (dir.empty() || dir.back() != '/') dir += '/';
  std::string fileName(connectionName);
  std::replace(fileName.begin(), fileName.end(), '/', '_');
  const std::string path = shellSingleQuote(dir + fileName + ".nmconnection");

  constexpr char kDelimiter = '|';
  std::string sed = "sed -i -e " + shellSingleQuote("s|" + std::string(kInterfacePlaceholder) + "|" +
                                                    std::string(interfaceForKeyfile(keyfile)) + "|g");
  if (withAddress) {
    sed += " -e " + shellSingleQuote("s|" + std::string(kStaticIpPlaceholder) + "|" +
                                     sedReplacement(*staticIp, kDelimiter) + "|g");
  }
  // The file is created empty and restricted before the key is written into it; sed -i keeps the mode.
  return "mkdir -p " + shellSingleQuote(dir) + " && : > " + path + " && chmod 600 " + path + " && printf '%s' " +
         shellSingleQuote(base::crypto::base64Encode(keyfile)) + " | base64 -d > " + path + " && " + sed + " " + path +
         " && nmcli connection reload && nmcli connection up id " + shellSingleQuote(id);
}

WifiConfig NetworkConfigCustomization::createOpenWifiConfig(std::string ssid, bool hidden) {
  return WifiConfig{.ssid = std::move(ssid), .security = WifiSecurityType::Open, .hidden = hidden};
}

WifiConfig NetworkConfigCustomization::createWpaWifiConfig(std::string ssid, std::string passkey, bool hidden) {
  return WifiConfig{
      .ssid = std::move(ssid), .passkey = std::move(passkey), .security = WifiSecurityType::PSK, .hidden = hidden};
}

WifiConfig NetworkConfigCustomization::createEnterpriseWifiConfig(std::string ssid, std::string identity,
                                                                  std::string password, bool hidden) {
  return WifiConfig{.ssid = std::move(ssid),
                    .passkey = std::move(password),
                    .username = std::move(identity),
                    .security = WifiSecurityType::A802,
                    .hidden = hidden};
}

}  // namespace ulvi
