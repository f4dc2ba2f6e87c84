/*
 * Checks how an organization decides whether it is migrated and which server instance serves it,
 * and what follows for its roomsets and rooms. ERP records, a source hint and the readiness of the
 * open roomsets feed that decision. The serving URL then selects the records and reference lists
 * behind the roomset and room views, and the rights of the current user narrow them further. Tests
 * write to the source maps and the fakes and read the derived getters, in places inside a reaction
 * to count evaluations. A ModelWorld has to exist first, because the records find the stores
 * through its locator.
 */
#include <gtest/gtest.h>

#include "base/rx/reaction.h"
#include "model_fakes.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {
namespace {

// Adds a roomset known only to the open API, in the three places the views look at: its own
// record, the organization's roomsets and the reference list of that instance. The ready flag is
// what the last step of the migration ladder reads.
std::shared_ptr<ObservableRoomset> openRoomset(ObservableOrganization& org, const std::string& oid, bool ready) {
  auto rs = std::make_shared<ObservableRoomset>();
  rs->setOid(oid);
  rs->SourceDTO_Roomset().set(kOpen,
                              openapi::PutRoomsetCreateRequest{.oid = oid, .label = oid, .isReadyForMigration = ready});
  org.dtoRoomsets().push_back(rs);
  org.SourceDTO_RoomsetRefs().update(kOpen, [&](auto& refs) { refs.push_back(oid); });
  return rs;
}

struct MigrationCase {
  const char* name{};
  // An empty list means no ERP record at all, while an entry without a value means a record that
  // lacks the mark. The two take different paths through the ladder.
  std::vector<std::pair<std::string, std::optional<bool>>> erp{};  // key, readyToMigrate
  bool preview = false;
  std::optional<std::string> hint{};
  std::vector<bool> openRoomsetsReady{};
  // Chooses between the broker and the logistic URL when a hint alone says that the organization
  // is migrated.
  bool usesBroker = false;
  bool migrated{};
  // Stays empty when the organization counts as migrated but nothing tells which instance serves
  // it.
  std::optional<std::string> url{};
};

TEST(ObservableOrganizationMigration, LadderDecidesServerAndInstance) {
  // The steps run from strongest to weakest. An ERP record settles the matter, the broker's before
  // the logistic one, and preview can only force a record that exists. Next comes the hint, and
  // even "openapi" or "unknown" ends the search there, so ready roomsets no longer count. Only
  // without either do the open roomsets decide, and then all of them must be ready.
  const std::vector<MigrationCase> cases = {
      {.name = "logistic ERP ready", .erp = {{kLogistic, true}}, .migrated = true, .url = kLogistic},
      {.name = "broker not ready decides over logistic ready",
       .erp = {{kLogistic, true}, {kBroker, false}},
       .migrated = false,
       .url = kOpen},
      {.name = "both ready: broker serves",
       .erp = {{kLogistic, true}, {kBroker, true}},
       .migrated = true,
       .url = kBroker},
      {.name = "ERP under an unknown key",
       .erp = {{"https://other.test", true}},
       .migrated = true,
       .url = "https://other.test"},
      {.name = "ERP without mark", .erp = {{kLogistic, std::nullopt}}, .migrated = false, .url = kOpen},
      {.name = "preview forces an unready ERP",
       .erp = {{kLogistic, false}},
       .preview = true,
       .migrated = true,
       .url = kLogistic},
      {.name = "preview without ERP does nothing", .preview = true, .migrated = false, .url = kOpen},
      {.name = "hint ignored once ERP is known",
       .erp = {{kLogistic, false}},
       .hint = "ulvicore",
       .migrated = false,
       .url = kOpen},
      {.name = "hint pending, broker edition",
       .hint = "ulvicore-pending",
       .usesBroker = true,
       .migrated = true,
       .url = kBroker},
      {.name = "hint core, logistic edition", .hint = "ulvicore", .migrated = true, .url = kLogistic},
      {.name = "hint openapi", .hint = "openapi", .openRoomsetsReady = {true}, .migrated = false, .url = kOpen},
      {.name = "hint unknown", .hint = "unknown", .openRoomsetsReady = {true}, .migrated = false, .url = kOpen},
      {.name = "all open roomsets ready: no URL known",
       .openRoomsetsReady = {true, true, true},
       .migrated = true,
       .url = std::nullopt},
      {.name = "one open roomset not ready", .openRoomsetsReady = {true, false, true}, .migrated = false, .url = kOpen},
      {.name = "nothing at all", .migrated = false, .url = kOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case sets the key override again and clears it at the end, so a broker
    // edition does not carry over to the next case.
    ModelWorld world(c.usesBroker);
    world.fleet->preview.set(c.preview);
    // Without a hint the label is left out of the map, so the store answers with no value instead
    // of an empty text.
    if (c.hint) world.fleet->sources["org"] = *c.hint;
    ObservableOrganization org;
    org.setOrganizationLabel("org");
    for (const auto& [key, ready] : c.erp)
      org.SourceDTO_ErpData().set(key, ulvicore::Organization{.readyToMigrate = ready});
    for (std::size_t i = 0; i < c.openRoomsetsReady.size(); ++i)
      openRoomset(org, "rs" + std::to_string(i), c.openRoomsetsReady[i]);
    EXPECT_EQ(org.orgIsMigrated(), c.migrated);
    EXPECT_EQ(org.api(), c.migrated ? ApiType::ulvicore : ApiType::openAPI);
    // The API type is known in each case, also where the URL is not, so it can be dereferenced
    // here.
    EXPECT_EQ(org.apiInstanceType(), *org.api());
    EXPECT_EQ(org.apiInstanceUrl(), c.url);
  }
}

TEST(ObservableOrganizationMigration, PreviewLogsAtEachEvaluation) {
  ModelWorld world;
  Logger logger;
  logger.setCategoryStatus("USER", true);
  // Returns the logger it replaces. That one must be put back before the local logger goes out of
  // scope, or the process would keep a pointer to a destroyed object.
  Logger* previous = Logger::setInstance(&logger);
  world.fleet->preview.set(true);
  ObservableOrganization org;
  org.setOrganizationLabel("Home");
  // The record is marked unready, so a true result can only come from the preview mode.
  org.SourceDTO_ErpData().set(kBroker, ulvicore::Organization{.readyToMigrate = false});
  EXPECT_TRUE(org.orgIsMigrated());
  EXPECT_TRUE(org.orgIsMigrated());  // unobserved: evaluated again
  int lines = 0;
  for (const auto& e : logger.logHistory())
    if (e.message == "🔍 ULVICore Preview Mode: Forcing orgIsMigrated=true for Home") ++lines;
  EXPECT_EQ(lines, 2);
  Logger::setInstance(previous);
}

TEST(ObservableOrganizationMigration, UntrackedInputsTakeEffectAtTheNextTrackedChange) {
  ModelWorld world;
  ObservableOrganization org;
  org.setOrganizationLabel("org");
  org.SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = false});
  std::vector<bool> seen;
  // Records false at once, since the ERP record is not ready and the preview is still off.
  auto watch = base::rx::autorun([&] { seen.push_back(org.orgIsMigrated()); });

