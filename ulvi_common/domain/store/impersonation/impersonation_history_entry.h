#pragma once

// One remembered impersonation of a maker administrator: whom, in which organization, when.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

struct ImpersonationHistoryEntry {
  std::string username;
  std::optional<std::string> displayName;
  std::string organizationLabel;
  std::optional<std::string> organizationDisplayName;
  // The organization's source passed to the impersonation ("ulvicore", "openapi", ...).
  std::string source;
  std::optional<std::int64_t> role;
  // Local wall-clock time (`utc` false).
  wire::DateTime impersonatedAt;

  friend bool operator==(const ImpersonationHistoryEntry&, const ImpersonationHistoryEntry&) = default;

  // All seven keys, absent values as null, the date as local ISO-8601 with milliseconds and no zone.
  base::json::Json toJson() const;
  // "username", "organizationLabel", "source" and "impersonatedAt" must be texts and the date must parse;
  // "displayName" and "organizationDisplayName" are texts or absent/null, "role" an integer or absent/null.
  // Anything else throws std::runtime_error.
  static ImpersonationHistoryEntry fromJson(const base::json::Json& json);
};

}  // namespace ulvi
