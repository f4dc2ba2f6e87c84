#pragma once

// The debug overlay's shared pieces: titled sections, "label: value" rows and tinted cards. Every factory
// gives a managed widget.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/services/debug_overlay/store/info_row.h"

namespace ui {
class Observer;
}
namespace Gtk {
class Box;
class Button;
class Widget;
}  // namespace Gtk

namespace ulvi::debug_overlay {

// A part rebuilt whenever what `build` read changes; `build` gives a managed widget (held in an owned box).
ui::Observer* observedPart(std::string_view key, std::function<Gtk::Widget*()> build);
// A full-width box with a bold title above `rows` (taken over, managed).
Gtk::Box* buildSection(std::string_view title, Gtk::Widget& rows);
// A column of rows.
Gtk::Box* buildRows(const InfoRows& rows);
// The label and ":" in a 200-pixel column, then the value in a monospaced font in its tone.
Gtk::Widget* buildInfoRow(const InfoRow& row);
// A card tinted with `tint` (CSS class "debug-card-<tint>"): an icon and a bold title above `body`.
Gtk::Box* buildInfoCard(std::string_view title, std::string_view iconName, std::string_view tint, Gtk::Widget& body);
// A button with a themed icon before its label (named `key`; the label is also its accessible name).
Gtk::Button* iconTextButton(std::string_view key, std::string_view label, std::string_view iconName);
// Shows `label`, or a spinner and `label` while `busy`.
void setIconTextButton(Gtk::Button& button, std::string_view label, std::string_view iconName, bool busy);
// An icon-only button with a tooltip, which is also its accessible name.
Gtk::Button* iconButton(std::string_view key, std::string_view iconName, std::string_view tooltip);
void setIconButtonBusy(Gtk::Button& button, std::string_view iconName, bool busy);

}  // namespace ulvi::debug_overlay
