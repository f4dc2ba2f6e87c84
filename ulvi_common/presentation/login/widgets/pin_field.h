#pragma once

// The 4-digit PIN entry of the PIN dialogs and its row of four dots, shared by both dialogs.
#include <functional>
#include <string>
#include <string_view>

namespace Gtk {
class Box;
class Entry;
}  // namespace Gtk

namespace ui {
class Scope;
}

namespace ulvi {

// A PIN field named `key`: obscured, at most 4 characters, centred. It shows `text()` and hands every edit to
// `onEdit`, which answers the text the field must show (non-digits dropped).
Gtk::Entry* pinField(ui::Scope& scope, std::string_view key, std::function<std::string()> text,
                     std::function<std::string(const std::string&)> onEdit);

// Four dots named `key`: the first `count()` filled; `matched()` colours them as a match.
Gtk::Box* pinDots(ui::Scope& scope, std::string_view key, std::function<std::size_t()> count,
                  std::function<bool()> matched = {});

// The text of a message's key with its placeholders filled, and its trailing text.
struct PinMessage;
std::string messageText(const PinMessage& message);

}  // namespace ulvi
