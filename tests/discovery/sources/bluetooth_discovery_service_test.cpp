/*
 * Checks the Bluetooth source from name parsing up to its scan cycle, using a fake plugin and a
 * manual scheduler. Running, the source alternates a 20 s window with a 10 s pause, so a new
 * window opens every 30 s. Plugin events go in through the world's helpers, and what comes out is
 * read from the found, lost and signal strength lists, the stored sightings and the number of
 * plugin calls. The exact advances in the tests depend on those two lengths.
 */
#include "tevra/services/discovery/sources/bluetooth_discovery_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/value.h"
#include "tests/discovery/sources/sources_fixture.h"
#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/drive.h"

namespace tevra::services::discovery {
namespace {

using base::async::Millis;
using engine::Value;

const std::string kSecret(64, 'a');

// The service with its outputs recorded. Member order matters: `rssi` comes before the service
// whose callback writes to it, and the two subscriptions come last, so they end before the lists
// and the service go.
struct BtWorld : tevra::test::BluetoothFixture {
  test::SchedulerClock clock{scheduler};
  std::vector<std::pair<std::string, std::int64_t>> rssi;
  BluetoothDiscoveryService service{
      {.scheduler = &scheduler,
       .secret = [] { return std::optional<std::string>(kSecret); },
       .recordRssi = [this](const std::string& a, std::int64_t r) { rssi.emplace_back(a, r); }}};
  std::vector<std::string> found, lost;
  base::async::Subscription f = service.onSensorDiscovered().listen([this](auto& s) { found.push_back(s.id); });
  base::async::Subscription l = service.onSensorLost().listen([this](auto& s) { lost.push_back(s.id); });

