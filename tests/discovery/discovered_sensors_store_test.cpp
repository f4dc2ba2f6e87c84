/*
 * Checks how sightings of one sensor from several sources are merged, listed and named. The store
 * tests build a fresh store over the world's scheduler and locator, write partial entries or
 * signal readings into it, and read back the result. The last test needs no store: it fixes the
 * order in which an entry's slots decide its id, its name and its list of methods.
 */
#include "tevra/services/discovery/discovered_sensors_store.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/async/manual_scheduler.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "tests/discovery/discovery_fixture.h"

namespace tevra::services::discovery::test {
namespace {

// Bits for the four slots of an entry, so a set of slots fits in one int: kRoom | kBt is 5.
enum Slot { kRoom = 1, kMdns = 2, kBt = 4, kApi = 8 };

TEST(DiscoveredSensorsStore, MergeKeepsWhatTheIncomingEntryLacks) {
  DiscoveryWorld w;
  auto room = w.r1;
  // The two serials tell which Bluetooth sighting survived a merge.
  auto bt = bluetoothSighting("ulvi-r1", "S1");
  auto bt2 = bluetoothSighting("ulvi-r1", "S1b");
  auto mdns = mdnsSighting("ulvi-r1");
  auto make = [&](int slots, const DiscoveredSensor& b) {
    NearbySensor s;
    if (slots & kRoom) s.room = room;
    if (slots & kMdns) s.mdnsResult = mdns;
    if (slots & kBt) s.bluetoothResult = b;
    if (slots & kApi) s.apiResult = mdns;
    return s;
  };
  struct Case {
    const char* name;
    int stored, incoming, expected;
    bool newerBluetooth;  // the incoming Bluetooth sighting replaces the stored one
  };
  const Case cases[] = {
      {"into nothing", 0, kRoom, kRoom, false},
      {"room into sighting", kBt, kRoom, kRoom | kBt, false},
      {"sighting back into room", kRoom | kBt, kBt, kRoom | kBt, true},
      {"room into all three sightings", kMdns | kBt | kApi, kRoom, kRoom | kMdns | kBt | kApi, false},
      {"empty entry changes nothing", kRoom | kMdns, 0, kRoom | kMdns, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DiscoveredSensorsStore store({.scheduler = &w.scheduler, .locator = &w.locator});
    // With 0 stored, nothing is written, so the first case starts from an absent id and not from
    // an empty entry.
    if (c.stored) store.addOrUpdateSensor("id", make(c.stored, bt));
    // For "room into sighting", 4 is stored and 1 comes in: the result has both slots, 5, and
    // keeps serial S1. Sending 4 into 5 replaces the sighting, so the serial becomes S1b.
    store.addOrUpdateSensor("id", make(c.incoming, bt2));
    auto got = store.getSensorById("id");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->room != nullptr, (c.expected & kRoom) != 0);
    EXPECT_EQ(got->mdnsResult.has_value(), (c.expected & kMdns) != 0);
    EXPECT_EQ(got->bluetoothResult.has_value(), (c.expected & kBt) != 0);
    EXPECT_EQ(got->apiResult.has_value(), (c.expected & kApi) != 0);
    if (got->bluetoothResult) {
      EXPECT_EQ(got->bluetoothResult->serial, c.newerBluetooth ? "S1b" : "S1");
    }
    EXPECT_EQ(store.totalSensorsCount(), 1u);
  }
}

TEST(DiscoveredSensorsStore, ListsFollowInsertionOrderAndNotifyOncePerAction) {
  DiscoveryWorld w;
  DiscoveredSensorsStore store({.scheduler = &w.scheduler, .locator = &w.locator});
  int runs = 0;
  auto r = base::rx::reaction([&] { return store.allSensors(); }, [&](const NearbySensorList&) { ++runs; });
  store.addOrUpdateSensor("b", NearbySensor{.bluetoothResult = bluetoothSighting("b", "Sb")});
  store.addOrUpdateSensor("a", NearbySensor{.mdnsResult = mdnsSighting("a")});
  store.addOrUpdateSensor("b", NearbySensor{.room = w.r1});
  // Three writes give three runs: creating the reaction adds none, and the merge into `b` counts
  // like an insertion yet leaves `b` ahead of `a`.
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(store.sensorIds(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(store.bluetoothSensors().size(), 1u);
  EXPECT_EQ(store.mdnsSensors().size(), 1u);
  EXPECT_TRUE(store.apiSensors().empty());
  // An unknown id changes nothing, so observers are not woken.
  store.removeSensor("missing");
  EXPECT_EQ(runs, 3);
  store.removeSensor("b");
  EXPECT_EQ(store.sensorIds(), (std::vector<std::string>{"a"}));
}

TEST(DiscoveredSensorsStore, RecordRssiKeysByUpperCaseAddress) {
  DiscoveryWorld w;
  DiscoveredSensorsStore store({.scheduler = &w.scheduler, .locator = &w.locator});
  store.recordRssi("aa:bb:cc:dd:ee:0f", -70);
  w.clock.advance(std::chrono::seconds(3));
  store.recordRssi("AA:bb:CC:dd:EE:0F", -55);
  // An empty address leaves no sample, which the size of 1 below confirms; the two spellings above
  // share one key, and the later reading wins.
  store.recordRssi("", -10);
  const auto& samples = store.rssiByAddress();
  EXPECT_EQ(samples.size(), 1u);
  auto sample = samples.lookup("AA:BB:CC:DD:EE:0F");
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->rssi, -55);
  EXPECT_EQ(sample->recordedAt, w.clock.now());
}

TEST(NearbySensor, PrimaryIdAndNameOrder) {
  DiscoveryWorld w;
  auto mdns = mdnsSighting("host-m");
  auto bt = bluetoothSighting("Ulvi-B", "SB");
  auto api = mdnsSighting("host-a");
  // A separate id shows that primaryId reads the API entry's id while primaryName reads its host
  // name.
  api.id = "api-id";
  struct Case {
    const char* name;
    NearbySensor sensor;
    std::string id, primaryName;
  };
  const Case cases[] = {
      {"nothing", {}, "Unknown", "Unknown"},
      {"room first", {.room = w.r1, .mdnsResult = mdns, .bluetoothResult = bt}, "S1", "ulvi-r1"},
      // r2 has a serial but no host name: the name comes from the first sighting.
      {"room without host name", {.room = w.r2, .bluetoothResult = bt}, "S2", "Ulvi-B"},
      {"mDNS before Bluetooth", {.mdnsResult = mdns, .bluetoothResult = bt, .apiResult = api}, "host-m", "host-m"},
      {"Bluetooth before API", {.bluetoothResult = bt, .apiResult = api}, "Ulvi-B", "Ulvi-B"},
      {"API alone", {.apiResult = api}, "api-id", "host-a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.sensor.primaryId(), c.id);
    EXPECT_EQ(c.sensor.primaryName(), c.primaryName);
  }
  NearbySensor all{.mdnsResult = mdns, .bluetoothResult = bt, .apiResult = api};
  // This order is not the one used for the id and name, where the API comes last.
  EXPECT_EQ(all.activeDiscoveryMethods(), (std::vector<std::string>{"API", "mDNS", "Bluetooth"}));
}

}  // namespace
}  // namespace tevra::services::discovery::test
