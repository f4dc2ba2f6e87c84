#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

// The installation of one request on one room.
struct CustomizationInstallationRequestImplementation {
  std::string id{};
  std::string customizationInstallationRequestId{};
  std::int64_t status = 1;  // CustomizationInstallationRequestImplementationStatus code
  std::int64_t task = 1;    // CustomizationInstallationRequestImplementationTask code
  std::optional<wire::DateTime> lastRequestDate{};
  std::optional<wire::DateTime> lastStatusChange{};
  std::optional<std::string> roomId{};
  std::optional<std::string> kioskId{};
  std::int64_t failCount = 0;
  std::optional<std::string> failMessage{};
  std::int64_t attemptCount = 0;
  // The hash of the customization that was installed.
  std::optional<std::string> customizationHash{};

  // Missing keys take the defaults above; times that do not parse read as absent; a text where a number
  // is expected, or a number where a text is, throws wire::ReadError.
  static CustomizationInstallationRequestImplementation fromJson(const base::json::Json& json);
  // All twelve keys, absent values as null.
  base::json::Json toJson() const;

  // Status todo (1) or requested (2).
  bool isPending() const { return status == 1 || status == 2; }
  // Status done (3).
  bool isDone() const { return status == 3; }
  bool isFailed() const { return status == 4; }

  friend bool operator==(const CustomizationInstallationRequestImplementation&,
                         const CustomizationInstallationRequestImplementation&) = default;
};

}  // namespace ulvi
