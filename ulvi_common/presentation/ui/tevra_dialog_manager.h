#pragma once

#include <any>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace ui {

// The one way the program opens its modal windows. Each call ends with the dialog's result (an empty any
// when it closed without one); the panel controller counts the dialog until then. Never a nested loop:
// `auto r = co_await TevraDialogManager::showCenteredDialog(...)`, then check the view is still mounted.
class TevraDialogManager {
 public:
  static base::async::Task<std::any> showDialog(OverlayHost& host, DialogBuilder child, DialogOptions options = {});
  // A side window at the right edge, full height, square corners.
  static base::async::Task<std::any> showSlideDialog(OverlayHost& host, DialogBuilder child,
                                                     std::string barrierLabel = "TevraDialog");
  // A window in the middle.
  static base::async::Task<std::any> showCenteredDialog(OverlayHost& host, DialogBuilder child,
                                                        std::string barrierLabel = "TevraDialog");
};

// A centred question with the texts of `titleKey` and `messageKey`; true when confirmed ("confirmButton"),
// false on "cancelButton" or when it was closed otherwise.
base::async::Task<bool> showConfirm(OverlayHost& host, std::string titleKey, std::string messageKey);

}  // namespace ui
