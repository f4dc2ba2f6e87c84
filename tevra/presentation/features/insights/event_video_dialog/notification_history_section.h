#pragma once

// The notification history of the dialog's alerts: one tile per alert of the group (the first expanded), each
// following its alert's notification list, with its channel groups and steps; a known channel's name opens
// its editor.

#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::insights::video {

class EventVideoDialogStore;
struct EventVideoDialogOptions;

std::unique_ptr<Gtk::Widget> makeNotificationHistorySection(EventVideoDialogStore& store,
                                                            const EventVideoDialogOptions& options);

}  // namespace tevra::insights::video
