/*
 * Runs the mDNS discovery service on its Avahi client against a real daemon, first to find one
 * published sensor and then to meet the daemon's death. The order matters: the sensor must be
 * found before the daemon is killed, and the second service is created only after the bus name is
 * gone. Without the environment variable that carries the daemon's process id, the test is
 * skipped.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/drive.h"
#include "tevra/services/discovery/sources/avahi_mdns_client.h"
#include "tevra/services/discovery/sources/mdns_discovery_service.h"

namespace tevra::services::discovery {
namespace {

using base::async::Millis;

// The daemon's name vanishes from the (private) system bus.
struct NameWatch {
  bool vanished = false;
  // `vanished` is declared first so that it is initialized before this call hands out `this`. The
  // callback is delivered by the loop, so a pump is needed to see it.
  guint id = g_bus_watch_name(
      G_BUS_TYPE_SYSTEM, "org.freedesktop.Avahi", G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<NameWatch*>(self)->vanished = true; }, this,
      nullptr);
  ~NameWatch() { g_bus_unwatch_name(id); }
};

TEST(AvahiNamespace, OnePassFindsThePublishedSensorAndAKilledDaemonLeavesTheSourceInert) {
  const char* pid = std::getenv("TEVRA_AVAHI_PID");
  if (!pid) GTEST_SKIP() << "runs only inside run_in_namespace.sh (the avahi_namespace test)";

  MdnsDiscoveryService service({.makeClient = [] { return makeAvahiMdnsClient(); }});
  tevra::test::driveGlib(service.initialize());
  ASSERT_TRUE(service.hasClient());
  std::vector<DiscoveredSensor> found;
  auto sub = service.onSensorDiscovered().listen([&](const DiscoveredSensor& s) { found.push_back(s); });

  // The publishers may still be registering: a few passes, each bounded.
  for (int i = 0; i < 6 && found.empty(); ++i) {
    tevra::test::driveGlib(service.performDiscovery(), Millis(120000));
    tevra::test::pumpGlib([] { return false; }, Millis(50));  // the events of the pass
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].hostname, "ORBPER-AAA1-BBB2-CCC3");
  EXPECT_EQ(found[0].serviceType, "_ulvi-sensor._tcp.local");
  EXPECT_EQ(found[0].port, 8080);

  NameWatch watch;
  ASSERT_EQ(::kill(std::atoi(pid), SIGTERM), 0);
  // Without this wait the next pass could still reach the dying daemon and find the sensor.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return watch.vanished; }, Millis(30000)));
  found.clear();
  tevra::test::driveGlib(service.performDiscovery(), Millis(60000));
  EXPECT_TRUE(found.empty());

  MdnsDiscoveryService later({.makeClient = [] { return makeAvahiMdnsClient(); }});
  tevra::test::driveGlib(later.initialize());
  EXPECT_FALSE(later.hasClient());
  tevra::test::driveGlib(later.startDiscovery());
  EXPECT_FALSE(later.isRunning());
}

}  // namespace
}  // namespace tevra::services::discovery
