// A sensor's Wi-Fi delivery without GTK: the route a configuration takes (server, Bluetooth, guidance), the
// keyfile lookup, the last-applied choice, ages, signals and chip looks; the change panel's publication over
// fakes; the connection actions over a loopback core server.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/change_configuration_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/force_apply_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/wifi_action_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/wifi_delivery_rules.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/entity/network/keyfile_sections.h"
#include "ulvi_common/domain/usecase/customization/models/customization_params.h"

namespace tevra::admin::sotra::delivery {
namespace {

using base::json::Json;
using services::discovery::DiscoveredSensor;
using services::discovery::NearbySensor;
using services::discovery::NearbySensorList;
using tevra::test::Reply;
using ulvi::CustomizationInstallationRequestImplementation;
using ulvi::CustomizationStatus;
using namespace std::chrono_literals;

// The English table, for the rules that read their texts from it.
struct EnglishTexts {
  // The order of the members matters: the scheduler is installed before the tables that load on
  // it, and the tables exist before the scope that makes them current. They are taken down in
  // reverse.
  base::async::ManualScheduler manual;
  base::async::ScopedScheduler scoped{manual};
  ulvi::KarvoLocalizationService tables{
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  ulvi::ScopedLocalizationService scopedTables{tables};
  // Loading is asynchronous, so it is driven to its end here; a rule reading a text earlier would
  // find no table.
  EnglishTexts() { tevra::test::drive(manual, tables.loadTranslations("en")); }
};

// Sixty million units to the minute, so the times are in microseconds. The tests then write 10 or
// 30 and mean minutes.
constexpr std::int64_t kMinute = 60'000'000;

// The time is given in minutes, and leaving it out keeps the change time unset, which the ordering
// rules treat differently from an early time.
CustomizationInstallationRequestImplementation impl(std::string id, std::string room, std::int64_t status,
                                                    std::optional<std::int64_t> minute) {
  CustomizationInstallationRequestImplementation i;
  i.id = std::move(id);
  i.roomId = std::move(room);
  i.status = status;
  if (minute) i.lastStatusChange = ulvi::wire::DateTime{*minute * kMinute, true};
  return i;
}

// The oid is copied because the name is built from it as well. The optional data is the keyfile
// text from which the connection id and target network are read.
CustomizationStatus status(std::string oid, std::vector<CustomizationInstallationRequestImplementation> impls,
                           std::optional<std::string> data = std::nullopt) {
  CustomizationStatus s;
  s.oid = oid;
  s.name = "name-" + oid;
  s.data = std::move(data);
  s.implementations = std::move(impls);
  return s;
}

// A sensor seen over Bluetooth, with or without an address and a matched room. Those are the two
// ways a delivery can recognise it: by host name or by room.
std::shared_ptr<const NearbySensor> sighting(std::string hostname, std::optional<std::string> mac,
                                             std::shared_ptr<ulvi::ObservableRoom> room = nullptr) {
  NearbySensor n;
  n.room = std::move(room);
  DiscoveredSensor d;
  d.hostname = std::move(hostname);
  d.macAddress = std::move(mac);
  n.bluetoothResult = d;
  return std::make_shared<const NearbySensor>(n);
}

// A core room "R" (oid "O") served at `url`.
RoomFacts coreRoomFacts(std::int64_t online, std::string ssid, std::optional<std::int64_t> signal, std::string url) {
  RoomFacts r;
  // The two identifiers differ on purpose of the tests: requests are expected under "R", so using
  // the other one would show up in the path.
  r.oid = "O";
  r.roomOid = "R";
  r.isOnline = online;
  r.wlanSsid = std::move(ssid);
  r.wlanSignal = signal;
  r.apiType = ulvi::ApiType::ulvicore;
  r.apiUrl = std::move(url);
  return r;
}

// Gives the delivery tests one organization with one unit; each test adds the rooms it needs.
class WifiDeliveryTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  WifiDeliveryTest() {
    org = coreOrg("horizon");
    unit = roomsetOf(org, "RS1", "Bloc A");
  }
  std::shared_ptr<ulvi::ObservableOrganization> org;
  std::shared_ptr<ulvi::ObservableRoomset> unit;
};

// The route is chosen in a fixed order: an online sensor goes through the server, an offline one
// over Bluetooth if a matching sighting has an address, and otherwise the user gets guidance.
TEST_F(WifiDeliveryTest, OnlineWinsThenABluetoothAddressByHostNameOrRoomThenGuidance) {
  auto seenRoom = roomIn(org, unit, "R1");
  auto otherRoom = roomIn(org, unit, "R9");
  struct Case {
    const char* what;
    std::optional<std::int64_t> online;
    std::optional<std::string> hostname;
    NearbySensorList sensors;
    DeliveryRoute route;
    std::optional<std::string> address;
  };
  // In the third row the host name matches a sighting without an address. That doesn't end the
  // search: the next one matches by room and supplies "CC". In the fourth row nothing follows it,
  // so the route is guidance. A sighting of R9 is no help to R1.
  const std::vector<Case> cases{
      {"online, also seen", 1, "s-1", {sighting("s-1", "AA")}, DeliveryRoute::server, std::nullopt},
      {"offline, host name with address", -1, "s-1", {sighting("s-1", "AA")}, DeliveryRoute::bluetooth, "AA"},
      {"offline, first match has no address, second has",
       -1,
       "s-1",
       {sighting("s-1", std::nullopt), sighting("x", "CC", seenRoom)},
       DeliveryRoute::bluetooth,
       "CC"},
      {"offline, host name without address only",
       -1,
       "s-1",
       {sighting("s-1", std::nullopt)},
       DeliveryRoute::guidance,
       std::nullopt},
      {"offline, no host name, matched room by oid",
       -1,
       std::nullopt,
       {sighting("other", "BB", seenRoom)},
       DeliveryRoute::bluetooth,
       "BB"},
      {"offline, another room's sighting",
       -1,
       std::nullopt,
       {sighting("other", "BB", otherRoom)},
       DeliveryRoute::guidance,
       std::nullopt},
      {"offline, nothing seen", -1, "s-1", {}, DeliveryRoute::guidance, std::nullopt},
      {"unknown online code counts as offline", 0, "s-1", {}, DeliveryRoute::guidance, std::nullopt},
  };
  for (const auto& c : cases) {
    // Only the three fields the decision is tested on are set, and the oid equals that of
    // `seenRoom`, which is what makes a match by room possible.
    RoomFacts room;
    room.oid = "R1";
    room.hostname = c.hostname;
    room.isOnline = c.online;
    const auto d = decideDelivery(room, c.sensors);
    EXPECT_EQ(d.route, c.route) << c.what;
    EXPECT_EQ(d.address, c.address) << c.what;
  }
}

// Section and key names are compared without case, and a key counts only inside its own section.
TEST(WifiDeliveryRules, KeyfileLookupIgnoresCaseAndReadsOnlyTheSection) {
  struct Case {
    const char* text;
    std::optional<std::string> id;
  };
  // The table covers three kinds of line ending, comments, and keys outside the section. A
  // commented-out header doesn't open a section, and spaces inside the brackets make it a
  // different one. A blank first value isn't skipped in favour of a later one.
  const std::vector<Case> cases{
      {"[Connection]\nID = office\n", "office"},
      {"[connection]\nid=a\nid=b\n", "a"},
      {"[connection]\nid=  \nid=b\n", std::nullopt},  // the first line with the key decides
      {"[connection]\n=id\n", std::nullopt},
      {"id=outside\n[connection]\ntype=wifi\n", std::nullopt},
      {"[connection]\n; id=commented\n", std::nullopt},
      {"[connection]\n;id=x\n", std::nullopt},  // ";id" is a key of its own, not a comment
      {"[connection]\r\nid=crlf\r\n", "crlf"},
      {"[connection]\rid=cr\r", "cr"},
      {"# [connection]\n[wifi]\nid=wrong\n[connection]\n# id=no\nid=yes\n", "yes"},
      {"[ connection ]\nid=spaced\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseConnectionId(std::string(c.text)), c.id) << c.text;
  EXPECT_EQ(parseConnectionId(std::nullopt), std::nullopt);
  // The blank at the end of the value is removed while the one inside the network name stays.
  EXPECT_EQ(parseTargetSsid(std::string("[WIFI]\nSSID=Demo Home \n")), "Demo Home");
  // The section reader the rest of the tree uses stays case-sensitive.
  EXPECT_EQ(ulvi::KeyfileSections::parse("[Connection]\nid=x\n").value("connection", "id"), std::nullopt);
}

// Two questions with different answers on the same data: the row shown as last applied goes by
// time, while the preselected configuration goes by the order of the statuses.
TEST(WifiDeliveryRules, LastAppliedIsTheNewestDoneAndPreselectionTheFirstFreshInStoreOrder) {
  // For R1, status 3 counts as applied and 1 or 2 as pending. The applied times are 10, 20 and 20,
  // so A loses and B wins the tie. The pending ones are a2 at 30 and b2 at 5; b3 is later but
  // belongs to R2.
  const std::vector<CustomizationStatus> statuses{
      status("A", {impl("a1", "R1", 3, 10), impl("a2", "R1", 2, 30)}),
      status("B", {impl("b1", "R1", 3, 20), impl("b2", "R1", 1, 5), impl("b3", "R2", 1, 50)}),
      status("C", {impl("c1", "R1", 3, 20)}),
  };
  auto rows = statusRowsFor(std::string("R1"), statuses);
  ASSERT_TRUE(rows.lastApplied);
  EXPECT_EQ(rows.lastApplied->status.oid, "B");  // later than A; C ties with B and B comes first
  ASSERT_EQ(rows.pending.size(), 2u);
  EXPECT_EQ(rows.pending[0].implementation.id, "a2");  // newest first
  EXPECT_EQ(rows.pending[1].implementation.id, "b2");
  // A missing time loses against any timed one.
  rows = statusRowsFor(std::string("R1"),
                       {status("X", {impl("x", "R1", 3, std::nullopt)}), status("Y", {impl("y", "R1", 3, 1)})});
  // Y wins with a time of one minute although X stands first, because X has no time at all.
  EXPECT_EQ(rows.lastApplied->status.oid, "Y");
  rows = statusRowsFor(std::string("R1"), {status("X", {impl("x", "R1", 3, std::nullopt)})});
  // A missing time only loses a comparison; with no rival the implementation is still the last
  // applied one.
  EXPECT_EQ(rows.lastApplied->status.oid, "X");
  EXPECT_TRUE(statusRowsFor(std::string(""), statuses).empty());

  // The preselection: A first in the store's order, whatever the times; an outdated hash is passed over.
  std::vector<ulvi::WifiConfiguration> configs(3);
  // The configurations are listed in the reverse order of the statuses, so finding A shows that
  // the statuses' order decides.
  configs[0].oid = "C";
  configs[1].oid = "B";
  configs[2].oid = "A";
  EXPECT_EQ(currentAppliedConfig(std::string("R1"), statuses, configs)->oid, "A");
  // A copy is altered, since the original statuses are used again at the end.
  auto outdated = statuses;
  // The status says "new" while the implementation was made from "old", so A is outdated and B,
  // the next applied one, is taken.
  outdated[0].hash = "new";
  (*outdated[0].implementations)[0].customizationHash = "old";
  EXPECT_EQ(currentAppliedConfig(std::string("R1"), outdated, configs)->oid, "B");
  outdated[0].hash = "";
  EXPECT_EQ(currentAppliedConfig(std::string("R1"), outdated, configs)->oid, "A");  // no hash: not outdated
  EXPECT_EQ(currentAppliedConfig(std::nullopt, statuses, configs), std::nullopt);
}

// The rules take the current time as an argument, so ages are exact and nothing depends on the
// machine's clock.
TEST(WifiDeliveryRules, AgesSignalsAndBestMatch) {
  EnglishTexts english;
  const Time now = Time(std::chrono::hours(1000));
  const auto tr = [](const std::string& key) { return key.substr(key.rfind('.') + 1) + ":{n}"; };
  EXPECT_EQ(formatAge(now - 59s, now, tr), "now:{n}");
  EXPECT_EQ(formatAge(now + 5min, now, tr), "now:{n}");  // a clock ahead of ours: never a negative age
  // Ages are rounded down: 61 seconds is one minute, and 50 hours is two days.
  EXPECT_EQ(formatAge(now - 61s, now, tr), "minutes:1");
  EXPECT_EQ(formatAge(now - 3h, now, tr), "hours:3");
  EXPECT_EQ(formatAge(now - 50h, now, tr), "days:2");

  EXPECT_EQ(agoLabel(std::nullopt, now), "—");
  EXPECT_EQ(agoLabel(now - 1s, now), "just now");
  // This label counts seconds, where formatAge still says "now" at 59. The two are not
  // interchangeable.
  EXPECT_EQ(agoLabel(now - 59s, now), "59s ago");
  EXPECT_EQ(agoLabel(now - 61s, now), "1m ago");

  // Signals above 100 are cut to 100. Below zero and 1 mean that there is no reading, so 2 is the
  // weakest value shown.
  EXPECT_EQ(cardSignal(signalAsPercent(130)), 100);
  EXPECT_EQ(cardSignal(signalAsPercent(-5)), std::nullopt);
  EXPECT_EQ(cardSignal(signalAsPercent(1)), std::nullopt);
  EXPECT_EQ(cardSignal(signalAsPercent(2)), 2);
  EXPECT_EQ(signalTone(2), SignalTone::poor);
  EXPECT_EQ(signalTone(66), SignalTone::good);
  EXPECT_EQ(signalTone(33), SignalTone::fair);

  using ulvi::usecase::WifiNetworkInfo;
  // The names match without case, which leaves four candidates. Two share the strongest signal of
  // 70 and the first is kept, so the result is "2". The entry without a signal can't win, and
  // "guests" at 99 has the wrong name.
  const std::vector<WifiNetworkInfo> scanned{{.ssid = "office", .bssid = "1", .signal = 40},
                                             {.ssid = "OFFICE", .bssid = "2", .signal = 70},
                                             {.ssid = "Office", .bssid = "3", .signal = 70},
                                             {.ssid = "office", .bssid = "4"},
                                             {.ssid = "guests", .bssid = "5", .signal = 99}};
  EXPECT_EQ(bestMatch(scanned, "Office")->bssid, "2");
  EXPECT_EQ(bestMatch(scanned, "lobby"), std::nullopt);
}

// Checks the looks at their limits, with the tooltips read from the English table.
TEST(WifiDeliveryRules, ChipLooks) {
  EnglishTexts english;
  const Time now = Time(std::chrono::hours(1000));
  auto look = btChipLook(false, 0, std::nullopt, std::nullopt, now);
  EXPECT_EQ(look.tone, BtChipTone::idle);
  EXPECT_EQ(look.tooltip, "BT scan: idle · last — · tap to force a cycle");
  // At 75 seconds since the last completed cycle the chip is still idle and one second more makes
  // it stale. The other time, 200 seconds back, plays no part while no scan is running.
  EXPECT_EQ(btChipLook(false, 2, now - 200s, now - 75s, now).tone, BtChipTone::idle);
  look = btChipLook(false, 2, now - 200s, now - 76s, now);
  EXPECT_EQ(look.tone, BtChipTone::stale);
  EXPECT_EQ(look.tooltip, "BT scan: 2 visible · last 1m ago · tap to force a cycle");
  // During a scan the tooltip takes its age from the first time, 5 seconds, and the other one, 300
  // seconds old, doesn't turn the chip stale.
  look = btChipLook(true, 2, now - 5s, now - 300s, now);
  EXPECT_EQ(look.tone, BtChipTone::scanning);
  EXPECT_TRUE(look.spinning);
  EXPECT_EQ(look.tooltip, "BT scan: scanning… · last 5s ago · tap to force a cycle");

  // Busy comes before the error, and the chip can't be tapped until the change is over.
  EXPECT_EQ(hotspotChipLook(false, true, "x").tone, HotspotChipTone::busy);
  EXPECT_FALSE(hotspotChipLook(false, true, "x").tappable);
  // An old error is left out while the hotspot is on; it is added, on a line of its own, only to
  // the switched-off look.
  EXPECT_EQ(hotspotChipLook(true, false, "x").tooltip.find("Last error"), std::string::npos);
  const auto off = hotspotChipLook(false, false, std::string("nmcli failed"));
  EXPECT_EQ(off.tone, HotspotChipTone::off);
  EXPECT_TRUE(off.tooltip.ends_with("BT.\nLast error: nmcli failed"));
}

// ---- the change panel's publication over fakes ----

class ChangeConfigurationTest : public WifiDeliveryTest {
 protected:
  // The online code is left unset, so each publication test states the sensor's reach itself. The
  // configuration's name differs from its network name, which shows which of them a request
  // carries.
  ChangeConfigurationTest() {
    config.oid = "CFG";
    config.name = "Invités";
    config.config.ssid = "Invites";
    room.oid = "R1";
    room.hostname = "s-1";
  }

  // The services read the fixture's members when they are called, so a test can change the room,
  // the sightings or the answers between two submits of the same store. The configuration is
  // already selected on return.
  std::shared_ptr<ChangeConfigurationStore> make() {
    ChangeConfigurationStore::Services s;
    s.room = [this] { return room; };
    s.configurations = [this] { return std::vector<ulvi::WifiConfiguration>{config}; };
    s.configurationsLoading = [] { return false; };
    s.statuses = [this] { return statuses; };
    s.bluetoothSensors = [this] { return sensors; };
    s.organization = [this] { return org; };
    s.loadConfigurations = []() -> base::async::Task<void> { co_return; };
    // The reload replaces the statuses with `afterReload`, as if the server had now listed the new
    // request. An implementation to push can thus be found only after reloading.
    s.loadStatuses = [this](bool silent) -> base::async::Task<void> {
      loads.push_back(silent);
      statuses = afterReload;
      co_return;
    };
    s.install = [this](ulvi::usecase::InstallCustomizationParams p)
        -> base::async::Task<ulvi::usecase::InstallCustomizationResult> {
      installs.push_back(p);
      co_return installResult;
    };
    s.applyImmediately = [this](std::string address, CustomizationInstallationRequestImplementation i,
                                CustomizationStatus st) -> base::async::Task<bool> {
      // The implementation and its status are joined as "id@oid", so one comparison checks that
      // both belong together.
      pushes.push_back({address, i.id + "@" + st.oid});
      co_return pushResult;
    };
    auto store = ChangeConfigurationStore::create(std::move(s));
    store->select(config);
    return store;
  }

  ulvi::WifiConfiguration config;
  RoomFacts room;
  NearbySensorList sensors;
  std::vector<CustomizationStatus> statuses, afterReload;
  ulvi::usecase::InstallCustomizationResult installResult = ulvi::usecase::InstallCustomizationResult::succeeded({});
  bool pushResult = true;
  std::vector<ulvi::usecase::InstallCustomizationParams> installs;
  std::vector<bool> loads;
  std::vector<std::pair<std::string, std::string>> pushes;
};

// The sensor is in Bluetooth range too, but being online settles it: one request, no reload and no
// push.
TEST_F(ChangeConfigurationTest, AnOnlineSensorGetsOneInstallationRequestAndNoPush) {
  room.isOnline = 1;
  sensors = {sighting("s-1", "AA")};
  auto store = make();
  EXPECT_EQ(run(store->submit()), ChangeConfigurationStore::Outcome::queued);
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].customizationId, "CFG");
  EXPECT_EQ(installs[0].label, "Invités");
  EXPECT_EQ(installs[0].currentOrgLabel, "horizon");
  EXPECT_EQ(installs[0].roomIds, std::vector<std::string>{"R1"});
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(pushes.empty());
}

// Over Bluetooth the order is request, reload, push, because the push needs the implementation
// that the request creates.
TEST_F(ChangeConfigurationTest, AnOfflineSensorSeenNearbyIsRequestedThenPushedItsFirstPendingImplementation) {
  room.isOnline = -1;
  sensors = {sighting("s-1", "AA:BB")};
  // Only the status of the chosen configuration counts, which rules out o1, and p0 is for another
  // room. Of the two left, p1 is taken because it stands first, although p2 has the later time.
  afterReload = {status("OTHER", {impl("o1", "R1", 1, 1)}),
                 status("CFG", {impl("p0", "R2", 1, 1), impl("p1", "R1", 2, 1), impl("p2", "R1", 1, 2)})};
  auto store = make();
  EXPECT_EQ(run(store->submit()), ChangeConfigurationStore::Outcome::pushed);
  EXPECT_EQ(installs.size(), 1u);
  // The reload is asked for with silent set to false.
  EXPECT_EQ(loads, std::vector<bool>{false});
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], (std::pair<std::string, std::string>{"AA:BB", "p1@CFG"}));

