#pragma once

// The auto-apply prompt: a centred dialog that only its buttons close, with a five-second countdown on its
// apply button after which it answers "apply".

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace tevra::services::bluetooth {

class BtAutoApplyPromptModel;

struct BtAutoApplyPromptDialog {
  // True for apply (also when the countdown ends), false for skip, none when the dialog was closed otherwise
  // (the page went).
  static base::async::Task<std::optional<bool>> show(ui::OverlayHost& host, std::string hostname,
                                                     std::string customizationName);
  // The dialog's content over `model`.
  static std::unique_ptr<Gtk::Widget> build(std::shared_ptr<BtAutoApplyPromptModel> model);
};

}  // namespace tevra::services::bluetooth
