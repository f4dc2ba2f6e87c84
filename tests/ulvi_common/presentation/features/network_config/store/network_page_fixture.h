#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/ulvi_common/services/kiosk/kiosk_fixture.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"
#include "ulvi_common/services/kiosk/network_config_service.h"
#include "ulvi_common/services/network_info_service.h"

namespace ulvi::test {

// A kiosk machine under the temporary root: "enp3s0" wired and "wlp2s0" on "Residence-Staff", both up with
// an address, a default route, one server answering; the services over the scripted runner.
class NetworkPageTest : public KioskTest {
 protected:
  NetworkPageTest();

  // /sys/class/net/<name>/{address,operstate}, and its IPv4 address in the system's list (none: "").
  void addInterface(const std::string& name, const std::string& mac, const std::string& state, const std::string& ipv4);
  std::vector<std::vector<std::string>> argvs() const;
  // How many runs had exactly this argv.
  int count(const std::vector<std::string>& argv) const;

  std::vector<OsNetworkInterface> os_;
  NetworkConfigService network_;
  NetworkInfoService info_;
  ConnectivityMonitorService monitor_;
};

}  // namespace ulvi::test
