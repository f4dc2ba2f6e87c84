#include "ulvi_common/services/tracking/event_tracking_mixin.h"

#include "ulvi_common/services/tracking/event_tracking_service.h"

namespace ulvi {

EventTrackingService& EventTrackingMixin::service() {
  if (!service_) service_ = &EventTrackingService::instance();
  return *service_;
}

void EventTrackingMixin::initEventTracking(std::string screenName) {
  screen_ = screenName;
  service().trackScreenOpen(std::move(screenName)).detach();
}

void EventTrackingMixin::dispose() {
  if (!screen_) return;
  auto screen = std::move(*screen_);
  screen_.reset();
  service().trackScreenClose(std::move(screen)).detach();
}

void EventTrackingMixin::trackButtonClick(std::string button) {
  if (screen_) service().trackButtonClick(std::move(button), *screen_).detach();
}

void EventTrackingMixin::trackUserAction(std::string action, std::optional<std::string> details) {
  if (screen_) service().trackUserAction(std::move(action), *screen_, std::move(details)).detach();
}

void EventTrackingMixin::trackError(std::string errorType, std::string message) {
  if (screen_) service().trackError(std::move(errorType), *screen_, std::move(message)).detach();
}

}  // namespace ulvi
