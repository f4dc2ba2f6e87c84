// The notification channel dialog's store loading channels of both server generations from fixture files,
// its validation, and its save against recording sends on virtual time.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "tests/support/source_dir.h"
#include "tests/ulvi_common/core/models/model_fakes.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/store/onesignal/one_signal_channel_local_storage.h"
#include "ulvi_common/domain/store/onesignal/one_signal_service.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_params.h"

namespace tevra::admin::notifications {
namespace {

using base::json::Json;
using Channel = ulvi::ObservableNotificationChannel;
using ulvi::test::kLogistic;
using ulvi::test::kOpen;

// The trailing slash lets a file name be appended directly. The round-trip test walks this whole
// directory, so a file added here is picked up by it and needs the keys "core", "record" and
// "expect"; "authorized" is optional.
std::string fixtureDir() {
  return std::string(TEVRA_SOURCE_DIR) +
         "/tests/tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/fixtures/";
}

Json readFixture(const std::string& file) {
  std::ifstream in(fixtureDir() + file);
  return Json::parse(in);
}

// These two finish without waiting for anything, so the virtual time a save takes comes from the
// store and not from the fake server.
base::async::Task<bool> answer(bool ok) { co_return ok; }
base::async::Task<ulvi::ChangeOutcome> outcome(bool ok) { co_return ok; }

// Six bytes hold five characters and the terminator: 7 and 5 give "07:05". Hours and minutes must
// stay within two digits, or snprintf cuts the text short.
std::string hhmm(int h, int m) {
  char out[6];
  std::snprintf(out, sizeof out, "%02d:%02d", h, m);
  return out;
}

// Every field a person sees in the dialog, as one value to compare.
Json formOf(const NotificationEditDialogStore& s) {
  // The list holds pointers, so each row is turned into its values; comparing the rows themselves
  // would compare addresses.
  const auto rows = [](const base::rx::ObservableList<MapRow>& list) {
    Json out = Json::array();
    for (const auto& r : list.peek()) out.push_back(r->toVector());
    return out;
  };
  // An unset number becomes null, which keeps it distinct from a stored 0.
  const auto opt = [](const auto& v) { return v ? Json(*v) : Json(nullptr); };
  Json schedules = Json::array();
  for (const auto& i : s.timeSchedulesList().peek())
    schedules.push_back(hhmm(i.start_hour, i.start_minute) + "-" + hhmm(i.end_hour, i.end_minute));
  // The "expect" object of a fixture is looked up by these keys, so renaming one here means
  // renaming it in the fixture files as well.
  return Json{{"name", s.name()},
              {"enabled", s.enabled()},
              {"preferredLanguage", s.preferredLanguage()},
              {"channelTypeIndex", s.channelTypeIndex()},
              {"phoneNumber", s.phoneNumber()},
              {"phoneValid", s.phoneValid()},
              {"countryCode", s.countryCode()},
              {"selectedRetries", s.selectedRetries()},
              {"callMaxAttempts", opt(s.callMaxAttempts())},
              {"callRetryDelaySeconds", opt(s.callRetryDelaySeconds())},
              {"selectedEvents", s.selectedEvents().peek()},
              {"selectedCareUnits", s.selectedCareUnits().peek()},
              {"selectedRooms", s.selectedRooms().peek()},
              {"isAlwaysEnabled", s.isAlwaysEnabled()},
              // An always-on channel shows no schedule.
              {"schedules", s.isAlwaysEnabled() ? Json(nullptr) : schedules},
              {"webhookUrl", s.webhookUrl()},
              {"webhookVerb", s.webhookVerb()},
              {"webhookAuthType", s.webhookAuthType()},
              {"webhookBasicUsername", s.webhookBasicUsername()},
              {"webhookBasicPassword", s.webhookBasicPassword()},
              {"scriptContent", s.scriptContent()},
              {"allowAdminScriptEdit", s.allowAdminScriptEdit()},
              {"alertCodeMapRows", rows(s.alertCodeMapRows())},
              {"externalRefIntMapRows", rows(s.externalRefIntMapRows())},
              {"externalRefStrMapRows", rows(s.externalRefStrMapRows())},
              {"emailRecipient", s.emailRecipient()},
              {"loadFailed", s.loadFailed()}};
}

// Gives the store a fake world: an organization, sends that record their parameters, and a clock
// that moves only when a test advances it. The services capture this fixture by pointer, so a
// store must not outlive it; stores are therefore locals of the test bodies.
class NotificationLoadSaveTest : public ::testing::Test {
 protected:
  // Both servers get a user up front, so a test can pick either generation through organization()
  // alone.
  NotificationLoadSaveTest() {
    world.userStore->users.set(kLogistic, world.user(5, {}));
    world.userStore->users.set(kOpen, world.user(5, {}));
  }

