#pragma once

// The rows of a room's notifications card: the active organization messages scoped to the room, each with
// its title, its text (a counter message's "{count}" replaced by the counter), its age, and an icon and
// background chosen by severity and category. The age words are fixed English texts, not translated.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {
class MessageStore;
class ObservableMessage;
class ObservableRoom;
}  // namespace ulvi

namespace tevra::kiosk::notifications {

struct NotificationRow {
  std::string messageId;
  std::string title;
  std::string text;
  std::string age;
  std::string iconAsset;
  std::uint32_t iconBackground = 0;
};

// "N min ago" under an hour, "N hours ago" under a day, else "N days ago", whole units, from `createdAt` (the
// present when absent) to `now`. A creation time ahead of `now` (a skewed clock) reads as 0 min ago.
std::string formatTimestamp(const std::optional<ulvi::wire::DateTime>& createdAt,
                            std::chrono::system_clock::time_point now);
std::string iconForSeverity(std::int64_t severity, const std::optional<std::string>& category);
std::uint32_t iconBackgroundForSeverity(std::int64_t severity);
std::string messageText(const ulvi::ObservableMessage& message);

// The rows of `room`, in the store's order; every value is read tracked (counters and unwatched lists too),
// so an observer rebuilds on any change of them.
std::vector<NotificationRow> roomNotificationRows(const ulvi::MessageStore& store, const ulvi::ObservableRoom& room,
                                                  std::chrono::system_clock::time_point now);

}  // namespace tevra::kiosk::notifications
