#pragma once

// The demonstration sensors' Wi-Fi connection actions, POST /room/{id}/wifi-up and /room/{id}/wifi-delete
// {"connectionId"}: a known room's sensor brings any connection up (its NetworkManager line on stdout), and
// deletes any connection but the one it runs now (an nmcli error on stderr, ok false). An offline sensor
// answers 504. The sensor runs the connection of the network it is on ("Demo-<organization>" unless the
// room says otherwise). Also NetworkManager's nine-field Wi-Fi listing the bash command route answers.
#include <cstdint>
#include <string>

#include "base/json/json.h"
#include "tests/support/demo/demo_network.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

// The SSID the room's sensor is on.
std::string demoSensorSsid(const DemoRoom& room);

DemoNetwork::Answer demoWifiAction(DemoState& state, const DemoNetwork& network, const std::string& roomOid,
                                   const base::json::Json& body, bool up, std::int64_t nowMicros);

// Whether `command` is the nine-field listing ("nmcli -t -f IN-USE,BSSID,SSID,...").
bool isNineFieldWifiListing(const std::string& command);
// The room's listing in that form: the organization's network and its guests' network, the one in use first.
std::string nineFieldWifiListing(const DemoRoom& room, int signal);

}  // namespace tevra::demo
