#include "ulvi_common/services/tracking/admin_action_tracking_service.h"

#include "ulvi_common/services/tracking/event_tracking_service.h"

namespace ulvi {

AdminActionTrackingService::AdminActionTrackingService(EventTrackingService* tracking)
    : tracking_(tracking ? *tracking : EventTrackingService::instance()) {}

AdminActionTrackingService& AdminActionTrackingService::instance() {
  static auto* service = new AdminActionTrackingService();
  return *service;
}

base::async::Task<void> AdminActionTrackingService::trackPinSetup(std::string user) {
  return tracking_.trackUserAction("pin_setup_success", "security", "PIN setup completed for user: " + user);
}

base::async::Task<void> AdminActionTrackingService::trackInvitationSent(std::string email, int role, bool success,
                                                                        std::optional<std::string> errorDetails) {
  // Fixed words stand for the organization, channel and sender, which this service is not told.
  const std::string where = " in karvo with role " + std::to_string(role) + " via unknown by current_user";
  if (success)
    return tracking_.trackUserAction("invitation_sent_success", "user_management",
                                     "Invitation sent to: " + email + where);
  return tracking_.trackError(
      "invitation_sent_failed", "user_management",
      "Failed to send invitation to: " + email + where + ". Error: " + errorDetails.value_or(""));
}

}  // namespace ulvi
