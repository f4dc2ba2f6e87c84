/*
 * Checks withKioskGestureChannel, which takes the gestures made at a kiosk out of the events'
 * delivery attempts and gives each its own row on a "Kiosk" channel. The same gesture is reported
 * under several channels, so copies must be merged by a key that includes the room. A row uses the
 * gesture's own data first and its parent event for what is missing, and the rows are sorted in
 * with the remaining events, newest first. The tests build their events by decoding JSON. The last
 * two cover the actor's text and recomputation when an observable list changes.
 */
#include "ulvi_common/domain/entity/notification/kiosk_gesture_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/rx/computed.h"
#include "base/rx/observable_list.h"
#include "base/rx/reaction.h"

using namespace ulvi;
using base::json::Json;

namespace {

NotificationEventModel event(const std::string& json) { return NotificationEventModel::fromJson(Json::parse(json)); }

// One fall alert in room 101 notified on three channels; each channel's event carries the same two kiosk
// gestures (taken in charge, then closed) beside its own delivery attempt.
std::vector<NotificationEventModel> threeChannels() {
  // The two gestures differ on purpose. g-take has no room label or alert type and must borrow
  // them from its parent. g-close brings both, its type as the text "3", and has an empty user
  // name.
  const std::string gestures = R"(
    {"id": "g-take", "timestamp": "2025-03-01T10:02:00Z",
     "additionalData": {"type": "taken-in-charge", "roomOid": "r101", "username": "ann", "terminal": "Kiosk 1"}},
    {"id": "g-close", "timestamp": "2025-03-01T10:05:00Z",
     "additionalData": {"type": "closed", "roomOid": "r101", "roomLabel": "Room 101", "alertType": "3",
                        "username": "", "terminal": "Kiosk 2"}})";
  std::vector<NotificationEventModel> out;
  int minute = 0;
  // The counter sets the creation times a minute apart: Night at 10:00, Day at 10:01, Backup at
  // 10:02. The gestures are identical in all three, so six attempts stand for two gestures.
  for (const std::string channel : {"Night", "Day", "Backup"}) {
    out.push_back(event(R"({"notificationId": ")" + channel + R"(", "channelLabel": ")" + channel +
                        R"(", "notificationCreatedAt": "2025-03-01T10:0)" + std::to_string(minute++) +
                        R"(:00Z", "room": "101", "alertType": 1, "organizationLabel": "org", "alertId": "a1",
                        "events": [{"id": "call-)" +
                        channel + R"(", "status": "answered",
                                    "timestamp": "2025-03-01T10:00:30Z"},)" +
                        gestures + "]}"));
  }
  return out;
}

// Reduces events to their ids in order, so one comparison checks both which rows exist and how
// they are sorted. For a gesture row this id is the gesture's own.
std::vector<std::string> notificationIds(const std::vector<NotificationEventModel>& events) {
  std::vector<std::string> ids;
  for (const auto& e : events) ids.push_back(e.notificationId);
  return ids;
}

}  // namespace

TEST(KioskGestureChannel, GesturesAcrossChannelsBecomeOneRowEach) {
  const auto input = threeChannels();
  const auto result = withKioskGestureChannel(input);
  // Newest first: the two gesture rows (10:05, 10:02), then the channel events (10:02, 10:01, 10:00).
  EXPECT_EQ(notificationIds(result), (std::vector<std::string>{"g-close", "Backup", "g-take", "Day", "Night"}));

  for (const auto& e : result) {
    if (e.channelLabel != "Kiosk") {
      ASSERT_EQ(e.events.size(), 1u);  // only the delivery attempt is left
      EXPECT_EQ(e.events[0].id, "call-" + e.notificationId);
    }
  }
  // Positions 0 and 2 used from here on rest on the order checked above.
  const auto& close = result[0];
  EXPECT_EQ(close.notificationType, "Kiosk");
  EXPECT_EQ(close.channelLabel, "Kiosk");
  // The Kiosk channel is made up by the function, so its rows carry a label but no channel id.
  EXPECT_FALSE(close.channelId.has_value());
  EXPECT_EQ(close.recipient, "Kiosk 2");  // empty user name: the terminal
  EXPECT_EQ(close.room, "Room 101");
  // The gesture's own "3" is read as a number and wins over the parent's 1.
  EXPECT_EQ(close.alertType, 3);
  EXPECT_EQ(close.alertId, "a1");
  EXPECT_EQ(close.organizationLabel, "org");
  ASSERT_EQ(close.events.size(), 1u);
  EXPECT_EQ(close.events[0].id, "g-close");
  const auto& take = result[2];
  // User and terminal are joined by a middle dot. The room and alert type below come from the
  // parent, as g-take has neither.
  EXPECT_EQ(take.recipient, "ann \u00b7 Kiosk 1");
  EXPECT_EQ(take.room, "101");
  EXPECT_EQ(take.alertType, 1);
  EXPECT_EQ(input, threeChannels());  // the input is left as it was
}

