#pragma once

// Typed reads of the JSON objects the records are filled from. A key counts as present when it holds a
// value other than null; a present value of the wrong type raises JsonFieldTypeError.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

class JsonFieldTypeError : public std::invalid_argument {
 public:
  explicit JsonFieldTypeError(const std::string& key) : std::invalid_argument("wrong type under \"" + key + "\"") {}
};

// The value under `key`, or nullptr when `object` is no object or the key is absent or null.
const base::json::Json* presentValue(const base::json::Json& object, const std::string& key);

std::optional<std::string> jsonText(const base::json::Json& object, const std::string& key);
std::optional<std::int64_t> jsonInt(const base::json::Json& object, const std::string& key);
std::optional<bool> jsonBool(const base::json::Json& object, const std::string& key);
// A text read as an ISO-8601 date-time; absent when missing, not a text or not readable.
std::optional<wire::DateTime> jsonDate(const base::json::Json& object, const std::string& key);
// A JSON value taken as text: a text as it is, anything else in its JSON form.
std::string asText(const base::json::Json& value);

}  // namespace ulvi
