#pragma once

// Helpers of the channel-group record tests.
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::test {

// The keys of a written object, in writer order.
inline std::vector<std::string> keysOf(const base::json::Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

inline ulvi::wire::DateTime at(std::string_view isoText) { return ulvi::wire::parseDateTime(isoText).value(); }

}  // namespace tevra::test