  // The panel closes after a push (it stays busy); a failed push keeps a fresh one open with its message, and
  // no pending implementation after the reload sends nothing more.
  EXPECT_TRUE(store->busy());
  store = make();
  pushResult = false;
  EXPECT_EQ(run(store->submit()), ChangeConfigurationStore::Outcome::none);
  EXPECT_EQ(store->error(), "sotra.sensors.change_config.bt_push_failed");
  EXPECT_FALSE(store->busy());
  // The reload now returns an implementation for R2 only, so the request has been made but there
  // is nothing to push to this sensor.
  afterReload = {status("CFG", {impl("p0", "R2", 1, 1)})};
  EXPECT_EQ(run(store->submit()), ChangeConfigurationStore::Outcome::none);
  EXPECT_EQ(store->error(), "sotra.sensors.change_config.bt_no_impl");
  // One push succeeded and one failed; the third submit added none.
  EXPECT_EQ(pushes.size(), 2u);
}

// Each refusal has to come before the installation call, so the list of requests stays empty until
// the last part.
TEST_F(ChangeConfigurationTest, NothingIsSentToASensorOutOfReachOrARoomWithoutIdentifier) {
  room.isOnline = -1;
  sensors = {sighting("s-1", std::nullopt)};
  auto store = make();
  EXPECT_EQ(run(store->submit()), ChangeConfigurationStore::Outcome::guidance);
  // Guidance is an outcome and not a failure, so no error is shown beside it.
  EXPECT_EQ(store->error(), std::nullopt);
  room.isOnline = 1;
  room.oid = "";
  EXPECT_EQ(run(store->submit()), ChangeConfigurationStore::Outcome::none);
  EXPECT_EQ(store->error(), "sotra.sensors.change_config.publish_failed");
  EXPECT_TRUE(installs.empty());
  EXPECT_TRUE(pushes.empty());

  // A refused request shows the use case's message and keeps the selection.
  room.oid = "R1";
  installResult = ulvi::usecase::InstallCustomizationResult::failure("quota exceeded");
  EXPECT_EQ(run(store->submit()), ChangeConfigurationStore::Outcome::none);
  EXPECT_EQ(store->error(), "quota exceeded");
  EXPECT_EQ(store->selected(), config);
}

