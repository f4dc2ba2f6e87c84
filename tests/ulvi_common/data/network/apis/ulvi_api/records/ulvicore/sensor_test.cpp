#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/sensor.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

constexpr const char* kSensor = R"({"duid":"D-1","macAddress":"00:11:22:33:44:55","algoVersion":"5.2",
    "algoTracking":"t","hardware":"v3","ip":"10.0.0.2","ipWan":"192.168.1.20","macAddressWan":"66:77:88:99:aa:bb",
    "serialNumber":"SN1","kernelVersion":"6.1","publicIp":"203.0.113.7","defaultRoutingDevice":"wlan0",
    "wanSsid":"Care","wanSignal":-67.0,"wanSecurity":"WPA2","wanChannel":6,"wanFreq":"5.18 GHz","wanRate":"433 Mb/s",
    "mobile4GIp":"100.64.0.1","mobile4GIpTamsel":"100.64.0.2","mobile4GStatus":"up","mobile4GICCID":"8933",
    "mobile4GIMSI":"2080","mobile4GModemData":"m","mobile4GSimData":"s","mobile4GBearerData":"b",
    "responseTimeLan":12,"responseTimeWlan":20.5,"responseTime4g":85.25})";

TEST(SensorTest, NumbersKeepTheirKinds) {
  const Sensor sensor = Sensor::fromJson(json(kSensor));
  EXPECT_EQ(sensor.wanSignal, -67);
  EXPECT_EQ(sensor.wanChannel, 6);
  EXPECT_EQ(sensor.wanFreq, "5.18 GHz");
  const auto written = sensor.toJson();
  EXPECT_TRUE(written["responseTimeLan"].is_number_float());
  EXPECT_NE(sensor.toString().find(R"("wanSignal":-67,)"), std::string::npos);
  EXPECT_NE(sensor.toString().find(R"("responseTimeLan":12.0,)"), std::string::npos);
  expectRoundTrip<Sensor>(json(kSensor));

  expectReadFails<Sensor>(json(R"({"wanFreq":5180})"), "wanFreq");
  expectReadFails<Sensor>(json(R"({"wanSignal":"-67"})"), "wanSignal");
  expectReadFails<Sensor>(json(R"({"responseTimeLan":"12"})"), "responseTimeLan");
}

TEST(SensorTest, OnlySetMembersAreWrittenAndAllCompare) {
  EXPECT_EQ(Sensor{.duid = "D-1"}.toString(), R"({"duid":"D-1"})");
  const Sensor a = Sensor::fromJson(json(kSensor));
  Sensor b = a;
  b.responseTime4g = 85.5;
  EXPECT_FALSE(a == b);
  b.responseTime4g = a.responseTime4g;
  EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace ulvicore
