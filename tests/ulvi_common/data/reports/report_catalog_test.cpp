// Every record of this group reads a sample with every member set and writes it back key for key; the
// tables are checked for forgotten members on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/notification_event.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/report_notification_events_post_request_body.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/sleep_analysis.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/reports/video_url.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvi::wire {
namespace {

using base::json::Json;

template <class T>
void expectSampleRoundTrips() {
  const Schema& schema = T::wireSchema();
  SCOPED_TRACE(schema.name());
  for (std::uint64_t variant : {0, 1}) {
    const Json sample = sampleJson(schema, variant);
    const T first = T::fromJson(sample);
    const Json written = first.toJson();
    EXPECT_EQ(written.dump(), sample.dump());
    const T second = T::fromJson(written);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.hashCode(), second.hashCode());
  }
}

template <class... T>
void expectSamplesRoundTrip() {
  (expectSampleRoundTrips<T>(), ...);
}

TEST(ReportRecordCatalogTest, EveryRecordRoundTripsAFullSample) {
  using namespace ulvicore;
  expectSamplesRoundTrip<NgAlertsRequest, NgAlertItem, NgPaginationInfo, NgFiltersInfo, NgStatistics,
                         NgAlertsResponse, ULVIResponseNgAlertsResponse, SimpleStats, EventHistoryData,
                         HourlyDistributionData, StatisticsGraphData, StatisticsResponse,
                         ULVIResponseStatisticsResponse, VideoUrlAlertDetails, VideoUrlNGResponse,
                         ULVIResponseVideoUrlNGResponse, NotificationEventsRequest,
                         openapi::ReportNotificationEventsPost$RequestBody, NotificationEventDetail,
                         NotificationEventItem, NotificationEventsPaginationInfo, NotificationEventsResponse,
                         ULVIResponseNotificationEventsResponse, PostTakeChargeRequest, BeginHandling,
                         TakeChargeResponse, ULVIResponseTakeChargeResponse, TakeChargeAnswerStatus,
                         NightSegmentDto, NightSleepDto>();

  // The envelopes join the catalog that the record fuzzer sweeps.
  std::vector<std::string> names;
  for (const CatalogEntry* entry : RecordCatalog::all()) names.push_back(entry->schema().name());
  for (const char* name : {"ULVIResponse<ulvicore::NgAlertsResponse>", "ULVIResponse<ulvicore::StatisticsResponse>",
                           "ULVIResponse<ulvicore::VideoUrlNGResponse>",
                           "ULVIResponse<ulvicore::NotificationEventsResponse>",
                           "ULVIResponse<ulvicore::TakeChargeResponse>", "ulvicore::NightSleepDto",
                           "openapi::ReportNotificationEventsPost$RequestBody"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

}  // namespace
}  // namespace ulvi::wire
