#pragma once

#include <memory>
#include <string_view>

#include "base/async/task.h"
#include "tevra/services/desktop/tray_manager.h"

namespace tevra::services::desktop {

class WindowManager;

// The tray icon with its menu ("Ouvrir", "Quitter"), and the hiding of the window instead of closing it.
// Close prevention is set only once the icon is really in a tray: without one a close request ends the
// program, since a hidden window could not be reached again. It is cleared again when the tray host goes
// away (and the window shown), and set again when it comes back.
class TevraTrayService final : public TrayListener {
 public:
  static constexpr std::string_view kIconAsset = "assets/icons/ic_launcher.png";

  // Null managers are taken from WindowManager::instance() and TrayManager::instance() at init.
  explicit TevraTrayService(std::shared_ptr<WindowManager> window = nullptr,
                            std::shared_ptr<TrayManager> tray = nullptr);
  ~TevraTrayService() override;
  TevraTrayService(const TevraTrayService&) = delete;
  TevraTrayService& operator=(const TevraTrayService&) = delete;

  // The process-wide service (created on first use, never destroyed).
  static TevraTrayService& instance();

  // Sets up the icon and its menu; only the first call does anything. Never throws: a missing plug-in or
  // tray is one log line.
  base::async::Task<void> init();
  // Shows the window and gives it the focus.
  base::async::Task<void> showWindow();
  // Clears the close prevention and closes the window: the program ends.
  base::async::Task<void> quit();
  // A close request reported by the window manager: hides the window (it comes back from the tray). Without
  // a tray icon it closes the window instead.
  base::async::Task<void> handleClose();

  bool initialized() const { return initialized_; }
  // The icon is in a tray, and close requests hide the window.
  bool iconShown() const { return iconShown_; }

  void onTrayIconMouseDown() override;
  void onTrayIconRightMouseDown() override;
  void onTrayMenuItemClick(const TrayMenuItem& item) override;
  void onTrayConnectionChanged(bool connected) override;

 private:
  base::async::Task<void> runInit();
  base::async::Task<void> followHost(bool connected);

  std::shared_ptr<WindowManager> window_;
  std::shared_ptr<TrayManager> tray_;
  bool initialized_ = false;
  bool iconShown_ = false;
  bool listening_ = false;
};

}  // namespace tevra::services::desktop
