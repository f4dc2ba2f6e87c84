// The setup screen's rules over a fixture organization, and its writes and the dashboard's redeploy against a
// loopback broker.
#include "tevra/presentation/features/admin/sotra/setup/model/setup_screen_model.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "tests/ulvi_common/presentation/common/sotra/sotra_fixture.h"
#include "tevra/presentation/features/admin/sotra/dashboard/model/live_dashboard_state.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project_store.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace tevra::admin::sotra::setup {
namespace {

using tevra::test::Reply;
using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;

// The defaults describe a sensor with nothing left to do, so a test spells out only what differs:
// {"Zinnia", true, true, false} is online and oriented but not calibrated.
struct SensorSpec {
  std::string label;
  bool online = true;
  bool oriented = true;
  bool calibrated = true;
};

// Builds rooms and configuration statuses in memory for the rule tests; the classes derived from
// it add a complete organization or a store talking to the loopback broker.
class SetupModelTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  // Puts a room into the roomset, then rewrites its core record with the details the setup rules
  // read. The returned room lets a test change the record again later.
  RoomPtr sensor(const std::shared_ptr<ulvi::ObservableRoomset>& rs, const std::string& oid, const SensorSpec& s) {
    auto room = roomIn(org, rs, oid);
    // This is a copy, so none of the edits below reach the room until set() stores the record
    // again. std::get throws if the record is of another type.
    ulvicore::Room r = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
    r.label = s.label;
    // The host name follows from the oid: "r-9" gets "kvo-r-9". A test that gives this same text
    // as the label makes a sensor that nobody has named yet.
    r.externalID = "kvo-" + oid;
    r.sensor = ulvicore::RoomSensor{};
    // Offline is written as -1, not 0.
    r.sensor->isOnline = s.online ? 1 : -1;
    // Orientation and calibration are told by the presence of a date, so an undone step leaves its
    // field unset.
    if (s.oriented) r.lastOrientedDate = ulvi::wire::parseDateTime("2026-01-01T00:00:00Z");
    if (s.calibrated) r.lastCalibratedDate = ulvi::wire::parseDateTime("2026-01-02T00:00:00Z");
    room->SourceDTO_Rooms().set(coreUrl, r);
    return room;
  }
  // A configuration whose current hash is "h2", done on `fresh` rooms with it and on `old` with "h1".
  static ulvi::CustomizationStatus status(const std::string& oid, const std::vector<std::string>& fresh,
                                          const std::vector<std::string>& old) {
    ulvi::CustomizationStatus s;
    s.oid = oid;
    s.name = "Config " + oid;
    s.organizationLabel = "horizon";
    s.hash = "h2";
    // The list is optional; it is created empty here, so a configuration with no deliveries has an
    // empty list and not a missing one.
    s.implementations.emplace();
    auto add = [&](const std::string& room, const char* hash) {
      ulvi::CustomizationInstallationRequestImplementation i;
      i.roomId = room;
      i.status = 3;
      i.customizationHash = hash;
      s.implementations->push_back(i);
    };
    // Fresh rooms come first, then the old ones, in the order given. A test that picks deliveries
    // by index relies on this.
    for (const auto& r : fresh) add(r, "h2");
    for (const auto& r : old) add(r, "h1");
    return s;
  }

  // Not const: a test may put another organization in its place, and the helpers that read it
  // follow.
  std::shared_ptr<ulvi::ObservableOrganization> org = coreOrg("horizon");
};

