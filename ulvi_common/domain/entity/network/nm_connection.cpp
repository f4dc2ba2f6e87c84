#include "ulvi_common/domain/entity/network/nm_connection.h"

#include <cctype>

namespace ulvi {

bool NmConnection::isWifi() const { return type.find("wireless") != std::string::npos || type == "wifi"; }

bool NmConnection::isEthernet() const { return type.find("ethernet") != std::string::npos; }

bool NmConnection::isActive() const {
  std::string s = state;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s == "activated" || !device.empty();
}

std::string NmConnection::typeLabel() const {
  if (isWifi()) return "Wi-Fi";
  if (isEthernet()) return "Ethernet";
  if (!type.empty()) return type;
  return "Inconnu";
}

}  // namespace ulvi