  world.fleet->preview.set(true);  // untracked: nothing happens yet
  EXPECT_EQ(seen, std::vector<bool>{false});
  // The record is still not ready; the partner name is there to make it differ from the old one.
  // The write causes a new evaluation, which then reads the preview flag as on.
  org.SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.erpPartnerName = "x", .readyToMigrate = false});
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));

  // The same for a source hint, which only counts while no ERP record is known.
  ObservableOrganization fresh;
  // The preview is still on in this world, but without an ERP record it has no effect, so the
  // first value is false.
  fresh.setOrganizationLabel("a");
  std::vector<bool> freshSeen;
  auto watchFresh = base::rx::autorun([&] { freshSeen.push_back(fresh.orgIsMigrated()); });
  world.fleet->sources["a"] = "ulvicore";
  EXPECT_EQ(freshSeen, std::vector<bool>{false});
  // An unready roomset would give false by itself, so the recorded true shows that the new
  // evaluation read the hint before reaching this step.
  openRoomset(fresh, "rs", false);  // a tracked input of the ladder's last step
  EXPECT_EQ(freshSeen, (std::vector<bool>{false, true}));
}

// ---- roomsets and rooms ----

struct RoomsetWorld : ModelWorld {
  RoomsetWorld() : ModelWorld(false) {
    org->setOrganizationLabel("org");
    fleet->orgs.push_back(org);
    // Served by the logistic instance.
    org->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
  }
  // With referenced set to false the roomset is still added to the organization but left out of
  // the instance's reference list, which gives a roomset that the views must not show.
  std::shared_ptr<ObservableRoomset> coreRoomset(const std::string& oid, std::optional<std::string> label,
                                                 bool referenced = true) {
    auto rs = std::make_shared<ObservableRoomset>();
    rs->setOid(oid);
    rs->setOrganizationLabel("org");
    rs->SourceDTO_Roomset().set(kLogistic, ulvicore::Roomset{.label = label, .oid = oid});
    org->dtoRoomsets().push_back(rs);
    if (referenced) org->SourceDTO_RoomsetRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
    return rs;
  }
  std::vector<std::string> visible() {
    std::vector<std::string> out;
    // Kept in a variable because the list must live for the whole loop; in a range-for, a
    // temporary pointer could be gone after peek returns. peek reads without tracking, so the loop
    // itself adds no dependency on the list's contents.
    const auto list = org->roomSets();
    for (const auto& rs : list->peek()) out.push_back(rs->oid());
    return out;
  }
  // Initialized after the ModelWorld base and before the constructor body, so the locator is in
  // place when the organization is created.
  std::shared_ptr<ObservableOrganization> org = std::make_shared<ObservableOrganization>();
};

