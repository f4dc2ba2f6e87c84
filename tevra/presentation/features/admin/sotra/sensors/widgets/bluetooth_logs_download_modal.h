#pragma once

// The Bluetooth logs dialog: fetches the sensor's logs over its Bluetooth link (minutes for a few MiB),
// then saves them on this machine or sends them to support, which answers with a ticket and an analysis.
// A task dialog that a tap outside does not close; it cannot be closed while fetching or sending.
// Keys: "btLogsModal", "btLogsReady", "btLogsError", "btLogsClose", "btLogsDownload", "btLogsStart",
// "btLogsSend", "btLogsAgain".

#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}
namespace ulvi::file_export {
class SaveDialog;
}

namespace tevra::admin::sotra {

class BtLogsStore;

struct BluetoothLogsDownloadModal {
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room);
  // `saveDialog` none: the desktop's.
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                      std::shared_ptr<BtLogsStore> store,
                                      std::shared_ptr<ulvi::file_export::SaveDialog> saveDialog = nullptr);
};

}  // namespace tevra::admin::sotra
