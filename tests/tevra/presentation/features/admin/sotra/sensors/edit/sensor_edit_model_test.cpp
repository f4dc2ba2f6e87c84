// The sensor edit panel's rules without GTK: the network cards and signal bar, the Bluetooth rules, the
// to-install test and the actions' groups, the network dump's parsers, the history order, the label field's
// states and the hold on a Bluetooth link.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_link_hold.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/ipd_parsers.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_label_editor.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/discovery/discovered_sensor.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/usecase/room/models/room_update_data.h"

namespace tevra::admin::sotra {
namespace {

using services::discovery::DiscoveredSensor;
using services::discovery::NearbySensor;
using services::discovery::NearbySensorList;

// All three links have a usable address and the sensor is online, so the route device is the one
// thing that decides which card is primary.
SensorValues wired(std::string route) {
  SensorValues v;
  v.lanIp = "10.0.0.5";
  v.wlanIp = "192.168.1.20";
  v.lteIp = "100.64.0.9";
  v.routeDevice = std::move(route);
  v.isOnline = 1;
  v.wlanSignal = 70;
  return v;
}

TEST(SensorEditRules, NetworkCardsFollowTheRouteDeviceAndMissingValues) {
  struct Case {
    std::string route;
    std::vector<bool> primary;  // ethernet, wifi, lte
  };
  // "EN0" shows that the device name is matched whatever its case, "ppp0" counts as LTE just as
  // "wwan0" does, and an empty route marks no card while all three stay listed.
  for (const auto& c : std::vector<Case>{{"EN0", {true, false, false}},
                                         {"wlan0", {false, true, false}},
                                         {"wwan0", {false, false, true}},
                                         {"ppp0", {false, false, true}},
                                         {"", {false, false, false}}}) {
    const auto entries = networkEntries(wired(c.route));
    // The count is asserted before the loop because the loop indexes both lists up to three.
    ASSERT_EQ(entries.size(), 3u) << c.route;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(entries[i].isPrimary, c.primary[i]) << c.route << " " << i;
  }
  // A primary link that is not live shows no card, and no other card is marked.
  auto v = wired("eth0");
  v.lanIp = "0.0.0.0";
  v.lteIp = "unkown";
  v.lteStatus = "Connected";
  const auto entries = networkEntries(v);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].kind, NetKind::wifi);
  EXPECT_FALSE(entries[0].isPrimary || entries[1].isPrimary);
  EXPECT_EQ(entries[1].ip, "Connected");
  // Offline: the Wi-Fi card stays but carries no signal, so the bar reads "–".
  v.isOnline = -1;
  EXPECT_EQ(networkEntries(v)[0].signal, std::nullopt);
  EXPECT_EQ(signalBar(networkEntries(v)[0].signal).text, "–");
  EXPECT_TRUE(networkEntries(SensorValues{}).empty());
}

TEST(SensorEditRules, SignalBarAndIdentityValues) {
  // The values sit on the edges. One percent still counts as no signal and two is the first one
  // shown; 65 is orange and 66 teal though both fill three bars; 150 is capped at "100%" with four
  // bars.
  const std::vector<std::pair<std::optional<std::int64_t>, SignalBar>> cases{
      {std::nullopt, {0, SignalColour::grey, "–"}},
      {1, {0, SignalColour::grey, "–"}},
      {2, {0, SignalColour::red, "2%"}},
      {20, {1, SignalColour::red, "20%"}},
      {65, {3, SignalColour::orange, "65%"}},
      {66, {3, SignalColour::teal, "66%"}},
      {150, {4, SignalColour::teal, "100%"}}};
  for (const auto& [signal, bar] : cases) EXPECT_EQ(signalBar(signal), bar) << signal.value_or(-1);
  // The all-zero address and the "unkown" text are placeholders, so they are not shown as a MAC
  // address.
  EXPECT_FALSE(isShownMac("00:00:00:00:00:00"));
  EXPECT_FALSE(isShownMac("unkown"));
  EXPECT_TRUE(isShownMac("aa:bb:cc:00:11:22"));
  // The text is trimmed before it is compared, so a placeholder is recognized with blanks around
  // it. Blank text gives no serial, and a real serial comes back without its outer blanks.
  EXPECT_EQ(normalizedSerial(" wtf "), std::nullopt);
  EXPECT_EQ(normalizedSerial("  "), std::nullopt);
  EXPECT_EQ(normalizedSerial(" SN-1 "), "SN-1");
  EXPECT_EQ(onlinePill(1), OnlinePill::online);
  EXPECT_EQ(onlinePill(-1), OnlinePill::offline);
  EXPECT_EQ(onlinePill(0), OnlinePill::unknown);
  // The type follows from how the host name begins, in either case; what comes after the model
  // part does not matter. An empty name gives the unknown type.
  EXPECT_EQ(hardwareTypeOf("orbp2r-0042"), ulvi::HardwareType::orbbecPersee2);
  EXPECT_EQ(hardwareTypeOf("ORBPER-1"), ulvi::HardwareType::orbbecPersee);
  EXPECT_EQ(hardwareTypeOf(""), ulvi::HardwareType::unknown);
  // The parts are joined in a fixed order, security, channel, then rate, and the channel number
  // gets the prefix "ch".
  NetEntry wifi;
  wifi.security = "WPA2";
  wifi.channel = 6;
  wifi.rate = "72 Mb/s";
  EXPECT_EQ(wifiSpecs(wifi), "WPA2 · ch6 · 72 Mb/s");
}

