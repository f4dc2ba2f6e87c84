/*
 * Runs a table of login, logout and organization scripts, each against a world of its own, and
 * checks whether discovery ended up switched on or off. The loop sets up the gate, makes the
 * watcher, settles, runs the script and settles again before it compares the initialize count and
 * the end state. Scripts act on the fake session and may check states midway.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/discovery/discovery_fixture.h"
#include "tevra/services/discovery/discovered_sensors_store.h"

namespace tevra::services::discovery::test {
namespace {

// `off` and `neverOn` both expect the switches off; `neverOn` also wants no start on either
// source, so discovery that came on briefly and went off again fails it.
enum class End { on, off, neverOn };

TEST(DiscoveryWatcher, DecisionsAndTheirInterleavings) {
  struct Case {
    const char* name;
    // Holds the sources' initialization until the script releases it.
    bool gateInitialize;
    std::function<void(DiscoveryWorld&)> script;
    End end;
    // Counts the network source's initialize calls only. The "on, off, on" case expects 1: the
    // second login must join the initialize still held by the gate and not begin another.
    int initializations;
  };
  // Settling after the completion lets the held initialize go on, and the watcher's decision with
  // it, before the end state is read.
  auto release = [](DiscoveryWorld& w) {
    w.network->initializeGate->complete();
    w.settle();
  };
  const Case cases[] = {
      {"administrator without organization, then one selected", false,
       [](DiscoveryWorld& w) {
         w.logInAs(4);
         w.settle();
         EXPECT_TRUE(w.switchesOff());
         EXPECT_EQ(w.network->initializeCalls, 0);
         w.selectOrganization(w.care);
       },
       End::on, 1},
      {"nurse with an organization", false,
       [](DiscoveryWorld& w) {
         w.logInAs(2);
         w.selectOrganization(w.care);
         w.advance(30000);
       },
       End::neverOn, 0},
      {"medical administrator logs out: off, entries kept", false,
       [](DiscoveryWorld& w) {
         w.logInAs(11);
         w.selectOrganization(w.care);
         EXPECT_TRUE(w.switchesOn());
         EXPECT_EQ(w.service->store()->totalSensorsCount(), 3u);
         w.logOut();
         w.settle();
         EXPECT_EQ(w.service->store()->totalSensorsCount(), 3u);
       },
       End::off, 1},
      {"logout while the first initialize is awaited", true,
       [release](DiscoveryWorld& w) {
         w.logInAs(5);
         w.settle();
         EXPECT_TRUE(w.service->isInitializing());
         w.logOut();
         w.settle();
         release(w);
       },
       End::neverOn, 1},
      {"on, off, on in quick succession", true,
       [release](DiscoveryWorld& w) {
         w.logInAs(5);
         w.settle();
         w.logOut();
         w.settle();
         w.logInAs(5);
         w.settle();
         release(w);
       },
       End::on, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DiscoveryWorld w;
    // The gate must be in place before the watcher can switch discovery on, or the first
    // initialize would pass straight through.
    if (c.gateInitialize) w.network->initializeGate.emplace();
    w.watcher();
    w.settle();
    c.script(w);
    w.settle();
    EXPECT_EQ(w.network->initializeCalls, c.initializations);
    switch (c.end) {
      case End::on:
        EXPECT_TRUE(w.switchesOn());
        break;
      case End::off:
        EXPECT_TRUE(w.switchesOff());
        break;
      case End::neverOn:
        EXPECT_TRUE(w.switchesOff());
        EXPECT_EQ(w.network->starts + w.bluetooth->starts, 0);
        break;
    }
  }
}

}  // namespace
}  // namespace tevra::services::discovery::test
