#pragma once

// Normalisation of JSON answers before they are decoded.
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include "base/json/json.h"

namespace ulvi {

template <class T>
concept HasToJson = requires(const T& t) {
  { t.toJson() } -> std::convertible_to<base::json::Json>;
};

// The value as a JSON object, or none: a JSON object as it is; a record through its own toJson
// when that gives an object (a failing toJson gives none); anything else none.
std::optional<base::json::Json> tryConvertResponseToJson(const base::json::Json& value);
inline std::optional<base::json::Json> tryConvertResponseToJson(std::nullptr_t) { return std::nullopt; }

template <HasToJson T>
std::optional<base::json::Json> tryConvertResponseToJson(const T& record) {
  try {
    base::json::Json j = record.toJson();
    if (j.is_object()) return j;
  } catch (...) {
  }
  return std::nullopt;
}
template <class T>
std::optional<base::json::Json> tryConvertResponseToJson(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return tryConvertResponseToJson(*value);
}
template <class T>
std::optional<base::json::Json> tryConvertResponseToJson(const std::shared_ptr<T>& value) {
  if (!value) return std::nullopt;
  return tryConvertResponseToJson(*value);
}

// The payload object of an answer: the object itself when it has no "data" (no envelope), the
// object under "data" when there is one, else none ("data" a list, a text, null).
std::optional<base::json::Json> extractResponseDataFromJson(const std::optional<base::json::Json>& object);

template <class T>
std::optional<base::json::Json> extractResponseData(const T& value) {
  return extractResponseDataFromJson(tryConvertResponseToJson(value));
}

// Rewrites, in place, every detection time range of every room of "roomList" as an object of exactly
// startHourLocalTime, startMinuteLocalTime, endHourLocalTime and endMinuteLocalTime (0 for a missing
// or null one). A "roomList" that is not a list, or a range list holding something else than
// objects, throws std::invalid_argument.
void fixRoomSensorSettingsTimeRanges(base::json::Json& answer);

}  // namespace ulvi
