#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

TEST(VersionInfoTest, CapitalisedKeysAndPublishedAtAsText) {
  const char* fixture =
      R"({"Version":"2.4.1","BuildNumber":"241","Branch":"main","Tag":"v2.4.1","PublishedAt":"next week",)"
      R"("Platform":"linux"})";
  const auto answer = ULVIResponseVersionInfo::fromJson(json(std::string(R"({"data":)") + fixture + "}"));
  ASSERT_TRUE(answer.data);
  EXPECT_EQ(answer.data->publishedAt, "next week");
  EXPECT_EQ(answer.data->toString(), fixture);
  expectRoundTrip<ULVIResponseVersionInfo>(answer.toJson());

  const auto lower = VersionInfo::fromJson(json(R"({"version":"2.4.1","buildNumber":"241"})"));
  EXPECT_EQ(lower.toString(), "{}");
  expectReadFails<VersionInfo>(json(R"({"BuildNumber":241})"), "BuildNumber");
}

TEST(VersionInfoTest, ImageAnswerIsAnEmptyRecord) {
  const auto answer = ULVIResponseIImageReponse::fromJson(json(R"({"data":{"binary":"iVBORw0KGgo="},"status":200})"));
  ASSERT_TRUE(answer.data);
  EXPECT_EQ(answer.toString(), R"({"data":{},"status":200})");
  EXPECT_TRUE(IImageReponse::fromJson(json(R"({"binary":"x"})")) == IImageReponse{});
  EXPECT_EQ(IImageReponse::fromJson(json("{}")).hashCode(), IImageReponse{}.hashCode());
  expectReadFails<ULVIResponseIImageReponse>(json(R"({"data":"iVBORw0KGgo="})"), "data");
}

}  // namespace
}  // namespace ulvicore
