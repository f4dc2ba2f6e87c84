#include <gtest/gtest.h>

#include "tests/discovery/discovery_fixture.h"
#include "tests/support/drive.h"
#include "tevra/services/discovery/discovered_sensors_store.h"

namespace tevra::services::discovery::test {
namespace {

// An administrator of "care" logged in with the organization selected, discovery switched on by the watcher.
struct RunningWorld : DiscoveryWorld {
  RunningWorld() {
    logInAs(4);
    selectOrganization(care);
    watcher();
    settle();
  }
  NearbySensorPtr entry(const std::string& id) const { return service->store()->getSensorById(id); }
};

TEST(SensorDiscovery, AdministratorLogsInFleetAndSightingsMerge) {
  RunningWorld w;
  ASSERT_TRUE(w.switchesOn());
  EXPECT_EQ(w.network->initializeCalls, 1);
  EXPECT_EQ(w.bluetooth->initializeCalls, 1);
  EXPECT_EQ(w.keys(), (std::vector<std::string>{"ulvi-r1", "unknown-S2", "S7"}));

  // Named like a room's host name: into that entry. Only the serial matches: under the serial.
  w.bluetooth->found.add(bluetoothSighting("ulvi-r1", "S1"));
  w.bluetooth->found.add(bluetoothSighting("Ulvi-S7", "S7"));
  w.network->found.add(mdnsSighting("ulvi-stranger.local"));
  w.settle();
  EXPECT_EQ(w.keys(), (std::vector<std::string>{"ulvi-r1", "unknown-S2", "S7", "ulvi-stranger.local"}));
  EXPECT_EQ(w.entry("ulvi-r1")->room, w.r1);
  EXPECT_TRUE(w.entry("ulvi-r1")->bluetoothResult);
  EXPECT_EQ(w.entry("S7")->room, w.r7);
  EXPECT_EQ(w.entry("S7")->bluetoothResult->id, "Ulvi-S7");
  EXPECT_EQ(w.entry("ulvi-stranger.local")->activeDiscoveryMethods(), (std::vector<std::string>{"mDNS"}));
  EXPECT_EQ(w.service->bluetoothSensors().size(), 2u);

  // A repeated initialize sets nothing up again; it only runs the closing refresh.
  const int waits = w.syncerWaits;
  tevra::test::drive(w.scheduler, w.service->initialize());
  EXPECT_EQ(w.network->initializeCalls, 1);
  EXPECT_EQ(w.syncerWaits, waits + 1);
  w.network->found.add(mdnsSighting("ulvi-other.local"));
  w.settle();
  EXPECT_EQ(w.service->mdnsSensors().size(), 2u);
}

TEST(SensorDiscovery, LostBluetoothSightingRemovesTheEntryAndTheNextPassBringsTheRoomBack) {
  RunningWorld w;
  w.network->found.add(mdnsSighting("ulvi-r1"));
  w.bluetooth->found.add(bluetoothSighting("ulvi-r1", "S1"));
  w.settle();
  ASSERT_EQ(w.entry("ulvi-r1")->activeDiscoveryMethods(), (std::vector<std::string>{"mDNS", "Bluetooth"}));

  w.bluetooth->lost.add(bluetoothSighting("ulvi-r1", "S1"));
  w.settle();
  EXPECT_FALSE(w.entry("ulvi-r1"));
  w.advance(10000);
  ASSERT_TRUE(w.entry("ulvi-r1"));
  EXPECT_EQ(w.entry("ulvi-r1")->room, w.r1);
  EXPECT_TRUE(w.entry("ulvi-r1")->activeDiscoveryMethods().empty());
}

TEST(SensorDiscovery, TheFirstOrganizationKeepsWhatWasFoundBeforeIt) {
  RunningWorld w;
  w.bluetooth->found.add(bluetoothSighting("ulvi-r1", "S1"));
  w.settle();
  ASSERT_TRUE(w.entry("ulvi-r1"));
  w.advance(5000);  // the watch records "care": no organization came before it
  EXPECT_EQ(w.service->store()->currentOrganizationId(), "care");
  ASSERT_TRUE(w.entry("ulvi-r1"));
  EXPECT_TRUE(w.entry("ulvi-r1")->bluetoothResult);
}

// A logout leaves no organization: its rooms and API sightings go (they would hold the session's rooms), the
// machine's own sightings stay for the next session, whose first organization keeps them.
TEST(SensorDiscovery, NoOrganizationAnyMoreDropsItsRoomsAndKeepsTheMachinesSightings) {
  RunningWorld w;
  w.bluetooth->found.add(bluetoothSighting("ulvi-r1", "S1"));
  w.settle();
  w.advance(5000);  // the watch has recorded "care"
  ASSERT_EQ(w.entry("ulvi-r1")->room, w.r1);
  ASSERT_EQ(w.keys(), (std::vector<std::string>{"ulvi-r1", "unknown-S2", "S7"}));

  w.logOut();
  w.selectOrganization(nullptr);
  w.advance(5000);
  EXPECT_EQ(w.service->store()->currentOrganizationId(), "");
  EXPECT_EQ(w.keys(), (std::vector<std::string>{"ulvi-r1"}));
  EXPECT_FALSE(w.entry("ulvi-r1")->room);
  EXPECT_EQ(w.entry("ulvi-r1")->activeDiscoveryMethods(), (std::vector<std::string>{"Bluetooth"}));

  w.logInAs(4);
  w.selectOrganization(w.care);
  w.advance(5000);
  EXPECT_EQ(w.service->store()->currentOrganizationId(), "care");
  ASSERT_TRUE(w.entry("ulvi-r1"));
  EXPECT_TRUE(w.entry("ulvi-r1")->bluetoothResult);
}

TEST(SensorDiscovery, OrganizationChangeEmptiesTheStoreAndPassesRefillIt) {
  RunningWorld w;
  w.advance(5000);  // the watch has recorded "care"
  EXPECT_EQ(w.service->store()->currentOrganizationId(), "care");
  w.network->found.add(mdnsSighting("ulvi-stranger.local"));
  w.settle();

  auto north = w.org("north");
  w.addOrganization(north);
  auto hall = w.roomset(*north, "rsN", "Hall");
  auto n1 = w.sensorRoom(*north, hall.get(), "n1", "ulvi-n1", "N1", true);
  w.selectOrganization(north);
  w.advance(5000);
  EXPECT_EQ(w.service->store()->currentOrganizationId(), "north");
  // Whatever a pass added for "north" before the watch saw the change was cleared with the rest; the next
  // pass adds it again.
  EXPECT_FALSE(w.entry("ulvi-r1"));
  EXPECT_FALSE(w.entry("ulvi-stranger.local"));
  w.advance(10000);
  EXPECT_EQ(w.keys(), (std::vector<std::string>{"ulvi-n1"}));
  EXPECT_EQ(w.entry("ulvi-n1")->room, n1);
}

}  // namespace
}  // namespace tevra::services::discovery::test
