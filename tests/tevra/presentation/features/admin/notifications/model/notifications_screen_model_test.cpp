/*
 * Checks the texts of the notifications screen and its model's two waits, without building any
 * widget. The text tests make channels, rooms and gaps from small records and compare the strings
 * that the formatting functions return, with a fake translator that keeps them predictable. The
 * wait tests run the model against a real channel store on a manual scheduler, so time passes only
 * when a test advances it. The model first waits for an organization and then for channels, and
 * asks the store to refresh when the list is empty. The fixture's callbacks record log lines, user
 * events and refreshes, and the tests read those records.
 */
#include "tevra/presentation/features/admin/notifications/model/notifications_screen_model.h"

#include <gtest/gtest.h>

#include <map>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"

namespace tevra::admin::notifications {
namespace {

using base::json::Json;
using ulvi::GapWindow;

// Short day names S1..S7 and "EVERY"; other keys as they are.
std::string fakeTr(std::string_view key) {
  // The transparent comparator lets find() take the string_view without building a string. Unknown
  // keys come back unchanged, so the expectations below can name translation keys directly.
  static const std::map<std::string, std::string, std::less<>> names = {
      {"tevra.day.short.mon", "S1"}, {"tevra.day.short.tue", "S2"},  {"tevra.day.short.wed", "S3"},
      {"tevra.day.short.thu", "S4"}, {"tevra.day.short.fri", "S5"},  {"tevra.day.short.sat", "S6"},
      {"tevra.day.short.sun", "S7"}, {"tevra.day.everyday", "EVERY"}};
  const auto it = names.find(key);
  return it != names.end() ? it->second : std::string(key);
}

// A core-server channel, unless the record names another source.
ChannelRef channel(Json record, const std::string& source = "https://broker.test") {
  // The source is filled in first because the identifier depends on it. A record that brings its
  // own id keeps it, as the wait tests do with "c1" and "c2".
  if (!record.contains("apiSource")) record["apiSource"] = "ulvicore";
  // The core server's identifiers have the UUID shape: the record is read as a core channel.
  if (record["apiSource"] == "ulvicore" && !record.contains("id"))
    record["id"] = "00000000-0000-4000-8000-000000000001";
  auto c = std::make_shared<ulvi::ObservableNotificationChannel>();
  c->updateSourceDTONotificationChannel(source, record);
  return c;
}

// An absent oid or label stays absent in the record, which lets the tests reach the fallbacks for
// unnamed rooms.
std::shared_ptr<ulvi::ObservableRoom> room(std::optional<std::string> oid, std::optional<std::string> label) {
  auto r = std::make_shared<ulvi::ObservableRoom>();
  ulvicore::Room record;
  record.oid = oid;
  record.label = label;
  r->SourceDTO_Rooms().set("https://core.test", record);
  return r;
}

TEST(NotificationsBannerTexts, WindowLabels) {
  // A window is its days, then its start and end in minutes from midnight: 1260 is 21:00, and 1440
  // is written 24:00, not 00:00. Three or more days in a row become a range, while two in a row
  // are listed singly. Days are put in order first, so {7, 1} reads "S1, S7".
  const std::vector<std::pair<GapWindow, std::string>> cases = {
      {{{1, 2, 3, 4, 5}, 0, 480}, "S1–S5 00:00–08:00"},
      {{{6, 7}, 1260, 1440}, "S6, S7 21:00–24:00"},
      {{{1, 3, 5}, 0, 60}, "S1, S3, S5 00:00–01:00"},             // three runs
      {{{1, 2, 3, 5}, 0, 60}, "S1–S3, S5 00:00–01:00"},           // two runs
      {{{1, 2, 4, 5}, 0, 60}, "S1, S2, S4, S5 00:00–01:00"},      // two runs of two
      {{{7, 1}, 600, 660}, "S1, S7 10:00–11:00"},                 // Sunday and Monday never join
      {{{1, 2, 3, 4, 5, 6, 7}, 480, 1140}, "EVERY 08:00–19:00"},  // every day, part of it
  };
  for (const auto& [window, want] : cases) EXPECT_EQ(windowLabel(window, fakeTr), want) << want;

  // All seven days from 0 to 1440 leave no covered minute in the week, so the line says "never"
  // instead of giving a window.
  ulvi::CoverageGap never{ulvi::CoverageKind::bedExit,
                          {room("r2", "Chambre 2"), room("r10", "Chambre 10")},
                          {{{1, 2, 3, 4, 5, 6, 7}, 0, 1440}}};
  const GapLineTexts line = gapLine(never, fakeTr);
  EXPECT_EQ(line.kind, "tevra.coverage.kind.bed_exit");
  EXPECT_EQ(line.times, "tevra.coverage.never");
  EXPECT_EQ(line.rooms, "Chambre 10, Chambre 2");  // plain character order
  // Several windows are joined by a middle dot in the order given, and a room without a label is
  // shown as "?".
  ulvi::CoverageGap twoWindows{
      ulvi::CoverageKind::fall, {room("r1", std::nullopt)}, {{{1}, 0, 60}, {{6, 7}, 1260, 1440}}};
  EXPECT_EQ(gapLine(twoWindows, fakeTr).times, "S1 00:00–01:00 · S6, S7 21:00–24:00");
  EXPECT_EQ(gapLine(twoWindows, fakeTr).rooms, "?");
}

TEST(NotificationsBannerTexts, RoomCountIsDistinctRoomsByOidThenLabel) {
  const auto a = room("a", "Chambre 1");
  // The two gaps hold three room entries, but "a" is in both, so a plain sum would count one too
  // many. The shared label "Chambre 1" does not merge "a" and "b" because both have an oid.
  const ulvi::CoverageGap fall{ulvi::CoverageKind::fall, {a, room("b", "Chambre 1")}, {}};
  const ulvi::CoverageGap bedExit{ulvi::CoverageKind::bedExit, {a}, {}};
  EXPECT_EQ(coverageRoomCount({fall, bedExit}), 2u);  // a once across kinds; b by its own oid
  const ulvi::CoverageGap byLabel{ulvi::CoverageKind::fall,
                                  {room(std::nullopt, "Same"), room(std::nullopt, "Same"),
                                   room(std::nullopt, std::nullopt), room(std::nullopt, std::nullopt)},
                                  {}};
  EXPECT_EQ(coverageRoomCount({byLabel}), 2u);  // "Same" once, and the unnamed ones as one
  // Only the first placeholder is replaced; a second one in the translated text stays as it is.
  EXPECT_EQ(bannerSummary(3, [](std::string_view) { return std::string("{rooms} rooms, {rooms}"); }),
            "3 rooms, {rooms}");
}

TEST(NotificationsRowTexts, PhoneFallbacksAndTypes) {
  struct Case {
    const char* name;
    Json record;
    std::string phone;
    std::string type;
  };
  // The description is JSON text inside the record, and both spellings of the phone key are read
  // whatever the channel's type. Text that does not parse, or a number in place of a text, gives
  // an empty phone and must not throw, since one bad record would otherwise break the list.
  const std::vector<Case> cases = {
      {"call settings",
       {{"type", "TwilioCall"}, {"jsonChannelDescription", R"({"phoneNumber":"+3247001"})"}},
       "+3247001",
       "Call"},
      {"sms settings",
       {{"type", "TwilioSMS"}, {"jsonChannelDescription", R"({"PhoneNumber":"+3247002"})"}},
       "+3247002",
       "SMS"},
      {"description PhoneNumber",
       {{"type", "WebHook"}, {"jsonChannelDescription", R"({"PhoneNumber":"+3247003"})"}},
       "+3247003",
       "Webhook"},
      {"description phoneNumber",
       {{"type", "Mail"}, {"jsonChannelDescription", R"({"phoneNumber":"+3247004"})"}},
       "+3247004",
       "Email"},
      {"description not JSON", {{"type", "MicrosoftTeams"}, {"jsonChannelDescription", "{not json"}}, "", "Teams"},
      {"phone number not a text",
       {{"type", "AlertScript"}, {"jsonChannelDescription", R"({"PhoneNumber":5})"}},
       "",
       "Alert Script"},
      {"no type", {{"label", "x"}}, "", "Unknown"},
  };
  for (const auto& c : cases) {
    auto ch = channel(c.record);
    EXPECT_EQ(phoneText(*ch, true, fakeTr), c.phone) << c.name;
    EXPECT_EQ(typeLabel(*ch), c.type) << c.name;
  }
}

TEST(NotificationsRowTexts, OpenApiNotificationUsers) {
  // A user counts as SMS only when isCall is present and false; the third record has no isCall and
  // reads as a call.
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"apiSource", "openapi"}, {"isCall", false}, {"firstName", "Marie"}, {"phone", "+3247005"}}, "SMS"},
      {{{"apiSource", "openapi"}, {"isCall", true}, {"phone", "+3247005"}}, "Call"},
      {{{"apiSource", "openapi"}, {"phone", "+3247005"}}, "Call"},
  };
  for (const auto& [record, type] : cases) {
    auto user = channel(record, "https://open.test");
    // Stops here if the record was not read as an open API user, because the texts below would
    // then be checked on another kind of channel.
    ASSERT_EQ(user->apiInstanceType(), ulvi::ApiType::openAPI);
    EXPECT_EQ(typeLabel(*user), type);
    EXPECT_EQ(phoneText(*user, true, fakeTr), "+3247005");
    // The second and third records have no first name, so the row's name is expected to be empty
    // and not to fall back to the label.
    EXPECT_EQ(displayName(*user, true, fakeTr), record.value("firstName", ""));  // the row: the first name
    EXPECT_EQ(displayName(*user, false, fakeTr), user->label());                 // the card: the label
  }
}

