#pragma once

// The machine messages of an orientation conversation, carried in ordinary chat texts written by the remote
// side: "__orient::<kind>::<JSON object>", the kinds "frame" (a PNG still with its capture time) and "guidance"
// (which way to move the sensor, how strongly, until when). Also the subject that marks a room's orientation
// conversation. Pure: the time of parsing is given by the caller.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

enum class OrientationDirection { up, down, left, right, tiltLeft, tiltRight, rotateCw, rotateCcw };

// The wire name; `orientationDirectionFromJson` gives `up` for a name not in the list.
std::string_view orientationDirectionName(OrientationDirection direction);
OrientationDirection orientationDirectionFromJson(std::string_view name);

struct OrientationFrame {
  std::string pngBase64;
  wire::DateTime capturedAt;
  // Throws std::invalid_argument on a wrong type under a known key; `now` stamps a missing capture time.
  static OrientationFrame fromJson(const base::json::Json& object, wire::DateTime now);
  base::json::Json toJson() const;
  friend bool operator==(const OrientationFrame&, const OrientationFrame&) = default;
};

struct OrientationGuidance {
  OrientationDirection direction = OrientationDirection::up;
  double intensity = 0.5;
  bool active = true;
  wire::DateTime expiresAt;
  std::optional<std::string> note;
  // Throws std::invalid_argument on a wrong type under a known key; a missing or unreadable expiry is 5 s
  // after `now`.
  static OrientationGuidance fromJson(const base::json::Json& object, wire::DateTime now);
  base::json::Json toJson() const;
  friend bool operator==(const OrientationGuidance&, const OrientationGuidance&) = default;
};

using OrientationPayload = std::variant<OrientationFrame, OrientationGuidance>;

struct OrientationMessage {
  inline static constexpr std::string_view kPrefix = "__orient::";
  // None for an ordinary chat text: another prefix (letter case counts), no second "::", JSON that is not an
  // object, another kind, or a wrong type under a known key.
  static std::optional<OrientationPayload> tryParse(std::string_view text, wire::DateTime now);
};

struct OrientationSubject {
  // "[orientation:<room id>] <room name> @ <organization>".
  static std::string build(const std::string& organizationLabel, const std::string& roomName,
                           const std::string& roomId);
  // "[orientation:<room id>]".
  static std::string prefixFor(const std::string& roomId);
};

}  // namespace ulvi
