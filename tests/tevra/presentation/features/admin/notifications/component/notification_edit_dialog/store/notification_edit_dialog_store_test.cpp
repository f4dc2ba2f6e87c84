// The notification channel dialog's store headless: its editing actions, the dirty test, and the payloads of
// both server generations against golden files, over organizations of the model fakes (a maker
// administrator logged in, so every roomset is visible) and captured logs.

#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/sys/environment.h"
#include "tests/support/source_dir.h"
#include "tests/ulvi_common/core/models/model_fakes.h"
#include "ulvi_common/core/models/channels/channel_settings.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_type_code.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_update_data.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::notifications {

// What a load does around its readers, and the item lists it fills.
struct NotificationEditDialogStoreTestPeer {
  // Runs the steps of a load in the order the store depends on: the old snapshot goes first,
  // `fill` writes the loaded values, the snapshot is then taken from them, and the form counts as
  // initialized last. Edits made inside `fill` are therefore part of the clean state; edits made
  // after `load` are measured against it.
  static void load(NotificationEditDialogStore& s, const std::function<void()>& fill) {
    base::rx::action("test.load", [&] {
      s._clearInitialValues();
      fill();
      s._storeInitialValues();
      s.formInitialized_.set(true);
    });
  }
  // Unlike `load`, this leaves the store without a snapshot. The store takes one itself at the
  // first change, so a test that needs a clean reference before that change must use `load`
  // instead.
  static void openNew(NotificationEditDialogStore& s) {
    base::rx::action("test.openNew", [&] {
      s._clearInitialValues();
      s.selectedEvents_.clear();  // the defaults of a new channel
      s.formInitialized_.set(true);
    });
  }
  // Writes the field directly instead of going through the public `setName`, the way a reader
  // fills it during a load. The value is kept as given, blanks included.
  static void setName(NotificationEditDialogStore& s, std::string v) { s.name_.set(std::move(v)); }
  // Sets the two call settings independently of each other. `setCallRetryDelayChoice` leaves at
  // least one of them empty in the cases tested below, so a pair such as 1 attempt with a delay of
  // 120 has to come in this way.
  static void setCallOptions(NotificationEditDialogStore& s, std::optional<std::int64_t> attempts,
                             std::optional<std::int64_t> delay) {
    s.callMaxAttempts_.set(attempts);
    s.callRetryDelaySeconds_.set(delay);
  }
  // Replaces the items and the list of labels together in one action. The two are separate lists,
  // and nothing here checks that they name the same units or stand in the same order.
  static void setCareUnits(NotificationEditDialogStore& s, std::vector<CareUnitPtr> units,
                           std::vector<std::string> available) {
    base::rx::action("test.careUnits", [&] {
      s.availableCareUnitsList_.replaceAll(std::move(units));
      s.availableCareUnits_.replaceAll(std::move(available));
    });
  }
};

namespace {

using base::json::Json;
using Peer = NotificationEditDialogStoreTestPeer;
using ulvi::TimescheduleItem;
using ulvi::test::kLogistic;
using ulvi::test::kOpen;

constexpr const char* kCoreId = "0b1e2c3d-0000-4000-8000-0000000000aa";
// Both credentials contain the text "s3cret", and the log tests search for exactly that text. A
// new secret in this file must contain it too, or a leak of it would go unnoticed.
constexpr const char* kBasicPassword = "basic-pw-s3cret";
constexpr const char* kBearerToken = "bearer-tok-s3cret";

// Built from the source directory macro, so the golden files are found, and rewritten, in the
// source tree whatever the working directory of the test run is.
std::string goldenPath(const std::string& name) {
  return std::string(TEVRA_SOURCE_DIR) +
         "/tests/tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/golden/" +
         name + ".json";
}

// The payload as its golden file holds it; TEVRA_UPDATE_GOLDEN=1 writes the files instead (then read them).
void expectGolden(const std::string& name, const Json& actual) {
  // The comparison is made on text, so key order, indentation and the final newline count as well
  // as the values.
  const std::string text = actual.dump(2) + "\n";
  // Any value of the variable switches to writing, even "0", because only its presence is tested.
  // In that mode nothing is compared, so a passing run says nothing about the payloads until the
  // files have been read.
  if (std::getenv("TEVRA_UPDATE_GOLDEN")) {
    std::ofstream(goldenPath(name)) << text;
    return;
  }
  std::ifstream in(goldenPath(name));
  // A fatal assertion in a helper leaves the helper, not the test that called it; the caller goes
  // on to its next statement.
  ASSERT_TRUE(in) << "no golden file " << goldenPath(name);
  std::stringstream held;
  held << in.rdbuf();
  EXPECT_EQ(text, held.str()) << "golden " << name;
}

// The model fakes plus the services a store is built on. The services point back into this object,
// so a World has to outlive the stores made from it and stay at its address.
struct World : ulvi::test::ModelWorld {
  World() {
    // A user is entered under both server addresses, so the same World can serve an organization
    // of either generation.
    userStore->users.set(kLogistic, user(5, {}));
    userStore->users.set(kOpen, user(5, {}));
  }

  // An organization of either generation with the roomsets "Wing A", "Wing B" and "Wing C" (rs-a, rs-b, rs-c).
  void organization(bool core) {
    // Each call makes a new organization, adds it to the fleet and makes it the current one; `org`
    // then points to the latest.
    org = std::make_shared<ulvi::ObservableOrganization>();
    org->setOrganizationLabel("home");
    fleet->orgs.push_back(org);
    const std::string url = core ? kLogistic : kOpen;
    // Only the core organization gets this record; the open API one is left without it.
    if (core) org->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    for (const char* id : {"a", "b", "c"}) {
      const std::string oid = std::string("rs-") + id;
      // The arithmetic on characters gives an int, hence the cast: for "b" it is 'b' - 'a' = 1,
      // plus 'A' gives 'B', so the label is "Wing B".
      const std::string label = std::string("Wing ") + static_cast<char>(id[0] - 'a' + 'A');
      auto rs = std::make_shared<ulvi::ObservableRoomset>();
      rs->setOid(oid);
      rs->setOrganizationLabel("home");
      // The two generations hold a roomset in different record types, but with the same label and
      // oid, so the tests can use the same names for both.
      if (core)
        rs->SourceDTO_Roomset().set(url, ulvicore::Roomset{.label = label, .oid = oid});
      else
        rs->SourceDTO_Roomset().set(url, openapi::PutRoomsetCreateRequest{.oid = oid, .label = label});
      org->dtoRoomsets().push_back(rs);
      // The organization refers to its roomsets by oid, next to the objects pushed above. `update`
      // appends, so after the loop the list is rs-a, rs-b, rs-c.
      org->SourceDTO_RoomsetRefs().update(url, [&](auto& refs) { refs.push_back(oid); });
    }
    // Published last, so whoever reads `current` finds the organization with its three roomsets in
    // place.
    current.set(org);
  }