  // An organization of either generation with the roomsets "Wing A", "Wing B", "Wing C" (rs-a, rs-b, rs-c);
  // `authorized` names the roomsets that authorise each open API user.
  void organization(bool core, const Json& authorized = Json::object()) {
    org = std::make_shared<ulvi::ObservableOrganization>();
    org->setOrganizationLabel("home");
    // This appends and does not replace, so a test that builds several organizations in turn
    // clears the list before each one.
    world.fleet->orgs.push_back(org);
    const std::string url = core ? kLogistic : kOpen;
    if (core) org->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    for (const char* id : {"a", "b", "c"}) {
      const std::string oid = std::string("rs-") + id;
      // The letter is shifted to upper case: "b" is 1 past 'a', which gives 'B' and the label
      // "Wing B".
      const std::string label = std::string("Wing ") + static_cast<char>(id[0] - 'a' + 'A');
      // The fixture maps a user to roomsets, while a roomset record lists its users, so the map is
      // turned round here. A user with ["rs-a", "rs-c"] ends up in the lists of those two and not
      // in that of rs-b.
      std::vector<std::string> users;
      for (const auto& [user, sets] : authorized.items())
        for (const auto& set : sets)
          if (set == oid) users.push_back(user);
      roomset(core, oid, label, users);
    }
    // Published last, once the roomsets are in place, so whoever observes the current organization
    // sees it complete.
    current.set(org);
  }

  // One more roomset of the organization, as a poll brings it.
  void roomset(bool core, const std::string& oid, const std::string& label, std::vector<std::string> users = {}) {
    // Needs organization() to have run, because it adds to org. The users are used for the open
    // generation only; a core record here has no such list.
    const std::string url = core ? kLogistic : kOpen;
    auto rs = std::make_shared<ulvi::ObservableRoomset>();
    rs->setOid(oid);
    rs->setOrganizationLabel("home");
    if (core) {
      rs->SourceDTO_Roomset().set(url, ulvicore::Roomset{.label = label, .oid = oid});
    } else {
      openapi::PutRoomsetCreateRequest record{.oid = oid, .label = label};
      record.authorizedUserOIDList = std::move(users);
      rs->SourceDTO_Roomset().set(url, record);
    }
    // The roomset is added twice over, as an object and as an oid under the server's address. The
    // object goes in first, so the reference already has something to point to when it appears.
    org->dtoRoomsets().push_back(rs);
    org->SourceDTO_RoomsetRefs().update(url, [&](auto& refs) { refs.push_back(oid); });
  }

