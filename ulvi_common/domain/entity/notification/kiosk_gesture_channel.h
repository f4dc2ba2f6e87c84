#pragma once

// The kiosk gestures (taken in charge, closed, snoozed, unsnoozed) that the servers report among the
// attempts of notification events, shown as events of their own on a virtual "Kiosk" channel.
#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/domain/entity/notification/notification_event_model.h"

namespace base::rx {
template <class T>
class ObservableList;
}

namespace ulvi {

// The events with their gesture attempts taken out (an event whose attempts were all gestures stays, with
// none), followed by one row per distinct gesture (type, time and room; the first event met wins) on the
// "Kiosk" channel; the whole ordered by creation time, newest first. Builds new records only.
std::vector<NotificationEventModel> withKioskGestureChannel(const std::vector<NotificationEventModel>& events);
// The same over the store's list; reading it registers the caller with the reactive library.
std::vector<NotificationEventModel> withKioskGestureChannel(
    const base::rx::ObservableList<NotificationEventModel>& events);

// The actor of a gesture from its attempt's data: "user · terminal", or whichever of the two is given.
std::optional<std::string> describeGestureActor(const NotificationEventDetail& attempt);

}  // namespace ulvi
