#pragma once

#include <cstdint>

namespace ulvi {

// Sleep stable-state categories, in display order.
enum class StableStateCategory { laidInBed, agitatedInBed, outOfBed, bedExit, fall, noData };

// Display colours of the sleep stable states, as opaque ARGB.
struct SleepColors {
  static StableStateCategory categoryForCode(int code);
  static std::uint32_t forCategory(StableStateCategory category);
  static std::uint32_t forCode(int code) { return forCategory(categoryForCode(code)); }
};

}  // namespace ulvi