// Ten sensors, two still in stock; the eight placed ones labelled, configured and validated.
class FixtureOrganization : public SetupModelTest {
 protected:
  // Ten rooms in all, of which eight are in a unit. The two totals lead to different figures
  // below: "configured" and "labelled" are out of 10, "oriented" is out of 8.
  FixtureOrganization() {
    auto stock = roomsetOf(org, "rs-stock", "_To Install");
    auto unit = roomsetOf(org, "rs-a", "Bloc A");
    std::vector<std::string> placed;
    for (int i = 1; i <= 8; ++i) {
      placed.push_back("r-" + std::to_string(i));
      sensor(unit, placed.back(), {"Chambre " + std::to_string(i)});
    }
    sensor(stock, "r-9", {"kvo-r-9"});  // still named after its host
    sensor(stock, "r-10", {"kvo-r-10"});
    // Covers the placed rooms only and has no outdated delivery, which gives eight configured
    // rooms.
    statuses = {status("c-1", placed, {})};
    // The second person has an e-mail address but no name, and the third belongs to another
    // organization; they exercise the naming of assignees and the filter on the label.
    people = {person("u-lead", "Ana", "Lopez", "horizon"), person("u-tech", "", "", "horizon", "tech@x.example"),
              person("u-other", "Zed", "", "tilleuls")};
    project.connectivityStrategy = ConnectivityStrategy::wifi;
    project.taskAssignments = {{"u-lead", {"users", "oriented"}}, {"u-tech", {"moved_to_unit"}}};
    // Holds both "labelled" and "moved_to_unit", two codes that end up on the same row, to check
    // that the address is not listed twice.
    project.pendingTaskAssignments = {{"pending@x.example", {"labelled", "moved_to_unit"}}};
  }
  static OnboardingPerson person(std::string id, std::string first, std::string last, std::string label,
                                 std::string email = {}) {
    OnboardingPerson p;
    p.id = std::move(id);
    p.firstName = std::move(first);
    p.lastName = std::move(last);
    p.organizationLabel = std::move(label);
    p.email = std::move(email);
    return p;
  }
  // Works everything out again from the current organization, project and statuses, so a test can
  // change one of them and call this once more. It also fills `counts`, which is meaningful only
  // after a call. An empty `me` matches none of the assignees.
  std::vector<ChecklistRow> rows(const std::string& me = "", bool makerAdmin = true) {
    const auto stats = SetupStats::from(*org);
    const std::vector<ChannelRef> channels{{"ch-1", "Nuit", "horizon"}, {std::nullopt, "Jour", "horizon"}};
    // The 1 is the number of Wi-Fi configurations.
    counts = setupCounts("horizon", stats, people, channels, 1, statuses);
    return rowsFor(checklistRows(project, stats, counts, people, me), makerAdmin);
  }
  // The result refers into the vector passed in, so it must not outlive it. Passing a temporary
  // works only within the same full expression.
  static const ChecklistRow& row(const std::vector<ChecklistRow>& rows, const std::string& code) {
    for (const auto& r : rows)
      if (r.code == code) return r;
    // A missing code fails the test at once with the code in the message, instead of returning
    // some other row.
    throw std::out_of_range(code);
  }

  std::vector<ulvi::CustomizationStatus> statuses;
  std::vector<OnboardingPerson> people;
  OnboardingProject project = OnboardingProject::defaultFor("horizon");
  SetupCounts counts;
};

TEST_F(FixtureOrganization, TheRowsCountTheInstallationAndNameTheirAssignees) {
  // Comes first because it also fills `counts`, which the next checks read.
  const auto all = rows("u-tech");
  EXPECT_EQ(counts.users, 2u);     // the tilleuls user is not counted
  EXPECT_EQ(counts.channels, 1u);  // a channel without id is not counted
  const auto& configured = row(all, "configured");
  EXPECT_EQ(configured.value, "8/10");  // unit rooms configured, over all rooms
  EXPECT_EQ(configured.progress, ProgressKind::partial);
  // The two stock sensors are left out here although they have an orientation date, hence 8 and
  // not 10.
  EXPECT_EQ(row(all, "oriented").value, "8/8");
  EXPECT_EQ(row(all, "oriented").progress, ProgressKind::done);
  EXPECT_EQ(row(all, "connectivity_strategy").value, "sotra.setup.connectivity.wifi");

  // "moved_to_unit" counts on "labelled"; a pending address is listed once and as typed.
  const auto& labelled = row(all, "labelled");
  EXPECT_EQ(labelled.value, "8/10");
  // The nameless user appears by e-mail address, and the pending address follows the known users.
  EXPECT_EQ(labelled.assignees, (std::vector<std::string>{"tech@x.example", "pending@x.example"}));
  EXPECT_TRUE(labelled.mine);
  EXPECT_EQ(row(all, "users").assignees, std::vector<std::string>{"Ana Lopez"});
  EXPECT_FALSE(row(all, "users").mine);
  EXPECT_EQ(row(all, "users").guideKey, "sotra.setup.guide.users");
  EXPECT_FALSE(row(all, "production_validated").guideKey);
  // The two sensors in stock are enough to keep the installation unfinished.
  EXPECT_FALSE(allDone(project, SetupStats::from(*org), counts));

  // An assignee no loaded user matches is named by the id.
  project.taskAssignments["u-gone"] = {"care_units"};
  // The rows are built again, since `all` was worked out before this assignment was added.
  EXPECT_EQ(row(rows(), "care_units").assignees, std::vector<std::string>{"u-gone"});
}

