#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/json_fwd.h"

namespace ulvi {

// One build published by a server, every field as text.
struct VersionInfo {
  std::string version;
  std::string buildNumber;
  std::string branch;
  std::string tag;
  std::string publishedAt;
  std::string platform;

  // The six keys; a missing one reads as "" (a missing platform as `defaultPlatform`), a value that is not
  // text as its JSON text.
  static VersionInfo fromJson(const base::json::Json& json, std::string_view defaultPlatform = "");
  base::json::Json toJson() const;
  // "VersionInfo(version: 1.2.3, buildNumber: 42, ...)".
  std::string toString() const;
  bool operator==(const VersionInfo&) const = default;
};

// A build number as an integer: decimal digits with an optional sign, blanks around allowed; 0 otherwise.
std::int64_t buildNumberValue(std::string_view text);

}  // namespace ulvi
