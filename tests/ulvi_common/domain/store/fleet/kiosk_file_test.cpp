/*
 * Checks how the fleet store writes, merges and watches the file of visible roomsets on a Linux
 * kiosk. Some tests use the real file service in a temporary home, others the in-memory fake,
 * where the saved entries can be compared directly. Time moves by hand: a test changes something,
 * advances the scheduler by the observer delay or poll interval, and then looks at the file, the
 * selection and the log. The store is made before the roomsets, so that they carry a valid store
 * pointer.
 */
#include <gtest/gtest.h>

#include "fleet_fixture.h"
#include "tests/support/drive.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/domain/store/fleet/interfaces/open_api_fleet_syncer_status_interface.h"
#include "ulvi_common/domain/store/fleet/kiosk_roomset_config_service.h"

namespace ulvi::test {
namespace {

using base::json::Json;

// A Linux kiosk with only its kiosk account (organization "care") logged in.
struct KioskWorld : FleetWorld {
  // The base world is complete before care is built by its member initializer, and care exists
  // before this body logs the kiosk in.
  KioskWorld() : FleetWorld(/*linuxKiosk=*/true) { logInKiosk("care"); }
  // Must run before store(), which picks its kiosk file once. The home has to exist by then too,
  // so tests declare KioskHome first; it is then also destroyed last.
  void useRealFile() { kioskConfig = service = std::make_shared<KioskRoomsetConfigService>(scheduler); }
  // Makes the organization known before selecting it, then runs the work this queued. Delayed work
  // still needs wait().
  void open() {
    store().setOrganizationList({care});
    store().setCurrentOrganization(care);
    settle();
  }
  void wait(std::chrono::milliseconds d) {
    scheduler.advance(d);
    settle();
  }
  std::shared_ptr<ObservableOrganization> care = org("care");
  std::shared_ptr<KioskRoomsetConfigService> service;
};

// Keeps the file's own order, so the comparisons below also check the order in which entries are
// written.
std::vector<std::pair<std::string, bool>> labelsAndVisibility(const Json& file) {
  std::vector<std::pair<std::string, bool>> out;
  for (const auto& e : file["roomsets"]) out.emplace_back(e["label"].get<std::string>(), e["visible"].get<bool>());
  return out;
}

TEST(FleetStoreKioskFile, WithoutAFileEveryListableRoomsetIsWrittenVisibleUntilTheSourceIsReady) {
  KioskHome home;
  KioskWorld w;
  w.useRealFile();
  w.store();
  auto a = w.roomset(*w.care, "rsA", "A");
  w.roomset(*w.care, "rsB", "B");
  // A label with a leading underscore: this roomset is expected neither in the file nor in the
  // selection.
  w.roomset(*w.care, "rsT", "_tech");
  w.open();

  ASSERT_TRUE(home.exists());
  const auto file = home.read();
  EXPECT_EQ(file["organizationLabel"], "care");
  EXPECT_EQ(labelsAndVisibility(file), (std::vector<std::pair<std::string, bool>>{{"A", true}, {"B", true}}));
  EXPECT_EQ(file["roomsets"][0]["ulvicore_id"], "rsA");
  EXPECT_TRUE(w.store().kioskInitPhase());
  EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"A", "B"}));

  // A roomset arriving during the init phase rewrites the default, whatever was chosen; the core server is
  // the organization's truth here, so that rewrite ends the phase.
  w.store().unselectRoomset(a);
  w.settle();
  // Starts after the work above has settled, so the message found must come from the arrival of C.
  Capture capture;
  w.roomset(*w.care, "rsC", "C");
  // The store reacts to new roomsets after a delay; without advancing by it, the file would still
  // list just A and B.
  w.wait(FleetStore::kRoomsetsObserverDelay);
  EXPECT_TRUE(capture.has("🔄 FleetStore: roomSets changed during kiosk init phase, recalculating default config"));
  EXPECT_EQ(labelsAndVisibility(home.read()),
            (std::vector<std::pair<std::string, bool>>{{"A", true}, {"B", true}, {"C", true}}));
  EXPECT_FALSE(w.store().kioskInitPhase());
}