TEST(KioskGestureChannel, KeysFallBackToTheParentRoom) {
  // Without roomOid the key takes the parent's room: one gesture reported for two rooms gives two rows.
  const std::string attempt = R"({"id": "g", "timestamp": "2025-03-01T10:00:00Z",
                                  "additionalData": {"type": "snoozed", "alertType": "three", "terminal": "K"}})";
  // The gesture "g" occurs three times: once in room 101 and twice in room 102. The two in e2
  // share id and room and become one row.
  const std::vector<NotificationEventModel> events = {
      event(R"({"notificationId": "e1", "room": "101", "alertType": 2, "events": [)" + attempt + "]}"),
      event(R"({"notificationId": "e2", "room": "102", "events": [)" + attempt + "," + attempt + "]}"),
      event(R"({"notificationId": "e3", "events": [{"id": "x", "additionalData": {"type": "rebooted"}},
                                                  {"id": "y"}]})"),
  };
  const auto result = withKioskGestureChannel(events);
  // Three parent events plus two gesture rows make five; no parent is dropped, even when it is
  // left without attempts.
  ASSERT_EQ(result.size(), 5u);
  int rows = 0;
  for (const auto& e : result) {
    if (e.channelLabel != "Kiosk") continue;
    ++rows;
    EXPECT_EQ(e.recipient, "K");
    if (e.room == "101") {
      EXPECT_EQ(e.alertType, 2);  // a word is no alert type: the parent's
    }
  }
  EXPECT_EQ(rows, 2);
  const auto e3 = std::find_if(result.begin(), result.end(), [](const auto& e) { return e.notificationId == "e3"; });
  // Must stop the test when e3 is missing, since the next line dereferences the iterator.
  ASSERT_NE(e3, result.end());
  EXPECT_EQ(e3->events.size(), 2u);  // other types and attempts without data stay
  const auto e2 = std::find_if(result.begin(), result.end(), [](const auto& e) { return e.notificationId == "e2"; });
  EXPECT_TRUE(e2->events.empty());  // all its attempts were gestures: it stays, without attempts
}

// An empty text counts as absent, so no stray separator appears beside a lone name or terminal. A
// numeric terminal is turned into text, and with neither part the result is no value rather than
// an empty string.
TEST(KioskGestureChannel, Actor) {
  struct Case {
    const char* data;
    std::optional<std::string> actor;
  };
  for (const Case& c : std::vector<Case>{{R"({"username": "ann", "terminal": "K1"})", "ann \u00b7 K1"},
                                         {R"({"username": "ann", "terminal": ""})", "ann"},
                                         {R"({"username": "ann"})", "ann"},
                                         {R"({"username": "", "terminal": "K1"})", "K1"},
                                         {R"({"terminal": 7})", "7"},
                                         {R"({})", std::nullopt}}) {
    SCOPED_TRACE(c.data);
    NotificationEventDetail attempt;
    // The data is set directly on a default attempt, as the actor depends on nothing else here.
    attempt.additionalData = wire::JsonObject(Json::parse(c.data));
    EXPECT_EQ(describeGestureActor(attempt), c.actor);
  }
}

TEST(KioskGestureChannel, ReadingTheStoreListTracksIt) {
  base::rx::ObservableList<NotificationEventModel> list;
  // The observable list is passed in as it is, so the reads happen inside the computed value and
  // register it as a dependency. A plain copy taken outside would leave the count at 0.
  base::rx::Computed<std::size_t> rows([&] { return withKioskGestureChannel(list).size(); });
  std::vector<std::size_t> seen;
  auto disposer = base::rx::autorun([&] { seen.push_back(rows.get()); });
  for (auto& e : threeChannels()) list.push_back(e);
  // The autorun runs once at creation, on the empty list, which gives the leading 0. The first
  // push already makes 3 rows, one event and two gestures; the later ones add only their own
  // event, ending at 5. Only the two ends are checked, not how many runs lie between.
  EXPECT_EQ(seen.front(), 0u);
  EXPECT_EQ(seen.back(), 5u);
}
