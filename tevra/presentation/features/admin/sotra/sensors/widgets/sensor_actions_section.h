#pragma once

// The sensor edit panel's actions (the tools for one sensor, grouped, with the reason a tool is disabled),
// its history section, and the dialog listing a sensor's existing tickets before a new one is written.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}
namespace tevra::presentation::features::ticketing {
struct Ticket;
}

namespace tevra::admin::sotra {

std::unique_ptr<Gtk::Widget> makeSensorActionsSection(ui::OverlayHost& host,
                                                      std::shared_ptr<ulvi::ObservableRoom> room);
std::unique_ptr<Gtk::Widget> makeSensorHistorySection(const ulvi::ObservableRoom& room);

struct SensorExistingTicketsDialog {
  // True: a new ticket anyway; false: cancelled or a listed ticket opened; none: dismissed from outside.
  static base::async::Task<std::optional<bool>> show(ui::OverlayHost& host, std::string serial,
                                                     std::vector<presentation::features::ticketing::Ticket> tickets);
};

}  // namespace tevra::admin::sotra