TEST_F(FixtureOrganization, TheStrategyAndTheRoleDecideTheRows) {
  struct Case {
    std::optional<ConnectivityStrategy> strategy;
    bool makerAdmin;
    std::size_t rows;
  };
  // The full list has nine rows. Ethernet takes away the Wi-Fi row and a user without the maker
  // role loses production validation, so both together give 9 - 2 = 7. An undecided strategy keeps
  // the Wi-Fi row.
  const Case cases[] = {{ConnectivityStrategy::ethernet, true, 8},
                        {ConnectivityStrategy::ethernet, false, 7},
                        {ConnectivityStrategy::wifi, true, 9},
                        {ConnectivityStrategy::advanced, false, 8},
                        {std::nullopt, true, 9}};
  for (const auto& c : cases) {
    project.connectivityStrategy = c.strategy;
    const auto shown = rows("", c.makerAdmin);
    EXPECT_EQ(shown.size(), c.rows) << strategyKey(c.strategy) << " " << c.makerAdmin;
    // The size alone would not tell which row had gone.
    EXPECT_EQ(std::any_of(shown.begin(), shown.end(), [](const auto& r) { return r.code == "wifi_configurations"; }),
              c.strategy != ConnectivityStrategy::ethernet);
  }
}

TEST_F(FixtureOrganization, TheFocusIsMyFirstUnfinishedRowElseTheFirstUnfinished) {
  // u-lead: users is done, oriented is done, so none of theirs is open: the first not done (configured).
  auto shown = rows("u-lead");
  // Fatal, because the index is dereferenced on the next line.
  ASSERT_TRUE(focusRow(shown));
  EXPECT_EQ(shown[*focusRow(shown)].code, "configured");
  // u-tech has labelled open, which comes after configured but is theirs.
  shown = rows("u-tech");
  // "labelled" stands at 8/10 and is assigned to this user through "moved_to_unit".
  EXPECT_EQ(shown[*focusRow(shown)].code, "labelled");
  // Changes the local copy only. With no row left open there is no focus, and the result is empty
  // rather than the first row.
  for (auto& r : shown) r.progress = ProgressKind::done;
  EXPECT_FALSE(focusRow(shown));
}

TEST_F(FixtureOrganization, AllDoneOnceEverySensorIsPlacedConfiguredAndValidated) {
  const std::vector<ChannelRef> channels{{"ch-1", "Nuit", "horizon"}};
  auto stats = SetupStats::from(*org);
  EXPECT_FALSE(allDone(project, stats, setupCounts("horizon", stats, people, channels, 1, statuses)));  // stock

  // Replaces the fixture's organization with one that has no stock, so the sensors added next are
  // the only ones.
  org = coreOrg("placed");
  auto unit = roomsetOf(org, "rs-d", "Unit");
  sensor(unit, "d-1", {"Chambre 1"});
  // Kept for the last step, which takes this sensor offline.
  auto second = sensor(unit, "d-2", {"Chambre 2"});
  statuses = {status("c-1", {"d-1", "d-2"}, {})};
  stats = SetupStats::from(*org);
  auto c = setupCounts("placed", stats, {person("u", "A", "", "placed")}, {{"ch", "", "placed"}}, 1, statuses);
  EXPECT_TRUE(allDone(project, stats, c));
  // Changes just this count and leaves the rest as they were, so the different result can come
  // from nothing else.
  c.wifiConfigurations = 0;
  EXPECT_FALSE(allDone(project, stats, c));  // Wi-Fi needs a configuration
  project.connectivityStrategy = ConnectivityStrategy::ethernet;
  EXPECT_TRUE(allDone(project, stats, c));  // Ethernet does not
  // Edits a copy of the record again; the room changes only with the set() below.
  ulvicore::Room r = std::get<ulvicore::Room>(*second->SourceDTO_Rooms().get(coreUrl));
  r.sensor->isOnline = -1;  // offline: not validated for production
  second->SourceDTO_Rooms().set(coreUrl, r);
  // The stats are taken anew because the earlier ones predate the change. The counts are the old
  // ones, so it is the stats that carry the production check.
  EXPECT_FALSE(allDone(project, SetupStats::from(*org), c));
}

