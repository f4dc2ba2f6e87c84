// The open API's event-stream token answer and version answer: written back, read quirks and failures, the
// stream token masked in the text form, and the environment query value.
#include <gtest/gtest.h>

#include <concepts>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/accounts_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"

namespace openapi {
namespace {

using tevra::test::openapi_accounts::expectQuirks;
using tevra::test::openapi_accounts::expectWrittenBack;
using tevra::test::openapi_accounts::json;

TEST(OpenApiConnectionRecordsTest, AnswersAreWrittenBackWithTheStreamTokenMasked) {
  expectWrittenBack<GetSSEUrlAnswer>(json(R"({"wka":30000,"ska":15000,"affinity":"node-2","url":"st-9f8e7d"})"),
                                     {"st-9f8e7d"});
  expectWrittenBack<VersionInfo>(json(R"({"version":"2.4.1","buildNumber":"812","branch":"main","tag":"v2.4.1",
    "publishedAt":"2024-03-01T10:00:00.000Z"})"));
}

TEST(OpenApiConnectionRecordsTest, ReadQuirksAndFailures) {
  expectQuirks<GetSSEUrlAnswer>({
      {R"({"ska":15000.7,"wka":null})", R"({"ska":15000})"},
      {R"({"url":""})", R"({"url":""})"},  // empty: no stream, but held as given
      {R"({"url":7})", nullptr},
      {R"({"ska":"15000"})", nullptr},
  });
  expectQuirks<VersionInfo>({
      // GET /version keeps its values under "data": nothing is read, and that is no failure.
      {R"({"data":{"version":"2.4.1","platform":"linux"},"status":200})", "{}"},
      {R"({"publishedAt":"2024-03-01T12:00:00+02:00"})", R"({"publishedAt":"2024-03-01T10:00:00.000Z"})"},
      {R"({"publishedAt":"2024-03-01 12:00:00.5"})", R"({"publishedAt":"2024-03-01T12:00:00.500"})"},
      {R"({"publishedAt":"yesterday"})", nullptr},
      {R"({"version":2})", nullptr},
  });
  // The core server's namesake is another type with capitalised keys: the same object reads differently.
  static_assert(!std::equality_comparable_with<VersionInfo, ulvicore::VersionInfo>);
  const auto object = json(R"({"version":"1","Version":"2"})");
  EXPECT_EQ(VersionInfo::fromJson(object).version, "1");
  EXPECT_EQ(ulvicore::VersionInfo::fromJson(object).version, "2");
}

TEST(OpenApiConnectionRecordsTest, EnvironmentGoesOutAsItsWireValue) {
  EXPECT_EQ(toString(VersionGetEnvironment::staging), "VersionGetEnvironment.staging");
  EXPECT_EQ(ulvi::wire::enumToJson(VersionGetEnvironment::staging), json(R"("staging")"));
  EXPECT_EQ(versionGetEnvironmentNullableFromJson(json(R"("staging")")), VersionGetEnvironment::staging);
  EXPECT_EQ(versionGetEnvironmentNullableFromJson(json(R"("Staging")")), std::nullopt);
}

}  // namespace
}  // namespace openapi
