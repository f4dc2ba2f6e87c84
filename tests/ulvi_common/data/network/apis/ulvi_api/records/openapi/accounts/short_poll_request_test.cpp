// The open API's incremental short-poll request, built from the roomset list of the last answer: only the
// versions go out, every list is written, no alert version and no "augmented"; and the copy's label rule.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/short_poll_request.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/accounts_checks.h"

namespace openapi {
namespace {

using tevra::test::openapi_accounts::expectQuirks;
using tevra::test::openapi_accounts::expectReadFails;
using tevra::test::openapi_accounts::expectWrittenBack;
using tevra::test::openapi_accounts::json;
using tevra::test::openapi_accounts::Json;

// The roomset list of a last answer, trimmed: a room with a stay and its alert, a room without stays, a
// roomset without rooms, and keys the request does not carry.
constexpr const char* kLastRoomsets = R"([
  {"oid":"rs-1","version":7,"label":"East","roomList":[
    {"oid":"r-1","version":12,"label":"101","sensor":{"duid":"d-1"},"admissionList":[
      {"id":501,"version":3,"inDate":"2024-03-01T08:00:00Z","alert":{"oid":"a-1","version":2},
       "alertVersion":{"id":9,"version":9}}]},
    {"oid":"r-2","version":1,"admissionList":[]}]},
  {"oid":"rs-2","version":2,"timezone":"Europe/Brussels"}])";

TEST(OpenApiShortPollRequestTest, IncrementalRequestCarriesOnlyTheVersionsOfTheLastAnswer) {
  const Json expected = json(R"({"roomsetList":[
      {"oid":"rs-1","version":7,"roomList":[
        {"oid":"r-1","version":12,"admissionList":[{"id":501,"version":3}]},
        {"oid":"r-2","version":1,"admissionList":[]}]},
      {"oid":"rs-2","version":2,"roomList":[]}],
    "user":{"version":0}})");
  const ShortPollRequest request = ShortPollRequest::incremental(json(kLastRoomsets), std::nullopt);
  EXPECT_EQ(request.toJson().dump(), expected.dump());
  EXPECT_FALSE(request.augmented.has_value());
  EXPECT_FALSE(request.roomsetList[0].roomList[0].admissionList[0].alertVersion.has_value());
  expectWrittenBack<ShortPollRequest>(expected);

  Json withLabel = expected;
  withLabel["organizationLabel"] = "org-x";
  EXPECT_EQ(ShortPollRequest::incremental(json(kLastRoomsets), "org-x").toJson().dump(), withLabel.dump());
  // A version of the wrong type fails like any read; so does a list that is no list.
  expectReadFails<ShortPollRequest>(json(R"({"roomsetList":[{"version":"7"}]})"), "roomsetList[0].version");
  EXPECT_THROW((void)ShortPollRequest::incremental(json(R"([{"oid":"rs-1","roomList":{"r-1":{}}}])"), std::nullopt),
               ulvi::wire::ReadError);
  EXPECT_THROW((void)ShortPollRequest::incremental(json(R"({"rs-1":{}})"), std::nullopt), ulvi::wire::ReadError);
}

TEST(OpenApiShortPollRequestTest, ReadQuirksAndTheCopyOfTheLabel) {
  expectQuirks<ShortPollRequest>({
      {"{}", R"({"roomsetList":[]})"},
      {R"({"roomsetList":[{"roomList":[{}]}],"user":{}})",
       R"({"roomsetList":[{"roomList":[{"admissionList":[]}]}],"user":{}})"},
      // Only "alertVersion" is read; an alert under any other key is dropped.
      {R"({"roomsetList":[{"roomList":[{"admissionList":[{"id":5.0,"alert":{"id":1},"alertversion":{"id":2}}]}]}]})",
       R"({"roomsetList":[{"roomList":[{"admissionList":[{"id":5}]}]}]})"},
      {R"({"roomsetList":[{"roomList":[{"admissionList":[{"alertVersion":{"id":1,"version":2.5}}]}]}]})",
       R"({"roomsetList":[{"roomList":[{"admissionList":[{"alertVersion":{"id":1,"version":2}}]}]}]})"},
      {R"({"roomsetList":[{"roomList":[{"admissionList":[{"id":"501"}]}]}]})", nullptr},
      {R"({"augmented":"true"})", nullptr},
  });
  const ShortPollRequest unlabelled = ShortPollRequest::fromJson(json(R"({"user":{"version":0}})"));
  EXPECT_TRUE(unlabelled.copyWith({}) == unlabelled);
  EXPECT_FALSE(unlabelled.copyWith({}).organizationLabel.has_value());
  const ShortPollRequest labelled = ShortPollRequest::full("org-a");
  EXPECT_EQ(labelled.copyWith({}).organizationLabel, "org-a");
  const ShortPollRequest relabelled = labelled.copyWith({.organizationLabel = "org-b"});
  EXPECT_EQ(relabelled.organizationLabel, "org-b");
  EXPECT_EQ(relabelled.augmented, true);
  EXPECT_EQ(labelled.organizationLabel, "org-a");
}

}  // namespace
}  // namespace openapi
