#include "ulvi_common/utils/response_helpers.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ulvi {

using base::json::Json;

std::optional<Json> tryConvertResponseToJson(const Json& value) {
  if (value.is_object()) return value;
  return std::nullopt;
}

std::optional<Json> extractResponseDataFromJson(const std::optional<Json>& object) {
  if (!object || !object->is_object()) return std::nullopt;
  auto data = object->find("data");
  if (data == object->end()) return object;
  if (data->is_object()) return *data;
  return std::nullopt;
}

void fixRoomSensorSettingsTimeRanges(Json& answer) {
  if (answer.is_null()) return;
  if (!answer.is_object()) throw std::invalid_argument("answer is not an object");
  auto roomList = answer.find("roomList");
  if (roomList == answer.end() || roomList->is_null()) return;
  if (!roomList->is_array()) throw std::invalid_argument("roomList is not a list");

  static constexpr std::array<std::string_view, 4> kRangeKeys{"bedExitTimeRanges", "longTermMissingTimeRanges",
                                                              "noBedReturnTimeRanges", "wanderingTimeRanges"};
  static constexpr std::array<std::string_view, 4> kFields{"startHourLocalTime", "startMinuteLocalTime",
                                                           "endHourLocalTime", "endMinuteLocalTime"};
  for (auto& room : *roomList) {
    if (!room.is_object()) throw std::invalid_argument("a room of roomList is not an object");
    auto sensor = room.find("sensor");
    if (sensor == room.end() || sensor->is_null()) continue;
    if (!sensor->is_object()) throw std::invalid_argument("a room's sensor is not an object");
    auto settings = sensor->find("settings");
    if (settings == sensor->end() || settings->is_null()) continue;
    if (!settings->is_object()) throw std::invalid_argument("a sensor's settings are not an object");
    for (auto key : kRangeKeys) {
      auto ranges = settings->find(key);
      if (ranges == settings->end() || ranges->is_null()) continue;
      if (!ranges->is_array()) throw std::invalid_argument(std::string(key) + " is not a list");
      Json fixed = Json::array();
      for (const auto& range : *ranges) {
        if (!range.is_object()) throw std::invalid_argument(std::string(key) + " holds something else than a range");
        Json r = Json::object();
        for (auto field : kFields) {
          auto v = range.find(field);
          r[std::string(field)] = (v == range.end() || v->is_null()) ? Json(0) : *v;
        }
        fixed.push_back(std::move(r));
      }
      *ranges = std::move(fixed);
    }
  }
}

}  // namespace ulvi
