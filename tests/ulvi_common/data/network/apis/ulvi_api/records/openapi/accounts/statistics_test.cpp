// The open API's statistics answer and organizations-with-statistics answer: written back key for key,
// read quirks and failures, and the organizations list that stays absent when absent.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/accounts_checks.h"

namespace openapi {
namespace {

using tevra::test::openapi_accounts::expectQuirks;
using tevra::test::openapi_accounts::expectReadFails;
using tevra::test::openapi_accounts::expectWrittenBack;
using tevra::test::openapi_accounts::json;

constexpr const char* kStatistics = R"({"data":{"estimatedFallsCount":3,"totalBEAlerts":11,"totalLTMAlerts":2,
  "totalNBRAlerts":0,"callResponseTime":{"average":{"days":0,"hours":0,"minutes":4,"seconds":12},
    "median":{"minutes":3},"standardDeviation":{"seconds":50}},
  "alertResponseTime":{"average":{"hours":1}},
  "roomAlerts":[{"roomOid":"r-1","roomName":"101","roomsetOid":"rs-1","roomsetLabel":"East",
    "estimatedFallsCount":2,"fallRate":{"days":5},"totalBEAlerts":7,"totalLTMAlerts":1,"totalNBRAlerts":0}],
  "graphData":{"eventHistory":{"dates":["2024-03-01","2024-03-02"],"fall":{"2024-03-01":1,"2024-03-02":2},
      "be":{"2024-03-02":11},"ltm":{},"nbr":{}},
    "hourlyDistribution":{"hours":["0","1"],"fall":[0,3],"be":[5,6],"ltm":[0,2],"nbr":[0,0]}},
  "statistics_by_roomset":{"rs-1":{"graphData":{"eventHistory":{"fall":{"2024-03-01":1}},
    "hourlyDistribution":{"be":[1,2,3]}}}}},
  "status":200,"message":"OK"})";

TEST(OpenApiStatisticsTest, AnswersAreWrittenBackKeyForKey) {
  expectWrittenBack<ULVIResponseStatisticsModel>(json(kStatistics));
  expectWrittenBack<ReportOrganizationsWithStatsGet$Response>(json(R"({"status":200,"data":[
    {"organizationLabel":"org-a","erpCustomerName":"Home A","fallCount":3,"bedexitCount":11,"ltmCount":2,
     "nbrCount":0,"totalAlerts":16,"firstFallDate":"2023-01-05T07:30:00.000Z",
     "firstAlertDate":"2023-01-01T00:00:00.000Z","lastActivityDate":"2024-03-01T10:00:00.250","roomCount":24,
     "isActive":true},{}]})"));
}

TEST(OpenApiStatisticsTest, ReadQuirksAndFailures) {
  expectQuirks<ULVIResponseStatisticsModel>({
      {"{}", "{}"},
      // Lists come back empty; the free per-roomset object is left out when absent.
      {R"({"data":{}})", R"({"data":{"roomAlerts":[]}})"},
      {R"({"data":{"graphData":{"eventHistory":{},"hourlyDistribution":{}}}})",
       R"({"data":{"roomAlerts":[],"graphData":{"eventHistory":{"dates":[]},
           "hourlyDistribution":{"hours":[],"fall":[],"be":[],"ltm":[],"nbr":[]}}}})"},
      // Counts per hour read from whole reals; counts per date are free values, held as received.
      {R"({"data":{"graphData":{"hourlyDistribution":{"fall":[2.0,-0.5]},"eventHistory":{"fall":{"d":"x"}}}}})",
       R"({"data":{"roomAlerts":[],"graphData":{"eventHistory":{"dates":[],"fall":{"d":"x"}},
           "hourlyDistribution":{"hours":[],"fall":[2,0],"be":[],"ltm":[],"nbr":[]}}}})"},
      // The duration keys are lower case: the core server's capitalised ones are dropped.
      {R"({"data":{"callResponseTime":{"average":{"Days":1,"hours":2}}}})",
       R"({"data":{"callResponseTime":{"average":{"hours":2}},"roomAlerts":[]}})"},
      {R"({"data":{"graphData":{"hourlyDistribution":{"fall":[1,null]}}}})", nullptr},
      {R"({"data":{"graphData":{"hourlyDistribution":{"fall":["1"]}}}})", nullptr},
      {R"({"data":{"graphData":{"eventHistory":{"fall":[1]}}}})", nullptr},
      {R"({"data":{"statistics_by_roomset":[]}})", nullptr},
      {R"({"data":{"roomAlerts":[{"fallRate":3}]}})", nullptr},
  });
  expectQuirks<ReportOrganizationsWithStatsGet$Response>({
      // Absent or null data stays absent; an empty list stays an empty list.
      {R"({"status":200})", R"({"status":200})"},
      {R"({"status":200,"data":null})", R"({"status":200})"},
      {R"({"data":[]})", R"({"data":[]})"},
      {R"({"data":[{"fallCount":1.9,"isActive":null}]})", R"({"data":[{"fallCount":1}]})"},
      {R"({"data":[null]})", nullptr},
      {R"({"data":{}})", nullptr},
  });
  expectReadFails<ReportOrganizationsWithStatsGet$Response>(
      json(R"({"status":200,"data":[{"organizationLabel":"org-a"},{"firstFallDate":"not a date"}]})"),
      "data[1].firstFallDate");
}

}  // namespace
}  // namespace openapi
