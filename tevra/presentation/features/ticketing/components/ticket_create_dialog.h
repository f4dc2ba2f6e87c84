#pragma once

// TicketCreateDialog: the modal dialog that writes a new support ticket (a category, a subject detail, a
// rich-text description and a priority) and creates it through the given TicketsStore. Opened for a sensor's
// room, it starts with the sensor-configuration category, the room's name and the sensor's facts. Its result
// is the new ticket's id; a ticket created without an id in the answer closes the dialog with a notice and no
// result, so it is never sent twice.

#include <cstdint>
#include <memory>
#include <optional>

#include "base/async/task.h"
#include "tevra/presentation/features/ticketing/utils/ticket_texts.h"

namespace Gtk {
class Widget;
}
namespace ui {
class DialogHandle;
class OverlayHost;
}  // namespace ui
namespace ulvi {
class ObservableRoom;
class FleetStore;
}  // namespace ulvi

namespace tevra::presentation::features::ticketing {

class TicketsStore;

// What the dialog reads of a room and of the current organization (none current: no roomset, no organization).
TicketRoomFacts ticketRoomFacts(const ulvi::ObservableRoom& room, const ulvi::FleetStore* fleet);

std::unique_ptr<Gtk::Widget> makeTicketCreateDialog(ui::DialogHandle handle, std::shared_ptr<TicketsStore> store,
                                                    std::optional<TicketRoomFacts> room);

// Shows the dialog on `host` (a press outside it does not close it) and answers the new id, or none.
base::async::Task<std::optional<std::int64_t>> openTicketCreateDialog(ui::OverlayHost& host,
                                                                      std::shared_ptr<TicketsStore> store,
                                                                      std::optional<TicketRoomFacts> room);

}  // namespace tevra::presentation::features::ticketing
