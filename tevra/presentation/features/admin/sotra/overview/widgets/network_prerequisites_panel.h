#pragma once

// NetworkPrerequisitesPanel: what the customer's network must allow for the sensors (the server address, the
// sensors' MAC addresses to whitelist, a note on roaming), as a slide-in panel ("NetworkPrerequisites"). Built
// from the current organization as it is when the panel opens. Copy actions write to ui::Clipboard.

#include <memory>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class DialogHandle;
class OverlayHost;
}  // namespace ui

namespace tevra::admin::sotra::network {

// Keys: "networkPrereqsPanel", "networkPrereqsClose", "networkPrereqsServer" (the copyable address),
// "networkPrereqsCopyAll", "networkPrereqsMac" (each address), "networkPrereqsMacEmpty".
std::unique_ptr<Gtk::Widget> makeNetworkPrerequisitesPanel(ui::DialogHandle handle);
base::async::Task<void> showNetworkPrerequisites(ui::OverlayHost& host);

}  // namespace tevra::admin::sotra::network
