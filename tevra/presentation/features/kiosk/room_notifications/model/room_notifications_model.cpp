/*
 * Turns the messages the store returns for a room into rows of finished display values.
 * roomNotificationRows drives the other functions, once per message, and passes its `now` through
 * to each age, so all rows of a call are measured against the same moment. The ages do not advance
 * by themselves; a later call with a newer `now` is needed.
 */
#include "tevra/presentation/features/kiosk/room_notifications/model/room_notifications_model.h"

#include <algorithm>
#include <cctype>

#include "base/net/headers.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::kiosk::notifications {
namespace {

bool isCounterInfo(const std::optional<std::string>& category) {
  return category && base::net::equalsIgnoreCase(*category, "counterinfo");
}

void replaceAll(std::string& text, std::string_view what, const std::string& with) {
  // The search resumes behind the inserted text, so a replacement that itself contains `what` is
  // not replaced again and the loop ends. `what` must not be empty.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

std::string formatTimestamp(const std::optional<ulvi::wire::DateTime>& createdAt,
                            std::chrono::system_clock::time_point now) {
  const auto since = createdAt ? ulvi::instantOf(*createdAt) : now;
  const auto elapsed = std::max(now - since, std::chrono::system_clock::duration::zero());
  // duration_cast cuts off fractions, so 59 minutes 59 seconds is still "59 min ago". Likewise 150
  // minutes gives "2 hours ago", and 50 hours gives 50 / 24 = "2 days ago".
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
  if (minutes < 60) return std::to_string(minutes) + " min ago";
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(elapsed).count();
  if (hours < 24) return std::to_string(hours) + " hours ago";
  return std::to_string(hours / 24) + " days ago";
}

std::string iconForSeverity(std::int64_t severity, const std::optional<std::string>& category) {
  // The category outranks the severity: a counter message gets the camera icon even at severity 0.
  if (isCounterInfo(category) || severity >= 3) return "assets/icons/v2/camera_icon.svg";
  return "assets/icons/v2/settings_icon.svg";
}

std::uint32_t iconBackgroundForSeverity(std::int64_t severity) {
  if (severity == 2) return 0xFFFFE0B2;
  // Only 3 and 4 share this background. A severity of 5 falls through to the default below,
  // although iconForSeverity still gives it the camera icon.
  if (severity == 3 || severity == 4) return 0xFFFFCDD2;
  return 0xFFF1F3F6;
}

std::string messageText(const ulvi::ObservableMessage& message) {
  std::string text = message.content().value_or(std::string());
  // The placeholder is filled only for a counter message that has a value; otherwise "{count}"
  // stays in the text as written. Absent content gives an empty text.
  if (isCounterInfo(message.messageCategory()))
    if (const auto& counter = message.counterValue()) replaceAll(text, "{count}", std::to_string(*counter));
  return text;
}

std::vector<NotificationRow> roomNotificationRows(const ulvi::MessageStore& store, const ulvi::ObservableRoom& room,
                                                  std::chrono::system_clock::time_point now) {
  std::vector<NotificationRow> rows;
  for (const auto& message : store.getMessagesForEntity(room.oid().value_or(std::string()))) {
    // Read so that a change of either rebuilds the card.
    (void)message->counterValue();
    (void)message->unwatchedAlertIds().size();
    // The counter is put into the text before bodyText processes it, so bodyText receives the
    // number and not the placeholder.
    rows.push_back(NotificationRow{
        .messageId = message->messageId(),
        .title = ulvi::labelText(message->title().value_or(std::string())),
        .text = ulvi::bodyText(messageText(*message)),
        .age = formatTimestamp(message->createdAt(), now),
        .iconAsset = iconForSeverity(message->severity(), message->messageCategory()),
        .iconBackground = iconBackgroundForSeverity(message->severity()),
    });
  }
  return rows;
}

}  // namespace tevra::kiosk::notifications