  NotificationEditDialogServices services() {
    NotificationEditDialogServices s;
    // Read at each call and not captured as a value, so an organization that is set after the
    // store was built still reaches it.
    s.currentOrganization = [this] { return current.get(); };
    s.allRooms = [] { return std::vector<std::shared_ptr<ulvi::ObservableRoom>>{}; };
    s.isKarvoAdmin = [] { return true; };
    s.userRole = [] { return std::optional<std::int64_t>{}; };
    // A new channel takes its preferred language from here, which is why a later test expects
    // "fr".
    s.locale = [] { return std::string("fr"); };
    // The parameters are recorded before the answer is given, so refused sends are counted too.
    // serverAccepts is read at the time of the send, which lets a test flip it between two saves
    // of the same store.
    s.sendCreate = [this](ulvi::usecase::CreateNotificationChannelParams p) {
      creates.push_back(p);
      return answer(serverAccepts);
    };
    s.sendUpdate = [this](ulvi::usecase::UpdateNotificationChannelParams p) {
      updates.push_back(p);
      return outcome(serverAccepts);
    };
    // Records the flag only; no server send is involved, and the push test relies on telling the
    // two apart.
    s.saveLocalPushChannel = [this](bool enabled) -> base::async::Task<void> {
      pushSaves.push_back(enabled);
      co_return;
    };
    s.oneSignalStore = [] { return std::shared_ptr<ulvi::OneSignalStore>(); };
    s.savePushSettings = [](ulvi::OneSignalNotificationSettings) -> base::async::Task<void> { co_return; };
    s.scheduler = &scheduler;
    return s;
  }

  // A channel holding `record` under the save key of the current organization.
  std::shared_ptr<Channel> channelWith(const NotificationEditDialogStore& s, const Json& record) {
    // The key is the one the store gives at this moment, so a test that needs an organization must
    // set it up before calling this.
    auto c = std::make_shared<Channel>();
    c->updateSourceDTONotificationChannel(s.saveKey(), record);
    return c;
  }

  // Runs a save to its end on virtual time: 500 ms covers the store's wait, and runUntilIdle lets
  // the remaining work finish before the result is taken. The check is an EXPECT because gtest's
  // ASSERT macros cannot be used in a function that returns a value.
  SaveNotificationResult save(NotificationEditDialogStore& s, const std::shared_ptr<Channel>& c) {
    auto task = s.saveNotification(c);
    scheduler.advance(std::chrono::milliseconds(500));
    scheduler.runUntilIdle();
    EXPECT_TRUE(task.isReady());
    return task.get();
  }

  ulvi::test::ModelWorld world;
  base::async::ManualScheduler scheduler;
  // Observable, so that a store which is already open can react when the organization arrives.
  base::rx::Observable<std::shared_ptr<ulvi::ObservableOrganization>> current{nullptr};
  std::shared_ptr<ulvi::ObservableOrganization> org;
  bool serverAccepts = true;
  // The recorded sends pile up over a test; loops clear them before each save so that a count of
  // one means this save.
  std::vector<ulvi::usecase::CreateNotificationChannelParams> creates;
  std::vector<ulvi::usecase::UpdateNotificationChannelParams> updates;
  std::vector<bool> pushSaves;
};

// Each stored channel loads into the fields a person expects, and saving it unchanged then loading the saved
// record gives the same form again.
TEST_F(NotificationLoadSaveTest, FixturesLoadAndSurviveASaveUnchanged) {
  for (const auto& entry : std::filesystem::directory_iterator(fixtureDir())) {
    const std::string file = entry.path().filename().string();
    SCOPED_TRACE(file);
    const Json fixture = readFixture(file);
    // The previous file's organization would otherwise stay in the fleet beside the new one.
    world.fleet->orgs.clear();
    organization(fixture["core"].get<bool>(), fixture.value("authorized", Json::object()));
    NotificationEditDialogStore s(services());
    auto channel = channelWith(s, fixture["record"]);
    s.initialize(channel);
    // Taken before the save, as the reference for the second load.
    const Json form = formOf(s);
    ASSERT_FALSE(s.loadFailed());
    // Only the fields a fixture names are compared with stated values; the comparison after the
    // save covers the whole form.
    for (const auto& [key, value] : fixture["expect"].items()) EXPECT_EQ(form[key], value) << key;

    updates.clear();
    const auto result = save(s, channel);
    ASSERT_TRUE(result.success) << result.message << " " << s.validationMessage().value_or("");
    ASSERT_EQ(updates.size(), 1u);
    // The same channel is loaded again, now holding the record the save wrote. Comparing indented
    // dumps makes a failure readable line by line.
    s.initialize(channel);
    EXPECT_EQ(formOf(s).dump(1), form.dump(1));
  }
}

// A schedule another tool wrote goes back as it was when only the label changes.
TEST_F(NotificationLoadSaveTest, ForeignScheduleIsKeptOnRename) {
  organization(true);
  NotificationEditDialogStore s(services());
  auto channel = channelWith(s, readFixture("core_foreign_schedule.json")["record"]);
  s.initialize(channel);
  s.setName("Renamed");
  const auto renamed = save(s, channel);
  ASSERT_TRUE(renamed.success) << renamed.message;
  // Both places are checked: the record held by the channel and the parameters sent. This
  // reference is read before the next save, which writes the record again.
  const Json& record = *channel->SourceDTO_NotificationChannels().get(s.saveKey());
  EXPECT_EQ(record["label"], "Renamed");
  EXPECT_EQ(record["scheduleBuilderType"], "web-1");
  EXPECT_EQ(record["scheduleBuilderContent"], "{\"rules\":[1,2]}");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].channelData.scheduleBuilderType, "web-1");
  EXPECT_EQ(updates[0].channelData.scheduleBuilderContent, "{\"rules\":[1,2]}");