  // The lambdas read the World when they are called, not when the store is built. Tests rely on
  // this: they add rooms or change the role after constructing the store and expect it to see the
  // new values.
  NotificationEditDialogServices services() {
    NotificationEditDialogServices s;
    s.currentOrganization = [this] { return current.get(); };
    s.allRooms = [this] { return rooms; };
    s.isKarvoAdmin = [this] { return karvoAdmin.get(); };
    s.userRole = [this] { return role.get(); };
    s.locale = [] { return std::string("en"); };
    return s;
  }

  // Null until `organization` is called, so a test that leaves that call out runs with no current
  // organization.
  base::rx::Observable<std::shared_ptr<ulvi::ObservableOrganization>> current{nullptr};
  base::rx::Observable<bool> karvoAdmin{false};
  base::rx::Observable<std::optional<std::int64_t>> role{std::nullopt};
  // A room of the fleet store's list, with a sensor of that serial (none: without sensor).
  void room(std::optional<std::string> label, std::optional<std::string> serial) {
    // The room goes to the `rooms` list alone, not to a roomset of the organization.
    auto r = std::make_shared<ulvi::ObservableRoom>();
    ulvicore::Room record;
    record.label = std::move(label);
    // An empty serial still creates a sensor, one with a blank serial number; only a missing value
    // gives a room without sensor. The serial test uses both cases.
    if (serial) record.userSensor = ulvicore::Sensor{.serialNumber = serial};
    r->SourceDTO_Rooms().set(kLogistic, record);
    rooms.push_back(r);
  }

  std::shared_ptr<ulvi::ObservableOrganization> org;
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> rooms;
};

class NotificationEditDialogStoreTest : public ::testing::Test {
 protected:
  // Captures every category, so the secret tests also see messages that a normal log level would
  // hide. The former logger is kept for the destructor.
  NotificationEditDialogStoreTest() {
    logger.enableAll();
    previousLogger = ulvi::Logger::setInstance(&logger);
  }
  // This runs before the members are destroyed, so the global instance no longer points to
  // `logger` when that object goes away.
  ~NotificationEditDialogStoreTest() override { ulvi::Logger::setInstance(previousLogger); }

  // Three care units: A taken whole, B with room b1 of b1 and b2, C not chosen.
  void threeCareUnits(NotificationEditDialogStore& s) {
    auto a = std::make_shared<CareUnit>(CareUnit{.id = "rs-a",
                                                 .label = "Wing A",
                                                 .rooms = {std::make_shared<Room>(Room{"a1", "A1", true})},
                                                 .isSelected = true,
                                                 .selectionMode = RoomSelectionMode::allRooms});
    // Wing B leaves `selectionMode` at its default, which means rooms chosen one by one. With b1
    // on and b2 off it stands for a partly chosen unit, against Wing A, which is taken whole.
    auto b = std::make_shared<CareUnit>(CareUnit{
        .id = "rs-b",
        .label = "Wing B",
        .rooms = {std::make_shared<Room>(Room{"b1", "B1", true}), std::make_shared<Room>(Room{"b2", "B2", false})},
        .isSelected = true});
    auto c = std::make_shared<CareUnit>(
        CareUnit{.id = "rs-c", .label = "Wing C", .rooms = {std::make_shared<Room>(Room{"c1", "C1", false})}});
    // The ids rs-a, rs-b and rs-c and the labels match the roomsets of `World::organization`, so
    // units can be resolved to roomsets once such an organization exists.
    Peer::setCareUnits(s, {a, b, c}, {"Wing A", "Wing B", "Wing C"});
  }

  std::string allLogs() const {
    std::string out;
    // The full message, the bare message and the error are all searched, since a secret masked in
    // one of them could still stand in another.
    for (const auto& e : logger.logHistory()) out += e.fullMessage + "\n" + e.message + "\n" + e.error.value_or("");
    return out;
  }