TEST(NotificationsRowTexts, PushChannelAndApiBadge) {
  const auto push = channelWithStatus(true);
  EXPECT_TRUE(isPushChannel(*push));
  EXPECT_EQ(displayName(*push, true, fakeTr), "notifications.this_device");
  EXPECT_EQ(typeLabel(*push), "Push Mobile");
  EXPECT_EQ(phoneText(*push, false, fakeTr), "notifications.push_notification");
  EXPECT_TRUE(push->enabled());
  // The same identifier from a server is not this device's channel for the rows.
  const auto remote = channel({{"id", "onesignal_mobile"}, {"label", "Remote"}});
  EXPECT_TRUE(isOneSignalId(*remote));
  EXPECT_FALSE(isPushChannel(*remote));

  EXPECT_EQ(apiBadgeText(nullptr), "API: OpenAPI (not migrated)");
  // An organization with nothing set gets the same badge as no organization at all.
  ulvi::ObservableOrganization plain;
  EXPECT_EQ(apiBadgeText(&plain), "API: OpenAPI (not migrated)");
}

// ---- the waits ----

struct Fleet final : ulvi::CurrentOrganizationInterface {
  // Starts empty, so each wait test begins without an organization until it sets one.
  base::rx::Observable<std::shared_ptr<ulvi::ObservableOrganization>> current{nullptr};
  std::shared_ptr<ulvi::ObservableOrganization> currentOrganization() const override { return current.get(); }
};

