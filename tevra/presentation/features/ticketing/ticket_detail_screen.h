#pragma once

// TicketDetailScreen: one ticket through a TicketsStore of its own: the header with the close or reopen
// button, the followers bar, the message thread (bodies through the whitelisting HTML reader, shown by the
// read-only rich-text view) and, while the ticket is open, the reply composer with its rich-text editor. On
// the route "/admin/ticketing/:id" it sits in the shell's frame; in the tickets screen's slide-in panel it
// fills the panel.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tevra/presentation/features/ticketing/tickets_screen.h"

namespace Gtk {
class Widget;
}

namespace tevra::presentation::features::ticketing {

class TicketsStore;

struct TicketDetailScreenOptions {
  std::int64_t ticketId = 0;
  bool inPanel = false;
  std::function<void()> onLeave;        // the back or close button (and the error view's way back)
  std::shared_ptr<TicketsStore> store;  // none: a new TicketsStore
  std::optional<TicketTracking> tracking;
};

std::unique_ptr<Gtk::Widget> makeTicketDetailScreen(TicketDetailScreenOptions options);

// The route's id: a decimal integer, 0 when missing or not a number.
std::int64_t ticketIdFromRoute(const std::string& text);

}  // namespace tevra::presentation::features::ticketing