  // `envScope` is built on `env`, so `env` must be declared before it. Both come before `world`
  // and the stores created in the test bodies, which therefore live entirely within the fake
  // environment.
  base::sys::FakeEnvironment env{{"ENABLE_SMART_PRINT", "true"}};
  base::sys::ScopedEnvironment envScope{env};
  World world;
  ulvi::Logger logger;
  ulvi::Logger* previousLogger = nullptr;
};

// ---- state and editing actions ----

TEST_F(NotificationEditDialogStoreTest, AFreshStoreHoldsTheDefaults) {
  NotificationEditDialogStore s(world.services());
  EXPECT_TRUE(s.enabled());
  EXPECT_EQ(s.name(), "");
  EXPECT_EQ(s.preferredLanguage(), "en");
  EXPECT_EQ(s.channelTypeIndex(), "twilio_call");
  EXPECT_EQ(s.selectedRetries(), 3);
  EXPECT_EQ(s.selectedTemplate(), "default_template");
  EXPECT_EQ(s.countryCode(), "BE");
  EXPECT_TRUE(s.isAlwaysEnabled() && s.emailValid() && s.phoneValid());
  EXPECT_EQ(s.webhookVerb(), "POST");
  EXPECT_EQ(s.webhookAuthType(), "none");
  // An optional number used as a condition tells whether it holds a value, so a default of 0 would
  // fail here just as 3 would.
  EXPECT_FALSE(s.callMaxAttempts() || s.callRetryDelaySeconds() || s.callMaxTimeframeSeconds() ||
               s.burstRenotifyMinutes() || s.autoAcknowledgeOnCampaignEnd() || s.callRetryDelayChoice());
  EXPECT_TRUE(s.selectedEvents().empty() && s.selectedCareUnits().empty() && s.timeSchedulesList().empty() &&
              s.alertCodeMapRows().empty());
  // Without an organization nothing of the core server is offered; without a channel no push channel.
  EXPECT_FALSE(s.isUlviCore() || s.supportsRetries() || s.isOneSignalChannel() || s.isFormDirty());
  // Event kinds are plain numbers; `OnlyOfferedKindsAreSent` shows which switch belongs to which,
  // with 0 the fall and 1 the bed exit.
  EXPECT_EQ(s.offeredEvents(), (std::vector<int>{0, 1}));
}

TEST_F(NotificationEditDialogStoreTest, RetryDelayChoiceFoldsTheTwoCallSettings) {
  NotificationEditDialogStore s(world.services());
  struct Case {
    std::optional<std::int64_t> choice, attempts, delay;
  };
  // One choice drives two settings: 0 means one attempt and no delay, 300 means a delay of 300
  // with the attempts left open, and no choice clears both. The same store runs through the cases
  // in turn, so the 1 left by the first must be removed by the second, and the 300 by the third.
  for (const Case& c :
       {Case{0, 1, std::nullopt}, Case{300, std::nullopt, 300}, Case{std::nullopt, std::nullopt, std::nullopt}}) {
    s.setCallRetryDelayChoice(c.choice);
    EXPECT_EQ(s.callMaxAttempts(), c.attempts) << c.choice.value_or(-1);
    EXPECT_EQ(s.callRetryDelaySeconds(), c.delay) << c.choice.value_or(-1);
    EXPECT_EQ(s.callRetryDelayChoice(), c.choice);
  }
  // A loaded channel of one attempt shows "no retry" whatever delay it keeps.
  Peer::load(s, [&] { Peer::setCallOptions(s, 1, 120); });
  // One attempt decides the answer before the delay is looked at: 1 and 120 read back as choice 0,
  // not 120.
  EXPECT_EQ(s.callRetryDelayChoice(), 0);
}

TEST_F(NotificationEditDialogStoreTest, CountryChangeMovesTheDialCode) {
  struct Case {
    std::string phone, expected;
  };
  // The starting country is BE, so +32 is the code that gets exchanged: +32470123456 becomes
  // +33470123456. A number without a code gets +33 in front, an empty one becomes just "+33", and
  // +41791234567 stays as it is because its code is not that of the old country.
  for (const Case& c : {Case{"+32470123456", "+33470123456"}, Case{"470123456", "+33470123456"},
                        Case{"+41791234567", "+41791234567"}, Case{"", "+33"}}) {
    // A new store per case, because the former country decides which dial code is taken off and
    // `setCountryCode` changes it.
    NotificationEditDialogStore s(world.services());
    s.setPhoneNumber(c.phone);
    s.setCountryCode("FR");
    EXPECT_EQ(s.phoneNumber(), c.expected) << c.phone;
    EXPECT_EQ(s.countryCode(), "FR");
  }
  // A country without a known dial code drops the old one.
  NotificationEditDialogStore s(world.services());
  s.setPhoneNumber("+32470");
  s.setCountryCode("PT");
  // The +32 of BE is removed even though there is nothing to put in its place.
  EXPECT_EQ(s.phoneNumber(), "470");
}

TEST_F(NotificationEditDialogStoreTest, SchedulesFollowTheServerGeneration) {
  const TimescheduleItem weekdays(false, {"monday"}, 8, 0, 17, 0);
  for (const bool core : {true, false}) {
    SCOPED_TRACE(core ? "core" : "open API");
    World w;
    w.organization(core);
    NotificationEditDialogStore s(w.services());
    // The same item is added twice on purpose. The core store keeps both, duplicates included,
    // while the open API store stays at one item, which also loses its weekday and becomes an
    // every-day range.
    s.addTimeSchedule(weekdays);
    s.addTimeSchedule(weekdays);
    ASSERT_EQ(s.timeSchedulesList().size(), core ? 2u : 1u);
    // The open API has one every-day range.
    EXPECT_EQ(s.timeSchedulesList()[0].everyday, !core);
    // Switching "always" off leaves the list alone; only switching it on changes the items, as the
    // lines below show.
    s.setIsAlwaysEnabled(false);
    EXPECT_EQ(s.timeSchedulesList().size(), core ? 2u : 1u);
    // 22:00 to 6:00 runs past midnight and is accepted as it stands; start is not required to lie
    // before end.
    s.updateTimeSchedule(0, TimescheduleItem(true, {}, 22, 0, 6, 0));
    s.updateTimeSchedule(9, weekdays);  // out of range: nothing
    EXPECT_EQ(s.timeSchedulesList()[0].start_hour, 22);
    // Switching "always" on means different things. A core store empties its list, so its items
    // are lost and must be added again if wanted. An open API store must hold a range, so the
    // 22:00 to 6:00 item gives way to an every-day one that starts and ends at 21:00.
    s.setIsAlwaysEnabled(true);
    if (core) {
      EXPECT_TRUE(s.timeSchedulesList().empty());
    } else {
      ASSERT_EQ(s.timeSchedulesList().size(), 1u);
      const auto& item = s.timeSchedulesList()[0];
      EXPECT_TRUE(item.everyday);
      EXPECT_EQ(item.start_time(), (ulvi::DayTime{21, 0}));
      EXPECT_EQ(item.end_time(), (ulvi::DayTime{21, 0}));
      // An index past the end is ignored, as with `updateTimeSchedule`; the mapping rows tested
      // further down throw instead.
      s.removeTimeSchedule(3);
      s.removeTimeSchedule(0);
      s.setIsAlwaysEnabled(true);  // an empty list gets the item
      EXPECT_EQ(s.timeSchedulesList().size(), 1u);
    }
  }
}

TEST_F(NotificationEditDialogStoreTest, SelectionActionsSetTheItemsAndLists) {
  NotificationEditDialogStore s(world.services());
  threeCareUnits(s);
  // Selects the units and all their rooms, including b2 and c1, which were off before. Note that
  // units are listed by label while rooms are listed by id.
  s.selectAllCareUnits();
  EXPECT_EQ(s.selectedCareUnits().toVector(), (std::vector<std::string>{"Wing A", "Wing B", "Wing C"}));
  EXPECT_EQ(s.selectedRooms().toVector(), (std::vector<std::string>{"a1", "b1", "b2", "c1"}));
  for (const auto& unit : s.availableCareUnitsList()) EXPECT_TRUE(unit->isSelected);
  s.clearSelection();
  EXPECT_TRUE(s.selectedCareUnits().empty() && s.selectedRooms().empty());
  for (const auto& unit : s.availableCareUnitsList()) {
    EXPECT_FALSE(unit->isSelected);
    for (const auto& room : unit->rooms) EXPECT_FALSE(room->isSelected);
  }
  // Clearing resets the flags but not the mode: Wing A is still set to whole-unit selection, so
  // choosing it again takes all its rooms.
  EXPECT_EQ(s.availableCareUnitsList()[0]->selectionMode, RoomSelectionMode::allRooms);
  // The NoSync setters write the list of names only. The flag on room b2 stays false, so list and
  // items can disagree until something else brings them together.
  s.setSelectedRoomsNoSync({"b2"});
  EXPECT_FALSE(s.availableCareUnitsList()[1]->rooms[1]->isSelected);
}

TEST_F(NotificationEditDialogStoreTest, SmartAndCoreScopesOfTheOddCareUnits) {
  world.organization(true);
  NotificationEditDialogStore s(world.services());
  // Z: taken whole, but no roomset has its label. B: chosen one by one, no room chosen. C: listed by label
  // but not selected, with a chosen room.
  auto z = std::make_shared<CareUnit>(CareUnit{.id = "rs-z",
                                               .label = "Wing Z",
                                               .rooms = {std::make_shared<Room>(Room{"z1", "Z1", true})},
                                               .isSelected = true,
                                               .selectionMode = RoomSelectionMode::allRooms});
  // The room gets no third value and is thus not selected, which leaves a selected unit with
  // nothing chosen in it.
  auto b = std::make_shared<CareUnit>(CareUnit{
      .id = "rs-b", .label = "Wing B", .rooms = {std::make_shared<Room>(Room{"b1", "B1"})}, .isSelected = true});
  auto c = std::make_shared<CareUnit>(
      CareUnit{.id = "rs-c", .label = "Wing C", .rooms = {std::make_shared<Room>(Room{"c1", "C1", true})}});
  Peer::setCareUnits(s, {z, b, c}, {"Wing B", "Wing C", "Wing Z"});
  // The list names Wing C alone, while the flags on the items select Z and B. The two scope
  // calculations below give different answers because they do not start from the same source.
  s.setSelectedCareUnitsNoSync({"Wing C"});
  // Wing C is listed and contributes its chosen room c1. Z adds no roomset because its label
  // matches none, and B has no chosen room to add.
  EXPECT_EQ(s._calculateSmartScope(), Json::parse(R"({"roomsetIds":[],"roomIds":["c1"]})"));
  // The core scopes follow the flags on the items. Z yields a scope under its own id even though
  // no roomset carries its label, B is left out for lack of a chosen room, and C for not being
  // selected.
  EXPECT_EQ(s._calculateUlviCoreRoomsetScopes(),
            Json::parse(R"([{"roomsetId":"rs-z","mode":"AllRooms","roomIds":null}])"));
  // The request drops the key `roomIds` where the calculated scope holds null.
  EXPECT_EQ(s.buildUlviCoreTestRequestJson().at("RoomsetScopes"),
            Json::parse(R"([{"roomsetId":"rs-z","mode":"AllRooms"}])"));
}

TEST_F(NotificationEditDialogStoreTest, SerialsOfTheFleetRooms) {
  NotificationEditDialogStore s(world.services());
  world.room("Room 9", "KV-9");
  world.room("Room 10", "KV-10");
  world.room("Room 9 again", "KV-9");
  world.room("No sensor", std::nullopt);
  world.room("Blank", "");
  world.room(std::nullopt, "KV-1");  // no label: not mapped, still a serial
  // Blank and missing serials are left out, and KV-9 appears once although two rooms have it. The
  // order is that of text, which puts KV-10 before KV-9.
  EXPECT_EQ(s.availableRoomSerials(), (std::vector<std::string>{"KV-1", "KV-10", "KV-9"}));
  // When two rooms share a serial the later one wins, so KV-9 maps to "Room 9 again". KV-1 is
  // absent because its room has no label to show.
  EXPECT_EQ(s.serialToLabelMap(), (std::map<std::string, std::string>{{"KV-10", "Room 10"}, {"KV-9", "Room 9 again"}}));
}

TEST_F(NotificationEditDialogStoreTest, MappingRowsAndTheirMaps) {
  NotificationEditDialogStore s(world.services());
  // A new row consists of two empty cells, column 0 for the key and column 1 for the value.
  s.addExternalRefStrMapRow();
  EXPECT_EQ(s.updateExternalRefStrMapRow(0, 1, "north"), "north");
  EXPECT_EQ(s.externalRefStrMapRows()[0]->toVector(), (std::vector<std::string>{"", "north"}));
  // A row has columns 0 and 1 only. A bad column or row index throws here, so callers must pass
  // valid ones.
  EXPECT_THROW(s.updateExternalRefStrMapRow(0, 2, "x"), std::out_of_range);
  EXPECT_THROW(s.removeExternalRefStrMapRow(1), std::out_of_range);
  // The removed row is handed back and stays readable after it has left the list.
  const MapRow removed = s.removeExternalRefStrMapRow(0);
  EXPECT_EQ(removed->toVector(), (std::vector<std::string>{"", "north"}));
  EXPECT_TRUE(s.externalRefStrMapRows().empty());

  // The maps are read back through the channel description, whose content depends on the type;
  // `alert_script` is the one that carries them.
  s.setChannelTypeIndex("alert_script");
  // Takes the add and update actions as member pointers, so one loop serves the three kinds of
  // map. It writes to row i right after the i-th add, which works only if that map has no rows at
  // the start.
  const auto fill = [&](void (NotificationEditDialogStore::*add)(),
                        std::string (NotificationEditDialogStore::*update)(std::size_t, std::size_t, std::string),
                        std::vector<std::pair<std::string, std::string>> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      (s.*add)();
      (s.*update)(i, 0, rows[i].first);
      (s.*update)(i, 1, rows[i].second);
    }
  };
  fill(&NotificationEditDialogStore::addAlertCodeMapRow, &NotificationEditDialogStore::updateAlertCodeMapRow,
       {{" 2 ", "fall"}, {"  ", "skipped"}, {"2", " fall again "}});
  fill(&NotificationEditDialogStore::addExternalRefIntMapRow, &NotificationEditDialogStore::updateExternalRefIntMapRow,
       {{"ward", " 7 "}, {"bed", "x"}, {"neg", "-3"}});
  fill(&NotificationEditDialogStore::addExternalRefStrMapRow, &NotificationEditDialogStore::updateExternalRefStrMapRow,
       {{"", "blank"}});
  const Json d = Json::parse(s._buildChannelDescription());
  // Keys and values are trimmed, rows with a blank key are skipped, and a later row replaces an
  // earlier one with the same key. " 2 " and "2" are thus one key, and the result is "fall again".
  EXPECT_EQ(d.at("alertCodeMap"), Json::parse(R"({"2":"fall again"})"));
  // Values are read as integers after trimming: " 7 " gives 7 and "-3" gives -3. Text that is no
  // number, such as "x", becomes 0 and the row is kept.
  EXPECT_EQ(d.at("externalRefIntMap"), Json::parse(R"({"ward":7,"bed":0,"neg":-3})"));
  EXPECT_FALSE(d.contains("externalRefStrMap"));  // every row blank: no map
}

