#pragma once

// UsersScreen: the page of "/admin/user-management". The current organization's users (cards below 600
// logical pixels wide, table rows from 600 with icon actions below 1200 and labelled ones from 1200), the
// search, the edit dialog (slide-in), the deletion behind its confirmation, the invite dialog (slide-in below
// 600, centred above) and the pending invitations; in the shell's frame. It reads the process's ULVIUserStore,
// FleetStore, UserStore and UsersScreenStore of `locator` and talks to no server itself.

#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::user {

class UserEditDialogStore;
class UserInviteDialogStore;

struct UsersScreenOptions {
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
  // The invite dialog's store of one opening; none: makeUserInviteDialogStore over the locator.
  std::function<std::shared_ptr<UserInviteDialogStore>()> inviteStore{};
  // The edit dialog's store; none: the locator's.
  std::function<std::shared_ptr<UserEditDialogStore>()> editStore{};
  bool frame = true;  // in the shell's frame (top bar, drawer, bottom bar)
};

std::unique_ptr<Gtk::Widget> makeUsersScreen(ulvi::di::ServiceLocator& locator, UsersScreenOptions options = {});

}  // namespace tevra::admin::user
