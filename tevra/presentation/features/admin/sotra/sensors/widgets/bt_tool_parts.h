#pragma once

// What the Bluetooth tools' dialogs share: the title and subtitle rows, their buttons, the notice as a snack bar, and
// the route to a ticket.
#include <memory>
#include <string>

namespace Gtk {
class Button;
class Widget;
}  // namespace Gtk
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

struct ToolNotice;

Gtk::Widget* btToolTitle(const char* icon, const std::string& titleKey);
// A button named `name` with `text` after a spinner (while `spinner`) or the icon `icon` (none: text only).
Gtk::Button* btToolButton(const char* name, const std::string& text, const char* icon, bool spinner);
// The room's label, else its serial, else "—"; then " · " and the serial when it has one.
Gtk::Widget* btToolSubtitle(const ulvi::ObservableRoom& room);
std::string noticeText(const ToolNotice& notice);
// The snack bar; then, for a notice naming a ticket, the ticket's route.
void showToolNotice(ui::OverlayHost& host, const ToolNotice& notice);
// A key of ours is translated; any other text (a client's or server's own) is shown as it is.
std::string keyOrText(const std::string& text);

}  // namespace tevra::admin::sotra
