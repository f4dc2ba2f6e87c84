#pragma once

// NmConnectionsBlock: the NetworkManager connection profiles of one device, listed, inspected and changed one
// `nmcli` command at a time through a RemoteShellTransport (the Pivar relay unless one is given): a header
// ("via" the transport, new, apply a stored configuration, reload), one tile per connection whose detail
// opens below it with its actions (activate or deactivate, full edit, quick IPv4, store as a configuration).
// Messages are snack bars of the host. Loading starts when it is built.
// Keys: "nmConnectionsBlock", "nmOfflineBanner", "nmVia", "nmNew", "nmApplyConfig", "nmReload",
// "nmReloadSpinner", "nmError", "nmEmpty", "nmTile" (one per connection), "nmDetail", "nmDetailSpinner",
// "nmStaticBadge", "nmDetailRow" (one per value), "nmNoDetail", "nmToggleActive", "nmEditFull", "nmQuickIp",
// "nmSaveConfig", "nmBusy"; its questions: "nmConfirm" with "nmConfirmNo" and "nmConfirmYes", "nmPrompt" with
// "nmPromptEntry", "nmPromptError", "nmPromptCancel" and "nmPromptOk", "nmPicker" with "nmPickerRow" (one per
// configuration) and "nmPickerCancel".
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class RemoteShellTransport;
}

namespace ulvi::shell_widgets {

struct NmConnectionsBlockServices {
  // The device's serial number: the Pivar device identifier.
  std::string serial;
  // The noun of the offline banner.
  std::string targetLabel = "capteur";
  // None: a PivarHttpTransport for the serial over the locator's PivarService (the block's own).
  std::shared_ptr<RemoteShellTransport> transport;
};

struct NmConnectionsBlock {
  // The block; the list loads and the transport's status refreshes at once. The locator's
  // CustomizationStore and FleetStore serve the stored configurations (none: there are none to apply, and
  // storing one fails with its message).
  static std::unique_ptr<Gtk::Widget> create(ui::OverlayHost& host, NmConnectionsBlockServices services);
};

}  // namespace ulvi::shell_widgets
