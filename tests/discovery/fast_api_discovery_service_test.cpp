/*
 * Drives the fleet-backed discovery source directly against a sensor store of its own, with no
 * watcher or discovery service started in between. A test selects an organization, starts the
 * source and moves the manual scheduler on; passes 10 s apart then bring the store into line with
 * the rooms that are online. The source also keeps the ids it has filed, and the tests check that
 * these stay in step with the store, the organization and a stop.
 */
#include "tevra/services/discovery/fast_api_discovery_service.h"

#include <gtest/gtest.h>

#include "tests/discovery/discovery_fixture.h"
#include "tevra/services/discovery/discovered_sensors_store.h"

namespace tevra::services::discovery::test {
namespace {

struct FleetSourceWorld : DiscoveryWorld {
  FleetSourceWorld() {
    logInAs(4);
    auto t = source.initialize(store);
    settle();
  }
  // Stops the source while the store, scheduler and locator it was given still exist.
  ~FleetSourceWorld() { source.stopDiscovery(); }
  std::shared_ptr<DiscoveredSensorsStore> store =
      std::make_shared<DiscoveredSensorsStore>(DiscoveredSensorsStore::Services{&scheduler, &locator});
  FastApiDiscoveryService source{{&scheduler, &locator}};
};

TEST(FastApiDiscovery, OnlineRoomsByHostNameOrSerialNotTechnicalOnes) {
  FleetSourceWorld w;
  w.selectOrganization(w.care);
  w.source.startDiscovery().detach();
  w.settle();
  // One room is filed under its host name, the other two under ids that carry the serial.
  EXPECT_EQ(w.store->sensorIds(), (std::vector<std::string>{"ulvi-r1", "unknown-S2", "S7"}));
  auto entry = w.store->getSensorById("ulvi-r1");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->room, w.r1);
  // A room known from the fleet alone counts as no active discovery method; those come from mDNS
  // or Bluetooth sightings.
  EXPECT_TRUE(entry->activeDiscoveryMethods().empty());
  EXPECT_TRUE(w.source.hasTimer());

  // Offline: gone at the next pass, within 10 s; back online: added again.
  w.setOnline(*w.r1, false);
  w.advance(10000);
  EXPECT_EQ(w.store->sensorIds(), (std::vector<std::string>{"unknown-S2", "S7"}));
  w.setOnline(*w.r1, true);
  w.advance(10000);
  EXPECT_TRUE(w.store->getSensorById("ulvi-r1"));
}

TEST(FastApiDiscovery, StopDuringTheOrganizationWaitLeavesNoPassAndNoTimer) {
  FleetSourceWorld w;
  w.source.startDiscovery().detach();
  // No organization is selected yet, so the start is still waiting when the stop arrives 3 s in.
  // The later selection must not revive it.
  w.advance(3000);
  w.source.stopDiscovery();
  w.selectOrganization(w.care);
  w.advance(60000);
  EXPECT_TRUE(w.store->sensorIds().empty());
  EXPECT_FALSE(w.source.hasTimer());
  EXPECT_FALSE(w.source.isRunning());

  // A later start runs normally.
  w.source.startDiscovery().detach();
  w.settle();
  EXPECT_EQ(w.store->totalSensorsCount(), 3u);
  EXPECT_TRUE(w.source.hasTimer());
}

TEST(FastApiDiscovery, PassReaddsAKnownIdWhoseEntryWasRemoved) {
  FleetSourceWorld w;
  w.selectOrganization(w.care);
  w.source.startDiscovery().detach();
  w.settle();
  // The source still lists this id as known, so a pass that relied on its own list alone would not
  // bring the entry back.
  w.store->removeSensor("unknown-S2");
  w.advance(10000);
  EXPECT_TRUE(w.store->getSensorById("unknown-S2"));
  EXPECT_EQ(w.source.knownIds().size(), 3u);
}

// The ids name the organization's rooms: they go with it (a logout empties the fleet) and at a stop, and the
// next pass that sees an organization files its rooms again.
TEST(FastApiDiscovery, KnownIdsGoWithTheOrganizationAndAtAStop) {
  FleetSourceWorld w;
  w.selectOrganization(w.care);
  w.source.startDiscovery().detach();
  w.settle();
  ASSERT_EQ(w.source.knownIds().size(), 3u);

  // The cast is needed because this world's `store` member hides the base class's `store()`
  // function, which gives the fleet store.
  static_cast<ulvi::test::FleetWorld&>(w).store().clearStore();
  w.advance(10000);
  EXPECT_TRUE(w.source.knownIds().empty());
  w.addOrganization(w.care);  // the next session's fleet
  w.selectOrganization(w.care);
  w.advance(10000);
  EXPECT_EQ(w.source.knownIds().size(), 3u);
  EXPECT_EQ(w.store->sensorIds(), (std::vector<std::string>{"ulvi-r1", "unknown-S2", "S7"}));

  w.source.stopDiscovery();
  EXPECT_TRUE(w.source.knownIds().empty());
  w.source.startDiscovery().detach();
  w.settle();
  EXPECT_EQ(w.source.knownIds().size(), 3u);
}

}  // namespace
}  // namespace tevra::services::discovery::test
