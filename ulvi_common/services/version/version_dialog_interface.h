#pragma once

#include <functional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

// The update dialogs as the version check uses them; the presentation layer implements them over the
// window's overlay and registers the implementation in the service locator.
class VersionDialogInterface {
 public:
  virtual ~VersionDialogInterface() = default;
  // Ends when the dialog closed; `acknowledge` runs after "understood".
  virtual base::async::Task<void> showLinuxDesktopUpdateDialog(std::string currentVersion, std::string newVersion,
                                                               std::function<void()> acknowledge) = 0;
  // Ends when the dialog closed and, when accepted, once `upgrade` ended. Without a window nothing is installed.
  virtual base::async::Task<void> showLinuxKioskUpdateDialog(std::string currentVersion, std::string newVersion,
                                                             std::function<base::async::Task<void>()> upgrade) = 0;
  // Runs the kiosk upgrade command; true when it succeeded.
  virtual base::async::Task<bool> executeLinuxKioskUpgrade() = 0;
  virtual void showSuccessNotification() = 0;
  virtual void showErrorNotification() = 0;
};

}  // namespace ulvi
