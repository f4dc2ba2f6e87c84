#pragma once

// The kiosk reset dialog, opened from the organization selector's kiosk section: a confirmation, then one status
// row per server while the kiosk account moves to the stock organization; a tap outside does not close it.

#include "base/async/task.h"
#include "ulvi_common/services/debug_overlay/store/kiosk_reset_dialog_store.h"

namespace ui {
class OverlayHost;
}

namespace ulvi::debug_overlay {

// Completes when the dialog closes (cancel or "Close"); after a successful move the application ends instead.
base::async::Task<void> showKioskResetDialog(ui::OverlayHost& host, KioskResetDialogStore::Services services);

}  // namespace ulvi::debug_overlay
