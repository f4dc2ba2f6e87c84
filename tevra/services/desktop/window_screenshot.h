#pragma once

#include <functional>

#include "ulvi_common/services/kiosk/health_check_service.h"

namespace Gtk {
class Window;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::services::desktop {

// The application window as PNG bytes, read from its X11 window (what the screen shows of it). Throws when
// there is no window, it is not shown, or the image cannot be read or encoded.
class WindowScreenshot final : public ulvi::WindowScreenshotInterface {
 public:
  // `window` is asked at each capture (the start-up sequence may replace the window's content).
  explicit WindowScreenshot(std::function<Gtk::Window*()> window);
  base::async::Task<std::vector<std::uint8_t>> capturePng() override;

 private:
  std::function<Gtk::Window*()> window_;
};

// Registers the screenshot of `window` (which must outlive the locator's use of it) for the health check.
void registerWindowScreenshot(ulvi::di::ServiceLocator& locator, Gtk::Window& window);

}  // namespace tevra::services::desktop
