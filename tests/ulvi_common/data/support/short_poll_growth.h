#pragma once

// Grows a hand-written short-poll answer to a realistic fleet for the decode benchmarks of both servers.

#include <cstddef>
#include <string>

#include "base/json/json.h"

namespace tevra::test {

// `answer` grown to `rooms` rooms in roomsets of 25: each room a copy of one of the answer's rooms with its own
// identifier (`roomOidPrefix` + number), label, dashboard position (from `firstPosition`) and version.
inline base::json::Json growShortPollAnswer(const base::json::Json& answer, int rooms, const std::string& roomOidPrefix,
                                            int firstPosition) {
  using base::json::Json;
  const Json& sample = answer["data"]["roomsetList"];
  Json templates = Json::array();
  for (const Json& roomset : sample)
    for (const Json& room : roomset["roomList"]) templates.push_back(room);
  Json roomsets = Json::array();
  for (int n = 0, set = 0; n < rooms; ++set) {
    Json roomset = sample[static_cast<std::size_t>(set % 2)];
    roomset["oid"] = "rs-" + std::to_string(set);
    roomset["label"] = "Unit " + std::to_string(set);
    roomset["version"] = 1000 + set;
    Json list = Json::array();
    for (int k = 0; k < 25 && n < rooms; ++k, ++n) {
      Json room = templates[static_cast<std::size_t>(n) % templates.size()];
      room["oid"] = roomOidPrefix + std::to_string(n);
      room["label"] = std::to_string(100 + n);
      room["dashboardPosition"] = firstPosition + k;
      room["version"] = n % 97;
      list.push_back(std::move(room));
    }
    roomset["roomList"] = std::move(list);
    roomsets.push_back(std::move(roomset));
  }
  return Json{{"data", Json{{"roomsetList", std::move(roomsets)}}}};
}

}  // namespace tevra::test
