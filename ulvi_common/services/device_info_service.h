#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/completer.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/services/network_info_service.h"

namespace base::sys {
class ProcessRunner;
}

namespace ulvi {

// The identity of the machine that the kiosk authentication sends to the core server's kiosk discovery.
// Machine files are read through MachinePaths and tools run through the process runner without a shell.
// Never raises: each source logs its failure and gives its fallback.
class DeviceInfoService {
 public:
  struct Options {
    // Default: a GioProcessRunner.
    std::shared_ptr<base::sys::ProcessRunner> runner;
    // Default: NetworkInfoService::instance().
    NetworkInfoService* networkInfo = nullptr;
    // Default: the version of KarvoApp::packageInfo().
    std::function<std::optional<std::string>()> appVersion;
    // The platform's own host name when `hostname` cannot run. Default: g_get_host_name.
    std::function<std::optional<std::string>()> localHostName;
  };

  DeviceInfoService();
  explicit DeviceInfoService(Options options);

  // "hostname", "duid", "hardware", "serialNumber", "ip", "macAddress", "ipWan", "macAddressWan",
  // "kernelVersion", "firmwareVersion", "version", "publicIp" in this order; absent values are null.
  base::async::Task<base::json::Json> gatherDeviceInfoPayload();
  // Starts gathering the payload ahead of its use (during a kiosk's splash, its tools run while nothing waits
  // for them); the next takeGatheredPayload() gets it. The service must outlive the gathering.
  void gatherAhead();
  // The payload gathered ahead, once (waited for while it is gathered); without one, gathered now.
  base::async::Task<base::json::Json> takeGatheredPayload();

  // The machine identifier kept in "duid" in the application's data folder; an absent or empty file gets a
  // fresh version 4 UUID, written atomically. Cached.
  base::async::Task<std::string> getDuid();
  // Cached.
  base::async::Task<std::string> getHostname();
  // /sys/class/dmi/id/product_name. Cached.
  base::async::Task<std::string> getProductName();
  // The first valid serial of the marker files, the DMI file, dmidecode, dmesg and "sudo -n cat".
  base::async::Task<std::optional<std::string>> getSerialNumber();
  // Cached; all-zero MAC addresses and no IP addresses when the network service fails.
  base::async::Task<NetworkInfo> getNetworkInfo();
  base::async::Task<std::optional<std::string>> getKernelVersion();
  base::async::Task<std::optional<std::string>> getFirmwareVersion();
  // "1.0.0" when the package information is not loaded.
  std::string getAppVersion() const;

  base::async::Task<std::optional<std::string>> getSerialNumberFromKarvoFile();
  base::async::Task<std::optional<std::string>> getSerialNumberDirect();
  base::async::Task<std::optional<std::string>> getSerialNumberFromDmidecode();
  base::async::Task<std::optional<std::string>> getSerialNumberFromDmesg();
  base::async::Task<std::optional<std::string>> getSerialNumberWithSudo();

  // Not empty after trimming, not "N/A", and no firmware placeholder ("to be filled", "default string").
  static bool isValidSerial(std::string_view candidate);

 private:
  Options options_;
  std::optional<std::string> duid_;
  std::optional<std::string> hostname_;
  std::optional<std::string> productName_;
  std::optional<NetworkInfo> networkInfo_;
  std::optional<base::async::Completer<base::json::Json>> ahead_;
};

}  // namespace ulvi
