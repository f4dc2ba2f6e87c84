#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/video_url.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

constexpr const char* kVideoAnswer = R"({"data":{"videoUrl":"vt-8f3a2c","alertDetails":{
  "id":"6601f2a9c1e4b2000001","date":"01/03/2024 02:14","type":1,"room":"201","roomset":"Les Tilleuls",
  "roomOID":"r-201","organizationLabel":"org-nord","validation":"validated","moderation_result":true,
  "detection":"fall","hasVideo":true,"videoAvailable":true,"isTest":false,"fallId":"f-1",
  "twilioList":[{"sid":"CA01","status":"completed","to":"+32470000000","duration":"31"},
                {"sid":"SM02","status":"delivered","nested":{"a":[1,2]}},"call skipped: night mode",42]}},
 "status":200,"message":"OK","code":0})";

// The video lookup writes the envelope back and reads data.videoUrl, data.alertDetails and twilioList.
TEST(VideoUrlTest, WrittenEnvelopeExposesTokenAndDetails) {
  const Json answer = json(kVideoAnswer);
  const auto envelope = ULVIResponseVideoUrlNGResponse::fromJson(answer);
  const Json written = envelope.toJson();
  EXPECT_EQ(written.dump(), answer.dump());
  EXPECT_EQ(written["data"]["videoUrl"], "vt-8f3a2c");
  const Json& details = written["data"]["alertDetails"];
  EXPECT_EQ(details["date"], "01/03/2024 02:14");  // not a date-time: passed through
  EXPECT_EQ(details["moderation_result"], true);
  ASSERT_EQ(details["twilioList"].size(), 4u);
  EXPECT_EQ(details["twilioList"].dump(), answer["data"]["alertDetails"]["twilioList"].dump());
  expectRoundTrip<ULVIResponseVideoUrlNGResponse>(answer);

  // The token opens the video: logs of the record never carry it; equality and the writer still do.
  const std::string text = envelope.toString();
  EXPECT_EQ(text.find("vt-8f3a2c"), std::string::npos);
  EXPECT_NE(text.find(R"("videoUrl":"***")"), std::string::npos);
  EXPECT_NE(text.find("twilioList"), std::string::npos);
  Json other = answer;
  other["data"]["videoUrl"] = "vt-other";
  EXPECT_FALSE(ULVIResponseVideoUrlNGResponse::fromJson(other) == envelope);
}

TEST(VideoUrlTest, DetailsKeysAreTheServersExactly) {
  struct Case {
    const char* name;
    const char* input;
    const char* written;
  };
  for (const Case& c : {
           Case{"snake-case twilio list is not read", R"({"twilio_list":[{"sid":"CA01"}]})", R"({"twilioList":[]})"},
           Case{"camel-case moderation result is not read", R"({"moderationResult":true})", R"({"twilioList":[]})"},
           Case{"moderation result", R"({"moderation_result":false})",
                R"({"moderation_result":false,"twilioList":[]})"},
           Case{"kind code truncates", R"({"type":3.0})", R"({"type":3,"twilioList":[]})"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VideoUrlAlertDetails::fromJson(json(c.input)).toJson().dump(), c.written);
  }
  EXPECT_EQ(ULVIResponseVideoUrlNGResponse::fromJson(
                json(R"({"code":3,"message":"m","data":{"videoUrl":"vt"},"status":200})"))
                .toJson()
                .dump(),
            R"({"data":{"videoUrl":"vt"},"status":200,"message":"m","code":3})");
}

TEST(VideoUrlTest, WrongKindsFailTheAnswer) {
  struct Case {
    const char* data;
    const char* path;
  };
  for (const Case& c : {
           Case{R"({"alertDetails":{"twilioList":[{"sid":"CA01"},null]}})", "data.alertDetails.twilioList[1]"},
           Case{R"({"alertDetails":{"twilioList":{"sid":"CA01"}}})", "data.alertDetails.twilioList"},
           Case{R"({"alertDetails":{"date":20240301}})", "data.alertDetails.date"},
           Case{R"({"alertDetails":{"type":"1"}})", "data.alertDetails.type"},
           Case{R"({"alertDetails":{"moderation_result":"true"}})", "data.alertDetails.moderation_result"},
           Case{R"({"alertDetails":{"isTest":0}})", "data.alertDetails.isTest"},
           Case{R"({"alertDetails":[]})", "data.alertDetails"},
           Case{R"({"videoUrl":7})", "data.videoUrl"},
       }) {
    expectReadFails<ULVIResponseVideoUrlNGResponse>(json(std::string(R"({"data":)") + c.data + "}"), c.path);
  }
}

}  // namespace
}  // namespace ulvicore
