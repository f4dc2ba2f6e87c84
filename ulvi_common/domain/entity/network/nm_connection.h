#pragma once

#include <string>

namespace ulvi {

// One NetworkManager connection as a device lists it (the fields NAME, UUID, TYPE, DEVICE and STATE of
// nmcli's terse listing).
struct NmConnection {
  std::string name{};
  std::string uuid{};
  std::string type{};    // NetworkManager's type name: 802-11-wireless, 802-3-ethernet, ...
  std::string device{};  // empty when bound to no interface
  std::string state{};   // activated, ...

  bool isWifi() const;
  bool isEthernet() const;
  // Activated, or bound to an interface.
  bool isActive() const;
  // "Wi-Fi", "Ethernet", the type itself, or "Inconnu" when there is none.
  std::string typeLabel() const;

  friend bool operator==(const NmConnection&, const NmConnection&) = default;
};

}  // namespace ulvi
