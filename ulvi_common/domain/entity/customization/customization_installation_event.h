#pragma once

#include <optional>
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

// One entry of a customization's installation log. Equal to another event when their ids are equal.
struct CustomizationInstallationEvent {
  std::string id{};
  std::optional<wire::DateTime> eventDate{};
  std::optional<std::string> eventType{};
  std::optional<std::string> message{};  // "message", else "description"
  std::optional<std::string> customizationInstallationRequestId{};
  std::optional<std::string> roomId{};
  std::optional<std::string> roomsetId{};

  // An event date that does not parse reads as absent; a value of the wrong type throws wire::ReadError.
  static CustomizationInstallationEvent fromJson(const base::json::Json& json);
  // All seven keys, absent values as null.
  base::json::Json toJson() const;
  // "CustomizationInstallationEvent(id: ..., eventType: ..., roomId: ..., roomsetId: ...)".
  std::string toString() const;

  friend bool operator==(const CustomizationInstallationEvent& a, const CustomizationInstallationEvent& b) {
    return a.id == b.id;
  }
};

}  // namespace ulvi