TEST(SensorEditRules, BluetoothVisibilityAndAddressStayApart) {
  auto room = std::make_shared<ulvi::ObservableRoom>();
  room->setOid("R1");
  auto other = std::make_shared<ulvi::ObservableRoom>();
  other->setOid("R2");
  // Builds a sighting that has a Bluetooth result. A null room stands for a sensor that was seen
  // but not matched to a room.
  const auto sighting = [](std::string host, std::string mac, std::shared_ptr<ulvi::ObservableRoom> r) {
    NearbySensor n;
    n.bluetoothResult = DiscoveredSensor{};
    n.bluetoothResult->hostname = std::move(host);
    n.bluetoothResult->macAddress = std::move(mac);
    n.room = std::move(r);
    return std::make_shared<const NearbySensor>(std::move(n));
  };
  // The three lists separate the ways to match: by host name only, by room only, and both at once
  // in different entries.
  const NearbySensorList byHost{sighting("ORBP2R-1", "AA:01", nullptr)};
  const NearbySensorList byRoom{sighting("other", "AA:02", room)};
  const NearbySensorList both{sighting("x", "AA:03", room), sighting("ORBP2R-1", "AA:04", other)};
  EXPECT_TRUE(isBtVisible("ORBP2R-1", "R1", byHost));
  EXPECT_EQ(resolveBtAddress("ORBP2R-1", "R1", byHost), "AA:01");
  // Without a host name the section still sees the room through its matched sighting; the tools do not.
  EXPECT_TRUE(isBtVisible(std::nullopt, "R1", byRoom));
  // Visibility accepts the room match alone, but an address is resolved only when the caller has a
  // host name, even though the same sighting holds one.
  EXPECT_EQ(resolveBtAddress(std::nullopt, "R1", byRoom), std::nullopt);
  // The first entry matches by room and the second by host name. "AA:03" wins because it comes
  // first; a host name match has no priority over a room match.
  EXPECT_EQ(resolveBtAddress("ORBP2R-1", "R1", both), "AA:03");  // the first match in list order
  EXPECT_EQ(resolveBtAddress("ORBP2R-9", std::nullopt, byRoom), std::nullopt);
  EXPECT_FALSE(isBtVisible("ORBP2R-9", "R9", both));
  EXPECT_EQ(resolveBtAddress("ORBP2R-1", "R1", {}), std::nullopt);
}

TEST(SensorEditRules, ToInstallLabels) {
  // The label must match as a whole: a leading underscore, then "to" and "install" with a space, a
  // hyphen or nothing between them, in any case. One extra character before or after makes it an
  // ordinary label.
  for (const auto& [label, match] : std::vector<std::pair<std::string, bool>>{{"_to install", true},
                                                                              {"_TO-INSTALL", true},
                                                                              {"_toinstall", true},
                                                                              {"_To_Install", true},
                                                                              {"to install", false},
                                                                              {"_to install x", false},
                                                                              {" _to install", false},
                                                                              {"", false}})
    EXPECT_EQ(isToInstallLabel(label), match) << label;
}

// Offering these fifteen tools lets the tests see the effect of the flags alone. A tool left out
// of this list gets no tile, which the last case of the next test relies on.
std::vector<ActionId> allTools() {
  return {ActionId::move,        ActionId::install,       ActionId::changeConfig, ActionId::swap,
          ActionId::orientation, ActionId::supportTicket, ActionId::swapBySerial, ActionId::calibrate,
          ActionId::pivarShell,  ActionId::nmConnections, ActionId::btShell,      ActionId::diagnose,
          ActionId::wifiHistory, ActionId::sensorHealth,  ActionId::btLogs};
}

