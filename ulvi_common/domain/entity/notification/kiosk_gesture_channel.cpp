#include "ulvi_common/domain/entity/notification/kiosk_gesture_channel.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "base/rx/observable_list.h"
#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

constexpr std::string_view kKiosk = "Kiosk";
constexpr std::array<std::string_view, 4> kGestureTypes = {"taken-in-charge", "closed", "snoozed", "unsnoozed"};

// The text form of a key of the attempt's data, absent when the key is missing or null.
std::optional<std::string> dataText(const NotificationEventDetail& attempt, const char* key) {
  if (!attempt.additionalData) return std::nullopt;
  const Json& data = attempt.additionalData->get();
  const auto it = data.find(key);
  if (it == data.end() || it->is_null()) return std::nullopt;
  return jsonTextForm(*it);
}

bool isGesture(const NotificationEventDetail& attempt) {
  const auto type = dataText(attempt, "type");
  return type && std::find(kGestureTypes.begin(), kGestureTypes.end(), *type) != kGestureTypes.end();
}

std::optional<std::int64_t> gestureAlertType(const NotificationEventDetail& attempt) {
  if (!attempt.additionalData) return std::nullopt;
  const Json& data = attempt.additionalData->get();
  const auto it = data.find("alertType");
  if (it == data.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer()) {
    std::int64_t value = 0;
    try {
      codec::readWholeNumber(*it, value);
      return value;
    } catch (const wire::ReadError&) {
      return std::nullopt;
    }
  }
  return parseDecimalInteger(jsonTextForm(*it));
}

NotificationEventModel gestureRow(const NotificationEventModel& parent, const NotificationEventDetail& attempt) {
  NotificationEventModel row = parent;
  row.notificationId = attempt.id;
  row.notificationCreatedAt = attempt.timestamp;
  row.notificationType = std::string(kKiosk);
  row.notificationStatus.reset();
  row.recipient = describeGestureActor(attempt);
  row.channelLabel = std::string(kKiosk);
  row.channelId.reset();
  if (auto label = dataText(attempt, "roomLabel")) row.room = std::move(label);
  if (auto type = gestureAlertType(attempt)) row.alertType = type;
  row.events = {attempt};
  return row;
}

}  // namespace

std::optional<std::string> describeGestureActor(const NotificationEventDetail& attempt) {
  const auto user = dataText(attempt, "username");
  const auto terminal = dataText(attempt, "terminal");
  if (!user || user->empty()) return terminal;
  if (terminal && !terminal->empty()) return *user + " \u00b7 " + *terminal;
  return user;
}

std::vector<NotificationEventModel> withKioskGestureChannel(const std::vector<NotificationEventModel>& events) {
  std::vector<NotificationEventModel> out;
  out.reserve(events.size());
  std::vector<NotificationEventModel> gestures;
  std::map<std::string, std::size_t> gestureKeys;
  for (const NotificationEventModel& event : events) {
    std::vector<NotificationEventDetail> kept;
    bool tookOut = false;
    for (const NotificationEventDetail& attempt : event.events) {
      if (!isGesture(attempt)) {
        kept.push_back(attempt);
        continue;
      }
      tookOut = true;
      const std::string key = *dataText(attempt, "type") + "|" + wire::formatDateTime(attempt.timestamp) + "|" +
                              dataText(attempt, "roomOid").value_or(event.room.value_or(""));
      if (gestureKeys.emplace(key, gestures.size()).second) gestures.push_back(gestureRow(event, attempt));
    }
    if (tookOut) {
      NotificationEventModel copy = event;
      copy.events = std::move(kept);
      out.push_back(std::move(copy));
    } else {
      out.push_back(event);
    }
  }
  out.insert(out.end(), std::make_move_iterator(gestures.begin()), std::make_move_iterator(gestures.end()));
  std::stable_sort(out.begin(), out.end(), [](const NotificationEventModel& a, const NotificationEventModel& b) {
    return a.notificationCreatedAt.micros > b.notificationCreatedAt.micros;
  });
  return out;
}

std::vector<NotificationEventModel> withKioskGestureChannel(
    const base::rx::ObservableList<NotificationEventModel>& events) {
  return withKioskGestureChannel(events.items());
}

}  // namespace ulvi
