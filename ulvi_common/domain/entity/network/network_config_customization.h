#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ulvi_common/domain/entity/network/keyfile_sections.h"
#include "ulvi_common/domain/entity/network/wifi_config.h"

namespace ulvi {

struct Customization;

// The values of a Wi-Fi configuration that go into a keyfile line.
enum class KeyfileField { connectionName, ssid, passkey, identity };

// A keyfile value that cannot reach NetworkManager as typed: a control character (CR, LF, NUL or another C0
// character) would add lines or sections to the file installed on sensors, text that is not UTF-8 does not read,
// and an SSID is at most 32 bytes. Such values are refused; the others are escaped as NetworkManager's reader
// expects. The message is meant for the form.
class InvalidKeyfileValue : public std::invalid_argument {
 public:
  InvalidKeyfileValue(KeyfileField field, const std::string& message) : std::invalid_argument(message), field_(field) {}
  KeyfileField field() const { return field_; }

 private:
  KeyfileField field_;
};

// NetworkManager keyfiles of Wi-Fi customizations: generating one from credentials, reading one back,
// telling static addressing, preparing a keyfile captured from a device for deployment, and the shell
// command that installs one on a sensor. Stateless.
class NetworkConfigCustomization {
 public:
  NetworkConfigCustomization() = delete;

  static constexpr std::string_view kSystemConnectionsDirectory = "/opt/oem/etc/NetworkManager/system-connections/";
  static constexpr std::string_view kInterfacePlaceholder = "%%INTERFACENAME%%";
  static constexpr std::string_view kStaticIpPlaceholder = "%%STATICIP%%";

  // The first keyfile value (connection name, SSID, and the passkey and identity where the security
  // writes them) that holds a control character, as the error the form shows; absent when all are fine.
  static std::optional<InvalidKeyfileValue> findInvalidValue(std::string_view connectionName, const WifiConfig& config);

  // The keyfile text: connection, wifi, the security sections of PSK or 802.1X (PEAP, MSCHAPv2), and
  // automatic IPv4 and IPv6; the interface is left as the placeholder. Throws InvalidKeyfileValue.
  static std::string buildNmConnection(std::string_view connectionName, const WifiConfig& config);

  // The credentials of a Wi-Fi keyfile, or absent when the text is none (no [connection] nor [wifi], or
  // no wifi section). Never throws.
  static std::optional<WifiConfig> parseNmConnection(std::string_view text);

  static KeyfileSections parseSections(std::string_view text) { return KeyfileSections::parse(text); }

  // Whether the customization's keyfile uses manual addressing (IPv4, else IPv6).
  static bool isStaticIpCustomization(const Customization& customization);

  // A keyfile read from a device made deployable on others: every interface-name of [connection] becomes
  // the placeholder (one is inserted after "[connection]" when there is none), and for a static keyfile
  // the IPv4 "addresses=" lines become the static-address placeholder. Other lines are kept as they are.
  static std::string prepareCapturedKeyfile(std::string_view text);

  // "eth0" for an ethernet connection type, "wlan0" otherwise.
  static std::string_view interfaceForKeyfile(std::string_view text);

  // An address/prefix list: digits, hexadecimal letters, '.', ':', '/' and ',' only.
  static bool isValidStaticAddress(std::string_view address);

  // One shell command line that creates the directory, creates the connection file with mode 600, then
  // writes the keyfile into it (carried as Base64) with the placeholders replaced (the static address only
  // when one is given), reloads NetworkManager's connection files and brings the connection up by the
  // keyfile's id (else the connection name); it stops at the first step that fails. Every value is one
  // single-quoted shell word, and a '/' in the connection name becomes '_' in the file name. `directory`
  // is where the file goes (the system connections directory on a sensor).
  // Throws std::invalid_argument for a static address that is not an address/prefix list, and for a NUL
  // in the connection name or id (it cannot be carried in a command line).
  static std::string buildApplyKeyfileCommand(std::string_view keyfile, std::string_view connectionName,
                                              std::optional<std::string_view> staticIp,
                                              std::string_view directory = kSystemConnectionsDirectory);

  static WifiConfig createOpenWifiConfig(std::string ssid, bool hidden = false);
  static WifiConfig createWpaWifiConfig(std::string ssid, std::string passkey, bool hidden = false);
  static WifiConfig createEnterpriseWifiConfig(std::string ssid, std::string identity, std::string password,
                                               bool hidden = false);
};

// The text in single quotes, each embedded single quote written as '\'' : one shell word, taken literally.
std::string shellSingleQuote(std::string_view text);

}  // namespace ulvi