TEST(ObservableOrganizationRoomsets, ServingInstanceLabelsAndRights) {
  RoomsetWorld w;
  w.coreRoomset("a", "Alpha");
  w.coreRoomset("hidden", "_spare");
  w.coreRoomset("nolabel", std::nullopt);
  w.coreRoomset("unreferenced", "Lost", false);
  auto other = w.coreRoomset("openonly", "Open");
  // The record under the serving key is swapped for one of the open API type. The key still
  // matches, so only the type of the record can keep this roomset out.
  other->SourceDTO_Roomset().erase(kLogistic);
  other->SourceDTO_Roomset().set(kLogistic, openapi::PutRoomsetCreateRequest{.oid = "openonly", .label = "Open"});
  // A roomset from a live update holds a core creation record: still a core roomset.
  auto live = w.coreRoomset("live", "Live");
  live->SourceDTO_Roomset().set(kLogistic, ulvicore::PutRoomsetCreateRequest{.label = "Live", .oid = "live"});

  EXPECT_TRUE(w.visible().empty());  // nobody logged in
  // Role 5 passes the rights check for everything, so whatever is still missing was removed by the
  // organization itself.
  w.userStore->users.set(kLogistic, w.user(5, {}));
  EXPECT_EQ(w.visible(), (std::vector<std::string>{"a", "live"}));
  std::vector<std::string> admin;
  const auto adminList = w.org->adminRoomsets();
  for (const auto& rs : adminList->peek()) admin.push_back(rs->oid());
  // The administrator's list also shows roomsets with a leading underscore or without a label, but
  // the unreferenced one and the one with an open API record stay out here too.
  EXPECT_EQ(admin, (std::vector<std::string>{"a", "hidden", "nolabel", "live"}));
  // Now the rights narrow the list: of "a" and "live", only the oid named by this user is left.
  w.userStore->users.set(kLogistic, w.user(2, {"live"}));
  EXPECT_EQ(w.visible(), (std::vector<std::string>{"live"}));
}

TEST(ObservableOrganizationRoomsets, KioskSessionAndNurseChooseTheUserOncePerChange) {
  RoomsetWorld w;
  w.coreRoomset("a", "A");
  w.coreRoomset("b", "B");
  w.userStore->kiosk.set(w.user(0, {"a"}));
  std::vector<std::vector<std::string>> fired;
  // The effect runs when roomSets returns a different list, not on each evaluation, so the number
  // of entries tells how often the views were really replaced. The immediate first run accounts
  // for one entry.
  auto watch =
      base::rx::reaction([&] { return w.org->roomSets(); },
                         [&](const RoomsetListPtr&) { fired.push_back(w.visible()); }, {.fireImmediately = true});
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired.back(), std::vector<std::string>{"a"});  // the kiosk decides

  w.userStore->users.set(kLogistic, w.user(0, {"b"}));  // a role-0 login: still the kiosk's rights
  // Had the rights of this login counted, the effect would have fired with "b".
  EXPECT_EQ(fired.size(), 1u);
  w.userStore->users.set(kLogistic, w.user(2, {"b"}));  // a nurse logs in on the kiosk
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired.back(), std::vector<std::string>{"b"});
  w.userStore->users.erase(kLogistic);  // the nurse logs out
  // Removing the login brings back the kiosk's rights in a single step, with no empty list in
  // between.
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired.back(), std::vector<std::string>{"a"});
}

