#pragma once

// The application's own registrations after the shared package's: the splash flag, the shell's stores (drawer,
// profile menu), the chat client and store, sensor discovery (with its watcher started), the Bluetooth client
// pool, the PIN set-up service, and the shell's chrome with the top bar's trailing element.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"

namespace Gtk {
class Widget;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::presentation::my_app {

struct PresentationLayerOptions {
  // The path of the route shown, none when the router cannot say.
  std::function<std::optional<std::string>()> routePath{};
  // The Bluetooth discovery status chip of the guided installation; default none.
  std::function<std::unique_ptr<Gtk::Widget>()> discoveryStatusChip{};
  // The shell's frame pieces, registered with the top bar's trailing builder added (topBarTrailingFor).
  ui::ShellChrome chrome{};
};

class PresentationLayerInjection {
 public:
  // A run again registers only what is missing.
  static base::async::Task<void> configurePresentationLayerInjection(ulvi::di::ServiceLocator& locator,
                                                                     PresentationLayerOptions options = {});
};

// The top bar's trailing element: the discovery status chip on a guided-installation route ("/sotra" in the
// path), else an empty box.
std::unique_ptr<Gtk::Widget> topBarTrailingFor(const std::optional<std::string>& path,
                                               const std::function<std::unique_ptr<Gtk::Widget>()>& chip);

}  // namespace tevra::presentation::my_app