TEST_F(NotificationEditDialogStoreTest, ScriptEditRights) {
  NotificationEditDialogStore s(world.services());
  struct Case {
    bool maker, allowed;
    std::optional<std::int64_t> role;
    bool expected;
  };
  // A maker administrator may edit whatever the flag and role say. Others need both the channel's
  // permission and role 4 or 11; role 2 or an unknown role is refused even with the permission.
  for (const Case& c : {Case{true, false, 2, true}, Case{false, true, 4, true}, Case{false, true, 11, true},
                        Case{false, false, 4, false}, Case{false, true, 2, false}, Case{false, true, {}, false}}) {
    world.karvoAdmin.set(c.maker);
    world.role.set(c.role);
    s.setAllowAdminScriptEdit(c.allowed);
    EXPECT_EQ(s.canEditScript(), c.expected) << c.maker << c.allowed << c.role.value_or(-1);
  }
}

// ---- change tracking ----

TEST_F(NotificationEditDialogStoreTest, ANewChannelIsDirtyAfterItsPresetEachOpening) {
  NotificationEditDialogStore s(world.services());
  EXPECT_FALSE(s.isFormDirty());  // never opened
  // The second opening shows that the snapshot of the first one is dropped. If it survived, the
  // store would not take a new one, and the log message expected below would be missing.
  for (int opening = 0; opening < 2; ++opening) {
    // Without this the second pass would find the message of the first and prove nothing.
    logger.clearLogHistory();
    Peer::openNew(s);
    EXPECT_FALSE(s.isFormDirty());  // no snapshot yet
    // The setter has to store the snapshot before it writes the new value. In the other order the
    // snapshot would already contain the change and the form would look clean.
    s.setSelectedEvents({0, 1, 2, 3, 4});
    EXPECT_TRUE(s.isFormDirty());
    EXPECT_NE(allLogs().find("Initial values stored on first change for new notification"), std::string::npos);
    // The snapshot holds the values from before the first change.
    EXPECT_EQ(s._getInitialData().at("enableFallNotification"), false);
  }
}

