// Every record of this group reads a sample with every member set and writes it back key for key; the
// tables are checked for forgotten members on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/catalog_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/notification_event.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_notification_events_post_request_body.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/sleep_analysis.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/video_url.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvi::wire {
namespace {

using base::json::Json;

TEST(ReportRecordCatalogTest, EveryRecordRoundTripsAFullSample) {
  using namespace ulvicore;
  tevra::test::expectSamplesRoundTrip<
      NgAlertsRequest, NgAlertItem, NgPaginationInfo, NgFiltersInfo, NgStatistics, NgAlertsResponse,
      ULVIResponseNgAlertsResponse, SimpleStats, EventHistoryData, HourlyDistributionData, StatisticsGraphData,
      StatisticsResponse, ULVIResponseStatisticsResponse, VideoUrlAlertDetails, VideoUrlNGResponse,
      ULVIResponseVideoUrlNGResponse, NotificationEventsRequest, openapi::ReportNotificationEventsPost$RequestBody,
      NotificationEventDetail, NotificationEventItem, NotificationEventsPaginationInfo, NotificationEventsResponse,
      ULVIResponseNotificationEventsResponse, PostTakeChargeRequest, BeginHandling, TakeChargeResponse,
      ULVIResponseTakeChargeResponse, TakeChargeAnswerStatus, NightSegmentDto, NightSleepDto>();

  // The envelopes join the catalog that the record fuzzer sweeps.
  const auto names = tevra::test::catalogNames();
  tevra::test::expectNamesRegistered(
      names, {"ULVIResponse<ulvicore::NgAlertsResponse>", "ULVIResponse<ulvicore::StatisticsResponse>",
              "ULVIResponse<ulvicore::VideoUrlNGResponse>", "ULVIResponse<ulvicore::NotificationEventsResponse>",
              "ULVIResponse<ulvicore::TakeChargeResponse>", "ulvicore::NightSleepDto",
              "openapi::ReportNotificationEventsPost$RequestBody"});
}

}  // namespace
}  // namespace ulvi::wire