TEST(FleetStoreKioskFile, MergeCarriesMigratedVisibilityAndHidesLaterAndVanishedRoomsets) {
  KioskWorld w;
  w.store();
  w.open();
  // The moment the file was first made. The roomsets below lie one microsecond to either side,
  // which pins down the comparison exactly.
  const wire::DateTime configured{.micros = 1'700'000'000'000'000, .utc = false};
  auto core = [&](const std::string& oid, const std::string& label, std::optional<std::string> migrationId,
                  std::optional<wire::DateTime> createdAt) {
    auto rs = w.roomset(*w.care, oid, label);
    // Replaces the record that roomset() served with one carrying the creation time and migration
    // id that the merge looks at.
    rs->SourceDTO_Roomset().set(
        kLogistic, ulvicore::Roomset{.createdAt = createdAt, .label = label, .migrationId = migrationId, .oid = oid});
  };
  core("c1", "Migrated", "open-7", std::nullopt);
  core("c2", "Late", std::nullopt, wire::DateTime{configured.micros + 1, false});
  core("c3", "Early", std::nullopt, wire::DateTime{configured.micros - 1, false});
  core("c4", "Undated", std::nullopt, std::nullopt);
  // Set after open(), because a save made while opening would overwrite the fake's map and
  // roomsets.
  w.kioskFile->createdAt = configured;
  w.kioskFile->map = {{"open-7", false}, {"gone", true}};
  w.kioskFile->roomsets = {{KioskRoomsetConfig{"open-7", std::nullopt, "Migrated", false},
                            KioskRoomsetConfig{"gone", std::nullopt, "Gone", true},
                            KioskRoomsetConfig{std::nullopt, std::nullopt, "Nameless", true}}};
  // Drops saves from the steps above, so the single one expected below belongs to the driven call.
  w.kioskFile->saves.clear();

  tevra::test::drive(w.scheduler, FleetStoreTestPeer::saveToKioskConfigFile(w.store(), /*currentCache=*/false));
  ASSERT_EQ(w.kioskFile->saves.size(), 1u);
  // c1 takes false from open-7, its migration id. c2 is one microsecond newer than the file and
  // gets hidden, while c3, one older, and the undated c4 are visible. "gone" matches no roomset
  // any more: it is kept but turned from true to false. The entry without ids is dropped.
  EXPECT_EQ(w.kioskFile->saves[0].second, (std::vector<KioskRoomsetConfig>{{"open-7", "c1", "Migrated", false},
                                                                           {std::nullopt, "c2", "Late", false},
                                                                           {std::nullopt, "c3", "Early", true},
                                                                           {std::nullopt, "c4", "Undated", true},
                                                                           {"gone", std::nullopt, "Gone", false}}));
}

TEST(FleetStoreKioskFile, CurrentCacheStateFallsBackToTheFileThenToHidden) {
  KioskWorld w;
  w.store();
  w.roomset(*w.care, "rsA", "A");
  w.roomset(*w.care, "rsB", "B");
  w.roomset(*w.care, "rsC", "C");
  w.open();
  // Three cases, one for each roomset: A is in the cache as false, B is missing there but true in
  // the file, and C is in neither and becomes hidden. This gives false, true, false.
  FleetStoreTestPeer::setCache(w.store(), std::map<std::string, bool>{{"rsA", false}});
  w.kioskFile->map = {{"rsB", true}};
  w.kioskFile->saves.clear();
  tevra::test::drive(w.scheduler, FleetStoreTestPeer::saveToKioskConfigFile(w.store(), /*currentCache=*/true));
  ASSERT_EQ(w.kioskFile->saves.size(), 1u);
  std::vector<bool> visible;
  for (const auto& e : w.kioskFile->saves[0].second) visible.push_back(e.visible);
  EXPECT_EQ(visible, (std::vector<bool>{false, true, false}));
}

TEST(FleetStoreKioskFile, WatcherDeletesAFileOfAnotherOrganizationAndKeepsTheSelection) {
  KioskHome home;
  home.write({{"organizationLabel", "care"},
              {"roomsets", Json::array({Json{{"ulvicore_id", "rsA"}, {"label", "A"}, {"visible", true}},
                                        Json{{"ulvicore_id", "rsB"}, {"label", "B"}, {"visible", false}}})}});
  KioskWorld w;
  w.useRealFile();
  w.store();
  w.roomset(*w.care, "rsA", "A");
  w.roomset(*w.care, "rsB", "B");
  w.open();
  // A file of the kiosk's own organization was found, so no default is written and the init phase
  // does not start.
  ASSERT_FALSE(w.store().kioskInitPhase());
  EXPECT_EQ(w.selectedLabels(), std::vector<std::string>{"A"});

  auto other = home.read();
  other["organizationLabel"] = "other";
  // Makes B visible as well, so the selection would change to A and B if the foreign file were
  // applied before its deletion.
  other["roomsets"][1]["visible"] = true;
  const auto before = std::filesystem::last_write_time(home.file());
  home.write(other);
  // Pushes the modification time two seconds past the first write. Both writes may happen within
  // one tick of a coarse file clock and would then look unchanged to a check of that time.
  std::filesystem::last_write_time(home.file(), before + std::chrono::seconds(2));
  Capture capture;
  w.wait(KioskRoomsetConfigService::kPollInterval);
  EXPECT_TRUE(capture.has("✅ FleetStore: Obsolete JSON deleted"));
  EXPECT_FALSE(home.exists());
  EXPECT_EQ(w.selectedLabels(), std::vector<std::string>{"A"});
}

// Lets the test decide when the open API syncer counts as loaded.
struct SyncerStatus : OpenApiFleetSyncerStatusInterface {
  bool initialized = false;
  bool isOpenApiFleetSyncerInitialized() const override { return initialized; }
};

TEST(FleetStoreKioskFile, InitPhaseOfAnOpenApiOrganizationEndsWhenItsFleetSyncerHasLoaded) {
  KioskWorld w;
  // An organization still served by the open API.
  w.care->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = false});
  // Builds by hand what roomset() does for core data: a record under the open API key, an entry in
  // the organization's list and its reference. The oid also serves as label.
  auto openRoomset = [&](const std::string& oid) {
    auto rs = std::make_shared<ObservableRoomset>(w.store_);
    rs->setOid(oid);
    rs->setOrganizationLabel("care");
    rs->SourceDTO_Roomset().set(kOpen, openapi::PutRoomsetCreateRequest{.oid = oid, .label = oid});
    w.care->dtoRoomsets().push_back(rs);
    w.care->SourceDTO_RoomsetRefs().update(kOpen, [&](auto& refs) { refs.push_back(oid); });
  };
  auto status = std::make_shared<SyncerStatus>();
  w.locator.registerSingleton<OpenApiFleetSyncerStatusInterface>(status);
  w.store();
  openRoomset("A");
  w.open();
  ASSERT_FALSE(w.care->isUlviCore());
  ASSERT_TRUE(w.store().kioskInitPhase());

  openRoomset("B");
  w.wait(FleetStore::kRoomsetsObserverDelay);
  EXPECT_TRUE(w.store().kioskInitPhase());
  // An assertion rather than an expectation, since back() on an empty list is undefined.
  ASSERT_FALSE(w.kioskFile->saves.empty());
  EXPECT_EQ(w.kioskFile->saves.back().second.size(), 2u);

  // The flag alone is not shown to end the phase: the arrival of C triggers the next
  // recalculation, which saves all three roomsets and then finds the syncer loaded.
  status->initialized = true;
  openRoomset("C");
  w.wait(FleetStore::kRoomsetsObserverDelay);
  EXPECT_FALSE(w.store().kioskInitPhase());
  EXPECT_EQ(w.kioskFile->saves.back().second.size(), 3u);
}

TEST(FleetStoreKioskFile, WatcherIgnoresTheFileWhileStaffIsLoggedIn) {
  KioskWorld w;
  w.store();
  // The kiosk account stays logged in beside this user; a single entry in the users map is enough
  // to leave kiosk-only mode.
  w.logIn({{"oid", "n"}, {"role", 2}, {"organizationLabel", "care"}});
  w.settle();
  Capture capture;
  // The label is set before the change is announced, so the watcher would see a foreign file, the
  // case that led to deletion in the earlier watcher test. Here the count of deletes must stay 0.
  w.kioskFile->label = "other";
  w.kioskFile->changes.add({});
  w.settle();
  EXPECT_TRUE(capture.has("⏭️ FleetStore: NOT in kiosk-only mode (User logged in), ignoring JSON changes"));
  EXPECT_EQ(w.kioskFile->deletes, 0);
}

}  // namespace
}  // namespace ulvi::test