// Finding a preselection and applying it are two steps, with time in between for the user to
// choose. Only the room and the statuses are supplied, as these calls need no other service.
TEST_F(ChangeConfigurationTest, PreselectionHappensOnceAndNeverOverAChoiceMadeByHand) {
  statuses = {status("CFG", {impl("d", "R1", 3, 1)})};
  ChangeConfigurationStore::Services s;
  s.room = [this] { return room; };
  s.statuses = [this] { return statuses; };
  auto store = ChangeConfigurationStore::create(s);
  const std::vector<ulvi::WifiConfiguration> list{config};
  // The implementation has status 3 for this room, which makes CFG the applied configuration and
  // so the one to preselect.
  auto found = store->maybePreselect(list);
  ASSERT_TRUE(found);
  EXPECT_FALSE(store->maybePreselect(list));  // once
  store->applyPreselection(*found);
  EXPECT_EQ(store->selected(), config);

  auto manual = ChangeConfigurationStore::create(s);
  found = manual->maybePreselect(list);
  ulvi::WifiConfiguration other;
  other.oid = "OTHER";
  // The choice is made after a candidate was found and before it is applied, so applying must
  // check for a selection again instead of overwriting it.
  manual->select(other);  // before the frame ends
  manual->applyPreselection(*found);
  EXPECT_EQ(manual->selected()->oid, "OTHER");
}

