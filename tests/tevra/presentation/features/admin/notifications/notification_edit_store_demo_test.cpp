// The notification channel dialog's store over the demonstration server: seeded channels of both server
// generations load into the fields an administrator expects; an edit of label, scope and schedule is saved,
// the server holds it and the next sync brings back the same form; a refused save leaves the cached record as
// it was; a schedule written by another tool survives a rename; a new open API channel with care units is
// created with its rights and reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "base/json/json.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "ulvi_common/api/syncer/sp/user/sp_user.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/usecase/notificationChannel/create_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/update_notification_channel_use_case.h"

namespace tevra::admin::test {
namespace {

using base::json::Json;
using notifications::NotificationEditDialogStore;
using notifications::SaveNotificationResult;

class NotificationEditStoreDemoTest : public AdminDemoTest {
 protected:
  std::unique_ptr<NotificationEditDialogStore> makeStore() {
    notifications::NotificationEditDialogServices s;
    s.currentOrganization = [this] { return fleet->currentOrganization(); };
    s.allRooms = [this] { return fleet->allRooms(); };
    s.isKarvoAdmin = [] { return false; };
    s.userRole = [] { return std::optional<std::int64_t>(4); };
    s.locale = [] { return std::string("fr"); };
    s.createNotificationChannel = [this] { return locator.get<ulvi::usecase::CreateNotificationChannelUseCase>(); };
    s.updateNotificationChannel = [this] { return locator.get<ulvi::usecase::UpdateNotificationChannelUseCase>(); };
    s.oneSignalStore = [] { return std::shared_ptr<ulvi::OneSignalStore>(); };
    s.scheduler = &scheduler_;
    return std::make_unique<NotificationEditDialogStore>(std::move(s));
  }

  ulvi::ChannelPtr channel(const std::string& organization, const std::string& label) {
    for (const auto& c : channels->observableNotificationChannels())
      if ((organization.empty() || c->organizationLabel() == organization) && c->label() == label) return c;
    return nullptr;
  }

  SaveNotificationResult save(NotificationEditDialogStore& s, const ulvi::ChannelPtr& c) {
    auto task = s.saveNotification(c);
    scheduler_.advance(std::chrono::milliseconds(500));
    pumpUntil([&] { return task.isReady(); });
    return task.get();
  }

  void sync() {
    auto done = userSync->performFullSync();
    pumpUntil([&] { return done.isReady(); });
    done.get();
  }

  static Json form(const NotificationEditDialogStore& s) {
    Json schedules = Json::array();
    for (const auto& i : s.timeSchedulesList().peek())
      schedules.push_back({i.start_hour, i.start_minute, i.end_hour, i.end_minute});
    return Json{{"name", s.name()},
                {"enabled", s.enabled()},
                {"type", s.channelTypeIndex()},
                {"phone", s.phoneNumber()},
                {"country", s.countryCode()},
                {"events", s.selectedEvents().peek()},
                {"units", s.selectedCareUnits().peek()},
                {"rooms", s.selectedRooms().peek()},
                {"always", s.isAlwaysEnabled()},
                {"schedules", schedules},
                {"webhookUrl", s.webhookUrl()},
                {"recipient", s.emailRecipient()}};
  }

