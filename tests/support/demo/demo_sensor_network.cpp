/*
 * Fills a sensor's network fields and its room's installation history from one hash of the room's
 * oid, so a room keeps its values from run to run. Different shifts of the hash feed the different
 * fields; moving one changes the values of every room.
 */
#include "tests/support/demo/demo_sensor_network.h"

#include <string>

#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

namespace {

// FNV-1a: the same draw on every platform and run.
std::uint32_t networkDraw(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (const unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// Gives 10 to 239, a valid last part of an IPv4 address.
std::string octet(std::uint32_t v) { return std::to_string(10 + v % 230); }

}  // namespace

void fillDemoSensorNetwork(const DemoRoom& demo, std::optional<std::int64_t> installedAt, ulvicore::Sensor& sensor,
                           ulvicore::Room& room) {
  const auto h = networkDraw(demo.oid);
  const auto route = h % 6;  // 0..2 Wi-Fi, 3..4 wired, 5 LTE
  const std::string host = octet(h >> 8);
  sensor.ipWan = "192.168.50." + host;
  // 10 to 98, two digits each time, so the pair is valid in a MAC address.
  sensor.macAddressWan = "02:5a:ae:" + std::to_string(10 + (h >> 4) % 89) + ":00:02";
  if (route >= 3) sensor.ip = "10.20.0." + host;
  // An LTE route needs the mobile address; about one in five of the other sensors has it too, as a
  // second link.
  if (route == 5 || (h >> 12) % 5 == 0) {
    sensor.mobile4GIp = "100.64.3." + host;
    sensor.mobile4GStatus = "Connected";
  }
  sensor.defaultRoutingDevice = route >= 5 ? "wwan0" : route >= 3 ? "eth0" : "wlan0";
  sensor.wanSignal = 25 + static_cast<std::int64_t>((h >> 16) % 70);
  const std::int64_t channels[] = {1, 6, 11, 36, 44};
  const auto channel = channels[(h >> 20) % 5];
  sensor.wanChannel = channel;
  // Channel 44 gives "5" and 180 + 40, so 5220 MHz; channel 6 gives 2412 + 25 = 2437 MHz.
  sensor.wanFreq = channel > 14 ? "5" + std::to_string(180 + (channel - 36) * 5) + " MHz"
                                : std::to_string(2412 + (channel - 1) * 5) + " MHz";
  sensor.wanRate = std::to_string(72 + ((h >> 24) % 4) * 72) + " Mb/s";
  sensor.wanSecurity = "WPA2";
  // Without an installation date the room's fields stay as they were.
  if (!installedAt) return;
  const auto history = (h >> 28) % 8;  // 0: neither, 1: oriented only, else both
  if (history == 0) return;
  room.lastOrientedDate = ulvi::wire::DateTime{*installedAt + 2 * 24 * 60 * kMinute, true};
  room.lastOrientedByName = "Installateur Démo";
  if (history == 1) return;
  room.lastCalibratedDate = ulvi::wire::DateTime{*installedAt + 3 * 24 * 60 * kMinute, true};
  room.lastCalibratedByName = "Support Karvo";
}

}  // namespace tevra::demo