TEST(SensorEditRules, ActionGroupsAndDisabledReasons) {
  const std::string notVisible = "sotra.sensors.edit.action.bluetooth_logs.not_visible";
  const std::string neither = "sotra.sensors.edit.action.neither_path.disabled";
  // A core-server room not seen over Bluetooth, for a maker administrator.
  auto groups = actionGroups({false, true, false, true}, allTools());
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].tiles[0].id, ActionId::move);
  // The Bluetooth shell cannot work without the sensor in range, so its tile stays in place and
  // carries the reason instead of being removed.
  EXPECT_EQ(groups[2].tiles.back(), (ActionTile{ActionId::btShell, notVisible}));
  // Wi-Fi history and sensor health stay enabled because they can also be read through the core
  // server. The diagnosis and the logs have only Bluetooth.
  EXPECT_EQ(groups[3].tiles, (std::vector<ActionTile>{{ActionId::diagnose, notVisible},
                                                      {ActionId::wifiHistory, std::nullopt},
                                                      {ActionId::sensorHealth, std::nullopt},
                                                      {ActionId::btLogs, notVisible}}));
  // An open-API room not seen over Bluetooth: every diagnostic tile is disabled.
  groups = actionGroups({true, true, false, false}, allTools());
  EXPECT_EQ(groups[0].tiles[0].id, ActionId::install);
  for (const auto& t : groups[3].tiles) EXPECT_TRUE(t.disabledReason.has_value());
  // Wi-Fi history has two paths, and here both are missing, so its reason differs from the one
  // given to tools that only lack Bluetooth.
  EXPECT_EQ(groups[3].tiles[1].disabledReason, neither);
  // Not a maker administrator: three groups, never the administration one.
  groups = actionGroups({false, false, true, false}, allTools());
  ASSERT_EQ(groups.size(), 3u);
  // Without the administration group the diagnostics move from index 3 to index 2, so group
  // positions depend on the user's rights.
  EXPECT_EQ(groups[2].titleKey, "sotra.sensors.edit.section.diagnostics");
  for (const auto& t : groups[2].tiles) EXPECT_FALSE(t.disabledReason.has_value());
  // Tools not built yet leave no tile, and an empty group no heading.
  groups = actionGroups({false, true, true, true}, {ActionId::move, ActionId::supportTicket});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].tiles.size(), 1u);
}

// The sample gathers the parser's edge cases: a loopback interface, a link without carrier or
// address, an unknown line between two blocks, a name with an "@" part, and an interface with two
// IPv4 addresses and one IPv6 address.
constexpr const char* kIpA =
    R"(1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN group default qlen 1000
    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00
    inet 127.0.0.1/8 scope host lo
2: eth0: <NO-CARRIER,BROADCAST,MULTICAST,UP> mtu 1500 qdisc mq state DOWN group default qlen 1000
    link/ether 02:81:3c:aa:10:01 brd ff:ff:ff:ff:ff:ff
something the parser does not know
3: wlan0@phy0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc mq state UP group default qlen 1000
    link/ether 02:81:3c:aa:10:02 brd ff:ff:ff:ff:ff:ff
    inet 192.168.1.20/24 brd 192.168.1.255 scope global dynamic wlan0
    inet 192.168.1.21/24 scope global secondary wlan0
    inet6 fe80::81:3cff:feaa:1002/64 scope link
)";