TEST_F(NotificationEditDialogStoreTest, OneFieldAloneMakesTheFormDirty) {
  // `dirty` defaults to true, so only the edits that must leave the form clean state it.
  struct Case {
    const char* name;
    std::function<void(NotificationEditDialogStore&)> edit;
    bool dirty = true;
  };
  const std::vector<Case> cases{
      {"webhook URL", [](auto& s) { s.setWebhookUrl("https://hooks.example/new"); }},
      {"webhook token", [](auto& s) { s.setWebhookBearerToken("t"); }},
      {"e-mail subject", [](auto& s) { s.setEmailSubject("Fall"); }},
      {"care units reordered",
       [](auto& s) {
         // Same units, other order: the comparison with the snapshot is by position, so this
         // counts as a change.
         s.setSelectedCareUnitsNoSync({"rs-b", "rs-a"});
       }},
      {"schedule days reordered",
       [](auto& s) {
         // The days of a schedule are also compared in order; monday and tuesday swapped is a
         // change although the schedule covers the same days.
         s.updateTimeSchedule(0, TimescheduleItem(false, {"tuesday", "monday"}, 8, 0, 17, 0));
       }},
      {"max attempts none to 3", [](auto& s) { Peer::setCallOptions(s, 3, std::nullopt); }},
      {"max attempts none to 3 and back",
       [](auto& s) {
         // What counts is the difference from the snapshot, not whether a setter ran: going to 3
         // and back to none is clean again.
         Peer::setCallOptions(s, 3, std::nullopt);
         Peer::setCallOptions(s, std::nullopt, std::nullopt);
       },
       false},
      {"row value 5 to 05", [](auto& s) { s.updateAlertCodeMapRow(0, 1, "05"); }},
      {"row added and removed",
       [](auto& s) {
         // The load below creates row 0, so the added row is number 1, and removing it restores
         // the loaded list.
         s.addAlertCodeMapRow();
         s.removeAlertCodeMapRow(1);
       },
       false},
      {"name with blanks around the loaded one", [](auto& s) { s.setName("  Night desk "); }, false},
  };
  for (const Case& c : cases) {
    NotificationEditDialogStore s(world.services());
    Peer::load(s, [&] {
      Peer::setName(s, "Night desk");
      s.setSelectedCareUnitsNoSync({"rs-a", "rs-b"});
      s.addTimeSchedule(TimescheduleItem(false, {"monday", "tuesday"}, 8, 0, 17, 0));
      s.addAlertCodeMapRow();
      // The cell is text. "5" and "05" are the same number but different strings, which is why the
      // case above expects a change.
      s.updateAlertCodeMapRow(0, 1, "5");
    });
    // Checked before the edit, so a form that is already dirty from loading cannot make the case
    // pass by itself.
    ASSERT_FALSE(s.isFormDirty()) << c.name;
    c.edit(s);
    EXPECT_EQ(s.isFormDirty(), c.dirty) << c.name;
  }
  // A label loaded with a trailing blank is dirty at once: the trimmed name differs from the snapshot.
  NotificationEditDialogStore s(world.services());
  Peer::load(s, [&] { Peer::setName(s, "Night desk "); });
  // The snapshot keeps "Night desk " as loaded, while the current name is trimmed to "Night desk"
  // before the comparison. The reverse case above, blanks typed around a clean name, is trimmed to
  // the same text and stays clean.
  EXPECT_TRUE(s.isFormDirty());
}

