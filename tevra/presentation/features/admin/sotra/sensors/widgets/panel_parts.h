#pragma once

// The pieces the sensor panels and tool dialogs share: texts, the button row, the busy confirm button, the
// centred placement of a task panel and a tool dialog's header.
#include <functional>
#include <string>
#include <string_view>

#include "ulvi_common/presentation/ui/overlay_host.h"

namespace Gtk {
class Box;
class Button;
class Label;
}  // namespace Gtk
namespace ui {
class Scope;
}

namespace tevra::admin::sotra {

Gtk::Label* panelText(const std::string& text, const char* cls = nullptr);
Gtk::Box* panelActions();
// A filled button with an icon before its text; while `busy()` a spinner stands for the icon; sensitive
// while `enabled()`.
Gtk::Button* panelConfirm(ui::Scope& scope, std::string_view key, const std::string& textKey, const char* iconName,
                          std::function<bool()> enabled, std::function<bool()> busy, std::function<void()> onPressed);
ui::DialogOptions panelPlacement(const char* barrier);
// A tool dialog's header row: the icon `iconName` (with the CSS class `iconClass`, if any), the title, and a flat
// close button named `closeName` whose press, like Escape, closes `handle`.
Gtk::Box* panelDialogHeader(const char* iconName, const std::string& title, const char* closeName,
                            const std::string& closeLabel, ui::DialogHandle handle, const char* iconClass = nullptr);

}  // namespace tevra::admin::sotra
