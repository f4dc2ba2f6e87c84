/*
 * Checks how alert calls become log entries and how the log limits itself. The record functions
 * derive endpoint, counts and elapsed time from the URL, parsed body and start time, then append
 * to an observable list that stops growing at one hundred entries.
 */
#include "ulvi_common/api/syncer/sp/alert_call_log.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "base/rx/reaction.h"
#include "tests/ulvi_common/api/syncer/sp/alert_sync_fixture.h"

namespace ulvi::sp::test {
namespace {

class AlertCallLogTest : public AlertSyncTest {};

TEST_F(AlertCallLogTest, RecordsCountsAndDurationWithoutQueryOrTokens) {
  AlertCallLog log;
  const auto started = scheduler_.now();
  // The start was taken before this step, so each entry recorded below has an elapsed time of 250
  // ms.
  scheduler_.advance(std::chrono::milliseconds(250));
  const auto body = base::json::Json::parse(R"({"data":{"alerts":[{},{}],"pagination":{"totalCount":7,"page":1}}})");
  recordAlertCall(log, "https://open.example.com", started, "https://open.example.com/report/ng?org=a&token=secret#x",
                  200, &body);
  // An object in place of the alerts array and a string in place of the number leave both counts
  // empty: "7" is not converted.
  const auto wrongShapes = base::json::Json::parse(R"({"data":{"alerts":{},"pagination":{"totalCount":"7"}}})");
  // Here the token is a path segment, so cutting the query is not enough: tok1 becomes *** and the
  // x after it stays.
  recordAlertCall(log, "https://open.example.com", started, "https://open.example.com/short-polling/spsse/tok1/x", 200,
                  &wrongShapes);
  recordAlertCall(log, "https://core.example.com", started, "https://core.example.com/report/ng_alerts", -1, nullptr,
                  "connection refused");
  // Takes a path rather than a full URL, and no status: the 401 and the error text come from the
  // function itself.
  recordMissingJwt(log, "https://core.example.com", started, "/report/ng_alerts");

  const auto& calls = *log.calls().peek();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].endpoint, "https://open.example.com/report/ng");
  EXPECT_EQ(calls[0].alertCount, 2);
  EXPECT_EQ(calls[0].totalCount, 7);
  EXPECT_EQ(calls[0].elapsedMs, 250);
  EXPECT_EQ(calls[0].statusCode, 200);
  EXPECT_EQ(calls[0].error, std::nullopt);
  EXPECT_EQ(calls[1].endpoint, "https://open.example.com/short-polling/spsse/***/x");
  EXPECT_EQ(calls[1].alertCount, std::nullopt);
  EXPECT_EQ(calls[1].totalCount, std::nullopt);
  EXPECT_EQ(calls[2].statusCode, -1);
  EXPECT_EQ(calls[2].error, "connection refused");
  EXPECT_EQ(calls[3].endpoint, "https://core.example.com/report/ng_alerts (no JWT)");
  EXPECT_EQ(calls[3].statusCode, 401);
  EXPECT_EQ(calls[3].error, "missing JWT");
  EXPECT_EQ(calls[3].alertCount, std::nullopt);
  EXPECT_EQ(calls[3].baseUrl, "https://core.example.com");
}

TEST_F(AlertCallLogTest, KeepsTheFirstHundredAndTellsListenersOfEachAppend) {
  AlertCallLog log;
  int told = 0;
  // Selecting the size makes the effect run when the count changes; the first evaluation, at size
  // 0, does not add to told.
  auto watch = base::rx::reaction([&] { return log.calls().get()->size(); }, [&](const std::size_t&) { ++told; });
  for (int i = 0; i < 101; ++i) {
    EXPECT_EQ(log.isFull(), i >= 100);
    log.record({.baseUrl = "u", .endpoint = "e" + std::to_string(i), .statusCode = 200});
  }
  EXPECT_TRUE(log.isFull());
  ASSERT_EQ(log.calls().peek()->size(), 100u);
  // The 101st record, e100, is dropped and no old entry makes room for it, so told also stops at
  // 100.
  EXPECT_EQ(log.calls().peek()->back().endpoint, "e99");
  EXPECT_EQ(told, 100);
}

}  // namespace
}  // namespace ulvi::sp::test
