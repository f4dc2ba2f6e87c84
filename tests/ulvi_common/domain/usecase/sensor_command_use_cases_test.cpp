// The Wi-Fi scan (core scan, or NetworkManager's terse listing run as a command) and shell commands on a
// room's sensor, against the loopback server.
#include "ulvi_common/domain/usecase/sensor/sensor_command_use_cases.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"

namespace ulvi::usecase {
namespace {

using base::json::Json;
using tevra::test::Reply;

struct TerseCase {
  const char* name;
  const char* line;
  std::optional<WifiNetworkInfo> entry;
};

TEST(NmcliTerse, OneEntryPerFullLineWithAnSsid) {
  const TerseCase cases[] = {
      {"escaped BSSID", R"(*:AA\:BB\:CC\:DD\:EE\:FF:Home:Infra:6:130 Mbit/s:72:▂▄▆_:WPA2)",
       WifiNetworkInfo{.ssid = "Home", .bssid = "AA:BB:CC:DD:EE:FF", .signal = 72, .sensor = "OpenAPI Sensor"}},
      {"colon in the SSID", R"( :11\:22\:33\:44\:55\:66:Cafe\: free:Infra:1:54 Mbit/s:40:▂▄__:)",
       WifiNetworkInfo{.ssid = "Cafe: free", .bssid = "11:22:33:44:55:66", .signal = 40}},
      {"hidden network", R"( :AA\:BB\:CC\:DD\:EE\:FF:--:Infra:6:130 Mbit/s:72:▂▄▆_:WPA2)", std::nullopt},
      {"empty SSID", R"( :AA\:BB\:CC\:DD\:EE\:FF::Infra:6:130 Mbit/s:72:▂▄▆_:WPA2)", std::nullopt},
      {"eight fields", R"( :AA\:BB\:CC\:DD\:EE\:FF:Home:Infra:6:130 Mbit/s:72:▂▄▆_)", std::nullopt},
      {"no signal", R"( :AA\:BB\:CC\:DD\:EE\:FF:Home:Infra:6:130 Mbit/s:N/A:____:WPA2)",
       WifiNetworkInfo{.ssid = "Home", .bssid = "AA:BB:CC:DD:EE:FF"}},
      {"no BSSID", R"( :--:Home:Infra:6:130 Mbit/s:72:▂▄▆_:WPA2)", WifiNetworkInfo{.ssid = "Home", .signal = 72}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ScanWifiNetworksUseCase::parseNmcliTerse(c.line);
    if (!c.entry) {
      EXPECT_TRUE(parsed.empty());
      continue;
    }
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0], *c.entry);  // SSID and BSSID
    EXPECT_EQ(parsed[0].signal, c.entry->signal);
    EXPECT_EQ(parsed[0].sensor, "OpenAPI Sensor");
  }
  // A short line between two good ones shifts nothing into the next.
  const auto many =
      ScanWifiNetworksUseCase::parseNmcliTerse(" :--:A:Infra:1:1:10:_:x\n\n :--:B\n :--:C:Infra:1:1:30:_:x\n");
  ASSERT_EQ(many.size(), 2u);
  EXPECT_EQ(many[1].ssid, "C");
  EXPECT_EQ(many[1].signal, 30);
}

class SensorCommandTest : public test::UseCaseTest {
 protected:
  std::shared_ptr<ExecuteBashCommandUseCase> bash = std::make_shared<ExecuteBashCommandUseCase>();
  ScanWifiNetworksUseCase scan{bash};
};

TEST_F(SensorCommandTest, TheCommandScanRunsTheListingAndReadsItOnlyAfterExitZero) {
  server.route("POST", "/open/room/R1/sync-cmd",
               Reply::json(R"({"status":200,"data":{"status":0,"stdout":" :--:Home:Infra:6:54:72:_:WPA2\n"}})"));
  auto networks = run(scan.execute({.roomOid = "R1", .apiType = ApiType::openAPI, .instanceUrl = openUrl}));
  ASSERT_EQ(networks.size(), 1u);
  EXPECT_EQ(networks[0].ssid, "Home");
  EXPECT_EQ(Json::parse(server.requests()[0].body),
            Json({{"source", "sotra_app"}, {"cmdLine", std::string(ExecuteBashCommandUseCase::kWifiListCommand)}}));

  server.route("POST", "/open/room/R1/sync-cmd",
               Reply::json(R"({"data":{"status":1,"stdout":" :--:Home:Infra:6:54:72:_:WPA2\n"}})"));
  EXPECT_TRUE(run(scan.execute({.roomOid = "R1", .apiType = ApiType::openAPI, .instanceUrl = openUrl})).empty());
}

TEST_F(SensorCommandTest, TheCoreScanKeepsNamedNetworksAndFailuresGiveAnEmptyList) {
  server.route(
      "POST", "/core/room/R 1?x/wifi-scan",
      Reply::json(R"({"data":{"networks":[{"ssid":"","signal":90},{"ssid":"Home","bssid":"","signal":60}]}})"));
  // The room identifier goes out as one encoded path segment: its "?" starts no query.
  auto networks = run(scan.execute({.roomOid = "R 1?x", .apiType = ApiType::ulvicore, .instanceUrl = coreUrl}));
  EXPECT_EQ(server.requests().at(0).query, "");
  ASSERT_EQ(networks.size(), 1u);
  EXPECT_EQ(networks[0].ssid, "Home");
  EXPECT_FALSE(networks[0].bssid);
  EXPECT_EQ(networks[0].sensor, "ULVICore Sensor");

  server.route("POST", "/core/room/R1/wifi-scan", Reply::json("{}", 500));
  EXPECT_TRUE(run(scan.execute({.roomOid = "R1", .apiType = ApiType::ulvicore, .instanceUrl = coreUrl})).empty());
  EXPECT_EQ(shownPopup(), "");
}

TEST_F(SensorCommandTest, CommandOutcomes) {
  server.route("POST", "/core/room/R1/bcmd", Reply::json(R"({"data":{"exitcode":2,"stdout":"out","stderr":"err"}})"));
  auto ran =
      run(bash->execute({.roomOid = "R1", .apiType = ApiType::ulvicore, .command = "uptime", .instanceUrl = coreUrl}));
  EXPECT_EQ(ran.exitCode, 2);
  EXPECT_EQ(ran.stdOut, "out");
  EXPECT_EQ(ran.stdErr, "err");
  EXPECT_EQ(ran.sensor, "ULVICore Sensor");
  EXPECT_EQ(Json::parse(server.requests()[0].body), Json({{"author", "sotra_app"}, {"command", "uptime"}}));

  server.route("POST", "/core/room/R1/bcmd", Reply::json(R"({"code":2001})", 404));
  auto refused =
      run(bash->execute({.roomOid = "R1", .apiType = ApiType::ulvicore, .command = "uptime", .instanceUrl = coreUrl}));
  EXPECT_EQ(refused.exitCode, -1);
  EXPECT_EQ(refused.stdErr, "Échec de l'appel API ULVICore: 404");
  EXPECT_NE(shownPopup(), "");

  auto unreachable = run(bash->execute(
      {.roomOid = "R1", .apiType = ApiType::openAPI, .command = "uptime", .instanceUrl = server.url("/nowhere")}));
  EXPECT_EQ(unreachable.exitCode, -1);
  EXPECT_EQ(unreachable.sensor, "Unknown Sensor");
  EXPECT_TRUE(unreachable.stdErr.starts_with("Erreur lors de l'exécution: "));
  EXPECT_TRUE(unreachable.error);
}

}  // namespace
}  // namespace ulvi::usecase
