/*
 * Gives each popup type its printed name and its time on screen.
 */
#include "ulvi_common/core/stores/tevra_popup_type.h"

namespace ulvi {

std::string toString(TevraPopupType type) {
  switch (type) {
    case TevraPopupType::error:
      return "TevraPopupType.error";
    case TevraPopupType::info:
      return "TevraPopupType.info";
    case TevraPopupType::success:
      return "TevraPopupType.success";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "TevraPopupType.info";
}

std::chrono::milliseconds dismissalDelay(TevraPopupType type) {
  return type == TevraPopupType::error ? std::chrono::milliseconds(8000) : std::chrono::milliseconds(3000);
}

}  // namespace ulvi