TEST(IpdParsers, InterfacesRoutesServicesAndDump) {
  // The loopback is left out, "wlan0@phy0" loses its suffix and the first IPv4 address is kept
  // with its prefix length. The flags of eth0 contain UP, yet it is reported as down, in line with
  // its DOWN state and missing carrier.
  EXPECT_EQ(parseIpA(kIpA), (std::vector<IpInterface>{{"eth0", false, "02:81:3c:aa:10:01", std::nullopt},
                                                      {"wlan0", true, "02:81:3c:aa:10:02", "192.168.1.20/24"}}));
  EXPECT_TRUE(parseIpA("").empty());
  // Routes are split by line and trimmed, and the blank line between them is dropped.
  EXPECT_EQ(parseIpR("default via 192.168.1.1 dev wlan0\n\n  192.168.1.0/24 dev wlan0  \n"),
            (std::vector<std::string>{"default via 192.168.1.1 dev wlan0", "192.168.1.0/24 dev wlan0"}));
  // The state is the text between "Active:" and "since", and the age is what follows the
  // semicolon. The date between them is not kept.
  const auto failed = parseActive(
      "× ha-pivar.service - relay\n     Loaded: loaded\n     Active: failed (Result: exit-code) since Tue "
      "2026-12-15 08:00:01 CET; 2h ago\n    Process: 41 ExecStart");
  EXPECT_EQ(failed, (ActiveLine{"failed (Result: exit-code)", "2h ago"}));
  EXPECT_EQ(serviceLook(failed.state), ServiceLook::failed);
  // A status text without an "Active:" line gives the state "unknown" and no age, and the look of
  // that state is the neutral one.
  EXPECT_EQ(parseActive("● x.service\n   Loaded: loaded"), (ActiveLine{"unknown", std::nullopt}));
  EXPECT_EQ(serviceLook("unknown"), ServiceLook::other);
  // "inactive" contains the word "active", so the look must not come from a plain search for
  // "active".
  EXPECT_EQ(serviceLook("inactive (dead)"), ServiceLook::inactive);
  EXPECT_EQ(serviceLook("active (running)"), ServiceLook::active);

  // Two service keys are given, one with text and one with a number, and the rest are absent. The
  // list still has its five fixed places, so a service keeps its index whatever the reply leaves
  // out.
  const auto dump = parseIpdDump(R"J({"ipa":"x","sbi":"Active: active (running)","snw":3})J");
  EXPECT_EQ(dump.ipa, "x");
  ASSERT_EQ(dump.services.size(), 5u);
  EXPECT_EQ(dump.services[0], "Active: active (running)");
  EXPECT_EQ(dump.services[4], "");  // not a text: as missing
  // A valid JSON array and a text that is not JSON must fail in the same way: a runtime_error
  // whose message begins with the common prefix.
  for (const auto* bad : {"[1,2]", "not json"}) {
    try {
      parseIpdDump(bad);
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("ipd parse error: ", 0), 0u) << e.what();
    }
  }
}

// The base is midnight UTC on 1 May 2025 in seconds; whole days are added and the sum is turned
// into microseconds. For may(3) that is 1746057600 + 2 × 86400 = 1746230400 seconds.
ulvi::wire::DateTime may(int day) { return {(1746057600LL + (day - 1) * 86400LL) * 1000000LL, true}; }

TEST(SensorEditRules, HistoryNewestFirstUndatedLast) {
  // The dates are set out of order, 1, 5 and 3 May, so the expected 5, 3, 1 proves a sort. The
  // version and the address have no date of their own; they follow in a fixed order, firmware
  // before network.
  SensorValues v;
  v.installedAt = may(1);
  v.orientedAt = may(5);
  v.calibratedAt = may(3);
  v.algoVersion = "4.2";
  v.wlanIp = "192.168.1.20";
  std::vector<HistoryKind> kinds;
  for (const auto& e : collectHistoryEvents(v)) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<HistoryKind>{HistoryKind::oriented, HistoryKind::calibrated, HistoryKind::installed,
                                             HistoryKind::firmware, HistoryKind::networkConfigured}));
  // Placeholder texts count as missing here too, so they must not produce a history event.
  SensorValues bare;
  bare.wlanIp = "unkown";
  bare.algoVersion = "???";
  EXPECT_TRUE(collectHistoryEvents(bare).empty());
}

// The unit changes exactly at 1024 and at 1024 × 1024 = 1048576. Bytes have no decimals, kilobytes
// one and megabytes two.
TEST(SensorEditRules, BluetoothByteCount) {
  EXPECT_EQ(formatBtBytes(1023), "1023 B");
  EXPECT_EQ(formatBtBytes(1024), "1.0 KB");
  EXPECT_EQ(formatBtBytes(1048576), "1.00 MB");
}

class SensorLabelEditorTest : public ::testing::Test {
 protected:
  // The label is put into the room's "/core" source record, and the editor reads its starting text
  // through the room.
  SensorLabelEditorTest() {
    room->setOid("R1");
    ulvicore::Room record;
    record.oid = "R1";
    record.label = "Chambre 12";
    room->SourceDTO_Rooms().set("/core", record);
  }
  std::shared_ptr<SensorLabelEditor> editor() {
    // Stands in for the update call: it records the label that would be sent and returns a future
    // that stays open, so each test decides when and how the answer lands.
    return SensorLabelEditor::create(room, [this](ulvi::usecase::RoomUpdateData data) {
      sent.push_back(data.label.value_or(""));
      return pending.future();
    });
  }
  // The scheduler is declared before its scope because members are destroyed in reverse order: the
  // scope ends while the scheduler it refers to still exists.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  std::shared_ptr<ulvi::ObservableRoom> room = std::make_shared<ulvi::ObservableRoom>();
  std::vector<std::string> sent;
  // Holds the answer to one save. A test that saves again replaces it first, as the earlier one
  // has already been completed.
  base::async::Completer<ulvi::usecase::RoomUpdateResult> pending;
};