TEST_F(SetupModelTest, TheConfiguredRoomsAreThoseWhoseLatestDoneDeliveryIsCurrent) {
  auto unit = roomsetOf(org, "rs-a", "Bloc A");
  std::vector<RoomPtr> rooms;
  for (const char* oid : {"r-1", "r-2", "r-3", "r-4"}) rooms.push_back(sensor(unit, oid, {std::string("Ch ") + oid}));
  // The list becomes r-1 "h2", r-3 "h2", r-2 "h1", r-3 "h1", so indexes 1 and 3 below are the two
  // deliveries to r-3.
  auto s = status("c-1", {"r-1", "r-3"}, {"r-2", "r-3"});
  // r-3: the old version was delivered after the current one, so it runs the old one.
  (*s.implementations)[1].lastStatusChange = ulvi::wire::parseDateTime("2026-01-01T00:00:00Z");
  (*s.implementations)[3].lastStatusChange = ulvi::wire::parseDateTime("2026-02-01T00:00:00Z");
  auto other = status("c-2", {"r-4"}, {});
  other.hash.reset();  // a configuration without hash: any done delivery counts
  const std::vector<ulvi::CustomizationStatus> statuses{s, other};
  const auto configured = configuredRoomIds(statuses);
  // The set for the whole fleet and the check for a single room are two ways to the same answer
  // and must not drift apart.
  for (const auto& room : rooms)
    EXPECT_EQ(configured.contains(*room->roomOid()), isConfigured(*room, statuses)) << *room->roomOid();
  // r-2 only ever got the old version, and for r-3 the later delivery, in February, is the old
  // one.
  EXPECT_EQ(configured, (std::set<std::string>{"r-1", "r-4"}));
}

TEST_F(SetupModelTest, TheSensorsPanelsListTodoThenDoneByName) {
  auto stock = roomsetOf(org, "rs-stock", "_Stock");
  auto unit = roomsetOf(org, "rs-a", "Bloc A");
  sensor(unit, "r-1", {"Zinnia", true, true, false});  // oriented, not calibrated
  sensor(unit, "r-2", {"", false, false, false});      // an empty label sorts first
  sensor(unit, "r-3", {"alpha"});
  sensor(stock, "r-4", {"kvo-r-4"});
  const auto stats = SetupStats::from(*org);

  // r-4 counts as unnamed although it has a label, because that label is its host name.
  const auto labelled = sortSensorEntries(sensorEntries(SensorsPanel::labelled, stats));
  ASSERT_EQ(labelled.todo.size(), 2u);  // the empty label and the stock sensor
  EXPECT_EQ(labelled.todo[0].room->roomOid(), "r-2");
  // With an empty label the title falls back to the host name.
  EXPECT_EQ(sensorTitle(*labelled.todo[0].room), "kvo-r-2");
  ASSERT_EQ(labelled.done.size(), 2u);
  // The order ignores case: compared byte by byte, the capital in "Zinnia" would have put it
  // first.
  EXPECT_EQ(labelled.done[0].room->roomOid(), "r-3");  // "alpha" before "zinnia"

  const auto validated = sortSensorEntries(sensorEntries(SensorsPanel::productionValidated, stats));
  // Two to do and one done make three, not four: the stock sensor is left out of this panel,
  // whereas the labelled one lists it.
  EXPECT_EQ(validated.todo.size(), 2u);  // not calibrated; offline
  EXPECT_EQ(validated.done.size(), 1u);
  EXPECT_TRUE(sensorsPanelSpec(SensorsPanel::labelled).installOnTap);
  EXPECT_FALSE(sensorsPanelSpec(SensorsPanel::oriented).installOnTap);
}

