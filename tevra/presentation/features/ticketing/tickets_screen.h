#pragma once

// TicketsScreen: the page of "/admin/ticketing". The organization's support tickets through a TicketsStore of
// its own (every visit starts at "mine" and "open"): the header with the new-ticket button, the scope and
// status filters, and the list, its loading, error and empty states. A card opens the ticket in the slide-in
// panel (TicketDetailScreen) and the list reloads once the panel has closed; the create dialog opens the
// ticket it made.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::presentation::features::ticketing {

class TicketsStore;

// Usage events: the screen-open event, and user actions (action, screen, details).
struct TicketTracking {
  std::function<void(const std::string&)> screenOpen;
  std::function<void(const std::string&, const std::string&, const std::optional<std::string>&)> userAction;
};
// The process-wide EventTrackingService, events sent without waiting.
TicketTracking defaultTicketTracking();

struct TicketsScreenOptions {
  std::shared_ptr<TicketsStore> store;  // none: a new TicketsStore
  std::optional<TicketTracking> tracking;
  bool frame = true;  // in the shell's frame
};

std::unique_ptr<Gtk::Widget> makeTicketsScreen(ulvi::di::ServiceLocator& locator, TicketsScreenOptions options = {});

}  // namespace tevra::presentation::features::ticketing