// ---- the connection actions over a loopback core server ----

class WifiActionTest : public WifiDeliveryTest {
 protected:
  // The client is fetched once, and the store gets null for an address other than the core
  // server's. The translation marks its texts with "tr:", which keeps them apart from texts the
  // server sent.
  std::shared_ptr<WifiActionStore> make(std::optional<std::string> data) {
    if (!client) client = locator.get<ulvi::ulvi_api::SwaggerUlvicore>(coreUrl);
    WifiActionStore::Services s;
    s.room = [this] { return room; };
    s.client = [this](const std::string& url) -> std::shared_ptr<ulvi::ulvi_api::UlvicoreRoomOperations> {
      return url == coreUrl ? client : nullptr;
    };
    s.translate = [](const std::string& key) { return "tr:" + key; };
    auto c = status("CFG", {impl("d", "R", 3, 1)}, std::move(data));
    return WifiActionStore::create(c, s);
  }
  // Stands for the confirmation dialog and counts how often it was opened. The counter belongs to
  // the test and must outlive the run.
  static std::function<base::async::Task<bool>()> answer(bool yes, int* asked) {
    return [yes, asked]() -> base::async::Task<bool> {
      ++*asked;
      co_return yes;
    };
  }
  RoomFacts room = coreRoomFacts(1, "", std::nullopt, coreUrl);
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> client;
};

