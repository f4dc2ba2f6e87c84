#pragma once

// The demonstration sensor's network dump (the Bluetooth "ipd" answer): `ip a`, `ip r` and the five
// `systemctl status` blocks of a sensor on Wi-Fi with its cable out, the relay agent failed.

#include <string>

namespace tevra::demo {

// A JSON object of texts: "ipa", "ipr", "sbi", "sha", "srb", "snm", "snw".
std::string demoIpdDump(const std::string& hostname, const std::string& wlanIpv4);

}  // namespace tevra::demo
