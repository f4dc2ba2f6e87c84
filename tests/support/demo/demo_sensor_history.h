#pragma once

// The demonstration sensors' recorded history, one series per sensor (seeded by its host name) for both
// ways of reading it: the Bluetooth "netlog=<minutes>" reply and the broker's POST /room/{oid}/health-history
// and /wifi-history answers ({"sinceUtc", "maxEntries"}). CPU and RAM follow a daily rhythm, four junction
// probes are read (one running hot); each scan sees a dozen BSSIDs: the organization's network on two access
// points (one in use), neighbours coming and going, one without SSID. The netlog reply writes its times with
// "Z", with "+02:00" and without zone in turn, one probe's value as a text and, now and then, "n/a".

#include <cstdint>
#include <string>

#include "base/json/json.h"

namespace tevra::demo {

// The netlog reply (a JSON object text) over the `minutes` before `nowSeconds`, at most 300 scans.
std::string demoNetlogReply(const std::string& hostname, const std::string& ssid, int minutes, std::int64_t nowSeconds);
// The broker's envelopes ({"data": {"entries": [...]}, "status": 200}) from `sinceMicros` to `nowMicros`,
// at most `maxEntries` (newest kept), oldest first.
base::json::Json demoHealthHistory(const std::string& hostname, std::int64_t sinceMicros, std::int64_t nowMicros,
                                   std::int64_t maxEntries);
base::json::Json demoWifiHistory(const std::string& hostname, const std::string& ssid, std::int64_t sinceMicros,
                                 std::int64_t nowMicros, std::int64_t maxEntries);

}  // namespace tevra::demo
