/*
 * Checks the mDNS source with a client that answers from tables, on a manual scheduler. A pass
 * asks for the pointers of four service types in a fixed order, follows each pointer to its
 * service records, and keeps the hosts whose names look like a sensor's. New hosts raise a found
 * event and hosts silent for four minutes a lost one. Tests either run single passes by hand or
 * start the source and let its 45 s timer do it.
 */
#include "tevra/services/discovery/sources/mdns_discovery_service.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "tests/discovery/sources/sources_fixture.h"
#include "tests/support/drive.h"

namespace tevra::services::discovery {
namespace {

using base::async::Millis;

// Answers from tables; a type or instance in `failing` throws, as a lookup that went wrong.
struct FakeMdnsClient : MdnsClient {
  bool startFails = false;
  std::map<std::string, std::vector<std::string>> pointers;
  std::map<std::string, std::vector<MdnsServiceRecord>> services;
  std::set<std::string> failing;
  // Names are noted before the failure check, so failed lookups are listed too. Pointer and
  // service lookups share the list, which makes their interleaving visible.
  std::vector<std::string> asked;

  base::async::Task<void> start() override {
    if (startFails) throw std::runtime_error("no daemon");
    co_return;
  }
  base::async::Task<std::vector<std::string>> lookupPointers(std::string name) override {
    asked.push_back(name);
    if (failing.count(name)) throw std::runtime_error("lookup failed");
    // A name absent from the table gives an empty list, so a type nobody advertises is an ordinary
    // empty answer and not an error.
    co_return pointers[name];
  }
  base::async::Task<std::vector<MdnsServiceRecord>> lookupServices(std::string name) override {
    asked.push_back(name);
    if (failing.count(name)) throw std::runtime_error("lookup failed");
    co_return services[name];
  }
};

// The subscriptions are declared last, so they end before the lists they write to and the service
// they listen on.
struct MdnsWorld {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  test::SchedulerClock clock{scheduler};
  std::shared_ptr<FakeMdnsClient> client = std::make_shared<FakeMdnsClient>();
  // The same client is handed out on every call, so its tables and its list of lookups carry over
  // when a test initializes again.
  MdnsDiscoveryService service{{.makeClient = [this] { return client; }, .scheduler = &scheduler}};
  std::vector<std::string> found, lost;
  base::async::Subscription f = service.onSensorDiscovered().listen([this](auto& s) { found.push_back(s.id); });
  base::async::Subscription l = service.onSensorLost().listen([this](auto& s) { lost.push_back(s.id); });