TEST_F(SetupModelTest, TheDashboardCountsOfflineRoomsAndOutdatedConfigurations) {
  auto stock = roomsetOf(org, "rs-stock", "_Stock");
  auto unit = roomsetOf(org, "rs-a", "Bloc A");
  std::vector<std::string> oids;
  for (int i = 1; i <= 12; ++i) {
    oids.push_back("u-" + std::to_string(i));
    // The condition is the online flag, so sensors 1 to 3 are offline and the other nine online.
    sensor(unit, oids.back(), {"Chambre " + std::to_string(i), i > 3});
  }
  sensor(stock, "s-1", {"kvo-s-1"});
  sensor(stock, "s-2", {"kvo-s-2"});
  auto stats = SetupStats::from(*org);
  const auto offline = offlineRooms(stats);
  EXPECT_EQ(offline.size(), 3u);
  // Three rooms fit within the rows shown, so there is no "more" figure at all, rather than a
  // zero.
  EXPECT_FALSE(moreCount(offline.size(), kAttentionRows));

  // No ticket figure means that they are still loading, which differs from the 0 passed further
  // down. The last argument is the outdated total; at 0 its chip is left out.
  auto chips = pulseChips(stats, offline.size(), std::nullopt, 0);
  ASSERT_EQ(chips.size(), 4u);  // no stale chip
  // Twelve unit rooms less three offline; the stock sensors are not in the total.
  EXPECT_EQ(chips[0].value, "9/12");
  EXPECT_EQ(chips[1].value, "3");
  EXPECT_EQ(chips[1].colour, ChipColour::orange);
  EXPECT_EQ(chips[2].value, "2");
  EXPECT_EQ(chips[3].value, "…");  // tickets loading

  // A configuration outdated on fifteen rooms, stock rooms included.
  sensor(unit, "u-13", {"Chambre 13"});
  stats = SetupStats::from(*org);
  // Twelve rooms, plus u-13 and the two in stock, make 15; the unknown id is a sixteenth entry
  // that must vanish.
  auto old = oids;
  old.push_back("u-13");
  old.push_back("s-1");
  old.push_back("s-2");
  old.push_back("ghost");  // matches no room: neither listed nor counted
  const std::vector<ulvi::CustomizationStatus> statuses{status("c-1", {}, old), status("c-2", oids, {})};
  const auto groups = staleGroups(statuses, "horizon", stats);
  // The second configuration is current on its twelve rooms and forms no group, even though the
  // first is outdated on those same rooms: each configuration is judged by itself.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].rooms.size(), 15u);
  EXPECT_EQ(staleTotal(groups), 15u);
  // The card shows chips for twelve of the fifteen rooms and sums up the other three.
  EXPECT_EQ(moreCount(groups[0].rooms.size(), kStaleChips), 3u);
  chips = pulseChips(stats, 3, 0, staleTotal(groups));
  EXPECT_EQ(chips.back().key, "stale");
  EXPECT_EQ(chips.back().value, "15");
  // Zero tickets is a known figure and gets the quiet colour.
  EXPECT_EQ(chips[3].colour, ChipColour::grey);
  // The same statuses give nothing for another label, as both configurations belong to "horizon".
  EXPECT_TRUE(staleGroups(statuses, "other", stats).empty());

  // A channel with an empty name is shown by its id.
  EXPECT_EQ(channelName({"ch-1", "", "horizon"}), "ch-1");
}

// The screen's writes through the real project store on a loopback broker.
class SetupWritesTest : public SetupModelTest {
 protected:
  // Wires the real project store to the loopback broker with a fixed token. Of the model's sources
  // only four are set here; the others keep their defaults.
  SetupWritesTest() {
    OnboardingProjectStore::Services services;
    // Read from the fixture at each call instead of being copied once.
    services.brokerUrl = [this] { return brokerUrl; };
    services.userJwt = [](const std::string&) -> std::optional<std::string> { return "jwt"; };
    services.http = std::make_shared<ulvi::api::PlainHttpClient>(nullptr, http);
    services.fleet = fleet;
    services.events = std::make_shared<ulvi::sse::OnboardingProjectEventBus>();
    store = std::make_shared<OnboardingProjectStore>(std::move(services));
    SetupSources sources;
    sources.organization = [this] { return fleet->currentOrganization(); };
    sources.fleetLoading = [] { return false; };
    sources.makerAdmin = [] { return true; };
    sources.projects = store;
    model = std::make_unique<SetupScreenModel>(std::move(sources));
  }
  // Reads and writes share one path, so the recorded requests are filtered by method.
  std::vector<tevra::test::RecordedRequest> puts() const {
    std::vector<tevra::test::RecordedRequest> out;
    for (const auto& r : server.requestsTo(kPath))
      if (r.method == "PUT") out.push_back(r);
    return out;
  }
  static constexpr const char* kPath = "/broker/api/onboarding-project/horizon";
  std::shared_ptr<ulvi::sotra::test::RecordingHttp> http = std::make_shared<ulvi::sotra::test::RecordingHttp>();
  std::shared_ptr<OnboardingProjectStore> store;
  std::unique_ptr<SetupScreenModel> model;
};

