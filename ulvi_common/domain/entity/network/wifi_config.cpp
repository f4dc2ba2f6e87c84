#include "ulvi_common/domain/entity/network/wifi_config.h"

#include <cctype>

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

std::string_view wifiSecurityTypeLabel(WifiSecurityType type) {
  switch (type) {
    case WifiSecurityType::Open:
      return "Open";
    case WifiSecurityType::PSK:
      return "WPA/WPA2";
    case WifiSecurityType::A802:
      break;
  }
  return "802.1x (Enterprise)";
}

namespace {

JsonCodec<WifiSecurityType> securityCodec() {
  return {[](const Json& v, WifiSecurityType& m) {
            std::string text = jsonTextForm(v);
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (text == "open") {
              m = WifiSecurityType::Open;
            } else if (text == "a802") {
              m = WifiSecurityType::A802;
            } else {
              m = WifiSecurityType::PSK;
            }
          },
          [](const WifiSecurityType&) { return true; },
          [](const WifiSecurityType& m, Json& out) {
            out = m == WifiSecurityType::Open ? "Open" : m == WifiSecurityType::A802 ? "A802" : "PSK";
          }};
}

const JsonTable<WifiConfig>& wifiConfigTable() {
  static const JsonTable<WifiConfig> t("WifiConfig", JsonAbsent::writeNull,
                                       {{{"SSID", "ssid"}, &WifiConfig::ssid},
                                        {{"Passkey", "passkey"}, &WifiConfig::passkey},
                                        {{"Username", "username"}, &WifiConfig::username},
                                        {{"Security", "security"}, &WifiConfig::security, securityCodec()},
                                        {{"Hidden", "hidden"}, &WifiConfig::hidden}});
  return t;
}

}  // namespace

WifiConfig WifiConfig::fromJson(const Json& json) { return wifiConfigTable().read(json); }

Json WifiConfig::toJson() const { return wifiConfigTable().write(*this); }

}  // namespace ulvi
