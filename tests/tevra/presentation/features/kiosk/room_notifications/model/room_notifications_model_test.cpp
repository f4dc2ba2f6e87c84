// How a room's notification rows read: the age words at their boundaries (and a creation time ahead of the
// clock), the counter text, and the icon and background by severity and category.
#include "tevra/presentation/features/kiosk/room_notifications/model/room_notifications_model.h"

#include <gtest/gtest.h>

#include "ulvi_common/core/models/observables/observable_message.h"

namespace tevra::kiosk::notifications {
namespace {

using namespace std::chrono_literals;

ulvi::wire::DateTime at(std::chrono::system_clock::time_point t) {
  return {std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(), true};
}

// Ages are cut down to whole units, not rounded: 59 min 59 s is still "59 min ago", and 23 h 59
// min is "23 hours ago". Days are the largest unit, and the plural stays even for 1.
TEST(RoomNotifications, AgeText) {
  const auto now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 10} + 12h;
  const struct {
    std::chrono::seconds ago;
    const char* text;
  } cases[] = {
      {0s, "0 min ago"},   {59min + 59s, "59 min ago"}, {60min, "1 hours ago"}, {23h + 59min, "23 hours ago"},
      {24h, "1 days ago"}, {24h * 45, "45 days ago"},   {-5min, "0 min ago"},  // ahead of the clock
  };
  // A negative `ago` puts the creation time after `now`; five minutes ahead reads as 0 minutes,
  // not as a negative age.
  for (const auto& c : cases) EXPECT_EQ(formatTimestamp(at(now - c.ago), now), c.text) << c.ago.count();
  // A message without a creation time reads as new.
  EXPECT_EQ(formatTimestamp(std::nullopt, now), "0 min ago");
}

TEST(RoomNotifications, CounterTextAndSeverityLook) {
  ulvi::ObservableMessage counter;
  counter.setMessageCategory(std::string("CounterInfo"));
  counter.setContent(std::string("{count} events, {count} unwatched"));
  counter.setCounterValue(4);
  // Each {count} in the text is replaced, not just the first.
  EXPECT_EQ(messageText(counter), "4 events, 4 unwatched");
  ulvi::ObservableMessage notice;
  notice.setContent(std::string("{count} stays"));
  notice.setCounterValue(4);
  // Without the counter category the text stays as written, even though a counter value is set.
  EXPECT_EQ(messageText(notice), "{count} stays");
  EXPECT_EQ(messageText(ulvi::ObservableMessage{}), "");

  const std::string camera = "assets/icons/v2/camera_icon.svg", settings = "assets/icons/v2/settings_icon.svg";
  const struct {
    std::int64_t severity;
    std::optional<std::string> category;
    std::string icon;
    std::uint32_t background;
  } cases[] = {
      {1, std::nullopt, settings, 0xFFF1F3F6},
      {2, std::nullopt, settings, 0xFFFFE0B2},
      {3, std::nullopt, camera, 0xFFFFCDD2},
      {4, std::string("info"), camera, 0xFFFFCDD2},
      {0, std::string("counterInfo"), camera, 0xFFF1F3F6},
      {5, std::nullopt, camera, 0xFFF1F3F6},
  };
  // Severities 1 and 2 get the settings icon, the other cases the camera. The background depends
  // on severity alone: 3 and 4 share one, while 0 and the unknown 5 fall back to that of severity
  // 1.
  for (const auto& c : cases) {
    EXPECT_EQ(iconForSeverity(c.severity, c.category), c.icon) << c.severity;
    EXPECT_EQ(iconBackgroundForSeverity(c.severity), c.background) << c.severity;
  }
}

}  // namespace
}  // namespace tevra::kiosk::notifications
