#pragma once

// The two stock dialogs, centred, closed only by their own buttons (a tap beside them does nothing):
// SotraSwapDialog replaces a room's sensor by a stock sensor given by serial; SotraAddFromStockDialog adds
// stock sensors to a care unit, optionally for one of its pending orders. Each answers true when the
// server's overall result is anything but "error", false after an error or a cancel, so the opener knows
// whether to refresh.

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

namespace ulvi::sotra {

class SotraApi;
class SotraSwapDialogStore;
class SotraAddFromStockDialogStore;

struct SotraSwapDialog {
  // `title`: the room's label, shown after the dialog's title.
  static base::async::Task<bool> show(ui::OverlayHost& host, std::optional<std::string> title, std::string roomOid);
  static base::async::Task<bool> show(ui::OverlayHost& host, std::optional<std::string> title, std::string roomOid,
                                      std::shared_ptr<const SotraApi> api);
  // The dialog's content over `store`; `close` gets the dialog's answer.
  static std::unique_ptr<Gtk::Widget> build(std::shared_ptr<SotraSwapDialogStore> store,
                                            std::optional<std::string> title, std::function<void(bool)> close);
};

struct SotraAddFromStockDialog {
  // `title`: the care unit's label, shown after the dialog's title.
  static base::async::Task<bool> show(ui::OverlayHost& host, std::optional<std::string> title, std::string roomsetOid);
  static base::async::Task<bool> show(ui::OverlayHost& host, std::optional<std::string> title, std::string roomsetOid,
                                      std::shared_ptr<const SotraApi> api);
  static std::unique_ptr<Gtk::Widget> build(std::shared_ptr<SotraAddFromStockDialogStore> store,
                                            std::optional<std::string> title, std::function<void(bool)> close);
};

}  // namespace ulvi::sotra