  // Once the schedule itself is edited, the dialog's own schedule is written.
  s.initialize(channel);
  // Touching this switch counts as editing the schedule, so the foreign builder type must not be
  // sent any more.
  s.setIsAlwaysEnabled(true);
  const auto edited = save(s, channel);
  ASSERT_TRUE(edited.success) << edited.message;
  EXPECT_NE(updates.back().channelData.scheduleBuilderType, "web-1");
}

// The kinds a channel's type does not offer in the form (sensor reorientation and defect on any channel,
// sensor up and down on calls and SMS) go back as they were loaded, whatever is done to the offered ones.
TEST_F(NotificationLoadSaveTest, KindsTheFormDoesNotShowAreWrittenBackUnchanged) {
  struct Case {
    std::string fixture;
    // The kinds the form offers for this channel type, as indexes into kKeys below.
    std::vector<int> offered;
  };
  const std::vector<Case> cases{{"core_call_swiss.json", {0, 1, 2, 3}},
                                {"core_sms_description.json", {0, 1, 2, 3}},
                                {"core_webhook_basic.json", {0, 1, 2, 3, 4, 5}},
                                {"core_alert_script.json", {0, 1, 2, 3, 4, 5}}};
  // The position is the kind's number, so 0 is the fall that setSelectedEvents({0}) keeps. The
  // list of sent flags further down must follow the same order.
  static constexpr const char* kKeys[8] = {"enableFallNotification",
                                           "enableBedExitNotification",
                                           "enableLongTermExitNotification",
                                           "enableNoBedReturnNotification",
                                           "enableSensorConnectionUpNotification",
                                           "enableSensorConnectionDownNotification",
                                           "enableSensorReorientationNotification",
                                           "enableSensorDefectNotification"};
  organization(true);
  for (const Case& c : cases) {
    // The first pass changes only the name and expects all eight flags to stay true; the second
    // also reduces the selection to the fall.
    for (const bool onlyFall : {false, true}) {
      SCOPED_TRACE(c.fixture + (onlyFall ? " with only the fall kept" : " renamed"));
      NotificationEditDialogStore s(services());
      Json record = readFixture(c.fixture)["record"];
      // All eight start as true, so a kind that the save drops shows up as false.
      for (const char* key : kKeys) record[key] = true;
      auto channel = channelWith(s, record);
      s.initialize(channel);
      ASSERT_FALSE(s.loadFailed());
      s.setName("Renamed");
      if (onlyFall) s.setSelectedEvents({0});
      updates.clear();
      const auto result = save(s, channel);
      ASSERT_TRUE(result.success) << result.message;
      ASSERT_EQ(updates.size(), 1u);
      const auto& d = updates[0].channelData;
      const std::vector<bool> sent{d.enableFallNotification,
                                   d.enableBedExitNotification,
                                   d.enableLongTermExitNotification,
                                   d.enableNoBedReturnNotification,
                                   d.enableSensorConnectionUpNotification,
                                   d.enableSensorConnectionDownNotification,
                                   d.enableSensorReorientationNotification,
                                   d.enableSensorDefectNotification};
      // Only offered kinds can be switched off. With the fall alone kept, a call channel, offered
      // 0 to 3, expects true, three times false, then four times true; a webhook, offered 0 to 5,
      // keeps 6 and 7 beside the fall.
      std::vector<bool> want(8, true);
      if (onlyFall)
        for (int kind : c.offered) want[kind] = kind == 0;
      EXPECT_EQ(sent, want);
      // The record held by the channel must agree with what was sent, kind by kind.
      const Json& held = *channel->SourceDTO_NotificationChannels().get(s.saveKey());
      for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(held[kKeys[kind]], Json(want[kind])) << kKeys[kind];
    }
  }
}