TEST_F(SetupModelTest, TheProgressAppearanceOnlyUntilTheFirstFleetLoad) {
  // The model gets a lambda that refers to this flag, so changing it plays the part of a fleet
  // load starting or ending.
  bool loading = true;
  SetupSources sources;
  sources.organization = [this] { return org; };
  sources.fleetLoading = [&loading] { return loading; };
  SetupScreenModel model(std::move(sources));
  EXPECT_EQ(model.appearance(), SetupAppearance::loading);
  loading = false;
  EXPECT_EQ(model.appearance(), SetupAppearance::notStarted);
  // The model remembers that a load has ended once; without that, a later poll would replace the
  // screen with the progress view.
  loading = true;  // a later poll updates in place
  EXPECT_EQ(model.appearance(), SetupAppearance::notStarted);
}

TEST_F(SetupWritesTest, NoProjectShowsTheNotStartedView) {
  server.route("GET", kPath, Reply::json("", 204));
  EXPECT_EQ(model->appearance(), SetupAppearance::notStarted);
  // Called for its effect: asking for the project starts the read.
  model->project();
  // The view is the same before and after the answer, so only this wait makes the last check one
  // about the 204 reply. An empty answer counts as fetched.
  pumpUntil([&] { return store->isFetched("horizon"); });
  EXPECT_EQ(model->appearance(), SetupAppearance::notStarted);
}

TEST_F(SetupWritesTest, GoLiveWaitsForTheFirstReadThenSavesLive) {
  std::vector<std::function<void()>> held;
  Reply reply = Reply::json(R"({"Phase":"Setup","ConnectivityStrategy":"Wifi","TechLeadUserIds":["u-1"]})");
  // The broker hands its release function to the test and does not answer until that is called,
  // which holds the read open for as long as needed.
  reply.hold = [&](std::function<void()> release) { held.push_back(std::move(release)); };
  server.route("GET", kPath, reply);
  const auto shown = model->project();  // the default while the read runs
  pumpUntil([&] { return held.size() == 1; });
  EXPECT_FALSE(model->canWrite());
  // The refusal comes back as false, and the empty list of PUTs shows that nothing was sent.
  EXPECT_FALSE(run(model->goLive(shown)));  // no write over a project never read
  EXPECT_TRUE(puts().empty());

  held[0]();
  pumpUntil([&] { return model->canWrite(); });
  EXPECT_EQ(model->appearance(), SetupAppearance::checklist);
  server.route("PUT", kPath,
               Reply::json(R"({"Phase":"Live","ConnectivityStrategy":"Wifi","TechLeadUserIds":["u-1"]})"));
  // The project is asked for again, since `shown` is still the default from before the read.
  EXPECT_TRUE(run(model->goLive(model->project())));
  ASSERT_EQ(puts().size(), 1u);
  const auto body = base::json::Json::parse(puts()[0].body);
  // The body sent uses lower-case first letters, while the broker's replies here use capitals.
  EXPECT_EQ(body["phase"], "Live");
  EXPECT_EQ(body["techLeadUserIds"], base::json::Json::array({"u-1"}));  // the read project, not the default
  EXPECT_EQ(model->appearance(), SetupAppearance::dashboard);
}

TEST_F(SetupWritesTest, AChosenStrategyIsSavedAndEthernetDropsTheWifiRow) {
  server.route("GET", kPath, Reply::json(R"({"Phase":"Setup","ConnectivityStrategy":"Wifi"})"));
  model->project();
  pumpUntil([&] { return model->canWrite(); });
  // Builds the rows at each call, so the same check can be repeated after each save.
  auto hasWifiRow = [&] {
    const auto rows = model->rows();
    return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.code == "wifi_configurations"; });
  };
  EXPECT_TRUE(hasWifiRow());
  server.route("PUT", kPath, Reply::json(R"({"Phase":"Setup","ConnectivityStrategy":"Ethernet"})"));
  EXPECT_TRUE(run(model->chooseStrategy(model->project(), ConnectivityStrategy::ethernet)));
  EXPECT_EQ(base::json::Json::parse(puts().at(0).body)["connectivityStrategy"], "Ethernet");
  EXPECT_FALSE(hasWifiRow());

  // From here on the broker refuses the same write, on a project that was saved as Ethernet just
  // before.
  server.route("PUT", kPath, Reply::json("{}", 500));
  EXPECT_FALSE(run(model->chooseStrategy(model->project(), ConnectivityStrategy::wifi)));
  EXPECT_FALSE(hasWifiRow());  // a refused save changes nothing
}

