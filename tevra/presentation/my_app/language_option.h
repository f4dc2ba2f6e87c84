#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::presentation::my_app {

// One row of a language list: the language's own name, left-aligned, in a rounded tappable area; a tap runs
// `onTap`.
std::unique_ptr<Gtk::Widget> makeLanguageOption(const std::string& name, std::function<void()> onTap);

}  // namespace tevra::presentation::my_app
