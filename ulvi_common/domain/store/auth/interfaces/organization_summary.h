#pragma once

// A light organization entry, as the maker administrators' organization fetch and the impersonation list
// them before the organizations' own data arrives.

#include <optional>
#include <string>

namespace ulvi {

struct OrganizationSummary {
  std::string label;
  std::optional<std::string> displayName;
  // "openapi", "ulvicore" or "ulvicore-pending".
  std::string source;
  std::optional<std::string> onboardingPhase;
};

}  // namespace ulvi