// A refused update puts the whole record back and keeps the form as typed, so it can be retried.
TEST_F(NotificationLoadSaveTest, RefusedUpdateLeavesTheRecordAsItWas) {
  organization(true);
  NotificationEditDialogStore s(services());
  auto channel = channelWith(s, readFixture("core_call_swiss.json")["record"]);
  s.initialize(channel);
  // A copy and not a reference, since the save may change the held record before it is put back.
  const Json before = *channel->SourceDTO_NotificationChannels().get(s.saveKey());
  s.setName("Edited");
  // Edits to the scope and the schedule join the new name, so the later comparison covers a
  // rollback of several parts of the record.
  s.setSelectedCareUnitsNoSync({"rs-c"});
  s.addTimeSchedule(ulvi::TimescheduleItem(true, {}, 9, 0, 17, 0));
  serverAccepts = false;
  EXPECT_EQ(save(s, channel), (SaveNotificationResult{false, "error_saving_notification"}));
  // The whole record is compared as text, so a field left behind by the attempted save would be
  // seen.
  EXPECT_EQ(channel->SourceDTO_NotificationChannels().get(s.saveKey())->dump(), before.dump());
  EXPECT_EQ(channel->label(), "Night call");
  EXPECT_EQ(s.name(), "Edited");
  // Both flags must be down after a refusal; a save still marked as running would turn the retry
  // away.
  EXPECT_FALSE(s.isSaving() || s.savedSuccessfully());
  serverAccepts = true;
  EXPECT_TRUE(save(s, channel).success);
  EXPECT_EQ(updates.size(), 2u);  // the retry updates the same channel
  EXPECT_EQ(updates.back().channelData.channelId, channel->id());
}

// A new channel is created with its record written for the use case; a refused creation leaves no record.
TEST_F(NotificationLoadSaveTest, NewChannelIsCreatedAndARefusalLeavesNoRecord) {
  organization(true);
  NotificationEditDialogStore s(services());
  // One store serves both passes, refusal first, so the second pass also shows that a failed
  // creation does not block the next one.
  for (const bool accepted : {false, true}) {
    SCOPED_TRACE(accepted);
    auto channel = std::make_shared<Channel>();
    s.initialize(channel);
    s.setName("Desk");
    s.setSelectedEvents({0, 1});
    s.setSelectedCareUnitsNoSync({"rs-a"});
    // With a name, an event and a unit set, the recipient is the last thing validation asks of a
    // new channel, whose type at this point is a phone one.
    s.setPhoneNumber("+32470000001");
    serverAccepts = accepted;
    creates.clear();
    const auto result = save(s, channel);
    EXPECT_EQ(result.success, accepted) << result.message;
    ASSERT_EQ(creates.size(), 1u);
    // This compares pointers: the use case receives the caller's own channel object.
    EXPECT_EQ(creates[0].notification, channel);
    EXPECT_EQ(creates[0].currentOrgApiInstanceType, "ulvicore");
    EXPECT_EQ(creates[0].currentOrgLabel, "home");
    // A null pointer here means that no record is stored under the key, which is the expected
    // state after a refusal.
    const Json* record = channel->SourceDTO_NotificationChannels().get(s.saveKey());
    EXPECT_EQ(record != nullptr, accepted);
    if (record) {
      EXPECT_EQ((*record)["label"], "Desk");
    }
    EXPECT_EQ(s.savedSuccessfully(), accepted);
  }
}

