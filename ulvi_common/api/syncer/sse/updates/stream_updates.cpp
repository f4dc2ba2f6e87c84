#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"

#include <cctype>
#include <stdexcept>
#include <utility>

#include "base/json/json.h"
#include "ulvi_common/api/syncer/interfaces/stream_update_targets.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;

std::optional<std::string> updates_detail::textMember(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

StreamUpdates::StreamUpdates(StreamSide side, std::string sourceKey, StreamUpdateTargets targets)
    : side_(side), sourceKey_(std::move(sourceKey)), targets_(std::move(targets)) {}

std::shared_ptr<FleetStore> StreamUpdates::fleet() const {
  return targets_.fleet ? targets_.fleet() : di::ServiceLocator::current().get<FleetStore>();
}

AlertListPtr StreamUpdates::alerts() const {
  if (targets_.alerts) return targets_.alerts();
  auto store = di::ServiceLocator::current().get<AlertStore>();
  // The list lives as long as the store that holds it.
  return AlertListPtr(store, &store->alerts());
}

std::shared_ptr<syncer::StreamUserListInterface> StreamUpdates::users() const {
  return targets_.users ? targets_.users() : di::ServiceLocator::current().get<syncer::StreamUserListInterface>();
}

std::shared_ptr<syncer::StreamChannelListInterface> StreamUpdates::channels() const {
  return targets_.channels ? targets_.channels()
                           : di::ServiceLocator::current().get<syncer::StreamChannelListInterface>();
}

void StreamUpdates::walkPatchList(const Json& message, std::string_view missingData, std::string_view unreadable,
                                  const std::function<void(const std::string&, const Json&)>& replace) {
  const auto data = message.find("data");
  if (data == message.end() || data->is_null()) {
    Logger::instance().sse(missingData);
    return;
  }
  if (!data->is_array()) throw std::invalid_argument("the patch data is not a list");
  try {
    for (const auto& element : *data) {
      if (!element.is_object()) throw std::invalid_argument("a patch operation is not an object");
      const auto path = element.find("path");
      const auto op = element.find("op");
      if (path == element.end() || path->is_null() || op == element.end() || op->is_null()) continue;
      if (!path->is_string() || !op->is_string()) throw std::invalid_argument("a patch path or op is not a text");
      if (op->get_ref<const std::string&>() != "replace") continue;
      const auto value = element.find("value");
      replace(path->get<std::string>(), value == element.end() ? Json() : *value);
    }
  } catch (...) {
    Logger::instance().sseError(unreadable, std::current_exception());
  }
}

// ---- the path rule ----

std::vector<std::string> pathSegments(std::string_view path) {
  std::vector<std::string> segments;
  while (!path.empty()) {
    const auto cut = path.find('/');
    const auto segment = path.substr(0, cut);
    if (!segment.empty()) segments.emplace_back(segment);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return segments;
}

bool patchJsonAtPath(Json& object, std::string_view path, const Json& value) {
  const auto segments = pathSegments(path);
  if (segments.empty()) return false;
  Json* at = &object;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    Json& child = (*at)[segments[i]];
    if (!child.is_object()) child = Json::object();
    at = &child;
  }
  (*at)[segments.back()] = value;
  return true;
}

std::string patchValueText(std::string_view path, const Json& value) {
  for (auto segment : pathSegments(path)) {
    for (auto& c : segment) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"password", "passwd", "token", "secret", "apikey", "api_key", "credential"})
      if (segment.find(word) != std::string::npos) return "***";
    if (segment == "pin" || segment == "pincode" || segment == "key") return "***";
  }
  return value.is_string() ? value.get<std::string>() : base::json::dumpJson(value);
}

void fixRoomSensorSettingsTimeRanges(Json& roomset) {
  if (!roomset.is_object()) return;
  const auto rooms = roomset.find("roomList");
  if (rooms == roomset.end() || rooms->is_null()) return;
  if (!rooms->is_array()) throw std::invalid_argument("roomList is not a list");
  static constexpr const char* kRanges[] = {"bedExitTimeRanges", "longTermMissingTimeRanges", "noBedReturnTimeRanges",
                                            "wanderingTimeRanges"};
  static constexpr const char* kMembers[] = {"startHourLocalTime", "startMinuteLocalTime", "endHourLocalTime",
                                             "endMinuteLocalTime"};
  for (auto& room : *rooms) {
    if (!room.is_object()) continue;
    const auto sensor = room.find("sensor");
    if (sensor == room.end() || !sensor->is_object()) continue;
    const auto settings = sensor->find("settings");
    if (settings == sensor->end() || !settings->is_object()) continue;
    for (const char* key : kRanges) {
      const auto ranges = settings->find(key);
      if (ranges == settings->end() || ranges->is_null()) continue;
      if (!ranges->is_array()) throw std::invalid_argument(std::string(key) + " is not a list");
      Json fixed = Json::array();
      for (const auto& range : *ranges) {
        Json out = Json::object();
        for (const char* member : kMembers) {
          const auto v = range.is_object() ? range.find(member) : range.end();
          out[member] = (range.is_object() && v != range.end() && v->is_number()) ? *v : Json(0);
        }
        fixed.push_back(std::move(out));
      }
      *ranges = std::move(fixed);
    }
  }
}

}  // namespace ulvi::sse
