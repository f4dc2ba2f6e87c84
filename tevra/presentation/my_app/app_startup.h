#pragma once

// The application's start inside the launcher's window: the start-up sequence with the real steps, then the
// root view. What the shell's neighbours provide (pages, drawers, deep links, tray, window manager, update
// check, memory heartbeat, developer flow) comes in AppStartupHooks; an empty hook leaves its part out.

#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"
#include "tevra/presentation/my_app/my_app_services.h"
#include "tevra/presentation/my_app/presentation_layer_injection.h"

namespace engine {
class Host;
}
namespace Gtk {
class Container;
class Widget;
}  // namespace Gtk
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::presentation::my_app {

class AppRouter;

struct AppStartupHooks {
  // The root view's neighbours.
  ShellHooks shell{};
  // The page builders of the router (login, home, ...): called once, right after the router is registered.
  std::function<void(AppRouter&)> setPages{};
  // The splash page and the chat overlay of the root view.
  std::function<std::unique_ptr<Gtk::Widget>()> splashPage{};
  std::function<std::unique_ptr<Gtk::Widget>(std::unique_ptr<Gtk::Widget>)> chatOverlay{};
  // The content of a floating follow-up window of a watched room (identifier, label); default its label.
  std::function<std::unique_ptr<Gtk::Widget>(const std::string& identifier, const std::string& label)>
      followUpContent{};
  // The discovery status chip, the top bar's trailing element on guided-installation routes.
  std::function<std::unique_ptr<Gtk::Widget>()> discoveryStatusChip{};
  // A deployment row's sensor action: the room's sensor edit panel (barrier "SensorEditFromDeployment").
  std::function<void(ui::OverlayHost&, std::shared_ptr<ulvi::ObservableRoom>)> openSensorPanelFromDeployment{};
  // The window manager: show and focus the window once it can be shown; default the launcher's window.
  std::function<base::async::Task<void>()> showWindow{};
  // TevraTrayService.init.
  std::function<base::async::Task<void>()> initTray{};
  // TevraAutoUpdateService.startPeriodicCheck, held for the process.
  std::function<void()> startAutoUpdate{};
};

// Runs the start-up sequence on the loop and returns at once; a step that fails ends it (logged) before the
// root view. Everything it makes lives until the process ends.
void startApplication(engine::Host& host, Gtk::Container& container, AppStartupHooks hooks = {});

}  // namespace tevra::presentation::my_app