TEST_F(NotificationEditDialogStoreTest, InitialDataHoldsTheSnapshotUnderTheRecordKeys) {
  NotificationEditDialogStore s(world.services());
  // Before any load or change there is no snapshot, and the answer is an empty object rather than
  // one filled with defaults.
  EXPECT_EQ(s._getInitialData(), Json::object());
  Peer::load(s, [&] {
    Peer::setName(s, "Desk ");
    s.setSelectedEvents({1, 3});
    s.setSelectedCareUnitsNoSync({"rs-a"});
    s.setPhoneNumber("+32470");
  });
  // Changed after the snapshot, so the golden file must show the loaded name and not "Other".
  s.setName("Other");
  expectGolden("initial_data", s._getInitialData());
}

// ---- payloads ----

// A form filled for `type`; the kinds 0 to 5 chosen, and the schedule "always" for the phone types.
void fillForm(NotificationEditDialogStore& s, const std::string& type) {
  s.setChannelTypeIndex(type);
  // The name, phone number, webhook address and e-mail recipient are entered with blanks around or
  // after them, so the golden files also fix how the payloads treat those blanks.
  s.setName("  Night desk ");
  s.setPreferredLanguage("fr");
  // Contains kinds that some types do not offer, such as 4 for a call; the choice itself is stored
  // unfiltered and cut down only when a payload is built.
  s.setSelectedEvents({0, 1, 2, 3, 4, 5});
  s.setPhoneNumber("+32470123456 ");
  s.setSelectedRetries(2);
  s.setAnsweringMachineDetection(true);
  // Sets the delay to 300 and leaves the maximum attempts empty. It is separate from
  // `setSelectedRetries`, which keeps its 2.
  s.setCallRetryDelayChoice(300);
  s.setCallMaxTimeframeSeconds(1800);
  s.setBurstRenotifyMinutes(15);
  s.setAutoAcknowledgeOnCampaignEnd(true);
  // "Always" is off while the two ranges are added, so that types without it end up with these
  // ranges on a core server. Switching it on below empties a core list again, which is why the
  // item for that case is added after the switch and not before.
  s.setIsAlwaysEnabled(false);
  s.addTimeSchedule(TimescheduleItem(true, {}, 7, 5, 19, 30));
  s.addTimeSchedule(TimescheduleItem(false, {"monday", "friday"}, 22, 0, 6, 0));
  const bool always = type == "twilio_call" || type == "twilio_sms" || type == "email";
  s.setIsAlwaysEnabled(always);
  if (always) {  // the items a core-server channel keeps while it is "always"
    s.addTimeSchedule(TimescheduleItem(true, {}, 7, 5, 19, 30));
  }
  s.setWebhookUrl(" https://hooks.example/alert ");
  s.setWebhookVerb("PUT");
  s.setWebhookContent(R"({"room":"$room"})");
  // Selects the bearer token while the basic credentials are filled as well, so the golden files
  // show what becomes of the data of a method that is not selected.
  s.setWebhookAuthType("bearerToken");
  s.setWebhookBasicUsername("nurse");
  s.setWebhookBasicPassword(kBasicPassword);
  s.setWebhookBearerToken(kBearerToken);
  s.setWebhookExecuteFromSensor(true);
  s.setScriptContent("return alert;");
  s.setAllowAdminScriptEdit(true);
  s.addAlertCodeMapRow();
  s.updateAlertCodeMapRow(0, 0, "2");
  s.updateAlertCodeMapRow(0, 1, "fall");
  s.addExternalRefIntMapRow();
  s.updateExternalRefIntMapRow(0, 0, "ward");
  s.updateExternalRefIntMapRow(0, 1, "7");
  s.setEmailRecipient(" desk@example.org ");
  s.setEmailSubject("Alert");
  s.setEmailBody("Room $room");
}

// The channel as the server held it before the edit, the base for the "updated" records. A core
// record is identified by `id` and carries a version; an open API one is identified by `oid`. The
// extra key `kept` belongs to no form field.
std::shared_ptr<ulvi::ObservableNotificationChannel> heldChannel(bool core) {
  auto channel = std::make_shared<ulvi::ObservableNotificationChannel>();
  if (core)
    channel->updateSourceDTONotificationChannel(
        kLogistic, Json{{"id", kCoreId}, {"apiSource", "ulvicore"}, {"label", "Old"}, {"version", 4}, {"kept", 1}});
  else
    channel->updateSourceDTONotificationChannel(
        kOpen, Json{{"oid", "user-7"}, {"apiSource", "openapi"}, {"username", "NOTIF_1"}, {"firstName", "Old"}});
  return channel;
}

// The hourly list of a core body is always 7 x 24 true (the real hours travel in the schedule content); the
// golden files name it instead of listing it.
Json withHourlyListNamed(Json body) {
  // Checked before it is replaced, so a wrong hourly list fails here instead of disappearing
  // behind the name. `body` is a copy, which leaves the caller's JSON complete for the round trip.
  EXPECT_EQ(body.at("schedule"), Json(std::vector<bool>(168, true)));
  body["schedule"] = "168 x true";
  return body;
}

// The description is JSON inside a string, or null for a type without a code. Parsing it lets the
// golden file show its structure instead of one escaped line.
Json parsedOrNull(const Json& text) { return text.is_string() ? Json::parse(text.get<std::string>()) : text; }

