#pragma once

// The Bluetooth diagnostic's check list: one row per check with its state, label and detail; a finished
// check with a payload opens a dialog that lays the sensor's answer out (interfaces, clock, HTTPS reach and
// timings, traceroute hops, else the raw text). It only displays.
// Keys: "btDiagReport", "btDiagCheck.<id>" (one per check, a button when it opens), "btDiagPayload",
// "btDiagPayloadClose".

#include <memory>
#include <vector>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace tevra::services::bluetooth {
struct BtCheck;
}

namespace tevra::admin::sotra {

std::unique_ptr<Gtk::Widget> makeBtDiagnosticReportView(ui::OverlayHost& host,
                                                        const std::vector<services::bluetooth::BtCheck>& checks);

struct BtPayloadDialog {
  static base::async::Task<void> show(ui::OverlayHost& host, services::bluetooth::BtCheck check);
};

}  // namespace tevra::admin::sotra
