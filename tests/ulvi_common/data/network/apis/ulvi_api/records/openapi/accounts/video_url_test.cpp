// The open API's event video answer: status and data required, the video token masked in the text form,
// and the alert detail's failures failing the whole answer.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/video_url.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/accounts_checks.h"

namespace openapi {
namespace {

using tevra::test::openapi_accounts::expectQuirks;
using tevra::test::openapi_accounts::expectReadFails;
using tevra::test::openapi_accounts::expectWrittenBack;
using tevra::test::openapi_accounts::json;

constexpr const char* kDetails = R"({"id":"al-1","date":"2024-03-01T02:13:58.000Z","type":5,"roomset":"East",
  "organizationLabel":"org-a","validation":"validated","moderation":"true_alert",
  "twilioList":[{"to":"+3212","kind":"sms"}],"hasvideo":true,"detection":"fall","children":[]})";

TEST(OpenApiVideoUrlTest, AnswerIsWrittenBackWithTheTokenMasked) {
  expectWrittenBack<VideoUrlNGWrappedResponse>(
      json(std::string(R"({"status":200,"data":{"videoUrl":"vt-51c0ffee","alertDetails":)") + kDetails + "}}"),
      {"vt-51c0ffee"});
  const auto answer = VideoUrlNGWrappedResponse::fromJson(json(R"({"status":200.0,"data":{"videoUrl":""}})"));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.data.videoUrl, "");  // empty, not absent: no video
  EXPECT_EQ(answer.toString(), R"({"status":200,"data":{"videoUrl":"***"}})");
}

TEST(OpenApiVideoUrlTest, ReadQuirksAndFailures) {
  expectQuirks<VideoUrlNGWrappedResponse>({
      {R"({"status":200,"data":{}})", R"({"status":200,"data":{}})"},
      {R"({"data":{"alertDetails":null},"status":404,"message":"gone"})", R"({"status":404,"data":{}})"},
      {R"({"data":{}})", nullptr},
      {R"({"status":null,"data":{}})", nullptr},
      {R"({"status":"200","data":{}})", nullptr},
      {R"({"status":200})", nullptr},
      {R"({"status":200,"data":null})", nullptr},
      {R"({"status":200,"data":[]})", nullptr},
      {R"({"status":200,"data":{"videoUrl":3}})", nullptr},
  });
  // A detail without one of its required members, with a null call record or a bad date fails the answer.
  std::string noDetection = kDetails;
  noDetection.erase(noDetection.find(R"(,"detection":"fall")"), std::string(R"(,"detection":"fall")").size());
  expectReadFails<VideoUrlNGWrappedResponse>(json(R"({"status":200,"data":{"alertDetails":)" + noDetection + "}}"),
                                             "data.alertDetails.detection");
  expectReadFails<VideoUrlNGWrappedResponse>(json(R"({"status":200,"data":{"alertDetails":{"twilioList":[null]}}})"),
                                             "data.alertDetails.twilioList[0]");
}

}  // namespace
}  // namespace openapi
