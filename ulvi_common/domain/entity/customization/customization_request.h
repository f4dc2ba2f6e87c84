#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

// A request to install a customization on rooms of a care unit. Never fails to decode: what cannot be
// read becomes absent. Equal to another request when their ids are equal.
struct CustomizationRequest {
  std::optional<std::string> id{};
  std::optional<std::string> label{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> roomsetId{};
  std::optional<std::vector<std::string>> roomId{};          // the rooms to install on
  std::optional<std::vector<std::string>> excludedRoomId{};  // rooms left out
  std::optional<wire::DateTime> createdAt{};
  std::optional<std::string> createdByOid{};
  std::optional<std::string> customizationId{};
  std::optional<std::int64_t> status{};  // CustomizationInstallationRequestStatus code

  // Each key in camel case, else capitalised ("id" / "Id"). A text that is no text, a list that is no
  // list and a time that does not parse read as absent; list items are taken by their text forms; the
  // status may be a number or a decimal integer in a text.
  static CustomizationRequest fromJson(const base::json::Json& json);
  // Present fields only, camel-case keys.
  base::json::Json toJson() const;
  // "CustomizationRequest(id: ..., label: ..., organizationLabel: ...)".
  std::string toString() const;

  friend bool operator==(const CustomizationRequest& a, const CustomizationRequest& b) { return a.id == b.id; }
};

}  // namespace ulvi