TEST_F(SensorLabelEditorTest, DirtyOnTrimmedTextsAndEmptySendsNothing) {
  auto e = editor();
  EXPECT_EQ(e->text(), "Chambre 12");
  // Outer blanks do not make the label dirty, because the trimmed text is compared with the
  // original.
  e->setText("  Chambre 12 ");
  EXPECT_FALSE(e->dirty());
  e->setText("Chambre 12b");
  EXPECT_TRUE(e->dirty());
  // A label of blanks is empty once trimmed. The save fails on the spot with a translation key as
  // its error and never reaches the callback.
  e->setText("   ");
  auto task = e->save();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(e->error(), "sotra.sensors.edit.label_required");
  EXPECT_TRUE(e->errorIsKey());
}

TEST_F(SensorLabelEditorTest, SuccessFailureAndLateResult) {
  auto e = editor();
  e->setText(" Chambre 12b ");
  // The request goes out during the call itself, before the scheduler runs, and it carries the
  // trimmed label.
  auto task = e->save();
  EXPECT_TRUE(e->saving());
  EXPECT_EQ(sent, std::vector<std::string>{"Chambre 12b"});
  pending.complete(ulvi::usecase::RoomUpdateResult::succeeded(200));
  // The code waiting on the answer runs on the scheduler, so the new state is checked only after
  // it has gone idle.
  scheduler.runUntilIdle();
  EXPECT_FALSE(e->saving());
  EXPECT_EQ(e->originalLabel(), "Chambre 12b");
  EXPECT_FALSE(e->dirty());

  pending = {};
  e->setText("Chambre 13");
  task = e->save();
  // The server's message is shown as it is, so errorIsKey() is false and the text must not be
  // translated. The typed label stays and remains dirty, which lets the user try again.
  pending.complete(ulvi::usecase::RoomUpdateResult::failure("Server said no", 500));
  scheduler.runUntilIdle();
  EXPECT_EQ(e->error(), "Server said no");
  EXPECT_FALSE(e->errorIsKey());
  EXPECT_EQ(e->text(), "Chambre 13");
  EXPECT_TRUE(e->dirty());
  // Discarding returns to the last label that was saved, "Chambre 12b", not to the one the editor
  // opened with, and it clears the error as well.
  e->discard();
  EXPECT_EQ(e->text(), "Chambre 12b");
  EXPECT_EQ(e->error(), std::nullopt);

  pending = {};
  e->setText("Chambre 14");
  task = e->save();
  // The editor is disposed while the save is under way, so the successful answer that follows
  // finds nobody to update.
  e->dispose();
  pending.complete(ulvi::usecase::RoomUpdateResult::succeeded(200));
  scheduler.runUntilIdle();
  EXPECT_EQ(e->originalLabel(), "Chambre 12b");  // the late answer changes nothing
}

TEST(BtLinkHold, ReleasesTheOldAddressFirstAndOnceAtTheEnd) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  // The factory returns no client. The reference counts are kept per address all the same, so the
  // hold can be tested without a Bluetooth link.
  auto store = std::make_shared<services::bluetooth::BtClientStore>(
      [](const std::string&) { return std::shared_ptr<services::bluetooth::UlviBtCommandClient>(); });
  {
    // The inner block ends the hold's life before the last check, which proves that its destructor
    // releases the address still held.
    BtLinkHold hold(store);
    hold.take("AA:01");
    hold.take("AA:01");  // the same sensor: the held client again, no second acquire
    EXPECT_EQ(store->refCount("AA:01"), 1);
    // Taking another address gives up the first, so one hold never keeps two sensors connected
    // once the call has returned.
    hold.take("AA:02");
    EXPECT_EQ(store->refCount("AA:01"), 0);
    EXPECT_EQ(store->refCount("AA:02"), 1);
  }
  EXPECT_EQ(store->refCount("AA:02"), 0);
}

}  // namespace
}  // namespace tevra::admin::sotra
