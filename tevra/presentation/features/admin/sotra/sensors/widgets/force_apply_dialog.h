#pragma once

// The question before a sensor's last applied Wi-Fi configuration is forced up: the network it targets and
// the one the sensor uses now, each with its signal, whether the sensor sees the target (one scan, asked when
// the dialog opens), and a warning. True on confirm, false otherwise.

#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}

namespace tevra::admin::sotra {

namespace delivery {
class ForceApplyStore;
}

struct ForceApplyDialog {
  static base::async::Task<bool> show(ui::OverlayHost& host, std::shared_ptr<delivery::ForceApplyStore> store);
};

}  // namespace tevra::admin::sotra
