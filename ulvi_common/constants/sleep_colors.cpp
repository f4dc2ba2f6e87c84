/*
 * Maps a state code to a category and a category to a colour, so codes of one category share a
 * colour: 20 and 22 both become outOfBed and then 0xFF94A3B8.
 */
#include "ulvi_common/constants/sleep_colors.h"

namespace ulvi {

StableStateCategory SleepColors::categoryForCode(int code) {
  switch (code) {
    case 10:
    case 20:
    case 21:
    case 22:
      return StableStateCategory::outOfBed;
    case 30:
      return StableStateCategory::laidInBed;
    case 31:
      return StableStateCategory::agitatedInBed;
    case 40:
      return StableStateCategory::fall;
    case 44:
      return StableStateCategory::bedExit;
    // Unlisted codes, such as 0 or 41, are accepted and shown as noData.
    default:
      return StableStateCategory::noData;
  }
}

std::uint32_t SleepColors::forCategory(StableStateCategory category) {
  switch (category) {
    case StableStateCategory::laidInBed:
      return 0xFF4CB3B3;
    case StableStateCategory::agitatedInBed:
      return 0xFFFB7185;
    case StableStateCategory::outOfBed:
      return 0xFF94A3B8;
    case StableStateCategory::bedExit:
      return 0xFFFBBF24;
    case StableStateCategory::fall:
      return 0xFFDC2626;
    // Leaves the switch for the final return, which also covers values outside the enum.
    case StableStateCategory::noData:
      break;
  }
  return 0xFFE5E7EB;
}

}  // namespace ulvi