TEST_F(NotificationEditDialogStoreTest, PayloadsOfEachTypeAndGeneration) {
  // Two generations times five types, one golden file for each pair, named like `core_email` or
  // `openapi_email`.
  for (const bool core : {true, false}) {
    for (const std::string type : {"twilio_call", "twilio_sms", "email", "webhook", "alert_script"}) {
      SCOPED_TRACE(type + (core ? " core" : " open API"));
      World w;
      w.organization(core);
      NotificationEditDialogStore s(w.services());
      threeCareUnits(s);
      // The selected units are roomset ids on a core server but labels with the open API, so the
      // two lists cannot be exchanged.
      s.setSelectedCareUnitsNoSync(core ? std::vector<std::string>{"rs-a", "rs-b"}
                                        : std::vector<std::string>{"Wing A", "Wing B", "Wing C"});
      s.setSelectedRoomsNoSync({"b1"});
      fillForm(s, type);
      const auto channel = heldChannel(core);
      // A copy of the held record, taken before any payload is built, so the updated records start
      // from the server's values.
      const Json existing = *channel->getBest().notificationChannel;
      Json golden = Json::object();
      golden["channelDescription"] = Json::parse(s._buildChannelDescription());
      golden["recordDescription"] = parsedOrNull(s._buildUlviCoreRecordDescription());
      golden["smartScope"] = s._calculateSmartScope();
      golden["roomsetScopes"] = s._calculateUlviCoreRoomsetScopes();
      golden["openApiConfig"] = s._buildOpenApiConfig();
      golden["scheduleBuilderContent"] = Json::parse(s._buildScheduleBuilderContent());
      golden["scheduleBuilderContentForUlviCore"] = Json::parse(s._buildScheduleBuilderContentForUlviCore());
      const auto data = s._buildUpdateData(*channel);
      golden["updateData"] = data.toJson();
      if (core) {
        // A creation starts from an empty record with no id, an update from the held record and
        // the channel's id. The open API builder below takes the record by pointer, with null
        // standing for none.
        golden["sourceRecordCreated"] = s._buildUlviCoreSourceRecord(Json::object(), true, std::nullopt);
        golden["sourceRecordUpdated"] = s._buildUlviCoreSourceRecord(existing, false, channel->id());
        const Json body = data.toUlvicoreRequest().toJson();
        const Json test = s.buildUlviCoreTestRequestJson();
        golden["updateBody"] = withHourlyListNamed(body);
        golden["testRequest"] = withHourlyListNamed(test);
        // What the demonstration server decodes reads back as what was built.
        EXPECT_EQ(ulvicore::NotificationChannelModel::fromJson(body).toJson(), body);
        // The parsed request must write out the same JSON, so a key the reader drops or changes
        // fails the test without the golden file being involved.
        EXPECT_EQ(ulvicore::NotificationChannelCreateRequest::fromJson(test).toJson(), test);
      } else {
        golden["sourceRecordCreated"] = s._buildOpenApiSourceRecord(nullptr, true, std::nullopt);
        golden["sourceRecordUpdated"] = s._buildOpenApiSourceRecord(&existing, false, channel->oid());
        golden["updateBody"] = data.toOpenapiRequest().toJson();
      }
      expectGolden(std::string(core ? "core_" : "openapi_") + type, golden);
    }
  }
}

TEST_F(NotificationEditDialogStoreTest, OnlyOfferedKindsAreSent) {
  struct Case {
    bool core;
    std::string type;
    std::vector<int> events;
    std::vector<bool> sent;  // the eight switches
  };
  const std::vector<Case> cases{
      // A new call channel's preset 0..4: sensor up is not offered for calls.
      {true, "twilio_call", {0, 1, 2, 3, 4}, {true, true, true, true, false, false, false, false}},
      {true, "webhook", {4, 5, 6, 7}, {false, false, false, false, true, true, false, false}},
      {false, "twilio_call", {1, 2, 3}, {false, true, false, false, false, false, false, false}},
  };
  // The cases run with their own World, since the generation of the organization decides which
  // kinds are offered.
  for (const Case& c : cases) {
    World w;
    w.organization(c.core);
    NotificationEditDialogStore s(w.services());
    s.setChannelTypeIndex(c.type);
    s.setSelectedEvents(c.events);
    const auto data = s._buildUpdateData(*heldChannel(c.core));
    // The position in this list is the number of the kind, 0 for a fall up to 7 for a sensor
    // defect, so `sent` can be read next to `events`. With a core webhook 4 and 5 pass while 6 and
    // 7 are dropped; with an open API call only 1 of {1, 2, 3} passes.
    const std::vector<bool> sent{data.enableFallNotification,
                                 data.enableBedExitNotification,
                                 data.enableLongTermExitNotification,
                                 data.enableNoBedReturnNotification,
                                 data.enableSensorConnectionUpNotification,
                                 data.enableSensorConnectionDownNotification,
                                 data.enableSensorReorientationNotification,
                                 data.enableSensorDefectNotification};
    EXPECT_EQ(sent, c.sent) << c.type << c.core;
    EXPECT_EQ(s.selectedEvents().toVector(), c.events);  // the form keeps what was chosen
    if (c.core) {
      // The test request is built by a separate method, so kind 4 is checked there too: it must
      // filter the same way as the update data.
      EXPECT_EQ(s.buildUlviCoreTestRequestJson().at("EnableSensorConnectionUpNotification"), Json(c.sent[4]));
    }
  }
}

TEST_F(NotificationEditDialogStoreTest, ATypeWithoutACodeIsNeverSentAsACall) {
  world.organization(true);
  NotificationEditDialogStore s(world.services());
  // A type unknown to the code table. The two descriptions answer with an empty object and null,
  // so they give no sign of an error; the builders that need the numeric type throw instead of
  // falling back to some default.
  s.setChannelTypeIndex("fax");
  EXPECT_EQ(s._buildChannelDescription(), "{}");
  EXPECT_EQ(s._buildUlviCoreRecordDescription(), Json(nullptr));
  EXPECT_THROW(s.buildUlviCoreTestRequestJson(), ulvicore::ChannelTypeCodeError);
  EXPECT_THROW(s._buildUlviCoreSourceRecord(Json::object(), true, std::nullopt), ulvicore::ChannelTypeCodeError);
}

