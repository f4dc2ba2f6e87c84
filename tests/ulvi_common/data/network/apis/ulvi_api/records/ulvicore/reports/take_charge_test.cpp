#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/take_charge.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/wire/factory_map.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::at;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

TEST(TakeChargeTest, BodyAlwaysCarriesTheNotificationId) {
  EXPECT_EQ(PostTakeChargeRequest{}.toJson().dump(), R"({"NotificationId":""})");
  EXPECT_EQ(PostTakeChargeRequest{.notificationId = "n-1"}.toString(), R"({"NotificationId":"n-1"})");
}

TEST(TakeChargeTest, AnswerReadsAndWritesInTableOrder) {
  const Json answer = json(R"({"data":{"Outcome":true,"Action":{"Type":"link","Label":"Open","Url":"https://x"},
    "BeginHandlingData":{"BeginHandlingAt":"2024-03-01T02:16:30.000Z","BeginHandlingdBy":"carer.ana"}},
    "status":200,"message":"OK","code":0})");
  expectRoundTrip<ULVIResponseTakeChargeResponse>(answer);
  const auto envelope = ULVIResponseTakeChargeResponse::fromJson(answer);
  EXPECT_EQ(envelope.toJson().dump(), answer.dump());
  EXPECT_EQ(envelope.data->action->url, "https://x");
  EXPECT_EQ(envelope.data->beginHandlingData->beginHandlingAt, at("2024-03-01T02:16:30Z"));

  // Keys come back in table order whatever the server's, absent ones left out.
  EXPECT_EQ(TakeChargeResponse::fromJson(json(R"({"BeginHandlingData":{"BeginHandlingdBy":"ana"},"Outcome":false})"))
                .toJson()
                .dump(),
            R"({"Outcome":false,"BeginHandlingData":{"BeginHandlingdBy":"ana"}})");
  const auto empty = ULVIResponseTakeChargeResponse::fromJson(json("{}"));
  EXPECT_FALSE(empty.data || empty.status || empty.message || empty.code);
  EXPECT_EQ(ULVIResponseTakeChargeResponse::fromJson(json(R"({"code":1234.0})")).code, 1234);
}

// An accepted take-in-charge whose payload does not decode: the full envelope fails, the status alone reads,
// through the converter's factory map as the operation registers it.
TEST(TakeChargeTest, StatusReadsWhenThePayloadDoesNotDecode) {
  ulvi::wire::FactoryMap factories;
  factories.add<ULVIResponseTakeChargeResponse>();
  factories.add<TakeChargeAnswerStatus>();
  for (const char* body : {R"({"data":{"BeginHandlingData":{"BeginHandlingAt":1709259390}},"status":200})",
                           R"({"data":{"Outcome":"yes"},"status":200})", R"({"data":[true],"status":200})",
                           R"({"data":"accepted","status":200})"}) {
    SCOPED_TRACE(body);
    expectReadFails<ULVIResponseTakeChargeResponse>(json(body));
    EXPECT_EQ(factories.decode<TakeChargeAnswerStatus>(json(body)).status, 200);
  }

  // A refused one still gives the server's error code.
  const auto refused = TakeChargeAnswerStatus::fromJson(
      json(R"({"data":{"Outcome":"no"},"status":409,"message":"already handled","code":1234.0})"));
  EXPECT_EQ(refused.code, 1234);
  EXPECT_EQ(refused.message, "already handled");
  EXPECT_EQ(refused.toJson().dump(), R"({"status":409,"message":"already handled","code":1234})");
}

}  // namespace
}  // namespace ulvicore