// The connection id is read from the keyfile without regard to case, confirmed by the user and
// then posted to the room's own server.
TEST_F(WifiActionTest, ForceUpPostsTheConnectionIdToTheRoomsInstance) {
  server.route("POST", "/core/room/R/wifi-up",
               Reply::json(R"({"status":200,"data":{"ok":true,"exitCode":0,"stdout":"activated"}})"));
  auto store = make("[Connection]\nID = office\n[wifi]\nssid=Office\n");
  int asked = 0;
  auto result = run(store->run(WifiAction::up, answer(true, &asked)));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->success);
  // The message is the translated one; the command's own output, "activated", is not shown on
  // success.
  EXPECT_EQ(result->text, "tr:sotra.sensors.customization.force_apply.queued");
  const auto sent = server.requestsTo("/core/room/R/wifi-up");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Json::parse(sent[0].body), Json({{"connectionId", "office"}}));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(store->busy());

  // Not confirmed: nothing sent.
  EXPECT_FALSE(run(store->run(WifiAction::up, answer(false, &asked))));
  EXPECT_EQ(server.requestsTo("/core/room/R/wifi-up").size(), 1u);
}

// When a command is refused, the most specific text available is shown, and it stays on the store
// until a later run succeeds.
TEST_F(WifiActionTest, ASensorsRefusalShowsItsErrorOutputAndASuccessClearsIt) {
  struct Case {
    const char* body;
    int status;
    std::string text;
  };
  // The error output comes first, trimmed; if it is blank the standard output is used, and if
  // there is neither, the translated text. An answer without data gives the HTTP status, so 502 is
  // reported as such and the server's "no" is not shown.
  const std::vector<Case> cases{
      {R"({"data":{"ok":false,"stderr":"  Error: active connection \n","stdout":"x"}})", 200,
       "Error: active connection"},
      {R"({"data":{"ok":false,"stderr":" ","stdout":" only out "}})", 200, "only out"},
      {R"({"data":{"ok":false}})", 200, "tr:sotra.sensors.customization.wifi_delete.failed"},
      {R"({"status":200})", 200, "HTTP 200"},
      {R"({"message":"no"})", 502, "HTTP 502"},
  };
  Reply reply;
  // The handler holds the reply by reference, so assigning a new one changes the next answer
  // without another route.
  server.route("POST", "/core/room/R/wifi-delete", [&reply](const tevra::test::RecordedRequest&) { return reply; });
  auto store = make("[connection]\nid=office\n");
  int asked = 0;
  for (const auto& c : cases) {
    reply = Reply::json(c.body, c.status);
    auto result = run(store->run(WifiAction::delete_, answer(true, &asked)));
    ASSERT_TRUE(result) << c.body;
    EXPECT_FALSE(result->success) << c.body;
    EXPECT_EQ(result->text, c.text) << c.body;
    EXPECT_EQ(store->error(), c.text) << c.body;
  }
  // The store still holds "HTTP 502" from the last case, so this success has something to clear.
  reply = Reply::json(R"({"data":{"ok":true}})");
  auto done = run(store->run(WifiAction::delete_, answer(true, &asked)));
  EXPECT_EQ(done->text, "tr:sotra.sensors.customization.wifi_delete.done");
  EXPECT_EQ(store->error(), std::nullopt);
}