  std::string unitOid(std::size_t index) {
    return fleet->currentOrganization()->roomSets()->peek().at(index)->roomsetOid().value_or("");
  }
};

TEST_F(NotificationEditStoreDemoTest, SeededCoreChannelsLoadAndAnEditIsSavedAndReadBack) {
  signInAdmin("tilleuls");
  auto store = makeStore();
  struct Case {
    std::string label, type, field, value;
  };
  for (const Case& c :
       {Case{"Appel de nuit", "twilio_call", "phone", "+32470000001"},
        Case{"Webhook astreinte", "webhook", "webhookUrl", "https://astreinte.tilleuls.demo.example/alertes"},
        Case{"E-mail équipe de jour", "mail", "recipient", "equipe@tilleuls.demo.example"}}) {
    SCOPED_TRACE(c.label);
    const auto ch = channel("tilleuls", c.label);
    ASSERT_TRUE(ch);
    store->initialize(ch);
    EXPECT_FALSE(store->loadFailed());
    const Json f = form(*store);
    EXPECT_EQ(f["type"], c.type);
    EXPECT_EQ(f[c.field], c.value);
    // The night call also relays sensor reorientation and defects, which the form offers for no call.
    EXPECT_EQ(f["events"], c.label == "Appel de nuit" ? Json::array({0, 1, 2, 6, 7}) : Json::array({0, 1, 2}));
    EXPECT_TRUE(store->canSave()) << store->validationMessage().value_or("");
  }

  auto night = channel("tilleuls", "Appel de nuit");
  store->initialize(night);
  EXPECT_EQ(form(*store)["units"], Json::array({unitOid(0)}));
  EXPECT_EQ(form(*store)["schedules"], Json::parse("[[21,0,7,0]]"));
  store->setName("Appel de nuit (2)");
  const auto& units = store->availableCareUnitsList().peek();
  ASSERT_GE(units.size(), 3u);
  units[2]->isSelected = true;
  units[2]->selectionMode = notifications::RoomSelectionMode::allRooms;
  store->setSelectedCareUnitsNoSync({unitOid(0), units[2]->id});
  store->updateTimeSchedule(0, ulvi::TimescheduleItem(true, {}, 22, 30, 6, 0));
  const Json edited = form(*store);
  EXPECT_EQ(save(*store, night), (SaveNotificationResult{true, "notification_saved_successfully"}));

  const auto* held = server->state().channel(*night->id());
  ASSERT_TRUE(held);
  EXPECT_EQ(held->label, "Appel de nuit (2)");
  EXPECT_EQ(held->scopes.size(), 2u);
  EXPECT_TRUE(held->switches[6] && held->switches[7]);  // kept, though the form does not show them
  sync();
  const auto again = channel("tilleuls", "Appel de nuit (2)");
  ASSERT_TRUE(again);
  auto fresh = makeStore();
  fresh->initialize(again);
  EXPECT_EQ(form(*fresh).dump(1), edited.dump(1));
}

TEST_F(NotificationEditStoreDemoTest, RefusedSaveLeavesTheCachedRecordAsItWas) {
  signInAdmin("tilleuls");
  auto store = makeStore();
  const auto ch = channel("tilleuls", "Appel de nuit");
  ASSERT_TRUE(ch);
  store->initialize(ch);
  const std::string key = store->saveKey();
  const Json before = *ch->SourceDTO_NotificationChannels().get(key);
  store->setName("Jamais enregistré");
  server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  const SaveNotificationResult refused = save(*store, ch);
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.message, "error_saving_notification");
  // Why, for the dialog's one message: the server said no, in its own words.
  ASSERT_TRUE(refused.why);
  EXPECT_EQ(refused.why->cause, ulvi::FailureCause::refused);
  EXPECT_EQ(refused.why->reasonText, "demo fault: server error");
  EXPECT_EQ(ch->SourceDTO_NotificationChannels().get(key)->dump(), before.dump());
  EXPECT_EQ(ch->label(), "Appel de nuit");
  EXPECT_EQ(store->name(), "Jamais enregistré");
  EXPECT_EQ(server->state().channel(*ch->id())->label, "Appel de nuit");
}

TEST_F(NotificationEditStoreDemoTest, AnotherToolsScheduleSurvivesARename) {
  auto* seeded = [&]() -> tevra::demo::DemoChannel* {
    for (auto& c : server->state().channels)
      if (c.organizationLabel == "tilleuls" && c.label == "Appel de nuit") return &c;
    return nullptr;
  }();
  ASSERT_TRUE(seeded);
  seeded->schedule.clear();
  seeded->scheduleBuilderType = "web-1";
  seeded->scheduleBuilderContent = R"({"rules":[{"from":"20:00","to":"06:00"}]})";
  const std::string oid = seeded->oid;
  signInAdmin("tilleuls");
  auto store = makeStore();
  const auto ch = channel("tilleuls", "Appel de nuit");
  ASSERT_TRUE(ch);
  store->initialize(ch);
  store->setName("Appel de nuit renommé");
  ASSERT_TRUE(save(*store, ch).success);
  const auto* held = server->state().channel(oid);
  EXPECT_EQ(held->label, "Appel de nuit renommé");
  EXPECT_EQ(held->scheduleBuilderType, "web-1");
  EXPECT_EQ(held->scheduleBuilderContent, R"({"rules":[{"from":"20:00","to":"06:00"}]})");
}

TEST_F(NotificationEditStoreDemoTest, OpenApiNotificationUsersLoad) {
  signInAdmin("beaulieu");
  auto store = makeStore();
  // A notification user's record names no organization: the open API serves only the signed-in one's.
  const auto ch = channel("", "Garde de nuit (+32470000021)");
  ASSERT_TRUE(ch);
  store->initialize(ch);
  EXPECT_FALSE(store->loadFailed());
  const Json f = form(*store);
  EXPECT_EQ(f["name"], "Garde de nuit");
  EXPECT_EQ(f["phone"], "+32470000021");
  EXPECT_EQ(f["country"], "BE");
  EXPECT_EQ(f["always"], false);
  EXPECT_EQ(f["schedules"], Json::parse("[[21,0,7,0]]"));

  // An edit of the name and the schedule is kept by the open API and comes back with the next sync.
  store->setName("Garde de nuit bis");
  store->updateTimeSchedule(0, ulvi::TimescheduleItem(true, {}, 22, 0, 6, 30));
  store->setSelectedEvents({0});
  // The seeded user covers no care unit yet: one room of the first.
  const auto& unit = store->availableCareUnitsList().peek().at(0);
  ASSERT_FALSE(unit->rooms.empty());
  unit->rooms[0]->isSelected = true;
  unit->isSelected = true;
  store->setSelectedRoomsNoSync({unit->rooms[0]->id});
  const Json edited = form(*store);
  const auto result = save(*store, ch);
  EXPECT_EQ(result.message, "notification_saved_successfully");
  const auto* held = server->state().user("garde-nuit@notifications.beaulieu.demo.example");
  ASSERT_TRUE(held);
  EXPECT_EQ(held->firstName, "Garde de nuit bis");
  ASSERT_EQ(held->ranges.size(), 1u);
  EXPECT_EQ(held->ranges[0].startHour, 22);
  EXPECT_FALSE(held->bedExitNotification);
  EXPECT_EQ(held->customRooms, std::vector<std::string>{unit->rooms[0]->id});
  // Its room's care unit now lists it in its rights: the open API reader names that unit (by its label).
  const auto* rights = server->state().roomset(unit->id);
  ASSERT_TRUE(rights);
  EXPECT_EQ(std::ranges::count(rights->authorizedUsers, held->oid), 1);
  sync();
  const auto again = channel("", "Garde de nuit bis (+32470000021)");
  ASSERT_TRUE(again);
  auto fresh = makeStore();
  fresh->initialize(again);
  Json expected = edited;
  expected["units"] = Json::array({unit->label});
  EXPECT_EQ(form(*fresh).dump(1), expected.dump(1));
}

TEST_F(NotificationEditStoreDemoTest, NewOpenApiChannelWithCareUnitsIsCreatedAndReadBack) {
  signInAdmin("beaulieu");
  auto store = makeStore();
  auto created = std::make_shared<ulvi::ObservableNotificationChannel>();
  store->initialize(created);
  store->setName("Veille");
  store->setPhoneNumber("+32470000031");
  store->setSelectedEvents({0, 1});
  const auto& units = store->availableCareUnitsList().peek();
  ASSERT_GE(units.size(), 2u);
  for (std::size_t i : {0u, 1u}) {
    units[i]->isSelected = true;
    units[i]->selectionMode = notifications::RoomSelectionMode::allRooms;
  }
  const std::vector<std::string> chosen{unitOid(0), unitOid(1)};
  const Json chosenLabels = Json::array({units[0]->label, units[1]->label});
  store->setSelectedCareUnitsNoSync({units[0]->id, units[1]->id});
  const Json edited = form(*store);
  EXPECT_EQ(edited["units"], Json(chosen));
  EXPECT_EQ(save(*store, created), (SaveNotificationResult{true, "notification_saved_successfully"}));

  // The open API holds the user and its rights on exactly the two care units.
  const tevra::demo::DemoUser* held = nullptr;
  for (const auto& u : server->state().users)
    if (u.notificationUser && u.firstName == "Veille") held = &u;
  ASSERT_TRUE(held);
  EXPECT_EQ(held->phone, "+32470000031");
  for (const auto* rs : server->state().roomsetsOf("beaulieu")) {
    const bool granted = std::ranges::count(chosen, rs->oid) == 1;
    EXPECT_EQ(std::ranges::count(rs->authorizedUsers, held->oid), granted ? 1 : 0) << rs->label;
  }

  sync();
  const auto again = channel("", "Veille (+32470000031)");
  ASSERT_TRUE(again);
  auto fresh = makeStore();
  fresh->initialize(again);
  EXPECT_FALSE(fresh->loadFailed());
  // Always on: whatever the schedule list holds is not in force. The open API reader names units by label.
  Json loaded = form(*fresh), expected = edited;
  for (Json* f : {&loaded, &expected}) f->erase("schedules");
  expected["units"] = chosenLabels;
  EXPECT_EQ(loaded.dump(1), expected.dump(1));
  for (const auto& unit : fresh->availableCareUnitsList().peek()) {
    SCOPED_TRACE(unit->label);
    const bool granted = std::ranges::count(chosen, unit->id) == 1;
    EXPECT_EQ(unit->isSelected, granted);
    if (granted) {
      EXPECT_EQ(unit->selectionMode, notifications::RoomSelectionMode::allRooms);
    }
  }
}

}  // namespace
}  // namespace tevra::admin::test
