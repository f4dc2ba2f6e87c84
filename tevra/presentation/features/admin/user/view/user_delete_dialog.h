#pragma once

// UserDeleteDialog: the confirmation that deletes a user through the process's UsersScreenStore. It closes
// with true after a successful deletion (onSuccess first, onClosed after), with false on Cancel; a failure
// keeps it open and runs onError. A deletion that ends after the dialog was closed otherwise runs only
// onLateSuccess when it succeeded (the data effects, no UI) and nothing when it failed.

#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}
namespace ui {
class DialogHandle;
}
namespace ulvi {
class ObservableUlviUser;
}

namespace tevra::admin::user {

class UsersScreenStore;

struct UserDeleteDialogOptions {
  std::shared_ptr<UsersScreenStore> store;
  std::shared_ptr<ulvi::ObservableUlviUser> user;
  std::function<void()> onSuccess;
  std::function<void()> onClosed;
  std::function<void()> onError;
  std::function<void()> onLateSuccess;
};

std::unique_ptr<Gtk::Widget> makeUserDeleteDialog(ui::DialogHandle handle, UserDeleteDialogOptions options);

}  // namespace tevra::admin::user
