#pragma once

// The NetworkManager block's edit dialogs. The quick IPv4 editor and the create dialog only answer the
// user's choice; the full editor reads the profile itself and sends one modify command holding only the
// properties that were changed (an untouched "--" or "<hidden>" value is never sent).
// Keys: quick editor "nmIpEdit", "nmIpDhcp", "nmIpStatic", "nmIpAutoNote", "nmIpAddress", "nmIpAddressError",
// "nmIpGateway", "nmIpDns", "nmIpCancel", "nmIpSave"; full editor "nmFullEdit", "nmFullClose", "nmFullSpinner",
// "nmFullError", "nmFullSection" (one per setting), "nmFullAdvanced", "nmField.<full property name>" (the field:
// an entry, a switch or a combo box), "nmFullCancel", "nmFullSave"; create dialog "nmCreate", "nmCreateWifi",
// "nmCreateEthernet", "nmCreateName", "nmCreateNameError", "nmCreateSsid", "nmCreateSsidError", "nmCreateNote",
// "nmCreateCancel", "nmCreateOk".
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_connections_block_store.h"

namespace ui {
class OverlayHost;
}

namespace ulvi::shell_widgets {

struct NmIpEditDialog {
  static base::async::Task<std::optional<NmIpEditResult>> show(ui::OverlayHost& host, NmConnectionDetail detail);
};

struct NmFullEditDialog {
  // True only once the device accepted a change.
  static base::async::Task<bool> show(ui::OverlayHost& host, std::shared_ptr<RemoteShellTransport> transport,
                                      std::string uuid, std::string name);
};

struct NmCreateDialog {
  static base::async::Task<std::optional<NmCreateResult>> show(ui::OverlayHost& host);
};

}  // namespace ulvi::shell_widgets
