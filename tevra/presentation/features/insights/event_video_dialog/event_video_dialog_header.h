#pragma once

// The event video dialog's header band: back chevron (below 1000 px) or close cross (from 1000 px), the care
// unit and the room link, the copy-link and download actions outside kiosks, and the date, time and type row.

#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::insights {
struct AlertItemModel;
}

namespace tevra::insights::video {

class EventVideoDialogStore;
struct EventVideoDialogOptions;

std::unique_ptr<Gtk::Widget> makeEventVideoDialogHeader(EventVideoDialogStore& store, const AlertItemModel& item,
                                                        bool wide, const EventVideoDialogOptions& options);

// Whether the link and download actions are withheld: a kiosk machine or a kiosk account.
bool onKiosk(const EventVideoDialogOptions& options);

}  // namespace tevra::insights::video