TEST_F(SetupWritesTest, RedeploySendsTheStaleRoomsAndShowsARefusal) {
  auto unit = roomsetOf(org, "rs-a", "Bloc A");
  std::vector<RoomPtr> rooms;
  std::vector<std::string> oids;
  for (int i = 1; i <= 15; ++i) {
    oids.push_back("r-" + std::to_string(i));
    rooms.push_back(sensor(unit, oids.back(), {"Chambre " + std::to_string(i)}));
  }
  auto client = registerCoreClient(brokerUrl);
  int reloads = 0;
  dashboard::RedeployServices services;
  services.broker = [client] { return client; };
  // The captured reference lives in the closure and not in the coroutine's frame, so the closure
  // has to exist until the task ends.
  services.reloadStatuses = [&reloads]() -> base::async::Task<void> {
    ++reloads;
    co_return;
  };
  auto state = dashboard::StaleRedeployState::create(services);
  const auto config = status("c-1", {}, oids);

  server.route("PUT", "/broker/customization/request", Reply::json(R"({"data":true})"));
  EXPECT_TRUE(run(state->redeploy("horizon", config.oid, rooms)));
  const auto sent = base::json::Json::parse(server.requestsTo("/broker/customization/request").at(0).body);
  EXPECT_EQ(sent["organizationLabel"], "horizon");
  EXPECT_EQ(sent["CustomizationId"], "c-1");
  // All fifteen rooms are sent, more than the twelve the dashboard shows as chips, and in the
  // order given.
  EXPECT_EQ(sent["roomId"].size(), 15u);
  EXPECT_EQ(sent["roomId"][14], "r-15");
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(state->error());

  server.route("PUT", "/broker/customization/request", Reply::json(R"({"message":"refused"})", 400));
  EXPECT_FALSE(run(state->redeploy("horizon", config.oid, rooms)));
  // The message carries the HTTP status and the broker's body unchanged, so the user sees the
  // reason.
  EXPECT_EQ(state->error(), std::optional<std::string>(R"(Exception: HTTP 400: {"message":"refused"})"));
  // Cleared after a failure too; otherwise the button could not be used again.
  EXPECT_FALSE(state->busy());
  EXPECT_EQ(reloads, 1);  // no reload after a refusal

  // With no broker client at all, the attempt ends with a message of its own instead of an HTTP
  // error.
  auto none = dashboard::StaleRedeployState::create(
      {[] { return std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations>(); }, services.reloadStatuses});
  EXPECT_FALSE(run(none->redeploy("horizon", config.oid, rooms)));
  EXPECT_EQ(none->error(), std::optional<std::string>("Exception: common.broker_unavailable"));
}

TEST_F(SetupModelTest, TicketsAreReadOnceAndAnEscapedFailureIsShown) {
  int loads = 0;
  auto state = dashboard::LiveDashboardState::create([&loads]() -> base::async::Task<dashboard::OpenTickets> {
    ++loads;
    // Tickets are kept by the sensor's key, here "SN-1", which is how they are looked up below.
    co_return dashboard::OpenTickets{{"SN-1", {7, "Capteur muet"}}};
  });
  run(state->loadTickets());
  EXPECT_EQ(loads, 1);
  ASSERT_TRUE(state->tickets());
  EXPECT_EQ(state->tickets()->at("SN-1").id, 7);
  EXPECT_FALSE(state->ticketsLoading());

  // The co_return after the throw is never reached but makes this lambda a coroutine. Without it
  // the exception would leave the call itself instead of travelling through the task.
  auto failing = dashboard::LiveDashboardState::create([]() -> base::async::Task<dashboard::OpenTickets> {
    throw std::runtime_error("boom");
    co_return dashboard::OpenTickets{};
  });
  run(failing->loadTickets());
  EXPECT_EQ(failing->ticketsError(), std::optional<std::string>("boom"));
  // The loading flag falls on failure as well, so the error takes the place of the progress
  // display.
  EXPECT_FALSE(failing->ticketsLoading());
}

}  // namespace
}  // namespace tevra::admin::sotra::setup