class NotificationsWaitTest : public ::testing::Test {
 protected:
  NotificationsWaitTest() {
    ulvi::NotificationChannelStoreServices s;
    s.fleet = [this] { return fleet; };
    s.scheduler = &scheduler;
    // The store asks for its syncers when it refreshes, so counting these calls counts refreshes.
    // The empty list means that nothing is fetched, and channels appear only when a test adds
    // them.
    s.syncers = [this] {
      ++refreshes;
      return std::vector<std::shared_ptr<ulvi::syncer::KarvoDataSyncer>>{};
    };
    store = std::make_unique<ulvi::NotificationChannelStore>(s);
    // The callbacks write to the fixture's own vectors. The organization is read through the fleet
    // at each call, so one set later is seen at the next tick.
    model = std::make_unique<NotificationsScreenModel>(NotificationsScreenServices{
        .store = store.get(),
        .currentOrganization = [this] { return fleet->currentOrganization(); },
        .rooms = [] { return std::vector<std::shared_ptr<ulvi::ObservableRoom>>{}; },
        .scheduler = &scheduler,
        .log = [this](const std::string& line) { lines.push_back(line); },
        .trackUserAction = [this](const std::string& action,
                                  const std::string& details) { events.push_back(action + ": " + details); }});
  }
  void setOrganization() {
    auto organization = std::make_shared<ulvi::ObservableOrganization>();
    organization->setOrganizationLabel("acme");
    fleet->current.set(organization);
  }
  // Counts lines that contain the text, not occurrences: each comparison adds 0 or 1. Case
  // matters, so "Found " does not match "Organization found".
  int count(const std::string& part) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  // One advance covers all n ticks. A tick is 100 ms, as the waiting line for 1000 ms after ten
  // ticks shows.
  void ticks(int n) { scheduler.advance(NotificationsScreenModel::kWaitTick * n); }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  ulvi::di::ServiceLocator locator;
  ulvi::di::ScopedServiceLocator scopedLocator{locator};
  std::shared_ptr<Fleet> fleet = std::make_shared<Fleet>();
  int refreshes = 0;
  // Declared before the model, which holds a plain pointer to it, so the model is destroyed first.
  std::unique_ptr<ulvi::NotificationChannelStore> store;
  std::unique_ptr<NotificationsScreenModel> model;
  std::vector<std::string> lines;
  std::vector<std::string> events;
};