// Both actions need a connection id and a core server to talk to; if one is missing the run ends
// with a message and no request.
TEST_F(WifiActionTest, NoConnectionIdOrNoCoreServerSendsNothing) {
  auto store = make("[wifi]\nssid=Office\n[connection]\nid=\n");
  int asked = 0;
  // Delete asks nothing without an id; force up asks first, then finds none.
  auto result = run(store->run(WifiAction::delete_, answer(true, &asked)));
  EXPECT_EQ(result->text, "tr:sotra.sensors.customization.force_apply.no_id");
  EXPECT_EQ(asked, 0);
  result = run(store->run(WifiAction::up, answer(true, &asked)));
  EXPECT_EQ(result->text, "tr:sotra.sensors.customization.force_apply.no_id");
  EXPECT_EQ(store->error(), "tr:sotra.sensors.customization.force_apply.no_id");
  EXPECT_EQ(asked, 1);

  auto withId = make("[connection]\nid=office\n");
  // Each change removes one condition: the kind of server, its address, or the room's identifiers.
  // The last one clears both identifiers, so that nothing is left to name the room by.
  for (auto change : std::vector<std::function<void(RoomFacts&)>>{
           [](RoomFacts& r) { r.apiType = ulvi::ApiType::openAPI; }, [](RoomFacts& r) { r.apiUrl.reset(); },
           [](RoomFacts& r) {
             r.roomOid = "";
             r.oid.reset();
           }}) {
    // The store reads the room anew on each run, so it is put back afterwards and the next change
    // is tested alone.
    const RoomFacts saved = room;
    change(room);
    result = run(withId->run(WifiAction::up, answer(true, &asked)));
    EXPECT_EQ(result->text, "tr:sotra.sensors.customization.force_apply.failed");
    room = saved;
  }
  // Counts over the whole test, so it covers the missing ids as well as the three changes.
  EXPECT_TRUE(server.requests().empty());
}

