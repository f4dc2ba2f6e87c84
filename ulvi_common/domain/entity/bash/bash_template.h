#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/bash/hardware_type.h"

namespace ulvi {

// A named shell command kept on the server and run on a device (a kiosk machine or a sensor of a given
// hardware kind) through a remote shell.
struct BashTemplate {
  std::string id{};
  std::string label{};
  std::string command{};
  HardwareType hardware = HardwareType::unknown;
  std::optional<std::string> description{};
  std::int64_t timeoutMs = 0;  // time allowed to the command
  wire::DateTime createdAt{};
  wire::DateTime updatedAt{};
  std::optional<std::string> createdBy{};
  std::optional<std::string> updatedBy{};
  bool isActive = false;

  // Every key is required but "description", "createdBy" and "updatedBy"; "hardware" and "timeoutMs" must
  // be integers (an unknown hardware code reads as unknown), the times ISO-8601 texts. Throws
  // wire::ReadError.
  static BashTemplate fromJson(const base::json::Json& json);
  // All eleven keys; the hardware as its code, absent texts as null.
  base::json::Json toJson() const;
  // "BashTemplate(id: ..., label: ..., hardware: HardwareType....)".
  std::string toString() const;

  friend bool operator==(const BashTemplate&, const BashTemplate&) = default;
};

}  // namespace ulvi
