#pragma once

// UserInviteDialog: invites a new user into the current organization: e-mail, role, care units, language and
// the report switches. It builds its own UserInviteDialogStore per opening. After a successful invitation it
// refreshes the pending invitations, leaves "tevra.user_invited_successfully" in the opener's popup store,
// runs the opener's callback and closes with true; a failure keeps it open with everything entered and shows
// the error in its own banner.

#include <functional>
#include <memory>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ui {
class DialogHandle;
}
namespace ulvi {
class PopupStore;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::user {

class UserInviteDialogStore;

struct UserInviteDialogOptions {
  std::shared_ptr<UserInviteDialogStore> store;  // this opening's
  std::shared_ptr<ulvi::PopupStore> openerPopups;
  std::function<base::async::Task<void>()> onInvited;  // the opener's callback; may be empty
  // ULVIUserStore.refreshInvitations; none: nothing is refreshed.
  std::function<base::async::Task<void>()> refreshInvitations;
  bool narrow = false;                          // below 600
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
};

std::unique_ptr<Gtk::Widget> makeUserInviteDialog(ui::DialogHandle handle, ulvi::di::ServiceLocator& locator,
                                                  UserInviteDialogOptions options);

}  // namespace tevra::admin::user
