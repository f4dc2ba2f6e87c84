#pragma once

// TicketCard: one ticket of the list as a button (a press anywhere on it runs `onTap`): the status badge, the
// title with the priority stars, the meta line and a chevron. Named "ticketCard", and for screen readers by
// the ticket's title.

#include <functional>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::presentation::features::ticketing {

struct Ticket;

// The badge alone ("ticketStatusBadge"): the stage name, else the translated open or closed word; its colour
// class says open or closed.
Gtk::Widget* makeTicketStatusBadge(bool isClosed, const std::optional<std::string>& stageName);
Gtk::Widget* makeTicketCard(const Ticket& ticket, std::function<void()> onTap);

}  // namespace tevra::presentation::features::ticketing