TEST_F(NotificationLoadSaveTest, SecondSaveDuringTheWaitIsRefused) {
  organization(true);
  NotificationEditDialogStore s(services());
  auto channel = channelWith(s, readFixture("core_call_swiss.json")["record"]);
  s.initialize(channel);
  auto first = s.saveNotification(channel);
  auto second = s.saveNotification(channel);
  // The refusal comes at once, without the 500 ms wait, and the first save keeps running
  // undisturbed.
  ASSERT_TRUE(second.isReady());
  EXPECT_EQ(second.get(), (SaveNotificationResult{false, "Already saving"}));
  EXPECT_TRUE(s.isSaving());
  scheduler.advance(std::chrono::milliseconds(500));
  ASSERT_TRUE(first.isReady());
  EXPECT_TRUE(first.get().success);
  EXPECT_FALSE(s.isSaving());
  // Only the first of the two saves reached the server.
  EXPECT_EQ(updates.size(), 1u);
}

TEST_F(NotificationLoadSaveTest, WithoutOrganizationNothingIsSent) {
  NotificationEditDialogStore s(services());
  auto channel = std::make_shared<Channel>();
  s.initialize(channel);
  s.setName("Desk");
  s.setSelectedEvents({0});
  // The scope here is a single room and no unit, and the form is filled in so that the missing
  // organization is what stops the save.
  s.setSelectedRoomsNoSync({"r1"});
  s.setPhoneNumber("+32470000001");
  EXPECT_EQ(save(s, channel), (SaveNotificationResult{false, "error_saving_notification"}));
  EXPECT_TRUE(creates.empty() && updates.empty());
  // The failed attempt must not leave a record on the new channel either.
  EXPECT_TRUE(channel->SourceDTO_NotificationChannels().empty());
}

// A record value of the wrong kind never turns into a save of defaults.
TEST_F(NotificationLoadSaveTest, UnreadableRecordDisablesSave) {
  struct Case {
    bool core;
    Json record;
  };
  const std::string id = "0b1e2c3d-0000-4000-8000-0000000000ff";
  // In the core record "repeat" is the text "3" where a number belongs; in the open one "phone" is
  // the number 32470 where text belongs.
  for (const Case& c :
       {Case{true, Json{{"id", id}, {"apiSource", "ulvicore"}, {"label", "x"}, {"type", 4}, {"repeat", "3"}}},
        Case{false, Json{{"oid", "user-9"}, {"apiSource", "openapi"}, {"firstName", "x"}, {"phone", 32470}}}}) {
    SCOPED_TRACE(c.record.dump());
    world.fleet->orgs.clear();
    organization(c.core);
    NotificationEditDialogStore s(services());
    auto channel = channelWith(s, c.record);
    s.initialize(channel);
    EXPECT_TRUE(s.loadFailed());
    EXPECT_FALSE(s.canSave());
    // Filling in the form does not lift the block: the load failed because of the record, and
    // typing does not make that readable.
    s.setName("typed anyway");
    s.setSelectedEvents({0});
    s.setSelectedCareUnitsNoSync({"rs-a"});
    EXPECT_FALSE(save(s, channel).success);
    EXPECT_TRUE(updates.empty() && creates.empty());
    // Compared as text with the record that was loaded, so a value replaced by a default would
    // show.
    EXPECT_EQ(channel->SourceDTO_NotificationChannels().get(s.saveKey())->dump(), c.record.dump());
  }
}

