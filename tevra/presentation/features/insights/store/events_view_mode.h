#pragma once

// The events screen's two modes: the alert list and the notification-event list.

#include <string>

namespace tevra::insights {

enum class EventsViewMode { alerts, notificationEvents };
// "EventsViewMode.alerts" / "EventsViewMode.notificationEvents".
std::string toString(EventsViewMode mode);

}  // namespace tevra::insights
