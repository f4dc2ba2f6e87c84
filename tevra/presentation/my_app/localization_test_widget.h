#pragma once

#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::presentation::my_app {

// The diagnostic screen of the translation tables: loads a locale's table, shows how many keys each loaded
// table holds and runs a few sample lookups. Its texts are diagnostic and not translated; it never changes
// the interface language. `goToLogin` is its last button's action.
std::unique_ptr<Gtk::Widget> makeLocalizationTestWidget(std::function<void()> goToLogin);

}  // namespace tevra::presentation::my_app
