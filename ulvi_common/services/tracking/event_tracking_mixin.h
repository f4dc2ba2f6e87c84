#pragma once

#include <optional>
#include <string>

namespace ulvi {

class EventTrackingService;

// A screen's usage-event hooks, held as a member by the screen's store or view: the screen-open event at
// set-up, the screen-close event at tear-down (dispose or destruction), and the button, action and error
// events with the screen's name. Each call starts its event and returns at once. Before initEventTracking
// nothing is sent.
class EventTrackingMixin {
 public:
  // Default: the process-wide service, taken when first needed.
  explicit EventTrackingMixin(EventTrackingService* service = nullptr) : service_(service) {}
  ~EventTrackingMixin() { dispose(); }
  EventTrackingMixin(const EventTrackingMixin&) = delete;
  EventTrackingMixin& operator=(const EventTrackingMixin&) = delete;

  void initEventTracking(std::string screenName);
  // Sends the screen-close event once; later calls do nothing.
  void dispose();

  void trackButtonClick(std::string button);
  void trackUserAction(std::string action, std::optional<std::string> details = std::nullopt);
  void trackError(std::string errorType, std::string message);

  const std::optional<std::string>& screenName() const { return screen_; }

 private:
  EventTrackingService& service();

  EventTrackingService* service_;
  std::optional<std::string> screen_;
};

}  // namespace ulvi