// Four stores share one room, one list of networks and one scan counter, changed between them. Not
// finding the network, not scanning and being unable to scan must stay distinguishable.
TEST_F(WifiDeliveryTest, TheForceApplyScanFindsTheTargetOnlyOnAnOnlineSensor) {
  // The network name differs from the target only in case, which still counts as the same network.
  RoomFacts room = coreRoomFacts(1, "office", 1, coreUrl);
  int scans = 0;
  std::vector<ulvi::usecase::WifiNetworkInfo> networks{{.ssid = "Office", .signal = 130}};
  ForceApplyStore::Services s;
  s.room = [&] { return room; };
  s.scan = [&](std::string id, ulvi::ApiType,
               std::string url) -> base::async::Task<std::vector<ulvi::usecase::WifiNetworkInfo>> {
    ++scans;
    EXPECT_EQ(id, "R");
    EXPECT_EQ(url, coreUrl);
    co_return networks;
  };
  const auto c = status("CFG", {}, "[wifi]\nssid=Office\n");
  auto store = ForceApplyStore::create(c, s);
  store->start();
  // Waiting for the scan to end is not enough, as a store that hasn't begun isn't scanning either;
  // the counter shows that this scan took place.
  pumpUntil([&] { return scans == 1 && !store->scanning(); });
  // The scanned 130 is cut to 100, the same limit the card's signal has.
  EXPECT_EQ(store->targetSignal(), 100);
  EXPECT_EQ(store->currentSignal(), std::nullopt);  // 1 is no signal
  EXPECT_TRUE(store->sameSsid());
  EXPECT_FALSE(store->notVisible());

  networks.clear();
  auto unseen = ForceApplyStore::create(c, s);
  unseen->start();
  pumpUntil([&] { return scans == 2 && !unseen->scanning(); });
  EXPECT_TRUE(unseen->notVisible());

  // The room still reports a signal of 80, but for an offline sensor it is withheld as out of
  // date. No scan runs, so the network can't be called invisible.
  room.isOnline = -1;
  room.wlanSignal = 80;
  auto offline = ForceApplyStore::create(c, s);
  offline->start();
  EXPECT_EQ(scans, 2);
  EXPECT_FALSE(offline->notVisible());
  EXPECT_EQ(offline->currentSignal(), std::nullopt);

  // The sensor is online but has no server address, so starting fails at once, without a scan.
  // That is reported as a failed scan and not as a network out of sight.
  room.isOnline = 1;
  room.apiUrl.reset();
  auto noServer = ForceApplyStore::create(c, s);
  noServer->start();
  EXPECT_TRUE(noServer->scanFailed());
  EXPECT_FALSE(noServer->notVisible());
  EXPECT_EQ(scans, 2);
}

}  // namespace
}  // namespace tevra::admin::sotra::delivery
