#include "ulvi_common/services/orientation_message.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "base/json/json.h"

namespace ulvi {

namespace {

using base::json::Json;

constexpr std::int64_t kGuidanceLifeMicros = 5'000'000;

constexpr std::array<std::pair<OrientationDirection, std::string_view>, 8> kDirections{{
    {OrientationDirection::up, "up"},
    {OrientationDirection::down, "down"},
    {OrientationDirection::left, "left"},
    {OrientationDirection::right, "right"},
    {OrientationDirection::tiltLeft, "tiltLeft"},
    {OrientationDirection::tiltRight, "tiltRight"},
    {OrientationDirection::rotateCw, "rotateCw"},
    {OrientationDirection::rotateCcw, "rotateCcw"},
}};

// The member `key` when present and not null; a value of another type than `is` accepts is refused.
template <class Accepts>
const Json* member(const Json& object, const char* key, Accepts is) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  if (!is(*it)) throw std::invalid_argument(std::string("orientation message: wrong type under ") + key);
  return &*it;
}

bool isText(const Json& v) { return v.is_string(); }
bool isNumber(const Json& v) { return v.is_number(); }
bool isBool(const Json& v) { return v.is_boolean(); }

}  // namespace

std::string_view orientationDirectionName(OrientationDirection direction) {
  for (const auto& [d, name] : kDirections)
    if (d == direction) return name;
  return "up";
}

OrientationDirection orientationDirectionFromJson(std::string_view name) {
  for (const auto& [d, n] : kDirections)
    if (n == name) return d;
  return OrientationDirection::up;
}

OrientationFrame OrientationFrame::fromJson(const Json& object, wire::DateTime now) {
  OrientationFrame frame;
  frame.capturedAt = now;
  if (const auto* v = member(object, "pngBase64", isText)) frame.pngBase64 = v->get<std::string>();
  if (const auto* v = member(object, "capturedAt", isText))
    if (auto at = wire::parseDateTime(v->get<std::string>())) frame.capturedAt = *at;
  return frame;
}

Json OrientationFrame::toJson() const {
  return Json{{"pngBase64", pngBase64}, {"capturedAt", wire::formatDateTime(capturedAt)}};
}

OrientationGuidance OrientationGuidance::fromJson(const Json& object, wire::DateTime now) {
  OrientationGuidance g;
  g.expiresAt = wire::DateTime{now.micros + kGuidanceLifeMicros, now.utc};
  if (const auto* v = member(object, "direction", isText))
    g.direction = orientationDirectionFromJson(v->get<std::string>());
  if (const auto* v = member(object, "intensity", isNumber)) g.intensity = v->get<double>();
  if (const auto* v = member(object, "active", isBool)) g.active = v->get<bool>();
  if (const auto* v = member(object, "expiresAt", isText))
    if (auto at = wire::parseDateTime(v->get<std::string>())) g.expiresAt = *at;
  if (const auto* v = member(object, "note", isText)) g.note = v->get<std::string>();
  return g;
}

Json OrientationGuidance::toJson() const {
  Json out{{"direction", std::string(orientationDirectionName(direction))},
           {"intensity", intensity},
           {"active", active},
           {"expiresAt", wire::formatDateTime(expiresAt)}};
  if (note) out["note"] = *note;
  return out;
}

std::optional<OrientationPayload> OrientationMessage::tryParse(std::string_view text, wire::DateTime now) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  const auto rest = text.substr(kPrefix.size());
  const auto split = rest.find("::");
  if (split == std::string_view::npos) return std::nullopt;
  const auto kind = rest.substr(0, split);
  if (kind != "frame" && kind != "guidance") return std::nullopt;
  const auto json = base::json::tryParseJsonLenient(rest.substr(split + 2));
  if (!json || !json->is_object()) return std::nullopt;
  try {
    if (kind == "frame") return OrientationPayload{OrientationFrame::fromJson(*json, now)};
    return OrientationPayload{OrientationGuidance::fromJson(*json, now)};
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

std::string OrientationSubject::build(const std::string& organizationLabel, const std::string& roomName,
                                      const std::string& roomId) {
  return prefixFor(roomId) + " " + roomName + " @ " + organizationLabel;
}

std::string OrientationSubject::prefixFor(const std::string& roomId) { return "[orientation:" + roomId + "]"; }

}  // namespace ulvi
