/*
 * Drives the Bluetooth plugin's Dart-like surface against a fake native side: map decoding,
 * discovery streams and byte connections. The tests push events and failures in through `plugin`,
 * let queued work run with `settle()` or drive one task to its end, and then compare what the
 * listeners collected with the calls the fake recorded. Discovery tests share one result
 * controller slot on `platform`, which a cancel empties and a channel end leaves filled.
 * Connection tests follow bytes both ways and check when a disconnect is sent.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <unordered_set>

#include "base/async/state_error.h"
#include "karvo_bluetooth/connection.h"
#include "karvo_bluetooth/karvo_bluetooth.h"
#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/drive.h"

namespace karvo_bluetooth {
namespace {

using engine::Value;
using tevra::test::BluetoothFixture;

// Leaves the `rssi` key out altogether when no value is given, so a caller can exercise the
// decoder's default: `deviceEvent({{"address", "AA"}})` decodes to an rssi of 0, not to an error.
Value deviceEvent(Value::Map device, Value rssi = Value()) {
  Value::Map m{{"device", Value(std::move(device))}};
  if (!rssi.isNull()) m["rssi"] = rssi;
  return Value(std::move(m));
}

TEST(BluetoothRecordsTest, DecodingFollowsTheContract) {
  struct Case {
    const char* label;
    Value::Map device;
    int type;
    int bond;
  };
  const Case cases[] = {
      {"no type, no bond state", {{"address", Value("AA")}}, 0, 0},
      {"type out of range", {{"address", Value("AA")}, {"type", Value(7)}, {"bondState", Value(13)}}, 0, 0},
      {"classic, bonded", {{"address", Value("AA")}, {"type", Value(1)}, {"bondState", Value(12)}}, 1, 12},
      {"dual, bonding", {{"address", Value("AA")}, {"type", Value(3)}, {"bondState", Value(11)}}, 3, 11},
  };
  for (const auto& c : cases) {
    // Codes outside the known set must fall back to 0 and not be passed through: type 7 and bond
    // state 13 both come out as 0, the same as when the keys are absent.
    auto d = BluetoothDevice::fromMap(Value(c.device));
    EXPECT_EQ(d.type.code(), c.type) << c.label;
    EXPECT_EQ(d.bondState.code(), c.bond) << c.label;
  }
  EXPECT_EQ(BluetoothDeviceType::fromCode(7).toString(), "BluetoothDeviceType.unknown");
  EXPECT_EQ(BluetoothBondState::fromCode(12).toString(), "BluetoothBondState.bonded");
  EXPECT_TRUE(BluetoothBondState::fromCode(12).isBonded());
  EXPECT_FALSE(BluetoothBondState::fromCode(11).isBonded());

  // The address is the one field a device cannot do without, and a discovery result needs a map
  // under `device`; both cases throw, whereas a missing rssi is merely defaulted.
  EXPECT_THROW(BluetoothDevice::fromMap(Value(Value::Map{{"name", Value("x")}})), std::invalid_argument);
  EXPECT_THROW(BluetoothDiscoveryResult::fromMap(Value(Value::Map{{"device", Value("x")}})), std::invalid_argument);
  EXPECT_EQ(BluetoothDiscoveryResult::fromMap(deviceEvent({{"address", Value("AA")}})).rssi, 0);

  // A fractional reading is cut toward zero, so -61.7 gives -61 where rounding would give -62. The
  // missing address reads as an empty string and does not throw, unlike in a device record.
  auto u = RssiUpdate::fromMap(Value(Value::Map{{"type", Value("rssiUpdate")}, {"rssi", Value(-61.7)}}));
  EXPECT_EQ(u.rssi, -61);
  EXPECT_EQ(u.address, "");

  // Equality looks at the address only: `a` and `b` differ in name yet are equal. The hash has to
  // agree with that, otherwise the set below would hold three entries and not two.
  BluetoothDevice a{std::string("one"), "AA:BB"}, b{std::string("two"), "AA:BB"}, c{std::nullopt, "CC"};
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == c);
  std::unordered_set<BluetoothDevice> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
}

class PluginContractTest : public ::testing::Test, public BluetoothFixture {};

TEST_F(PluginContractTest, DiscoveryDeliversResultsErrorsAndSignalSamplesOnTheirOwnStreams) {
  std::vector<std::string> found;
  std::vector<std::string> errors;
  std::vector<std::int64_t> samples;
  // Listens before discovery starts, because signal samples travel on their own stream and must
  // not show up in `found`.
  auto rssi = platform->rssiUpdates().listen([&](const RssiUpdate& u) { samples.push_back(u.rssi); });
  KarvoBluetooth bt;
  auto stream = bt.startDiscovery();
  auto sub = stream.listen([&](const BluetoothDiscoveryResult& r) { found.push_back(r.device.address); },
                           [&](std::exception_ptr) { errors.push_back("error"); });
  settle();
  EXPECT_EQ(plugin.count("startDiscovery"), 1);
  EXPECT_TRUE(printedLine("Discovery started successfully"));

  // Five events in a row: a good result, a device without an address that must become one error, a
  // signal sample, a bare string that is dropped without an error, and a second good result that
  // shows the stream outlived the bad ones.
  plugin.emitDiscovery(deviceEvent({{"address", Value("AA")}}, Value(-40)));
  plugin.emitDiscovery(deviceEvent({{"name", Value("no address")}}));
  plugin.emitDiscovery(
      Value(Value::Map{{"type", Value("rssiUpdate")}, {"address", Value("AA")}, {"rssi", Value(-61.7)}}));
  plugin.emitDiscovery(Value("ignored"));
  plugin.emitDiscovery(deviceEvent({{"address", Value("BB")}}));
  settle();
  EXPECT_EQ(found, (std::vector<std::string>{"AA", "BB"})) << "a bad event does not end discovery";
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(samples, (std::vector<std::int64_t>{-61}));

  sub.cancel();
  settle();
  // Cancelling the subscription is what tells the native side to stop, and it also clears the
  // controller slot so that the next start finds nothing in progress.
  EXPECT_EQ(plugin.count("cancelDiscovery"), 1);
  EXPECT_EQ(platform->resultController(), nullptr) << "back to idle";
}

TEST_F(PluginContractTest, ASecondDiscoveryEndsTheFirstBeforeItStarts) {
  KarvoBluetooth bt;
  std::vector<std::string> trace;
  auto first = bt.startDiscovery();
  auto s1 = first.listen([&](const BluetoothDiscoveryResult& r) { trace.push_back("1:" + r.device.address); }, {},
                         [&] { trace.push_back("1:done"); });
  settle();
  // Starting again without cancelling is the case under test: the first stream must be finished
  // and the native scan cancelled before the second start goes out.
  auto second = bt.startDiscovery();
  auto s2 = second.listen([&](const BluetoothDiscoveryResult& r) { trace.push_back("2:" + r.device.address); }, {},
                          [&] { trace.push_back("2:done"); });
  settle();
  plugin.emitDiscovery(deviceEvent({{"address", Value("AA")}}));
  settle();
  // The single event reaches the second listener only. The order also shows that the first stream
  // was done before the second delivered anything.
  EXPECT_EQ(trace, (std::vector<std::string>{"1:done", "2:AA"}));
  EXPECT_TRUE(printedLine("Discovery already in progress"));
  EXPECT_EQ(plugin.count("cancelDiscovery"), 1);
  EXPECT_EQ(plugin.count("startDiscovery"), 2);

  // The end of the channel ends the stream; the closed controller stays in its slot.
  plugin.endDiscovery();
  settle();
  EXPECT_EQ(trace.back(), "2:done");
  // Differs from a cancel, after which the slot is null; code that looks at the slot therefore has
  // to check `isClosed()` as well. The assertion is fatal because the next line dereferences the
  // pointer.
  ASSERT_NE(platform->resultController(), nullptr);
  EXPECT_TRUE(platform->resultController()->isClosed());
}

TEST_F(PluginContractTest, AFailedStartEndsTheStreamWithTheFailure) {
  plugin.failMethod("startDiscovery", engine::PlatformError{"off", "adapter off", Value()});
  KarvoBluetooth bt;
  bool failed = false, done = false;
  auto stream = bt.startDiscovery();
  auto sub = stream.listen(
      {}, [&](std::exception_ptr) { failed = true; }, [&] { done = true; });
  settle();
  // Both callbacks must fire: the error alone would leave a listener waiting for a stream that
  // never finishes.
  EXPECT_TRUE(failed);
  EXPECT_TRUE(done);
  EXPECT_TRUE(printedLine("Error starting discovery: off: adapter off"));
}

TEST_F(PluginContractTest, UnimplementedNativeSideReadsAsNotAvailable) {
  // The code `unimplemented` is the one failure here that is turned into an empty result; the
  // `busy` failure set further down reaches the caller as an exception.
  plugin.failMethod("isAvailable", engine::PlatformError{"unimplemented", "no native side", Value()});
  plugin.enabled = Value("yes");
  KarvoBluetooth bt;
  EXPECT_EQ(tevra::test::drive(scheduler, bt.isAvailable()), std::nullopt);
  plugin.failMethod("isAvailable", engine::PlatformError{"busy", "adapter busy", Value()});
  EXPECT_THROW(tevra::test::drive(scheduler, bt.isAvailable()), engine::PlatformException) << "other failures pass";
  EXPECT_EQ(tevra::test::drive(scheduler, bt.isEnabled()), std::nullopt) << "anything but true is not on";
  EXPECT_EQ(tevra::test::drive(scheduler, bt.getBondStateForAddress("AA")).code(), 12);
}

TEST_F(PluginContractTest, AFailedWriteClosesTheOutputAndLaterWritesFailAtOnce) {
  auto connection = tevra::test::drive(scheduler, BluetoothConnection::toAddress("AA"));
  // Only the first write is set to fail. The second is already queued by then, and the count of
  // one write at the end shows that it never reached the plugin.
  plugin.failWriteNumber(1);
  auto sink = connection->output();
  sink->add(engine::Bytes{'a'});
  sink->add(engine::Bytes{'b'});  // queued behind the failing one: it fails the same way
  settle();
  EXPECT_FALSE(sink->isConnected());
  try {
    sink->add(engine::Bytes{'c'});
    ADD_FAILURE() << "add after a failed write succeeded";
  } catch (const base::async::StateError& e) {
    EXPECT_STREQ(e.what(), "Bad state: Not connected!");
  }
  // `finish()` reports the earlier write failure to its caller, so the error is not lost even
  // though both `add` calls returned normally.
  EXPECT_THROW(tevra::test::drive(scheduler, connection->finish()), std::exception);
  settle();
  EXPECT_EQ(plugin.count("write"), 1);
  EXPECT_EQ(plugin.count("disconnect"), 0) << "finish does not close after a failed write";
  EXPECT_THROW(sink->addError(nullptr), base::async::StateError);
}

TEST_F(PluginContractTest, WritesGoOutInOrderAndTheEndOfTheReadChannelDisconnects) {
  auto connection = tevra::test::drive(scheduler, BluetoothConnection::toAddress("AA"));
  // Copied out now because the id is needed after the disconnect too, to check which connection
  // was closed.
  const auto id = *plugin.lastConnectionId();
  std::string read;
  bool closed = false;
  auto sub = ByteInput::listen(
      connection->input(), [&](const engine::Bytes& b) { read.append(b.begin(), b.end()); }, {},
      [&] { closed = true; });
  // Five separate one-byte writes, so any reordering in the queue would scramble the word.
  for (char c : std::string("hello")) connection->output()->add(engine::Bytes{static_cast<std::uint8_t>(c)});
  // The writes are asynchronous; reading `written` before `allSent()` completes could see only
  // part of them.
  tevra::test::drive(scheduler, connection->output()->allSent());
  auto written = plugin.written(id);
  EXPECT_EQ(std::string(written.begin(), written.end()), "hello");

  plugin.emitRead(id, std::string("one"));
  plugin.emitRead(id, std::string("two"));
  // The end is sent straight after the two chunks without settling in between, so both must still
  // be delivered before the close callback runs.
  plugin.endRead(id);
  settle();
  EXPECT_EQ(read, "onetwo");
  EXPECT_TRUE(closed);
  ASSERT_EQ(plugin.count("disconnect"), 1);
  EXPECT_EQ(plugin.calls().back().arguments["id"], Value(id));
  EXPECT_FALSE(connection->isConnected());
  // `done()` must complete after the remote end has gone; if it hung or threw, this drive would
  // fail the test.
  tevra::test::drive(scheduler, connection->output()->done());
}

}  // namespace
}  // namespace karvo_bluetooth