TEST(ObservableOrganizationRoomsets, AccessCheckFailureIsLoggedAndEmpty) {
  RoomsetWorld w;
  w.coreRoomset("a", "A");
  w.userStore->users.set(kLogistic, w.user(2, {"a"}));
  // This locator has the two stores but no access-rights service, so the failure arises inside the
  // filtering and not before it.
  di::ServiceLocator bare;
  bare.registerSingleton<UserStoreInterface>(w.userStore);
  bare.registerSingleton<FleetStoreInterface>(w.fleet);
  // Hides the world's locator until the end of the test and is destroyed before the locator it
  // refers to.
  di::ScopedServiceLocator scope(bare);
  Logger logger;
  logger.setCategoryStatus("USER", true);
  Logger* previous = Logger::setInstance(&logger);
  // The failure ends in an empty list instead of an exception, so no roomset is shown unchecked.
  EXPECT_TRUE(w.visible().empty());
  ASSERT_FALSE(logger.logHistory().empty());
  EXPECT_TRUE(logger.logHistory().back().message.starts_with("❌ Error filtering roomsets by permissions: "));
  Logger::setInstance(previous);
}

TEST(ObservableOrganizationRooms, ServingInstanceRoomsByOidOrMigrationId) {
  RoomsetWorld w;
  // Adds a room with one record under the given key. The oid and the migration id are the two
  // names by which a reference list can mean it.
  auto room = [&](const std::string& oid, std::optional<std::string> migrationId, const std::string& key) {
    auto r = std::make_shared<ObservableRoom>();
    r->setOid(oid);
    r->SourceDTO_Rooms().set(key, ulvicore::Room{.migrationId = migrationId, .oid = oid});
    w.org->allRooms().push_back(r);
    return r;
  };
  room("r1", std::nullopt, kLogistic);
  // The reference list below names this room only by its migration id, so it is found through its
  // record and not through its oid.
  room("r2", "open-r2", kLogistic);
  room("r3", "open-r3", kLogistic);  // listed both ways: once
  room("r4", std::nullopt, kOpen);   // referenced, but no record of the serving instance
  w.org->SourceDTO_RoomRefs().set(kLogistic, {"r1", "open-r2", "r3", "open-r3", "r4"});
  std::vector<std::string> oids;
  for (const auto& r : w.org->rooms()) oids.push_back(*r->oid());
  EXPECT_EQ(oids, (std::vector<std::string>{"r1", "r2", "r3"}));

  // Without a serving URL there are no rooms and no roomsets.
  w.org->SourceDTO_ErpData().clear();
  // With the ERP records gone the ladder falls through to the open roomsets. This single ready one
  // makes the organization migrated, but nothing names an instance, so the URL is absent.
  openRoomset(*w.org, "o1", true);
  EXPECT_EQ(w.org->apiInstanceUrl(), std::nullopt);
  EXPECT_TRUE(w.org->rooms().empty());
  EXPECT_TRUE(w.org->roomSets()->peek().empty());
}

// The rooms views match every room against reference lists; a live change of a room's record must not make
// them rescan, unless it changes what the lists can name (the migration id).
TEST(ObservableOrganizationRooms, MatchingDependsOnTheIdsNotTheWholeRecord) {
  RoomsetWorld w;
  auto r = std::make_shared<ObservableRoom>();
  r->setOid("r1");
  r->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.label = "One", .oid = "r1"});
  // Names the room by its migration id only. The first record has none, so the match starts out
  // false.
  const std::vector<std::string> refs{"open-r1"};
  int runs = 0;
  // Counts its own evaluations. It may depend on the presence of the key and on the ids of the
  // room, but not on the rest of the record.
  base::rx::Computed<bool> listed([&] {
    ++runs;
    return r->SourceDTO_Rooms().hasKey(kLogistic) && r->matchesRefs(refs);
  });
  std::vector<bool> seen;
  auto d = base::rx::autorun([&] { seen.push_back(listed.get()); });
  r->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.label = "Renamed", .oid = "r1"});
  // Only the label changed, so the count stays at the first evaluation.
  EXPECT_EQ(runs, 1);
  r->SourceDTO_Rooms().set(kOpen, ulvicore::Room{.migrationId = "open-r1", .oid = "r1"});  // another server's record
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  r->SourceDTO_Rooms().set(kOpen, ulvicore::Room{.label = "Again", .migrationId = "open-r1", .oid = "r1"});
  // The second evaluation came from the migration id appearing. Writing the same id with another
  // label adds none.
  EXPECT_EQ(runs, 2);
}

