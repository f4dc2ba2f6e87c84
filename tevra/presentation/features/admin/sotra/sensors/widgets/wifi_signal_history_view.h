#pragma once

// The Wi-Fi signal history dialog: the signal of the access points the sensor saw over a chosen window, one
// line per chosen BSSID, beside the legend of every BSSID seen (SSID filter, sightings, last signal) whose
// rows choose the lines. Read like the sensor health dialog; modal, completes when closed.

#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

class WifiHistoryStore;

struct WifiSignalHistoryView {
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room);
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<WifiHistoryStore> store);
};

}  // namespace tevra::admin::sotra
