#pragma once

// The pending invitations section's rules: one invitation per e-mail address, the time left before each
// expires and how it is drawn, and what a resend sends.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/domain/usecase/user/models/invitation_models.h"

namespace ulvi {
class ObservableInvitation;
}

namespace tevra::admin::user {

using InvitationPtr = std::shared_ptr<ulvi::ObservableInvitation>;

// In the order e-mails are first met; a later invitation for a held e-mail (exact text) replaces the held one
// only when both expire and it expires strictly later.
std::vector<InvitationPtr> uniqueInvitations(const std::vector<InvitationPtr>& active);

// Whole days from `nowMicros` to the expiry, truncated toward zero; 0 without an expiry.
std::int64_t invitationDaysRemaining(const ulvi::ObservableInvitation& invitation, std::int64_t nowMicros);

// The remaining-time pill: "tevra.expired" once the expiry has passed; "tevra.expiring_in_1_day" with less than
// two days left (also under 24 h); else "tevra.expiring_in_days" with `days` for its "{0}". Urgent with less
// than three days left. An invitation that never expires has no pill and is not urgent.
struct InvitationPill {
  std::string key;
  std::optional<std::int64_t> days;
  bool urgent = false;
};
std::optional<InvitationPill> invitationPill(const ulvi::ObservableInvitation& invitation, std::int64_t nowMicros);
bool isUrgentInvitation(const ulvi::ObservableInvitation& invitation, std::int64_t nowMicros);

// The invitation sent again as it stands, with the edition's web address as the link's base.
ulvi::usecase::SendInvitationUsecaseParams resendParams(const ulvi::ObservableInvitation& invitation,
                                                        std::optional<std::string> webUrl);

}  // namespace tevra::admin::user
