#pragma once

#include <string_view>

namespace ulvi {

// The server generation an organization comes from.
enum class ApiType { openAPI, ulvicore, unknown };

constexpr std::string_view toString(ApiType t) {
  switch (t) {
    case ApiType::openAPI:
      return "ApiType.openAPI";
    case ApiType::ulvicore:
      return "ApiType.ulvicore";
    case ApiType::unknown:
      break;
  }
  return "ApiType.unknown";
}

}  // namespace ulvi