// A description another client nested 200,000 levels deep loads as an empty script, not a crash; its record is
// kept as it was.
TEST_F(NotificationLoadSaveTest, ADeeplyNestedDescriptionLoadsWithoutItsContent) {
  Json record = readFixture("core_alert_script.json")["record"];
  // The brackets balance, so this is well-formed JSON and depth is its only difficulty: a parser
  // that recurses once per level could exhaust the stack. The description is itself a string
  // inside the record, so the record stays shallow and can be dumped below.
  record["channelDescription"] = "{\"script\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
  organization(true);
  NotificationEditDialogStore s(services());
  auto channel = channelWith(s, record);
  s.initialize(channel);
  EXPECT_EQ(s.scriptContent(), "");
  EXPECT_EQ(channel->SourceDTO_NotificationChannels().get(s.saveKey())->dump(), record.dump());
}

TEST_F(NotificationLoadSaveTest, NewChannelAfterAnotherKeepsNothingOfIt) {
  organization(true);
  NotificationEditDialogStore s(services());
  s.initialize(channelWith(s, readFixture("core_webhook_basic.json")["record"]));
  // Proves that the first load left something behind which the second one has to clear.
  ASSERT_EQ(s.webhookBasicPassword(), "pw-1");
  s.initialize(std::make_shared<Channel>());
  // A store that never saw the webhook serves as the reference, so the comparison covers each
  // field in formOf without listing defaults.
  NotificationEditDialogStore fresh(services());
  fresh.initialize(std::make_shared<Channel>());
  EXPECT_EQ(formOf(s).dump(1), formOf(fresh).dump(1));
  EXPECT_EQ(s.preferredLanguage(), "fr");
  EXPECT_EQ(s.availableCareUnitsList().size(), 3u);
}

// A dialog opened before the poll brought the organization offers its units as they come; what was chosen in
// the units already offered stays.
TEST_F(NotificationLoadSaveTest, CareUnitsThatArriveWhileTheDialogIsOpenAreOfferedAndChoicesStay) {
  NotificationEditDialogStore s(services());
  s.initialize(std::make_shared<Channel>());
  EXPECT_TRUE(s.availableCareUnitsList().empty());
  // initialize is not called again: the units must appear because the store follows the current
  // organization.
  organization(true);
  ASSERT_EQ(s.availableCareUnitsList().size(), 3u);
  EXPECT_EQ(s.availableCareUnits().peek(), (std::vector<std::string>{"Wing A", "Wing B", "Wing C"}));
  // As the selector chooses a unit whole.
  const CareUnitPtr wingB = s.availableCareUnitsList().peek()[1];
  // The choice lives in two places, the flags on the unit object and the list of selected ids, so
  // the test sets both.
  wingB->isSelected = true;
  wingB->selectionMode = RoomSelectionMode::allRooms;
  s.setSelectedCareUnitsNoSync({"rs-b"});

  // "Atrium" sorts before the wings and moves Wing B from index 1 to 2, so a choice remembered by
  // position would land on Wing A.
  roomset(true, "rs-0", "Atrium");
  ASSERT_EQ(s.availableCareUnitsList().size(), 4u);
  EXPECT_EQ(s.availableCareUnits().peek(), (std::vector<std::string>{"Atrium", "Wing A", "Wing B", "Wing C"}));
  for (const auto& unit : s.availableCareUnitsList().peek()) {
    EXPECT_EQ(unit->isSelected, unit->id == "rs-b") << unit->label;
    if (unit->id == "rs-b") {
      // It must be the very same object, because code that already holds a pointer to the unit
      // would otherwise keep looking at an outdated one.
      EXPECT_EQ(unit, wingB);
      EXPECT_EQ(unit->selectionMode, RoomSelectionMode::allRooms);
    }
  }
  EXPECT_EQ(s.selectedCareUnits().peek(), std::vector<std::string>{"rs-b"});
}

