#pragma once

// ChangePasswordDialog: the logged-in user changes the account's password (on every server that holds it),
// or, having forgotten it, has a reset link sent to the account's e-mail address.
#include <memory>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class DialogHandle;
class OverlayHost;
}  // namespace ui

namespace ulvi {

class ChangePasswordStore;
class UserStore;

// The dialog's content over `store`; `handle` closes it. `mobile`: the full-screen layout of narrow windows.
// Results show on `host`: the result popup, the reset link's snack bars.
std::unique_ptr<Gtk::Widget> makeChangePasswordView(std::shared_ptr<ChangePasswordStore> store, ui::DialogHandle handle,
                                                    ui::OverlayHost& host, bool mobile);

// Opens the dialog on `host` (the profile menu's entry); completes when it closed.
base::async::Task<void> showChangePasswordDialog(ui::OverlayHost& host, UserStore& userStore);

}  // namespace ulvi
