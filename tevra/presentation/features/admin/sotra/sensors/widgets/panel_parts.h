#pragma once

// The pieces the move and swap panels share: texts, the button row, the busy confirm button and the centred
// placement of a task panel.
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

}  // namespace tevra::admin::sotra
