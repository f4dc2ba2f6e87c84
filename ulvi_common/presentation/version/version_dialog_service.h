#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/services/version/version_dialog_interface.h"

namespace ui {
class Navigator;
class OverlayHost;
}  // namespace ui

namespace ulvi {

namespace di {
class ServiceLocator;
}
class LinuxKioskUpgrade;

// The two update dialogs on the router's window, the kiosk upgrade they start and the notice of its outcome.
// One process-wide instance; the start-up sequence hands it the navigator before the window shows. Without a
// window to ask in, the desktop notice is skipped and a kiosk upgrade is logged, never installed unasked.
class VersionDialogService final : public VersionDialogInterface {
 public:
  static constexpr base::async::Millis kSuccessDuration{3000};
  static constexpr base::async::Millis kErrorDuration{5000};

  // Default: a LinuxKioskUpgrade with its defaults.
  explicit VersionDialogService(std::shared_ptr<LinuxKioskUpgrade> upgrade = nullptr);
  ~VersionDialogService() override;

  static VersionDialogService& instance();
  // The same instance, for the service locator.
  static std::shared_ptr<VersionDialogService> shared();

  // Keeps the navigator whose window the dialogs open on; it must outlive this service or be reset.
  void initialize(ui::Navigator& navigator);
  void reset() { navigator_ = nullptr; }

  base::async::Task<void> showLinuxDesktopUpdateDialog(std::string currentVersion, std::string newVersion,
                                                       std::function<void()> acknowledge) override;
  base::async::Task<void> showLinuxKioskUpdateDialog(std::string currentVersion, std::string newVersion,
                                                     std::function<base::async::Task<void>()> upgrade) override;
  base::async::Task<bool> executeLinuxKioskUpgrade() override;
  void showSuccessNotification() override;
  void showErrorNotification() override;

 private:
  // The host of the navigator when it sits in a window, else null.
  ui::OverlayHost* context() const;

  std::shared_ptr<LinuxKioskUpgrade> upgrade_;
  ui::Navigator* navigator_ = nullptr;
};

// Hands the process-wide instance `navigator` and registers it as the locator's VersionDialogInterface.
void registerVersionDialogs(di::ServiceLocator& locator, ui::Navigator& navigator);

}  // namespace ulvi
