#pragma once

#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::presentation::my_app {

class ModernPermissionDisclaimerStore;

// The start-up permission disclaimer over its own PermissionService on the secure storage; `onAllAccepted`
// runs once every permission the edition requires is accepted.
std::unique_ptr<Gtk::Widget> makeModernPermissionDisclaimerScreen(std::function<void()> onAllAccepted);
// The same over a given store (tests).
std::unique_ptr<Gtk::Widget> makeModernPermissionDisclaimerScreen(
    std::shared_ptr<ModernPermissionDisclaimerStore> store);

}  // namespace tevra::presentation::my_app