TEST_F(NotificationsWaitTest, SearchSetsTheStoresTextAndSendsOneEventPerNonEmptyText) {
  model->filterNotifications("abc");
  EXPECT_EQ(store->searchQuery(), "abc");
  // Clearing the search must reach the store, or the old filter would stay, but it sends no event.
  model->filterNotifications("");
  EXPECT_EQ(store->searchQuery(), "");
  EXPECT_EQ(events, std::vector<std::string>{"search_notifications: Search query: abc"});
}

TEST_F(NotificationsWaitTest, NoOrganizationLogsOncePerSecondUntilOneIsSet) {
  model->start();
  // Twenty-five ticks are 2500 ms, so the line is due at ticks 10 and 20 and the third is not
  // reached.
  ticks(25);
  EXPECT_EQ(count("Still waiting for organization"), 2);
  EXPECT_EQ(count("Still waiting for organization... (1000ms)"), 1);
  EXPECT_EQ(count("Still waiting for organization... (2000ms)"), 1);
  // The channel is there before the organization, so the tick that finds the organization also
  // finds the list filled. One tick ends both waits, and no refresh is needed.
  store->observableNotificationChannels().push_back(channel({{"id", "c1"}, {"label", "a"}}));
  setOrganization();
  ticks(1);
  EXPECT_EQ(count("NotificationsScreen: Organization found: acme"), 1);
  EXPECT_EQ(count("NotificationsScreen: Found 1 notification channels"), 1);
  EXPECT_EQ(refreshes, 0);
  EXPECT_FALSE(model->waiting());
}

TEST_F(NotificationsWaitTest, AnEmptyListRefreshesAtOnceAndAfterFiftyTicks) {
  setOrganization();
  model->start();
  // With the organization already known, start() goes on to the channels and refreshes before any
  // tick has run.
  EXPECT_EQ(refreshes, 1);
  // One tick short of the limit: the waiting line has come at ticks 10, 20, 30 and 40, and no
  // second refresh yet.
  ticks(49);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(count("Still waiting for notification channels"), 4);
  ticks(1);
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(count("Timeout waiting for notification channels"), 1);
  // The timeout ends the wait for good. Without that, another hundred ticks would bring further
  // refreshes.
  ticks(100);
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(count("Found "), 0);
}

TEST_F(NotificationsWaitTest, ChannelsArrivingEndTheWaitAtTheNextTick) {
  setOrganization();
  model->start();
  // Twelve ticks lie between two waiting lines, so finding the channels at tick 13 shows that the
  // list is checked at each tick and not only when a line is due.
  ticks(12);
  store->observableNotificationChannels().push_back(channel({{"id", "c1"}, {"label", "a"}}));
  store->observableNotificationChannels().push_back(channel({{"id", "c2"}, {"label", "b"}}));
  ticks(1);
  EXPECT_EQ(count("NotificationsScreen: Found 2 notification channels"), 1);
  EXPECT_FALSE(model->waiting());
}

TEST_F(NotificationsWaitTest, LeavingEndsEitherWaitWithoutRefreshOrLine) {
  model->start();
  ticks(5);
  // The organization set next would end the first wait at the following tick if stop() had left it
  // running.
  model->stop();
  setOrganization();
  ticks(100);
  EXPECT_EQ(count("Organization found"), 0);
  // Five ticks are too few for a waiting line, which first comes at tick 10.
  EXPECT_TRUE(lines.size() == 1u);  // the start line alone

  lines.clear();
  // The organization is set by now, so this second model goes straight to the wait for channels.
  auto second = std::make_unique<NotificationsScreenModel>(
      NotificationsScreenServices{.store = store.get(),
                                  .currentOrganization = [this] { return fleet->currentOrganization(); },
                                  .rooms = {},
                                  .scheduler = &scheduler,
                                  .log = [this](const std::string& line) { lines.push_back(line); },
                                  .trackUserAction = {}});
  second->start();
  // The stopped model made no refresh, so this one belongs to the second model.
  EXPECT_EQ(refreshes, 1);
  ticks(10);
  // Destroying the model without stop() must cancel its pending tick too. A tick left behind would
  // run on a destroyed object, and the hundred ticks that follow go well past the fifty at which a
  // live wait refreshes again.
  second.reset();  // the screen went
  ticks(100);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(count("Still waiting for notification channels"), 1);
  EXPECT_EQ(count("Timeout"), 0);
}

}  // namespace
}  // namespace tevra::admin::notifications
