#pragma once

// WifiConfigurationFormPanel: the slide-in panel that creates a Wi-Fi configuration or edits one, with its
// security, the networks seen from this machine and the online sensors, and the scope it is deployed to on
// save. A configuration that sensors already run is never changed in place: its old version is renamed
// with a dated suffix (its stored keyfile kept) and a new one is created. Closes itself after a save or a
// delete; cancel closes it.

#include <memory>
#include <optional>

#include "ulvi_common/domain/entity/network/wifi_configuration.h"

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace base::sys {
class ProcessRunner;
}
namespace ui {
class DialogHandle;
class OverlayHost;
}  // namespace ui
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::sotra::network {

struct WifiFormOptions {
  std::optional<ulvi::WifiConfiguration> configuration;  // none: create
  base::async::Scheduler* scheduler = nullptr;           // none: Scheduler::current()
  std::shared_ptr<base::sys::ProcessRunner> processes;   // none: GioProcessRunner
};

std::unique_ptr<Gtk::Widget> makeWifiConfigurationFormPanel(ulvi::di::ServiceLocator& locator, ui::DialogHandle handle,
                                                            WifiFormOptions options);

// Opens the panel as a slide dialog ("WifiConfigCreate" or "WifiConfigEdit") and ends when it closes.
void openWifiConfigurationForm(ulvi::di::ServiceLocator& locator, ui::OverlayHost& host, WifiFormOptions options);

}  // namespace tevra::admin::sotra::network
