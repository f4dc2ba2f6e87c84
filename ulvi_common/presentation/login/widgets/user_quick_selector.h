#pragma once

// UserQuickSelector: the row of recently used accounts above the login form's e-mail field. It only tells which
// tile was tapped; the form decides what that leads to.
#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace ulvi {

class LoginHistoryStore;

// Named "userQuickSelector"; each tile "quickUserTile_" + user name. `history` must outlive the view.
std::unique_ptr<Gtk::Widget> makeUserQuickSelector(
    LoginHistoryStore& history,
    std::function<void(std::string username, std::string organizationLabel)> onUserSelected);

}  // namespace ulvi