TEST_F(NotificationEditDialogStoreTest, NoSecretInTheLogsOrTheTextForms) {
  world.organization(true);
  for (const std::string auth : {"basicAuthentication", "bearerToken"}) {
    NotificationEditDialogStore s(world.services());
    threeCareUnits(s);
    Peer::load(s, [&] { fillForm(s, "webhook"); });
    // `fillForm` leaves the bearer token selected, so the switch to basic authentication comes
    // after the load and is a real change in that pass.
    s.setWebhookAuthType(auth);
    const auto channel = heldChannel(true);
    const auto data = s._buildUpdateData(*channel);
    Json record = s._buildUlviCoreSourceRecord(Json::object(), false, channel->id());
    // Adds secrets that the form does not produce, a header and a user password, so that masking
    // by key is tested on them both in the JSON and in its text form.
    record["HeadersContent"] = Json{{"Authorization", "Bearer header-s3cret"}};
    record["password"] = "user-s3cret";
    const std::string text = s.toString() + "\n" + data.toString() + "\n" + ulvi::maskChannelSecrets(record).dump() +
                             "\n" + ulvi::maskChannelSecretsInText(record.dump()) + "\n" + allLogs();
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << auth << "\n" << text;
    // Makes sure the password field is printed in masked form; a text that simply lacked the field
    // would pass the search above as well.
    EXPECT_NE(s.toString().find("webhookBasicPassword: ***"), std::string::npos);
  }
  // A message that only says the word keeps its text.
  EXPECT_EQ(ulvi::maskChannelSecretsInText("wrong password"), "wrong password");
}

// Opening a webhook or an alert-script channel logs its records (the USER category) without the webhook's body
// or the script's text: either may carry credentials of the system it reaches.
TEST_F(NotificationEditDialogStoreTest, OpeningAChannelLogsNeitherItsScriptNorItsBody) {
  world.organization(true);
  // The type number with the description it needs: 2 is read back as a webhook, 6 as an alert
  // script. Both descriptions carry the marker "s3cret" in the very text the log must leave out.
  const std::vector<std::pair<int, Json>> channels{
      {2, Json{{"Url", "https://hooks.example/in"}, {"Verb", "POST"}, {"Content", R"({"token":"body-s3cret"})"}}},
      {6, Json{{"script", "login('ops', 'script-s3cret')"}, {"allowAdminScriptEdit", true}}}};
  for (const auto& [type, description] : channels) {
    logger.clearLogHistory();
    NotificationEditDialogStore s(world.services());
    auto channel = std::make_shared<ulvi::ObservableNotificationChannel>();
    // The description is stored as a string inside the record, so its quotes are escaped once more
    // when the record is logged. Masking has to work on that nested text as well as on plain keys.
    channel->updateSourceDTONotificationChannel(kLogistic, Json{{"id", kCoreId},
                                                                {"apiSource", "ulvicore"},
                                                                {"label", "Hook"},
                                                                {"type", type},
                                                                {"enableFallNotification", true},
                                                                {"channelDescription", description.dump()}});
    // Goes through the store's real loading code, not through the test peer, because the log lines
    // in question are written there.
    s.initialize(channel);
    ASSERT_FALSE(s.loadFailed()) << type;
    // Masking may touch the log only: the form must still receive the full body or script, or
    // saving would overwrite it with the masked text.
    EXPECT_EQ(type == 2 ? s.webhookContent() : s.scriptContent(),
              type == 2 ? description["Content"].get<std::string>() : description["script"].get<std::string>());
    const std::string logs = allLogs();
    // Guards the search below, which an empty log would pass too.
    EXPECT_NE(logs.find("channelDescription"), std::string::npos) << "the record was not logged";
    EXPECT_EQ(logs.find("s3cret"), std::string::npos) << logs;
  }
  // Plain messages that say the words keep their text.
  EXPECT_EQ(ulvi::maskChannelSecretsInText("alert_script channel saved"), "alert_script channel saved");
  EXPECT_EQ(ulvi::maskChannelSecretsInText("Content-Type missing"), "Content-Type missing");
}

}  // namespace
}  // namespace tevra::admin::notifications

namespace tevra::admin::notifications {
namespace {

// A webhook is saved only with an address a server can be asked at and a body the server can read as JSON.
TEST(NotificationEditDialogWebhookChecks, URLsWithBlanksAndBodiesThatAreNoJSONAreRefusedWithTheirMessage) {
  using S = NotificationEditDialogStore;
  // An empty optional means there is no problem; otherwise the checks return the key of the
  // message to show.
  const std::optional<std::string> fine;
  // Blanks around the address are tolerated, while a blank inside it is refused below.
  EXPECT_EQ(S::webhookUrlProblem("  https://hooks.example.org/alert?x=1  "), fine);
  EXPECT_EQ(S::webhookUrlProblem("http://10.0.0.2:8080/hook"), fine);
  EXPECT_EQ(S::webhookUrlProblem("http://[fe80::1]/hook"), fine);
  // A blank inside the host also makes the address invalid, but the more specific message about
  // the blank comes first.
  EXPECT_EQ(S::webhookUrlProblem("http://hooks example org/alert"), "admin.notification.webhook_url_blank_error");
  EXPECT_EQ(S::webhookUrlProblem("https://hooks.example.org/a b"), "admin.notification.webhook_url_blank_error");
  EXPECT_EQ(S::webhookUrlProblem("ftp://hooks.example.org/"), "admin.notification.invalid_webhook_url_error");
  EXPECT_EQ(S::webhookUrlProblem("https://hooks_example!org/"), "admin.notification.invalid_webhook_url_error");
  EXPECT_EQ(S::webhookUrlProblem(""), "admin.notification.invalid_webhook_url_error");
  // The yes/no form must agree with `webhookUrlProblem` on the same address.
  EXPECT_FALSE(S::isValidWebhookUrl("http://hooks example org/alert"));

  // An empty body is allowed; the check applies to a body that has content.
  EXPECT_EQ(S::webhookBodyProblem(""), fine);
  // Placeholders inside quotes are ordinary string content, so the template is valid JSON before
  // anything is filled in.
  EXPECT_EQ(S::webhookBodyProblem(R"({"room": "{ROOM_LABEL}", "event": "{EVENT_TEXT} {ROOMSET_LABEL}"})"), fine);
  EXPECT_EQ(S::webhookBodyProblem(R"([1, {"org": "{ORGANIZATION_LABEL}"}])"), fine);
  EXPECT_EQ(S::webhookBodyProblem(R"({"room": {ROOM_LABEL}, )"), "admin.notification.invalid_webhook_body_error");
  // Without quotes the placeholder itself breaks the JSON. The template is judged as written, not
  // as it would read once a label has replaced the placeholder.
  EXPECT_EQ(S::webhookBodyProblem(R"({"room": {ROOM_LABEL}})"), "admin.notification.invalid_webhook_body_error");
  EXPECT_EQ(S::webhookBodyProblem(R"({"a": 1,})"), "admin.notification.invalid_webhook_body_error");
}

}  // namespace
}  // namespace tevra::admin::notifications