TEST(ObservableOrganizationErp, CustomerNameWalkStopsAtTheReadyRecord) {
  ModelWorld world;
  ObservableOrganization org;
  EXPECT_FALSE(org.isUlviCore());
  EXPECT_EQ(org.erpCustomerName(), std::nullopt);
  org.SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.erpPartnerName = "First", .readyToMigrate = false});
  org.SourceDTO_ErpData().set(kBroker, ulvicore::Organization{.readyToMigrate = true});
  // The walk ends at the broker's record because it is ready, although that record has no name;
  // the name in the logistic record is not used as a substitute.
  EXPECT_EQ(org.erpCustomerName(), std::nullopt);
  EXPECT_TRUE(org.isUlviCore());
  org.SourceDTO_ErpData().set(kBroker, ulvicore::Organization{.readyToMigrate = false});
  // With no ready record left, the walk goes on until it finds a name.
  EXPECT_EQ(org.erpCustomerName(), "First");
  // This getter and erpData pick different records from the same map: here it is the logistic one,
  // below the broker's.
  EXPECT_EQ(org.OrganizationData()->erpPartnerName, "First");
  EXPECT_EQ(org.erpData()->erpPartnerName, std::nullopt);  // the broker's record is preferred
}

TEST(ObservableOrganizationRoomsets, SortedByLabelIgnoringCaseAndRoomsOfTheVisibleRoomsets) {
  RoomsetWorld w;
  // Added as b, A, c, so the order expected below can only come from sorting.
  auto b = w.coreRoomset("b", "b");
  auto a = w.coreRoomset("a", "A");
  auto c = w.coreRoomset("c", "c");
  auto hidden = w.coreRoomset("h", "_h");
  w.userStore->users.set(kLogistic, w.user(5, {}));
  std::vector<std::string> sorted;
  for (const auto& rs : w.org->roomSetsSorted()) sorted.push_back(*rs->label());
  EXPECT_EQ(sorted, (std::vector<std::string>{"A", "b", "c"}));

  // Adds a room with a record of the serving instance. Whether it is listed then depends only on
  // the roomsets that refer to it.
  auto room = [&](const std::string& oid, std::optional<std::string> migrationId) {
    auto r = std::make_shared<ObservableRoom>();
    r->setOid(oid);
    r->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.migrationId = migrationId, .oid = oid});
    w.org->allRooms().push_back(r);
  };
  room("r1", std::nullopt);
  room("r2", "open-r2");
  room("r3", std::nullopt);
  // This roomset was added first, so its r1 and r2 come before the r1 of the next one. The second
  // room is again named by its migration id.
  b->SourceDTO_RoomRefs().set(kLogistic, {"r1", "open-r2"});
  a->SourceDTO_RoomRefs().set(kLogistic, {"r1"});
  a->SourceDTO_RoomRefs().set(kOpen, {"r3"});  // another instance's list does not count
  // The only reference to r3 under the serving key, held by a roomset that is not visible. If r3
  // turned up, rooms of hidden roomsets would be leaking into the list.
  hidden->SourceDTO_RoomRefs().set(kLogistic, {"r3"});
  auto oids = [&] {
    std::vector<std::string> out;
    for (const auto& r : w.org->unfilteredRooms()) out.push_back(*r->oid());
    return out;
  };
  // Roomset after roomset in the order of roomSets; a room of two roomsets comes twice.
  EXPECT_EQ(oids(), (std::vector<std::string>{"r1", "r2", "r1"}));
  // Rights to a alone leave that roomset's single room, so the duplicate and r2 disappear
  // together.
  w.userStore->users.set(kLogistic, w.user(2, {"a"}));
  EXPECT_EQ(oids(), (std::vector<std::string>{"r1"}));

  // Without a serving URL nothing is listed.
  w.org->SourceDTO_ErpData().clear();
  // One ready open roomset makes the organization migrated again without a known instance; the
  // core roomsets added above do not supply one.
  openRoomset(*w.org, "o1", true);
  EXPECT_EQ(w.org->apiInstanceUrl(), std::nullopt);
  EXPECT_TRUE(w.org->unfilteredRooms().empty());
  EXPECT_TRUE(w.org->roomSetsSorted().empty());
}

