#pragma once

// Shell commands on a room's sensor through the room's server, and the list of Wi-Fi networks the sensor
// sees: the core server's own scan, or NetworkManager's terse listing run as a command elsewhere. Neither
// throws: a command that could not run has exit code -1, a scan that could not run is an empty list. Not
// registered in the service locator: the force-apply dialog builds them per scan.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/domain/usecase/sensor/models/sensor_command_models.h"

namespace ulvi::usecase {

class ExecuteBashCommandUseCase {
 public:
  // NetworkManager's Wi-Fi listing in terse form.
  static constexpr std::string_view kWifiListCommand =
      "nmcli -t -f IN-USE,BSSID,SSID,MODE,CHAN,RATE,SIGNAL,BARS,SECURITY device wifi list";

  virtual ~ExecuteBashCommandUseCase() = default;
  virtual base::async::Task<BashCommandResult> execute(ExecuteBashCommandParams params);
  // The Wi-Fi listing with a 60 s limit.
  base::async::Task<BashCommandResult> executeWithParams(std::string roomOid, ApiType apiType, std::string instanceUrl);
};

class ScanWifiNetworksUseCase {
 public:
  explicit ScanWifiNetworksUseCase(std::shared_ptr<ExecuteBashCommandUseCase> bash) : bash_(std::move(bash)) {}
  base::async::Task<std::vector<WifiNetworkInfo>> execute(ScanWifiNetworksParams params);

  // One entry per line of nine fields with an SSID (not empty, not "--"); other lines are skipped whole.
  static std::vector<WifiNetworkInfo> parseNmcliTerse(std::string_view output);
  // One terse line into its fields: "\:" is a colon inside a field, every other ':' ends one.
  static std::vector<std::string> splitTerse(std::string_view line);

 private:
  std::shared_ptr<ExecuteBashCommandUseCase> bash_;
};

}  // namespace ulvi::usecase
