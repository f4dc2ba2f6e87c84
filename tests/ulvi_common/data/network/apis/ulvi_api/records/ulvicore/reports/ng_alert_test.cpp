#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alerts_fixture.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::at;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;
using tevra::test::keysOf;

TEST(NgAlertsTest, PageOfTwoHundredRowsDecodesAndWritesBackUnchanged) {
  const Json answer = tevra::test::ngAlertsAnswer(200);
  expectRoundTrip<ULVIResponseNgAlertsResponse>(answer);

  const auto envelope = ULVIResponseNgAlertsResponse::fromJson(answer);
  EXPECT_EQ(envelope.toJson().dump(), answer.dump());
  ASSERT_TRUE(envelope.data);
  const NgAlertsResponse& page = *envelope.data;
  ASSERT_EQ(page.alerts.size(), 200u);
  EXPECT_EQ(page.compactSkipped, 12);
  EXPECT_EQ(page.pagination->hasPrevPage, false);
  EXPECT_EQ(page.filters->to, "now");  // carried as text, not a date-time
  EXPECT_EQ(page.statistics->ltmCount, 400);

  const NgAlertItem& full = page.alerts[0];
  EXPECT_EQ(full.tags, "night,bathroom");
  EXPECT_EQ(full.moderationCode, "11");
  EXPECT_EQ(full.handledDate, at("2024-03-01T02:16:30.250Z"));
  EXPECT_FALSE(full.clientHiddenAt->utc);  // no zone on the wire: local time, written back without one
  EXPECT_EQ(keysOf(full.toJson()).size(), 38u);

  const NgAlertItem& sparse = page.alerts[2];
  EXPECT_EQ(sparse.date->micros % 1'000'000, 123456);
  EXPECT_EQ(sparse.toJson().dump(), answer["data"]["alerts"][2].dump());
}

// The syncer re-reads each written row by key: dates come back as canonical ISO-8601 texts of the same
// instants, and keys that were absent or null stay absent.
TEST(NgAlertsTest, RowWrittenBackKeepsKeysAndRewritesDates) {
  const Json row = json(R"({"id":"a-1","date":"2024-03-01T03:14:00+01:00","type":2.9,"room":null,
    "moderationDate":"20240301T021500Z","handledDate":"2024-03-01 02:16:30,5","clientHiddenAt":"2024-03-02",
    "unknownKey":"dropped"})");
  const Json written = NgAlertItem::fromJson(row).toJson();
  EXPECT_EQ(written.dump(), R"({"id":"a-1","date":"2024-03-01T02:14:00.000Z","type":2,)"
                            R"("moderationDate":"2024-03-01T02:15:00.000Z","handledDate":"2024-03-01T02:16:30.500",)"
                            R"("clientHiddenAt":"2024-03-02T00:00:00.000"})");
  EXPECT_TRUE(NgAlertItem::fromJson(written) == NgAlertItem::fromJson(row));
}

TEST(NgAlertsTest, WrongKindsFailTheWholeAnswer) {
  struct Case {
    const char* name;
    const char* data;
    const char* path;
  };
  for (const Case& c : {
           Case{"tags as a list", R"({"alerts":[{},{"tags":["night"]}]})", "data.alerts[1].tags"},
           Case{"moderation as a record", R"({"alerts":[{"moderation":{"code":1}}]})", "data.alerts[0].moderation"},
           Case{"moderation code as a number", R"({"alerts":[{"moderationCode":11}]})",
                "data.alerts[0].moderationCode"},
           Case{"type as a text", R"({"alerts":[{"type":"1"}]})", "data.alerts[0].type"},
           Case{"date that does not parse", R"({"alerts":[{"date":"2024-02-30T10:00:00Z"}]})", "data.alerts[0].date"},
           Case{"row that is not an object", R"({"alerts":[{},7]})", "data.alerts[1]"},
           Case{"null row", R"({"alerts":[null]})", "data.alerts[0]"},
           Case{"alerts as an object", R"({"alerts":{}})", "data.alerts"},
           Case{"filter end as a number", R"({"filters":{"since":20240301}})", "data.filters.since"},
           Case{"distribution as a list", R"({"statistics":{"hourlyDistribution":[1,2]}})",
                "data.statistics.hourlyDistribution"},
           Case{"skipped count as a text", R"({"compact_skipped":"12"})", "data.compact_skipped"},
       }) {
    SCOPED_TRACE(c.name);
    expectReadFails<ULVIResponseNgAlertsResponse>(json(std::string(R"({"data":)") + c.data + "}"), c.path);
  }
}

TEST(NgAlertsTest, SparseAnswersReadWithDefaults) {
  // No alerts: an empty list, written back as []; 12.0 reads as 12 under its snake-case key.
  const auto page = NgAlertsResponse::fromJson(json(R"({"alerts":null,"compact_skipped":12.0,"compact_reason":"x"})"));
  EXPECT_TRUE(page.alerts.empty());
  EXPECT_EQ(page.toJson().dump(), R"({"alerts":[],"compact_skipped":12,"compact_reason":"x"})");

  // No payload: status, message and code stay.
  const auto envelope =
      ULVIResponseNgAlertsResponse::fromJson(json(R"({"data":null,"status":500.0,"message":"busy","code":4.9})"));
  EXPECT_FALSE(envelope.data);
  EXPECT_EQ(envelope.toJson().dump(), R"({"status":500,"message":"busy","code":4})");
}

TEST(NgAlertsTest, RequestWritesAllFiveKeys) {
  EXPECT_EQ((NgAlertsRequest{.org = "org-nord", .since = "2024-03-01T00:00:00.000Z", .to = "2024-03-02T00:00:00.000Z"})
                .toJson()
                .dump(),
            R"({"org":"org-nord","since":"2024-03-01T00:00:00.000Z","to":"2024-03-02T00:00:00.000Z",)"
            R"("page":1,"perPage":200})");
  EXPECT_EQ(NgAlertsRequest{}.toJson().dump(), R"({"org":"","since":"","to":"","page":1,"perPage":200})");
}

}  // namespace
}  // namespace ulvicore
