#pragma once

#include <any>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/translate.h"

namespace Gtk {
class Button;
}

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
  // A question or a notice in the middle, as large as its content.
  static base::async::Task<std::any> showAlertDialog(OverlayHost& host, DialogBuilder child,
                                                     std::string barrierLabel = "TevraDialog");
};

// The button that Enter presses while its dialog is open; it also takes the keyboard focus when the dialog
// shows.
void setDialogDefault(Gtk::Button& button);

struct ConfirmButtons {
  // Empty: no cancel button, a notice closed by its one button.
  std::string cancelKey = "common.dialog.cancel";
  std::string confirmKey = "common.dialog.confirm";
};

// A question with the texts of `titleKey` and `messageKey`, as large as its texts; true when confirmed
// ("confirmButton", the one Enter presses), false on "cancelButton" or when it was closed otherwise.
// (Two overloads, no default argument: g++ 12 destroys a default argument of a call inside co_await twice.)
base::async::Task<bool> showConfirm(OverlayHost& host, std::string titleKey, std::string messageKey);
base::async::Task<bool> showConfirm(OverlayHost& host, std::string titleKey, std::string messageKey,
                                    ConfirmButtons buttons);
// The same, with each "{name}" of the message's text replaced by its value.
base::async::Task<bool> showConfirm(OverlayHost& host, std::string titleKey, std::string messageKey,
                                    ConfirmButtons buttons, TextArguments arguments);

}  // namespace ui