TEST(ObservableOrganizationErp, OnboardingProjectOverrideWinsUntilCleared) {
  ModelWorld world;
  ObservableOrganization org;
  EXPECT_EQ(org.onboardingProject(), std::nullopt);
  org.SourceDTO_ErpData().set(
      kLogistic,
      ulvicore::Organization{.onboardingProject = ulvicore::OnboardingProjectDto{.organizationLabel = "erp"}});
  std::vector<std::optional<std::string>> seen;
  // Records the label of the project on each change, or no value when there is no project. The ERP
  // project is already set, so the first entry is "erp".
  auto watch = base::rx::autorun([&] {
    auto p = org.onboardingProject();
    seen.push_back(p ? p->organizationLabel : std::nullopt);
  });
  org.setOnboardingProjectOverride(ulvicore::OnboardingProjectDto{.organizationLabel = "local"});
  // An absent override means falling back to the ERP project, not having no project.
  org.setOnboardingProjectOverride(std::nullopt);
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"erp", "local", "erp"}));
}

TEST(ObservableOrganizationErp, InactivityLogoutIsAtLeastAMinute) {
  using std::chrono::seconds;
  // Absent, zero and negative values mean no override. Positive values below a minute are raised
  // to 60 seconds, so 1 and 30 both give 60, and from 60 on the value is kept.
  const std::vector<std::pair<std::optional<std::int64_t>, std::optional<seconds>>> cases = {
      {std::nullopt, std::nullopt},
      {0, std::nullopt},
      {-5, std::nullopt},
      {1, seconds(60)},
      {30, seconds(60)},
      {60, seconds(60)},
      {900, seconds(900)},
  };
  for (const auto& [in, out] : cases) {
    // The trace needs a plain number, so -999 is printed for an absent input.
    SCOPED_TRACE(in.value_or(-999));
    EXPECT_EQ(ObservableOrganization::inactivityLogoutFor(in), out);
  }
  ModelWorld world;
  ObservableOrganization org;
  const ulvicore::OrganizationSettings settings{.inactivityLogoutSeconds = 30};
  // The setting is present, but the record is not ready, so the organization is not served by the
  // core and the setting has no effect.
  org.SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = false, .licencing = settings});
  EXPECT_EQ(org.inactivityLogoutOverride(), std::nullopt);  // served by the open API
  org.SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true, .licencing = settings});
  EXPECT_EQ(org.apiInstanceType(), ApiType::ulvicore);
  // The same 30 seconds now count and are raised to the minimum of a minute.
  EXPECT_EQ(org.inactivityLogoutOverride(), seconds(60));
  // Replaces the whole record, so the licensing settings go with it and no override is left.
  org.SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
  EXPECT_EQ(org.inactivityLogoutOverride(), std::nullopt);
}

TEST(ObservableOrganizationText, OneLinePerFieldAndValue) {
  ModelWorld world;
  ObservableOrganization org;
  org.setOrganizationLabel("Home");
  const std::string text = org.toString();
  // An unset oid prints as empty text and an empty map as a pair of brackets, whereas an absent
  // optional prints as null.
  EXPECT_TRUE(text.starts_with("organizationLabel: Home,\noid: ,\nSourceDTO_Organization: [],\n")) << text;
  // There is no record or hint at all, so the organization falls back to the open API and its URL.
  EXPECT_NE(text.find(",\napiInstanceUrl: https://open.test,\napiInstanceType: ApiType.openAPI,\n"), std::string::npos)
      << text;
  // The last line has neither comma nor line break, so a field added after it fails this check.
  EXPECT_TRUE(text.ends_with(",\ninactivityLogoutOverride: null")) << text;

  ObservableRoomset rs;
  rs.setOid("r");
  const std::string rsText = rs.toString();
  EXPECT_TRUE(rsText.starts_with("oid: r,\norganizationLabel: null,\ndtoRooms: [],\n")) << rsText;
  // Without any server record both fields print a fixed fallback text, even though the roomset's
  // own oid is set to "r".
  EXPECT_NE(rsText.find(",\nlabel: wtf,\nroomsetOid: wtf,\n"), std::string::npos) << rsText;
  EXPECT_TRUE(rsText.ends_with(",\ngetAuthorizedUserId: []")) << rsText;
}

}  // namespace
}  // namespace ulvi::test
