#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using tevra::test::at;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

TEST(WifiTest, ScanAndHistoryAnswersRoundTrip) {
  expectRoundTrip<ULVIResponseWifiScanResult>(json(R"({"data":{"networks":[
      {"ssid":"Ward","bssid":"aa:bb:cc:dd:ee:ff","inUse":true,"signal":-61.0,"mode":"Infra","channel":6,
       "rate":"130 Mbit/s","bars":"▂▄▆_","security":"WPA2"},{}]},"status":200})"));
  expectRoundTrip<ULVIResponseWifiHistoryResult>(json(R"({"data":{"entries":[
      {"date":"2024-03-01T10:00:00Z","networks":[{"ssid":"Ward","bssid":"b","signal":-70,"security":"WPA2",
                                               "channel":11,"inUse":false}]},
      {"networks":[{}]}]}})"));

  EXPECT_EQ(WifiNetwork::fromJson(json(R"({"signal":-61.0})")).signal, -61);
  EXPECT_EQ(WifiScanResult::fromJson(json("{}")).toJson().dump(), R"({"networks":[]})");
  EXPECT_EQ(WifiHistoryEntry::fromJson(json(R"({"date":null,"networks":[{"ssid":"x"}]})")).toJson().dump(),
            R"({"networks":[{"ssid":"x"}]})");
  EXPECT_EQ(WifiHistoryResult::fromJson(json(R"({"entries":null})")).toJson().dump(), R"({"entries":[]})");

  // Networks are kept in the order the sensor reported them.
  const WifiScanResult ab{.networks = {{.ssid = "a"}, {.ssid = "b"}}};
  const WifiScanResult ba{.networks = {{.ssid = "b"}, {.ssid = "a"}}};
  EXPECT_FALSE(ab == ba);

  expectReadFails<WifiNetwork>(json(R"({"rate":130})"), "rate");
  expectReadFails<WifiScanResult>(json(R"({"networks":[{"ssid":"a"},null]})"), "networks[1]");
  expectReadFails<WifiHistoryResult>(json(R"({"entries":[{"networks":{}}]})"), "entries[0].networks");
}

TEST(WifiTest, RequestsWriteTheirKeys) {
  EXPECT_EQ((WifiHistoryRequest{.sinceUtc = at("2024-03-01T09:30:00Z")}).toJson().dump(),
            R"({"sinceUtc":"2024-03-01T09:30:00.000Z","maxEntries":500})");
  EXPECT_EQ((WifiConnectionActionRequest{.connectionId = "Ward"}).toJson().dump(), R"({"connectionId":"Ward"})");
}

TEST(WifiTest, ConnectionActionResultReadsCamelCaseExitCode) {
  const auto answer = ULVIResponseWifiConnectionActionResult::fromJson(
      json(R"({"data":{"ok":false,"exitCode":10.0,"stdout":"","stderr":"Error: unknown connection"}})"));
  ASSERT_TRUE(answer.data);
  EXPECT_EQ(answer.data->ok, false);
  EXPECT_EQ(answer.data->exitCode, 10);
  EXPECT_EQ(answer.data->stdErr, "Error: unknown connection");
  EXPECT_FALSE(WifiConnectionActionResult::fromJson(json(R"({"exitcode":1})")).exitCode);
  expectReadFails<WifiConnectionActionResult>(json(R"({"ok":"true"})"), "ok");
}

}  // namespace
}  // namespace ulvicore
