#pragma once

#include <string>
#include <vector>

namespace ulvi::debug_overlay {

// How a value is coloured on a tab.
// info: blue.
enum class Tone { plain, success, error, muted, warning, accent, info };

// One "label: value" line of a tab.
struct InfoRow {
  std::string label;
  std::string value;
  Tone tone = Tone::plain;
  bool operator==(const InfoRow&) const = default;
};

using InfoRows = std::vector<InfoRow>;

}  // namespace ulvi::debug_overlay
