/*
 * Composes the replies of a sensor's Wi-Fi commands from the demonstration state, without running
 * nmcli. demoWifiAction checks the room, then that it is online, then the body, and the first
 * check to fail decides the status. demoSensorSsid settles which network a room is on, and both
 * the refusal to delete and the star in the listing rest on it. A successful delete only answers
 * so: the network's configurations stay as they were.
 */
#include "tests/support/demo/demo_wifi_actions.h"

#include <utility>

namespace tevra::demo {
namespace {

using base::json::Json;

DemoNetwork::Answer wifiFailure(int status, const std::string& message) {
  return {status, Json{{"status", status}, {"message", message}, {"data", nullptr}}};
}

// A command that fails still answers 200: the request went through, and the failure shows in ok,
// exitCode 10 and stderr.
DemoNetwork::Answer wifiResult(bool ok, std::string out, std::string err) {
  return {200, Json{{"status", 200},
                    {"data",
                     {{"ok", ok}, {"exitCode", ok ? 0 : 10}, {"stdout", std::move(out)}, {"stderr", std::move(err)}}}}};
}

// The connection id of the organization's configuration for `ssid` ("" when none).
std::string connectionFor(const DemoNetwork& network, const std::string& organizationLabel, const std::string& ssid) {
  for (const auto& c : network.customizations) {
    if (c.organizationLabel != organizationLabel) continue;
    // The newlines on both sides make the whole line match, so "Demo-a" does not find
    // "ssid=Demo-ab".
    if (c.data.find("\nssid=" + ssid + "\n") != std::string::npos) return c.name;
  }
  return {};
}

std::string terseField(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A colon separates the listing's fields, so one inside a value is escaped: "02:5A" becomes
    // "02\:5A".
    if (c == ':') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string demoSensorSsid(const DemoRoom& room) {
  return room.wifiSsid.empty() ? "Demo-" + room.organizationLabel : room.wifiSsid;
}

DemoNetwork::Answer demoWifiAction(DemoState& state, const DemoNetwork& network, const std::string& roomOid,
                                   const Json& body, bool up, std::int64_t) {
  const DemoRoom* room = state.room(roomOid);
  if (!room) return wifiFailure(404, "no such room");
  if (!DemoNetwork::online(*room)) return wifiFailure(504, "the sensor is offline");
  const auto it = body.is_object() ? body.find("connectionId") : body.end();
  if (it == body.end() || !it->is_string() || it->get<std::string>().empty())
    return wifiFailure(400, "connectionId is required");
  const std::string id = it->get<std::string>();
  if (up)
    return wifiResult(true,
                      "Connection successfully activated (D-Bus active path: /org/freedesktop/NetworkManager/"
                      "ActiveConnection/7) [" +
                          id + "]\n",
                      "");
  // connectionFor gives "" when the network has no configuration; id is not empty here, so the
  // delete then goes through.
  if (id == connectionFor(network, room->organizationLabel, demoSensorSsid(*room)))
    return wifiResult(false, "",
                      "Error: cannot delete connection '" + id + "': it is the sensor's active connection.\n");
  return wifiResult(true, "Connection '" + id + "' successfully deleted.\n", "");
}

bool isNineFieldWifiListing(const std::string& command) {
  return command.rfind("nmcli -t -f IN-USE,BSSID,SSID,MODE,CHAN,RATE,SIGNAL,BARS,SECURITY", 0) == 0;
}

std::string nineFieldWifiListing(const DemoRoom& room, int signal) {
  const std::string own = "Demo-" + room.organizationLabel;
  const std::string guests = "Invites-" + room.organizationLabel;
  const std::string current = demoSensorSsid(room);
  auto line = [&](const std::string& bssid, const std::string& ssid, int s, const char* security) {
    return std::string(ssid == current ? "*" : " ") + ":" + terseField(bssid) + ":" + terseField(ssid) +
           ":Infra:6:130 Mbit/s:" + std::to_string(s) + ":▂▄▆_:" + security + "\n";
  };
  // The order is fixed and the star follows the SSID; a room on a third network gets two lines
  // without a star.
  return line("02:5A:00:00:00:01", own, signal, "WPA2") + line("02:5A:00:00:00:02", guests, signal / 2, "--");
}

}  // namespace tevra::demo
