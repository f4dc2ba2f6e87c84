#pragma once

// The eye with the count of watched rooms; a tap brings their windows forward (opening the missing ones).
#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi {

class MultiFollowUpStoreInterface;
class FloatingWindowService;

// Nothing shows while `enabled` is false or no room is watched.
std::unique_ptr<Gtk::Widget> makeMultiFollowUpBadge(MultiFollowUpStoreInterface& followUp,
                                                    FloatingWindowService& service, bool enabled);

}  // namespace ulvi
