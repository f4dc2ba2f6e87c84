/*
 * Drives the plug-in through its application-facing classes, and once straight through its
 * channels, against the mock BlueZ. Each test builds its own world and pumps the GLib loop until
 * the expected answer or event is there. To show that something does not arrive, a test first
 * makes a later round trip through the plug-in, pumps briefly and only then counts. The last two
 * tests go on to the byte link and hold the sensor end of the socketpair themselves.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/standard_codec.h"
#include "karvo_bluetooth/connection.h"
#include "karvo_bluetooth/karvo_bluetooth.h"
#include "tests/plugins/bluetooth/bluez_fixture.h"
#include "tests/support/drive.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"

namespace tevra::test {
namespace {

using base::async::Millis;
using karvo_bluetooth::KarvoBluetooth;

const std::string kSensor = "AA:BB:CC:DD:EE:01";
// Given to the client and to the sensor alike; the sensor says "ready" only to a line that matches
// it exactly.
const std::string kSecret(64, 'c');
// Generous: every wait ends on a reply or signal, the bound only stops a broken run.
const Millis kWait(30000);

// A macro because GTEST_SKIP returns from the function it stands in, which must be the test body
// itself. The closing static_assert takes the semicolon written after the call.
#define NEED_WORLD(w)                         \
  BluezWorld w;                               \
  if (!w.ready()) GTEST_SKIP() << w.whyNot(); \
  static_assert(true)

// Signal strength is a signed 16-bit value in BlueZ, hence the cast. The result is floating and is
// consumed by updateProperties.
GVariant* rssiProps(int rssi) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&b, "{sv}", "RSSI", g_variant_new_int16(static_cast<gint16>(rssi)));
  return g_variant_builder_end(&b);
}

TEST(BluezNative, AvailableOnlyWithAnAdapterAndEnabledFollowsPowered) {
  NEED_WORLD(w);
  KarvoBluetooth bt;
  // With no adapter yet, both questions must get a plain false, not an error.
  EXPECT_EQ(driveGlib(bt.isAvailable(), kWait), std::optional<bool>(false));
  EXPECT_EQ(driveGlib(bt.isEnabled(), kWait), std::optional<bool>(false));
  w.addAdapter("hci0");
  EXPECT_EQ(driveGlib(bt.isAvailable(), kWait), std::optional<bool>(true));
  EXPECT_EQ(driveGlib(bt.isEnabled(), kWait), std::optional<bool>(true));

  // The adapter stays on the bus and only Powered turns false, so isEnabled has to follow the
  // property and not the mere presence of an adapter.
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&b, "{sv}", "Powered", g_variant_new_boolean(FALSE));
  w.updateProperties("/org/bluez/hci0", "org.bluez.Adapter1", g_variant_builder_end(&b));
  EXPECT_EQ(driveGlib(bt.isEnabled(), kWait), std::optional<bool>(false));
}

TEST(BluezNative, DevicesAndSignalChangesWhileDiscoveringAndNothingAfterCancel) {
  NEED_WORLD(w);
  w.addAdapter("hci0");
  KarvoBluetooth bt;
  std::vector<karvo_bluetooth::BluetoothDiscoveryResult> results;
  std::vector<karvo_bluetooth::RssiUpdate> samples;
  // Signal samples come on a stream of their own, so they are collected apart from the discovery
  // results.
  auto rssiSub = w.platform->rssiUpdates().listen([&](const karvo_bluetooth::RssiUpdate& u) { samples.push_back(u); });
  auto stream = bt.startDiscovery();
  auto sub = stream.listen([&](const karvo_bluetooth::BluetoothDiscoveryResult& r) { results.push_back(r); });
  // The device is added only once the start is reported, so its arrival counts as exactly one
  // result.
  ASSERT_TRUE(pumpGlib([&] { return w.printedLine("Discovery started successfully"); }, kWait));

  const auto path = w.addDevice("hci0", kSensor, "ORBPER-AB12-CD34-EF56");
  ASSERT_TRUE(pumpGlib([&] { return results.size() == 1; }, kWait));
  EXPECT_EQ(results[0].device.address, kSensor);
  EXPECT_EQ(results[0].device.name, std::optional<std::string>("ORBPER-AB12-CD34-EF56"));
  // Code 10 is the state before pairing; the pairing test below sees it turn into 12.
  EXPECT_EQ(results[0].device.bondState.code(), 10);
  EXPECT_EQ(results[0].device.type.code(), 1);

  w.updateProperties(path, "org.bluez.Device1", rssiProps(-50));
  // One property change has to show up twice: as a second result for the same device and as one
  // sample on the signal stream.
  ASSERT_TRUE(pumpGlib([&] { return results.size() == 2 && samples.size() == 1; }, kWait));
  EXPECT_EQ(results[1].rssi, -50);  // the known device renewed
  EXPECT_EQ(samples[0].address, kSensor);
  EXPECT_EQ(samples[0].rssi, -50);

  sub.cancel();
  // Waits until the cancel is through before the mock changes again; an event in between would
  // prove nothing.
  ASSERT_TRUE(pumpGlib([&] { return w.printedLine("Discovery cancelled"); }, kWait));
  w.updateProperties(path, "org.bluez.Device1", rssiProps(-40));
  w.addDevice("hci0", "AA:BB:CC:DD:EE:02", "ORBPER-X");
  // The mock sent its signals before answering; a later round trip through the plug-in comes after them.
  driveGlib(bt.getBondStateForAddress(kSensor), kWait);
  pumpGlib([] { return false; }, Millis(20));
  // Neither the change to -40 nor the second device got through, so the counts stay at 2 and 1.
  EXPECT_EQ(results.size(), 2u);
  EXPECT_EQ(samples.size(), 1u);
}

TEST(BluezNative, ACancelThatOvertakesAStartLeavesDiscoveryOff) {
  NEED_WORLD(w);
  w.addAdapter("hci0");
  // Straight on the channel: the start is still waiting on BlueZ when the cancel arrives.
  engine::MethodChannel methods(w.messenger->app(), "karvo_bluetooth/methods");
  engine::EventChannel discovery(w.messenger->app(), "karvo_bluetooth/discovery");
  int events = 0;
  auto sub = discovery.listen([&](const engine::Value&) { ++events; });
  // Gives the subscription time to reach the native side. Without a listener there, zero events at
  // the end would say nothing about discovery.
  pumpGlib([] { return false; }, Millis(20));
  // No loop turn lies between the two calls, so the cancel follows right behind the start.
  auto start = methods.invoke("startDiscovery");
  auto cancel = methods.invoke("cancelDiscovery");
  driveGlib(start, kWait);
  driveGlib(cancel, kWait);
  w.addDevice("hci0", kSensor, "ORBPER-AB12-CD34-EF56");
  driveGlib(KarvoBluetooth().getBondStateForAddress(kSensor), kWait);  // after the mock's signals
  pumpGlib([] { return false; }, Millis(20));
  // Had discovery stayed on, the device added above would have come through as an event.
  EXPECT_EQ(events, 0);
}

TEST(BluezNative, PairGivesBondedAndAFailingPairAnErrorAnswer) {
  NEED_WORLD(w);
  w.addAdapter("hci0");
  w.addDevice("hci0", kSensor, "ORBPER-AB12-CD34-EF56");
  const auto refusing = w.addDevice("hci0", "AA:BB:CC:DD:EE:02", "ORBPER-X");
  // Only the second device refuses, so success and failure are tried side by side on one adapter.
  w.failPair(refusing);
  KarvoBluetooth bt;
  EXPECT_EQ(driveGlib(bt.getBondStateForAddress(kSensor), kWait).code(), 10);
  EXPECT_TRUE(driveGlib(bt.bondDeviceAtAddress(kSensor), kWait));
  EXPECT_EQ(driveGlib(bt.getBondStateForAddress(kSensor), kWait).code(), 12);
  EXPECT_TRUE(driveGlib(bt.bondDeviceAtAddress(kSensor), kWait)) << "already bonded is done";

  // The refusal has to come back as an exception; getting past the call means it was answered with
  // a value.
  try {
    driveGlib(bt.bondDeviceAtAddress("AA:BB:CC:DD:EE:02"), kWait);
    ADD_FAILURE() << "a refused pairing answered true";
  } catch (const engine::PlatformException& e) {
    EXPECT_EQ(e.code(), "bond_failed");
  }
  // A refused pairing must leave the state at 10, where it started.
  EXPECT_EQ(driveGlib(bt.getBondStateForAddress("AA:BB:CC:DD:EE:02"), kWait).code(), 10);
}

TEST(BluezNative, CommandRoundTripsOverALink) {
  NEED_WORLD(w);
  w.addAdapter("hci0");
  w.addDevice("hci0", kSensor, "ORBPER-AB12-CD34-EF56");
  std::unique_ptr<SocketSensor> sensor;
  services::bluetooth::UlviBtClientConfig config;
  config.secret = kSecret;
  auto client = std::make_shared<services::bluetooth::UlviBtCommandClient>(kSensor, config);
  auto run = client->runCommand("ifaces", Millis(15000));
  ASSERT_TRUE(pumpGlib(
      [&] {
        // The link comes into being in the middle of the run, so the condition doubles as a hook:
        // it attaches the sensor as soon as the connector has listed a peer. The greeting is
        // already in the socket by then.
        if (!sensor && !w.connector->peers.empty())
          sensor = std::make_unique<SocketSensor>(w.connector->peers.back(), kSecret);
        return run.isReady();
      },
      kWait));
  const auto result = run.get();
  // The sensor sent this list between "ifaces=" and "!!END"; both must be cut off.
  EXPECT_EQ(result.output, std::optional<std::string>(R"(["eth0","wlan0"])")) << result.error.value_or("");
  ASSERT_TRUE(sensor);
  // The whole list is compared: the secret first, then the command, and nothing else.
  EXPECT_EQ(sensor->lines(), (std::vector<std::string>{"auth=" + kSecret, "ifaces"}));
  EXPECT_EQ(w.connector->addresses, (std::vector<std::string>{kSensor}));
  EXPECT_EQ(driveGlib(KarvoBluetooth().getBondStateForAddress(kSensor), kWait).code(), 12) << "the client bonded first";
  for (const auto& line : w.printed) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST(BluezNative, GreetingBeforeTheListenArrivesAndThePeerClosingEndsTheReadChannel) {
  NEED_WORLD(w);
  // No adapter or device is added: the connector hands out a link for whatever address it is
  // given.
  auto link = driveGlib(karvo_bluetooth::BluetoothConnection::toAddress(kSensor), kWait);
  ASSERT_EQ(w.connector->peers.size(), 1u);
  // Several turns with nobody reading: the greeting waits in the socket.
  pumpGlib([] { return false; }, Millis(50));
  std::string got;
  bool ended = false;
  // The bytes may come in several pieces, so they are appended and compared as a whole.
  auto sub = karvo_bluetooth::ByteInput::listen(
      link->input(), [&](const engine::Bytes& b) { got.append(b.begin(), b.end()); }, {}, [&] { ended = true; });
  ASSERT_TRUE(pumpGlib([&] { return got == "auth\r\n"; }, kWait));

  ::close(w.connector->peers[0]);
  // Emptied because the fixture's destructor closes whatever is still listed, and this descriptor
  // is closed already.
  w.connector->peers.clear();
  ASSERT_TRUE(pumpGlib([&] { return ended; }, kWait));
  // Waited for on its own, since the end of the input and the change of the connection state need
  // not fall in the same loop turn.
  ASSERT_TRUE(pumpGlib([&] { return !link->isConnected(); }, kWait));
}

}  // namespace
}  // namespace tevra::test
