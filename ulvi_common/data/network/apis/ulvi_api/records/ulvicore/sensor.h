#pragma once

// A sensor's hardware and network state, nested in the core user and room records. wanFreq and wanRate are
// texts although their neighbours are integers; responseTime4g has a lower-case g.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct Sensor {
  std::optional<std::string> duid{};
  std::optional<std::string> macAddress{};
  std::optional<std::string> algoVersion{};
  std::optional<std::string> algoTracking{};
  std::optional<std::string> hardware{};
  std::optional<std::string> ip{};
  std::optional<std::string> ipWan{};
  std::optional<std::string> macAddressWan{};
  std::optional<std::string> serialNumber{};
  std::optional<std::string> kernelVersion{};
  std::optional<std::string> publicIp{};
  std::optional<std::string> defaultRoutingDevice{};
  std::optional<std::string> wanSsid{};
  std::optional<std::int64_t> wanSignal{};
  std::optional<std::string> wanSecurity{};
  std::optional<std::int64_t> wanChannel{};
  std::optional<std::string> wanFreq{};
  std::optional<std::string> wanRate{};
  std::optional<std::string> mobile4GIp{};
  std::optional<std::string> mobile4GIpTamsel{};
  std::optional<std::string> mobile4GStatus{};
  std::optional<std::string> mobile4GICCID{};
  std::optional<std::string> mobile4GIMSI{};
  std::optional<std::string> mobile4GModemData{};
  std::optional<std::string> mobile4GSimData{};
  std::optional<std::string> mobile4GBearerData{};
  std::optional<double> responseTimeLan{};
  std::optional<double> responseTimeWlan{};
  std::optional<double> responseTime4g{};
  ULVI_WIRE_RECORD(Sensor)
};

}  // namespace ulvicore
