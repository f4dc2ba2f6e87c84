#pragma once

// The PIN set-up dialog's view over its store, and its opening on the window's overlay.
#include <functional>
#include <memory>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace ulvi {

class PinSetupStore;
struct PinSetupParams;
struct PinSetupDeps;

// The view shares the store's ownership: a late callback of the store never outlives it.
std::unique_ptr<Gtk::Widget> makePinSetupView(std::shared_ptr<PinSetupStore> store);

enum class PinSetupOutcome { completed, skipped, badgeRegistered, closed };

// Opens the dialog (modal, a tap outside does not close it) and answers how it ended. Store messages show as
// snack bars on `host`. `withBadgeCallback` false: a badge registration ends as `completed`.
base::async::Task<PinSetupOutcome> showPinSetupDialog(ui::OverlayHost& host, PinSetupParams params, PinSetupDeps deps,
                                                      bool withBadgeCallback = true);

}  // namespace ulvi
