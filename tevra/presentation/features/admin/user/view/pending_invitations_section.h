#pragma once

// PendingInvitationsSection: the organization's open invitations under the users list, one per e-mail, with
// the time left before each expires and a link that sends it again (after a confirmation). It follows the
// user store's active invitations and reports a resend in the users screen's popup store.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/domain/usecase/user/models/invitation_models.h"

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ulvi {
class PopupStore;
class ULVIUserStore;
}  // namespace ulvi

namespace tevra::admin::user {

struct PendingInvitationsSectionOptions {
  std::shared_ptr<ulvi::ULVIUserStore> users;
  std::shared_ptr<ulvi::PopupStore> popups;
  // SendInvitationUsecase; none: the service locator's.
  std::function<base::async::Task<ulvi::usecase::SendInvitationResult>(ulvi::usecase::SendInvitationUsecaseParams)>
      send;
  std::function<std::optional<std::string>()> webUrl;  // none: the running edition's
  base::async::Scheduler* scheduler = nullptr;
  bool narrow = false;  // below 600: each row stacks
};

// Named "PendingInvitationsSection"; it takes no space while no invitation is open.
std::unique_ptr<Gtk::Widget> makePendingInvitationsSection(PendingInvitationsSectionOptions options);
void setPendingInvitationsNarrow(Gtk::Widget& section, bool narrow);

// "{0}" of `text` replaced by `value` (the first one).
std::string withArgument(std::string text, const std::string& value);

}  // namespace tevra::admin::user
