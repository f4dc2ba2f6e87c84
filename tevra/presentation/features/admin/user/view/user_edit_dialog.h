#pragma once

// UserEditDialog: the slide dialog (barrier "UserEdit") in which an administrator edits one user: a header
// with the user's address, deletion (UserDeleteDialog) and closing; the five sections over the process's
// UserEditDialogStore, filled again at each opening; a footer with cancel and save. It answers true after a
// save or a deletion, false when left with unsaved changes after "tevra.leave", none when closed clean. The ×,
// Cancel, Escape and back on a changed form ask first ("tevra.stay", "tevra.leave"). While a save runs a veil
// takes every input.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/async/task.h"
#include "tevra/presentation/features/admin/user/store/user_admin_rules.h"

namespace base::async {
class Scheduler;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableUlviUser;
struct ResetPasswordRequestParams;
}  // namespace ulvi
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::user {

class UserEditDialogStore;
class UsersScreenStore;

struct UserEditDialogOptions {
  std::shared_ptr<UserEditDialogStore> store;     // none: the locator's
  std::shared_ptr<UsersScreenStore> deleteStore;  // none: the locator's
  // The reset-link request; none: the locator's ResetPasswordRequestUseCase.
  std::function<base::async::Task<void>(ulvi::ResetPasswordRequestParams)> resetPassword;
  base::async::Scheduler* scheduler = nullptr;  // the popups' timers; none: the host's
  // Who is signed in, for UserAdminRules: the session's account and whether it is a maker administrator; none:
  // the locator's UserStore.
  std::function<std::pair<std::optional<AdminSubject>, bool>()> session;
};

base::async::Task<std::optional<bool>> showUserEditDialog(ui::OverlayHost& host, ulvi::di::ServiceLocator& locator,
                                                          std::shared_ptr<ulvi::ObservableUlviUser> user,
                                                          UserEditDialogOptions options);

}  // namespace tevra::admin::user
