// One page of the open API's alert report: written back key for key with its free objects unchanged, the
// wire spellings of the alert's keys, read quirks and failures.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/ng_alert.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/accounts_checks.h"

namespace openapi {
namespace {

using tevra::test::openapi_accounts::expectQuirks;
using tevra::test::openapi_accounts::expectReadFails;
using tevra::test::openapi_accounts::expectWrittenBack;
using tevra::test::openapi_accounts::json;

constexpr const char* kPage = R"({"status":200,"data":{"alerts":[
  {"id":"al-1","date":"2024-03-01T02:13:58.000Z","type":5,"room":"101","roomset":"East","roomOID":"r-1",
   "externaliD":"ext-1","organizationlabel":"org-a","validation":"validated","r":"r1","moderation":"true_alert",
   "t":"t1","n":"n1","moderation_code":2,"moderation_code_str":"2","moderation_result":true,
   "moderation_user":"mod-1","twiliolist":[{"to":"+3212","status":"completed","kind":"call"},"sms-1",3],
   "hasVideo":true,"fallinvideo":false,"requalify_as_fall":false,"algo_version":"8.1","vorpen_version":"2.0",
   "tags":{"severity":["high"]},"sensor":"d-1","s3MP4":"v/1.mp4","s3TI":"i/1.jpg","roomset_oid":"rs-1",
   "alert_trigger_image_oid":"img-1","detection":"fall","videoAvailable":true,"istest":false,
   "moderation_date":"2024-03-01T02:15:00.000Z","handled_date":"2024-03-01T02:20:00.123456Z","fallid":"f-1"},
  {"id":"al-2","type":4,"twiliolist":[],"tags":"plain","fallid":""}],
 "pagination":{"page":1,"perPage":50,"totalCount":2,"totalPages":1,"hasNextPage":false,"hasPrevPage":false},
 "filters":{"org":"org-a","since":"2024-02-29T23:00:00.000Z","to":"2024-03-01T23:00:00.000"},
 "statistics":{"totalCount":2,"fallCount":1,"bedExitCount":1,"nbrCount":0,"ltmCount":0,
   "hourlyDistribution":{"2":{"fall":1},"0":{"be":[1,{"x":null}]}},"typeDistribution":{"5":1,"4":1}},
 "statistics_by_roomset":{"rs-1":{"counts":{"fall":1},"rooms":["r-1"]}},
 "compact":false,"compact_skipped":0,"compact_reason":"none"}})";

TEST(OpenApiNgAlertTest, ReportPageIsWrittenBackKeyForKey) {
  expectWrittenBack<ReportNgGet$Response>(json(kPage));
  const auto page = ReportNgGet$Response::fromJson(json(kPage));
  const NGAlert& alert = page.data->alerts[0];
  EXPECT_EQ(alert.twiliolist->size(), 3u);
  EXPECT_EQ(alertSensor(alert), "d-1");
  EXPECT_EQ(page.data->filters->to->utc, false);
}

TEST(OpenApiNgAlertTest, ReadQuirksAndFailures) {
  expectQuirks<ReportNgGet$Response>({
      {"{}", "{}"},
      {R"({"status":200.0,"data":{}})", R"({"status":200,"data":{"alerts":[]}})"},
      {R"({"data":{"compact_skipped":12.0,"filters":{"since":"2024-03-01T12:00:00+02:00"}}})",
       R"({"data":{"alerts":[],"filters":{"since":"2024-03-01T10:00:00.000Z"},"compact_skipped":12}})"},
      {R"({"data":{"alerts":[1]}})", nullptr},
      {R"({"data":{"alerts":[null]}})", nullptr},
      {R"({"data":{"filters":{"to":"2024-13-01"}}})", nullptr},
      {R"({"data":{"statistics":{"typeDistribution":[]}}})", nullptr},
  });
  expectQuirks<NGAlert>({
      // An alert with only its id gets an empty call list, written back.
      {R"({"id":"al-1"})", R"({"id":"al-1","twiliolist":[]})"},
      {R"({"id":"al-1","twiliolist":null})", R"({"id":"al-1","twiliolist":[]})"},
      // Only the exact spellings are read: camel-case twins of the lower-case keys are dropped.
      {R"({"organizationLabel":"org-a","externalID":"e","isTest":true,"fallId":"f","twilioList":[1]})",
       R"({"twiliolist":[]})"},
      {R"({"type":5.9,"moderation_code":-1.5})", R"({"type":5,"moderation_code":-1,"twiliolist":[]})"},
      {R"({"twiliolist":[{"a":1},null]})", nullptr},
      {R"({"moderation":{"trueAlert":true}})", nullptr},
      {R"({"istest":"false"})", nullptr},
      {R"({"date":1709259238})", nullptr},
  });
  expectReadFails<ReportNgGet$Response>(json(R"({"data":{"alerts":[{},{"handled_date":"soon"}]}})"),
                                        "data.alerts[1].handled_date");
  // An alert the client builds to regroup others carries no call list, and writes none.
  EXPECT_EQ((NGAlert{.id = "al-1", .fallid = "f-1"}).toJson().dump(), R"({"id":"al-1","fallid":"f-1"})");
}

}  // namespace
}  // namespace openapi