// Each type checks its own recipient; a stale verdict of another type's field does not count.
TEST_F(NotificationLoadSaveTest, ValidationFollowsTheType) {
  organization(true);
  NotificationEditDialogStore s(services());
  s.initialize(std::make_shared<Channel>());
  // Only the first problem is reported, in the order name, events, scope, recipient, so each step
  // below fixes one and uncovers the next.
  EXPECT_EQ(s.validationMessage(), "tevra.label_required_error");
  s.setName("Desk");
  EXPECT_EQ(s.validationMessage(), "admin.notification.no_triggering_events");
  s.setSelectedEvents({0});
  EXPECT_EQ(s.validationMessage(), "admin.notification.no_scope_defined");
  s.setSelectedCareUnitsNoSync({"rs-a"});
  // A number made only of spaces counts as missing, not as invalid.
  s.setPhoneNumber("   ");
  EXPECT_EQ(s.validationMessage(), "tevra.phone_number_required_error");
  s.setPhoneNumber("+32 12");
  // The verdict is stored separately from the number. It stays false for the rest of this test, so
  // the webhook, script and mail cases that pass show that it is ignored for them.
  s.setPhoneValid(false);
  EXPECT_EQ(s.validationMessage(), "tevra.invalid_phone_number_error");

  struct Case {
    std::string type;
    std::function<void()> fill;
    std::optional<std::string> message;
  };
  // The rows run in order on one store and what they fill in stays, so the first webhook row works
  // only while the address is still empty. Spaces around the https address are accepted and ftp is
  // not; "mail" and "email" both check the mail recipient.
  const std::vector<Case> cases{
      {"webhook", [] {}, "admin.notification.invalid_webhook_url_error"},
      {"webhook", [&] { s.setWebhookUrl("ftp://x.example"); }, "admin.notification.invalid_webhook_url_error"},
      {"webhook", [&] { s.setWebhookUrl(" https://hooks.example/a "); }, std::nullopt},
      {"alert_script", [&] { s.setScriptContent(" \n "); }, "admin.notification.script_required_error"},
      {"alert_script", [&] { s.setScriptContent("send()"); }, std::nullopt},
      {"mail", [&] { s.setEmailRecipient("nobody"); }, "tevra.invalid_email_error"},
      {"email", [&] { s.setEmailRecipient("desk@home.example"); }, std::nullopt},
  };
  for (const auto& c : cases) {
    s.setChannelTypeIndex(c.type);
    c.fill();
    EXPECT_EQ(s.validationMessage(), c.message) << c.type;
    // Saving is possible exactly when there is no message.
    EXPECT_EQ(s.canSave(), !c.message) << c.type;
  }
}

TEST_F(NotificationLoadSaveTest, PushChannelSavesLocally) {
  organization(true);
  NotificationEditDialogStore s(services());
  // The fixed id marks this as the push channel, and its record is stored under the same save key
  // as the others.
  auto channel = channelWith(
      s, Json{{"id", ulvi::OneSignalChannelLocalStorage::kChannelId}, {"apiSource", "local"}, {"label", "Push"}});
  s.initialize(channel);
  ASSERT_TRUE(s.isOneSignalChannel());
  s.setSelectedEvents({});
  EXPECT_EQ(s.validationMessage(), "admin.notification.no_triggering_events");
  s.setSelectedEvents({0, 1});
  // Switched off so that the recorded save shows the form's own value; no phone number or unit is
  // needed for this channel to be saved.
  s.setEnabled(false);
  EXPECT_TRUE(s.canSave());
  EXPECT_EQ(save(s, channel), (SaveNotificationResult{true, "notification_saved_successfully"}));
  EXPECT_EQ(pushSaves, std::vector<bool>{false});
  // Success came from the local save alone, with neither server send used.
  EXPECT_TRUE(updates.empty() && creates.empty());
}

}  // namespace
}  // namespace tevra::admin::notifications
