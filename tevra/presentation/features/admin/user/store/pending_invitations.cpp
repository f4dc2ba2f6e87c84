/*
 * Reduces a list of invitations to one per e-mail address and derives from an expiry how an
 * invitation is drawn. The time functions take the current time as an argument and build on one
 * another: the urgency comes from the pill, and the pill from the whole days left. Nothing here
 * reads a clock or keeps state.
 */
#include "tevra/presentation/features/admin/user/store/pending_invitations.h"

#include <unordered_map>
#include <utility>

#include "ulvi_common/core/models/observables/observable_invitation.h"

namespace tevra::admin::user {

namespace {
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
}

std::vector<InvitationPtr> uniqueInvitations(const std::vector<InvitationPtr>& active) {
  std::vector<InvitationPtr> kept;
  std::unordered_map<std::string, std::size_t> at;  // e-mail -> its place in `kept`
  for (const auto& invitation : active) {
    if (!invitation) continue;
    // emplace changes nothing when the e-mail is already held; otherwise it stores the index that
    // the push_back below is about to fill.
    const auto [held, fresh] = at.emplace(invitation->email(), kept.size());
    if (fresh) {
      kept.push_back(invitation);
      continue;
    }
    // The replacement goes into the same slot, so the order and the indices in `at` stay right.
    auto& slot = kept[held->second];
    const auto& was = slot->expiresAt();
    const auto& now = invitation->expiresAt();
    // With expiries on day 5, day 7 and day 6, the second replaces the first and the third is
    // dropped.
    if (was && now && now->micros > was->micros) slot = invitation;
  }
  return kept;
}

std::int64_t invitationDaysRemaining(const ulvi::ObservableInvitation& invitation, std::int64_t nowMicros) {
  const auto& expiry = invitation.expiresAt();
  if (!expiry) return 0;
  // 36 hours left give 1; an expiry 12 hours ago gives 0, not -1.
  return (expiry->micros - nowMicros) / kMicrosPerDay;  // C++ division truncates toward zero
}

std::optional<InvitationPill> invitationPill(const ulvi::ObservableInvitation& invitation, std::int64_t nowMicros) {
  const auto& expiry = invitation.expiresAt();
  if (!expiry) return std::nullopt;
  // Has to come before the day count, which is 0 both just before and just after the expiry.
  if (expiry->micros <= nowMicros) return InvitationPill{"tevra.expired", std::nullopt, true};
  const std::int64_t days = invitationDaysRemaining(invitation, nowMicros);
  if (days < 2) return InvitationPill{"tevra.expiring_in_1_day", std::nullopt, true};
  // At 2 days and 5 hours `days` is 2 and the pill urgent; at exactly 3 days it is not.
  return InvitationPill{"tevra.expiring_in_days", days, days < 3};
}

bool isUrgentInvitation(const ulvi::ObservableInvitation& invitation, std::int64_t nowMicros) {
  const auto pill = invitationPill(invitation, nowMicros);
  return pill && pill->urgent;
}

ulvi::usecase::SendInvitationUsecaseParams resendParams(const ulvi::ObservableInvitation& invitation,
                                                        std::optional<std::string> webUrl) {
  ulvi::usecase::SendInvitationUsecaseParams p;
  p.email = invitation.email();
  p.targetOrganizationLabel = invitation.targetOrganizationLabel();
  p.targetRole = invitation.targetRole();
  p.targetLanguage = invitation.targetLanguage();
  p.targetRoomsets = invitation.targetRoomsets();
  p.baseUrlPrefix = std::move(webUrl);
  return p;
}

}  // namespace tevra::admin::user
