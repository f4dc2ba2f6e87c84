#include "ulvi_common/services/network_info_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/sys/process_runner.h"
#include "machine_fixture.h"
#include "tests/support/drive.h"

namespace ulvi {
namespace {

using base::sys::FakeProcessRunner;

class NetworkInfoServiceTest : public test::MachineTest {
 protected:
  NetworkInfoService& make() {
    NetworkInfoService::Options o;
    o.runner = runner_;
    o.listInterfaces = [this] {
      ++listed_;
      return os_;
    };
    service_ = std::make_unique<NetworkInfoService>(o);
    return *service_;
  }
  void sysInterface(const std::string& name, const std::string& mac, const std::string& state = "up") {
    write("/sys/class/net/" + name + "/address", mac + "\n");
    write("/sys/class/net/" + name + "/operstate", state + "\n");
  }
  template <class T>
  T run(base::async::Task<T> task) {
    return tevra::test::drive(scheduler_, std::move(task));
  }

  std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
  std::vector<OsNetworkInterface> os_;
  int listed_ = 0;
  std::unique_ptr<NetworkInfoService> service_;
};

TEST(NetworkInterfaceClassification, ReportsOnlyPhysicalEthernetAndWifi) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"lo", std::nullopt},     {"br-1a2b", std::nullopt}, {"docker0", std::nullopt},
      {"veth12", std::nullopt}, {"virbr0", std::nullopt},  {"enx00e04c680001", std::nullopt},
      {"tun0", std::nullopt},   {"eth0", "Ethernet"},      {"enp3s0", "Ethernet"},
      {"eno1", "Ethernet"},     {"wlan0", "WiFi"},         {"wlp2s0", "WiFi"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(classifyNetworkInterface(name), type) << name;
}

TEST_F(NetworkInfoServiceTest, AddressesComeFromSysAndTheSystemListAndAreCached) {
  sysInterface("lo", "00:00:00:00:00:00", "unknown");
  sysInterface("docker0", "02:42:ac:11:00:02");
  sysInterface("enp3s0", "aa:bb:cc:00:00:01");
  sysInterface("eth1", "aa:bb:cc:00:00:02");
  sysInterface("wlp2s0", "00:00:00:00:00:00", "dormant");
  sysInterface("wlan0", "aa:bb:cc:00:00:03");
  os_ = {{"lo", {"127.0.0.1"}},
         {"docker0", {"172.17.0.1"}},
         {"eth1", {"10.0.0.2"}},
         {"enp3s0", {"127.0.0.1", "10.0.0.1"}},
         {"wlan0", {"192.168.1.20"}}};
  auto& service = make();
  NetworkInfo expected;
  expected.ip = "10.0.0.2";                   // the first in the system's order with an address
  expected.macAddress = "aa:bb:cc:00:00:01";  // the first in /sys order
  expected.ipWan = "192.168.1.20";
  expected.macAddressWan = "aa:bb:cc:00:00:03";
  EXPECT_EQ(run(service.getNetworkInfo()), expected);
  os_.clear();
  EXPECT_EQ(run(service.getNetworkInfo()), expected);
  EXPECT_EQ(listed_, 1);
  EXPECT_TRUE(runner_->calls().empty());

  runner_->respond({"iwgetid", "-r", "wlan0"}, FakeProcessRunner::failed(255));
  runner_->respond({"iwgetid", "-r", "wlp2s0"}, FakeProcessRunner::ok("  Care Home\n"));
  runner_->respondToProgram("nmcli", FakeProcessRunner::ok("no:Neighbour\noui:Maison de soins\n"));
  os_ = {{"eth1", {"10.0.0.2"}}, {"wlan0", {"192.168.1.20"}}};
  const auto list = run(service.getNetworkInterfaces());
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].toString(),
            "NetworkInterfaceInfo(name: enp3s0, macAddress: aa:bb:cc:00:00:01, isConnected: false, ipAddress: null, "
            "type: Ethernet, ssid: null, isUp: true)");
  EXPECT_EQ(list[1].name, "eth1");
  EXPECT_TRUE(list[1].isConnected);
  EXPECT_EQ(list[2].name, "wlan0");
  EXPECT_EQ(list[2].ssid, "Maison de soins");  // iwgetid failed, nmcli's French "yes" line
  EXPECT_TRUE(list[2].isConnected);
  EXPECT_EQ(list[3].name, "wlp2s0");
  EXPECT_EQ(list[3].macAddress, "00:00:00:00:00:00");
  EXPECT_FALSE(list[3].isUp);  // dormant
  EXPECT_EQ(list[3].ssid, "Care Home");
}

TEST_F(NetworkInfoServiceTest, OnlyVirtualInterfacesOrAFailingSystemListGiveTheDefaults) {
  sysInterface("lo", "00:00:00:00:00:00", "unknown");
  sysInterface("br-9f", "02:42:00:00:00:01");
  sysInterface("virbr0", "52:54:00:00:00:01");
  os_ = {{"lo", {"127.0.0.1"}}, {"virbr0", {"192.168.122.1"}}};
  auto& service = make();
  EXPECT_EQ(run(service.getNetworkInfo()), NetworkInfo{});
  EXPECT_TRUE(run(service.getNetworkInterfaces()).empty());

  NetworkInfoService::Options o;
  o.runner = runner_;
  o.listInterfaces = [this]() -> std::vector<OsNetworkInterface> {
    ++listed_;
    throw std::runtime_error("no interfaces");
  };
  sysInterface("eth0", "aa:bb:cc:00:00:09");
  NetworkInfoService failing(o);
  EXPECT_EQ(run(failing.getNetworkInfo()), NetworkInfo{});
  EXPECT_EQ(run(failing.getNetworkInfo()), NetworkInfo{});
  EXPECT_EQ(listed_, 4);  // two before, then both failing computations: not cached
}

TEST_F(NetworkInfoServiceTest, RoutesKeepDefaultAndGatewayRoutes) {
  runner_->respond({"ip", "route"}, FakeProcessRunner::ok("default via 192.168.1.1 dev wlan0 proto dhcp metric 600\n"
                                                          "192.168.1.0/24 dev wlan0 proto kernel scope link\n"
                                                          "\n"
                                                          "10.8.0.0/16 via 10.0.0.254 dev eth0\n"
                                                          "default via 10.0.0.1\n"));
  auto& service = make();
  const auto routes = run(service.getNetworkRoutes());
  ASSERT_EQ(routes.size(), 3u);
  EXPECT_EQ(routes[0].toString(), "NetworkRoute(destination: default, gateway: 192.168.1.1, interface: wlan0)");
  EXPECT_EQ(routes[1], (NetworkRoute{"10.8.0.0/16", "10.0.0.254", "eth0"}));
  EXPECT_EQ(routes[2], (NetworkRoute{"default", "10.0.0.1", "N/A"}));

  runner_->respond({"ip", "route"}, FakeProcessRunner::failed(2, "no ip"));
  EXPECT_TRUE(run(service.getNetworkRoutes()).empty());
}

}  // namespace
}  // namespace ulvi