  // Fills both tables so that a lookup can go from one to the other: instance "a" of
  // "_http._tcp.local" is listed under that type as "a._http._tcp.local", which is also the key of
  // its service record.
  void advertise(const std::string& type, const std::string& instance, const std::string& target, int port) {
    client->pointers[type].push_back(instance + "." + type);
    client->services[instance + "." + type].push_back({target, port});
  }
  void silence() {
    client->pointers.clear();
    client->services.clear();
  }
  // Runs one pass without starting the source, so a test decides at which moment hosts are seen or
  // found missing.
  void pass() { tevra::test::drive(scheduler, service.performDiscovery()); }
  void advance(long ms) { scheduler.advance(Millis(ms)); }
  void init() { tevra::test::drive(scheduler, service.initialize()); }
};

// Repeated ".local" endings are all taken off, as "sensor_hall.local.local" shows. The name keeps
// its case, while the prefix test ignores it.
TEST(MdnsDiscovery, HostNamesAndTheSensorFilter) {
  struct Case {
    const char* target;
    const char* hostname;
    bool sensor;
  };
  const Case cases[] = {
      {"ORBPER-AAA1-BBB2-CCC3.local", "ORBPER-AAA1-BBB2-CCC3", true},
      {"orbp2r-x1.local", "orbp2r-x1", true},
      {"Sensor_kitchen.local", "Sensor_kitchen", true},
      {"sensor_hall.local.local", "sensor_hall", true},
      {"HP-LaserJet-400.local", "HP-LaserJet-400", false},
      {"orbper.local", "orbper", false},  // the prefix needs its hyphen
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MdnsDiscoveryService::hostnameOf(c.target), c.hostname) << c.target;
    EXPECT_EQ(MdnsDiscoveryService::isSensorHostname(c.hostname), c.sensor) << c.target;
  }
}

TEST(MdnsDiscovery, PassReportsEachSensorHostOnceAcrossTypes) {
  MdnsWorld w;
  w.init();
  w.advertise("_ulvi-sensor._tcp.local", "sensor-a", "ORBPER-AAA1-BBB2-CCC3.local", 8080);
  w.advertise("_http._tcp.local", "web-a", "ORBPER-AAA1-BBB2-CCC3.local", 80);
  w.advertise("_http._tcp.local", "printer", "HP-LaserJet-400.local", 631);
  w.advertise("_ulvi-fall._tcp.local", "fall-b", "Sensor_b.local", 9000);

  // Two hosts are reported from four records: the first sensor appears under two types but raises
  // one event, and the printer fails the name filter.
  tevra::test::drive(w.scheduler, w.service.startDiscovery());
  w.scheduler.runUntilIdle();
  EXPECT_EQ(w.found, (std::vector<std::string>{"ORBPER-AAA1-BBB2-CCC3", "Sensor_b"}));
  // Types in their order, each pointer followed at once.
  EXPECT_EQ(w.client->asked, (std::vector<std::string>{"_ulvi-sensor._tcp.local", "sensor-a._ulvi-sensor._tcp.local",
                                                       "_ulvi-fall._tcp.local", "fall-b._ulvi-fall._tcp.local",
                                                       "_ulvi-monitoring._tcp.local", "_http._tcp.local",
                                                       "web-a._http._tcp.local", "printer._http._tcp.local"}));

  // The event carries the first type; the stored sighting the last record handled.
  ASSERT_EQ(w.service.sightings().size(), 2u);
  const auto& a = w.service.sightings()[0];
  EXPECT_EQ(a.hostname, "ORBPER-AAA1-BBB2-CCC3");
  EXPECT_EQ(a.serviceType, "_http._tcp.local");
  EXPECT_EQ(a.port, 80);
  EXPECT_EQ(a.details.dump(),
            R"({"ipAddress":null,"ipv6Address":null,"macAddress":null,"serviceType":"_http._tcp.local","port":80,)"
            R"("version":null,"serial":null,"hostname":"ORBPER-AAA1-BBB2-CCC3","platform":"linux",)"
            R"("source":"mDNS/Bonjour"})");
}

TEST(MdnsDiscovery, FailedLookupEndsOnlyItsType) {
  MdnsWorld w;
  w.init();
  w.advertise("_ulvi-sensor._tcp.local", "a", "ORBPER-A.local", 1);
  w.advertise("_ulvi-sensor._tcp.local", "b", "ORBPER-B.local", 1);
  w.advertise("_ulvi-fall._tcp.local", "c", "ORBPER-C.local", 1);
  // The failure hits the first of two instances. "b" is therefore not reported either, as the rest
  // of its type is dropped, while the next type still delivers "c".
  w.client->failing = {"a._ulvi-sensor._tcp.local"};
  w.pass();
  EXPECT_EQ(w.found, (std::vector<std::string>{"ORBPER-C"}));
}

TEST(MdnsDiscovery, SilentHostIsLostAfterFourWholeMinutesAndComesBackAsNew) {
  MdnsWorld w;
  w.init();
  w.advertise("_ulvi-sensor._tcp.local", "a", "ORBPER-A.local", 1);
  w.pass();
  w.silence();
  // One millisecond short of four minutes is three whole minutes, so the host stays. The single
  // millisecond added next makes the fourth complete, and the pass after it reports the loss.
  w.advance(4 * 60000 - 1);
  w.pass();
  EXPECT_TRUE(w.lost.empty());
  w.advance(1);
  w.pass();
  EXPECT_EQ(w.lost, (std::vector<std::string>{"ORBPER-A"}));
  EXPECT_TRUE(w.service.sightings().empty());

  w.advertise("_ulvi-sensor._tcp.local", "a", "ORBPER-A.local", 1);
  w.pass();
  // The loss also removed the stored sighting, so the same host counts as new and raises a second
  // found event.
  EXPECT_EQ(w.found, (std::vector<std::string>{"ORBPER-A", "ORBPER-A"}));
}

TEST(MdnsDiscovery, PassesEvery45SecondsAndARestartWithinFourMinutesIsSilent) {
  MdnsWorld w;
  w.init();
  w.advertise("_ulvi-sensor._tcp.local", "a", "ORBPER-A.local", 1);
  tevra::test::drive(w.scheduler, w.service.startDiscovery());
  w.scheduler.runUntilIdle();
  ASSERT_EQ(w.found.size(), 1u);
  w.client->asked.clear();
  w.advance(45000);
  // Four type lookups and one for the single advertised instance.
  EXPECT_EQ(w.client->asked.size(), 5u);  // one more pass

  w.service.stopDiscovery();
  w.client->asked.clear();
  // The host was last seen by the pass at 45 s, so it is 90 s old at the restart. That is under
  // the four-minute limit, and because it is still stored, the new pass raises neither a found nor
  // a lost event.
  w.advance(90000);
  EXPECT_TRUE(w.client->asked.empty());  // no pass while stopped; sightings age in place
  tevra::test::drive(w.scheduler, w.service.startDiscovery());
  w.scheduler.runUntilIdle();
  EXPECT_EQ(w.found.size(), 1u);
  EXPECT_TRUE(w.lost.empty());
}

// A client that fails to start is not kept, and without one a start leaves the source not running.
// The 60 s wait is longer than the 45 s between passes, so a timer set up regardless would show as
// lookups.
TEST(MdnsDiscovery, ClientThatCannotStartLeavesTheSourceInert) {
  MdnsWorld w;
  w.client->startFails = true;
  w.init();
  EXPECT_FALSE(w.service.hasClient());
  tevra::test::drive(w.scheduler, w.service.startDiscovery());
  EXPECT_FALSE(w.service.isRunning());
  w.advance(60000);
  EXPECT_TRUE(w.client->asked.empty());

  // A later initialize that succeeds brings it to life.
  w.client->startFails = false;
  // The earlier failure must not mark the source as initialized, or this call would do nothing and
  // the start below would find no client.
  w.init();
  tevra::test::drive(w.scheduler, w.service.startDiscovery());
  EXPECT_TRUE(w.service.isRunning());
}

}  // namespace
}  // namespace tevra::services::discovery
