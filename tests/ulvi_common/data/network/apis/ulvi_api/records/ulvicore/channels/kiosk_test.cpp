#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

TEST(KioskTest, BashCommandWritesMaximumDelayOnlyWhenGiven) {
  EXPECT_EQ((BashCommandArguments{.author = "sotra_app", .command = "nmcli -t dev wifi list"}).toJson().dump(),
            R"({"author":"sotra_app","command":"nmcli -t dev wifi list"})");
  EXPECT_EQ(
      (BashCommandArguments{.author = "tevra_sotra_wifi_form", .command = "nmcli dev wifi", .maximumDelay = 15000})
          .toJson()
          .dump(),
      R"({"author":"tevra_sotra_wifi_form","command":"nmcli dev wifi","maximumDelay":15000})");
  // Required keys are written even when empty.
  EXPECT_EQ(BashCommandArguments{}.toJson().dump(), R"({"author":"","command":""})");
}

TEST(KioskTest, SentBodiesLeaveOutWhatIsNotKnown) {
  EXPECT_EQ((KioskDiscoverRequest{.duid = "d-1", .serialNumber = "SN1"}).toJson().dump(),
            R"({"duid":"d-1","serialNumber":"SN1"})");
  EXPECT_EQ((PostKioskEventRequest{.action = "open", .path = "/kiosk", .data = ""}).toJson().dump(),
            R"({"action":"open","path":"/kiosk","data":""})");
  EXPECT_EQ((PostKioskEventRequest{.fingerprint = "tevra/linux", .action = "a"}).toJson().dump(),
            R"({"fingerprint":"tevra/linux","action":"a","path":"","data":""})");
}

TEST(KioskTest, CommandOutcomeReadsLowerCaseKeys) {
  const auto answer = ULVIResponsePostKioskBashResultRequest::fromJson(
      json(R"({"data":{"exitcode":1.0,"stdout":"wlan0 connected","date":"2024-03-01T10:00:00Z","exitCode":7},
               "status":200})"));
  ASSERT_TRUE(answer.data);
  EXPECT_EQ(answer.data->exitcode, 1);
  EXPECT_EQ(answer.data->stdOut, "wlan0 connected");
  EXPECT_EQ(answer.data->toJson().dump(),
            R"({"date":"2024-03-01T10:00:00.000Z","stdout":"wlan0 connected","exitcode":1})");
  EXPECT_FALSE(PostKioskBashResultRequest::fromJson(json(R"({"exitCode":3,"endDate":"2024-03-01"})")).exitcode);

  expectRoundTrip<ULVIResponsePostKioskBashResultRequest>(json(R"({"data":{"date":"2024-03-01T10:00:00Z",
      "enddate":"2024-03-01T10:00:01.000250Z","command":"ls","stdout":"a\nb","stderr":"","exitcode":0,
      "author":"sotra_app","result":"ok","status":2,"currentFolder":"/root"},"code":0})"));
  expectReadFails<PostKioskBashResultRequest>(json(R"({"exitcode":"0"})"), "exitcode");
  expectReadFails<PostKioskBashResultRequest>(json(R"({"enddate":"2024-03-01T25:00:00Z"})"), "enddate");
}

}  // namespace
}  // namespace ulvicore