  void start() {
    tevra::test::drive(scheduler, service.startDiscovery());
    settle();
  }
  // Emits a discovery result as the plugin would, with the device in a nested map. It has no
  // top-level "type", which is what sets it apart from the signal strength updates sent by
  // `sample`.
  void device(const std::string& name, const std::string& address, int rssiValue = -50) {
    plugin.emitDiscovery(Value(Value::Map{
        {"device",
         Value(Value::Map{
             {"name", Value(name)}, {"address", Value(address)}, {"type", Value(1)}, {"bondState", Value(10)}})},
        {"rssi", Value(rssiValue)}}));
    settle();
  }
  void sample(const std::string& address, int rssiValue) {
    plugin.emitDiscovery(
        Value(Value::Map{{"type", Value("rssiUpdate")}, {"address", Value(address)}, {"rssi", Value(rssiValue)}}));
    settle();
  }
  void advance(long ms) { scheduler.advance(Millis(ms)); }
  long ms() const { return static_cast<long>(scheduler.elapsedMs()); }
};

// The rows fix three separate rules. A serial needs three groups after the prefix, so
// "ORBPER-AB12-CD34" gives "Unknown". Matching ignores case, but the type comes back in its fixed
// spelling while the serial keeps the case it had. A name may count as a sensor without having a
// known type, as "my ulvi thing" does.
TEST(BluetoothDiscovery, NameTable) {
  struct Case {
    std::optional<std::string> name;
    bool sensor;
    const char* type;
    const char* serial;
  };
  const Case cases[] = {
      {"ORBPER-AB12-CD34-EF56", true, "ORBPER", "AB12-CD34-EF56"},
      {"orbp2r-ab12-cd34-ef56", true, "ORBP2R", "ab12-cd34-ef56"},
      {"ORBPER-AB12-CD34", true, "ORBPER", "Unknown"},
      {"ULVI-Sensor 7", true, "ULVI-Sensor", "Unknown"},
      {"ulvi-fd kitchen", true, "ULVI-FD", "Unknown"},
      {"Ulvi-Monitor", true, "ULVI-Monitor", "Unknown"},
      {"my ulvi thing", true, "Unknown", "Unknown"},
      {"FallDetector", true, "Unknown", "Unknown"},
      {"bedexit-3", true, "Unknown", "Unknown"},
      {"Pixel 7", false, "Unknown", "Unknown"},
      {std::nullopt, false, "Unknown", "Unknown"},
  };
  for (const auto& c : cases) {
    // Only `isSensorDevice` accepts a missing name; the two extractors take a plain string, so the
    // last row reaches them as an empty one.
    const auto label = c.name.value_or("(none)");
    EXPECT_EQ(BluetoothDiscoveryService::isSensorDevice(c.name), c.sensor) << label;
    EXPECT_EQ(BluetoothDiscoveryService::extractDeviceType(c.name.value_or("")), c.type) << label;
    EXPECT_EQ(BluetoothDiscoveryService::extractSerial(c.name.value_or("")), c.serial) << label;
  }
}

TEST(BluetoothDiscovery, OneEventPerSensorAcrossWindowsAndTheSighting) {
  BtWorld w;
  w.start();
  EXPECT_TRUE(w.service.cycleInFlight());
  EXPECT_EQ(w.plugin.count("setAuthSecret"), 1);
  EXPECT_EQ(w.plugin.count("startDiscovery"), 1);

  // Each round covers one window and one pause. Four rounds take 120 s, the moment at which the
  // fifth window opens.
  for (int window = 0; window < 4; ++window) {
    w.device("ORBPER-AB12-CD34-EF56", "aa:bb:cc:dd:ee:01", -40 - window);
    w.device("Pixel 7", "aa:bb:cc:dd:ee:02");
    w.advance(30000);
  }
  EXPECT_EQ(w.found, (std::vector<std::string>{"ORBPER-AB12-CD34-EF56"}));
  EXPECT_EQ(w.plugin.count("startDiscovery"), 5);  // the fifth window is open
  ASSERT_EQ(w.service.sightings().size(), 1u);
  const auto& s = w.service.sightings()[0];
  EXPECT_EQ(s.serviceType, "Bluetooth");
  EXPECT_EQ(s.serial, "AB12-CD34-EF56");
  EXPECT_EQ(s.macAddress, "aa:bb:cc:dd:ee:01");
  // The strength is -40 - 3 = -43, from the last round: a repeated sighting updates the stored one
  // without raising a second event.
  EXPECT_EQ(s.details.dump(),
            R"({"macAddress":"aa:bb:cc:dd:ee:01","rssi":-43,"deviceClass":"BluetoothDeviceType.classic",)"
            R"("bondState":"BluetoothBondState.none","source":"Bluetooth","deviceType":"ORBPER",)"
            R"("serialNumber":"AB12-CD34-EF56"})");
}

TEST(BluetoothDiscovery, LostAtThreeWholeMinutesNotBefore) {
  // Seen at 1 s; a restart places the closing lost check at exactly 2:59.999 or 3:00 after it.
  for (const long closeAge : {179999L, 180000L}) {
    BtWorld w;
    w.advance(1000);
    w.start();
    w.device("ORBPER-AB12-CD34-EF56", "aa:01");
    w.service.stopDiscovery();
    // Leaves the clock 20 s short of the wanted age, so that the window opened next closes exactly
    // on it. For 180000 the new start falls at 161000 ms and the close at 181000 ms, three minutes
    // after the sighting at 1000 ms. Subtracting `ms()` takes out the time already elapsed.
    w.advance(1000 + closeAge - 20000 - w.ms());
    w.start();
    w.advance(20000);
    EXPECT_FALSE(w.service.cycleInFlight());
    EXPECT_EQ(w.lost.size(), closeAge >= 180000 ? 1u : 0u) << closeAge;
  }
}

// On the clock: the first window runs from 0 to 20 s, the forced one from 25 to 45 s, and the next
// regular one opens at 55 s. The pause after a forced window is thus a full 10 s and does not fall
// back on the old rhythm.
TEST(BluetoothDiscovery, ForceCycleOnlyInAPause) {
  BtWorld w;
  w.start();
  const auto opened = w.service.lastCycleStartedAt();
  // With a window open the call changes nothing: no second plugin start, and the recorded start
  // time stays.
  tevra::test::drive(w.scheduler, w.service.forceCycle());
  EXPECT_EQ(w.plugin.count("startDiscovery"), 1);
  EXPECT_EQ(w.service.lastCycleStartedAt(), opened);

  w.advance(25000);  // 5 s into the pause
  EXPECT_FALSE(w.service.cycleInFlight());
  tevra::test::drive(w.scheduler, w.service.forceCycle());
  w.settle();
  EXPECT_TRUE(w.service.cycleInFlight());
  EXPECT_EQ(w.plugin.count("startDiscovery"), 2);
  w.advance(5000);  // the cancelled pause would have opened a window here
  EXPECT_EQ(w.plugin.count("startDiscovery"), 2);
  w.advance(15000);  // the forced window closes 20 s after it opened
  EXPECT_FALSE(w.service.cycleInFlight());
  w.advance(10000);
  EXPECT_EQ(w.plugin.count("startDiscovery"), 3);
}

TEST(BluetoothDiscovery, StopDuringAWindowStopsEverythingAndSamplesFollowTheRun) {
  BtWorld w;
  w.start();
  w.sample("aa:01", -55);
  EXPECT_EQ(w.rssi, (std::vector<std::pair<std::string, std::int64_t>>{{"aa:01", -55}}));

  // Taken just before the stop, so that cancels made earlier in the run cannot satisfy the check
  // below.
  const int cancels = w.plugin.count("cancelDiscovery");
  w.service.stopDiscovery();
  w.settle();
  EXPECT_FALSE(w.service.cycleInFlight());
  // A window cut short by a stop does not count as a finished cycle.
  EXPECT_FALSE(w.service.lastCycleFinishedAt());
  EXPECT_GT(w.plugin.count("cancelDiscovery"), cancels);
  EXPECT_FALSE(w.service.hasRssiSubscription());

  w.sample("aa:01", -60);
  w.advance(120000);
  EXPECT_EQ(w.rssi.size(), 1u);
  EXPECT_EQ(w.plugin.count("startDiscovery"), 1);
}

// A start awaits these three platform calls in turn. After each one it has to notice that a stop
// came in between, or it would subscribe and open a window for a service that was already stopped.
TEST(BluetoothDiscovery, StopDuringEachWaitOfAStartLeavesEverythingStopped) {
  for (const char* method : {"isAvailable", "isEnabled", "setAuthSecret"}) {
    BtWorld w;
    auto gated = std::make_shared<test::GatedPlatform>(w.platform);
    auto previous = karvo_bluetooth::KarvoBluetoothPlatform::setInstance(gated);
    gated->hold(method);
    // The task is kept and not driven here, since it cannot finish while the method is held; it is
    // driven to its end after the release.
    auto start = w.service.startDiscovery();
    w.settle();
    ASSERT_TRUE(gated->waiting(method)) << method;
    w.service.stopDiscovery();
    gated->release(method);
    tevra::test::drive(w.scheduler, start);
    // 60 s would span two full cycles, enough for a leftover timer to show up as a plugin start.
    w.advance(60000);
    EXPECT_FALSE(w.service.isRunning()) << method;
    EXPECT_FALSE(w.service.cycleInFlight()) << method;
    EXPECT_FALSE(w.service.hasRssiSubscription()) << method;
    EXPECT_EQ(w.plugin.count("startDiscovery"), 0) << method;

    // The next start runs normally.
    gated->release(method);
    w.start();
    EXPECT_TRUE(w.service.cycleInFlight()) << method;
    // The platform instance is shared beyond this world, so the one found before the round is put
    // back.
    karvo_bluetooth::KarvoBluetoothPlatform::setInstance(previous);
  }
}

TEST(BluetoothDiscovery, UnavailableOrSwitchedOffStaysOff) {
  // The first round reports Bluetooth as unavailable, the second as available but not enabled.
  for (int off = 0; off < 2; ++off) {
    BtWorld w;
    (off == 0 ? w.plugin.available : w.plugin.enabled) = Value(false);
    w.start();
    EXPECT_FALSE(w.service.isRunning());
    EXPECT_EQ(w.plugin.count("startDiscovery"), 0);
  }
}

}  // namespace
}  // namespace tevra::services::discovery
