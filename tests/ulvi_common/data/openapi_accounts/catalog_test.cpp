// Every record of this program reads a generated sample with every member set and writes it back key for
// key, with equal records and hashes; the group's records and envelopes are all registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvi::wire {
namespace {

using base::json::Json;

TEST(OpenApiAccountCatalogTest, EveryRecordRoundTripsAFullSample) {
  std::vector<std::string> names;
  for (const CatalogEntry* entry : RecordCatalog::all()) {
    const Schema& schema = entry->schema();
    names.push_back(schema.name());
    SCOPED_TRACE(schema.name());
    for (std::uint64_t variant : {0, 1}) {
      const Json sample = sampleJson(schema, variant);
      void* first = entry->create();
      void* second = entry->create();
      readRecord(schema, sample, first);
      Json written;
      writeRecord(schema, first, written);
      EXPECT_EQ(written.dump(), sample.dump());
      readRecord(schema, written, second);
      EXPECT_TRUE(recordEquals(schema, first, second));
      EXPECT_EQ(recordHash(schema, first), recordHash(schema, second));
      entry->destroy(first);
      entry->destroy(second);
    }
  }
  for (const char* name :
       {"openapi::GetSSEUrlRequest", "openapi::GetSSEUrlAnswer", "openapi::PostKioskEventRequest",
        "openapi::VersionInfo", "openapi::User", "openapi::UserConfig", "openapi::NotificationTimeRange",
        "openapi::RoleInOrg", "ULVIResponse<openapi::User>", "openapi::UserAuthenticateRequest",
        "openapi::UpdatePasswordRequest", "openapi::UserUpdateRequest", "openapi::UserUpdateConfig",
        "openapi::UserUpdateScheduledRange", "openapi::UserUpdateExtraOrganization", "openapi::UserCreateRequest",
        "openapi::CreateInvitationRequest", "openapi::ProcessInvitationRequest",
        "openapi::ProcessResetPasswordRequestRequest", "openapi::ShortPollRequest", "openapi::RoomsetVersion",
        "openapi::RoomVersion", "openapi::AdmissionVersion", "openapi::AlertVersion", "openapi::UserVersion",
        "ULVIResponse<openapi::StatisticsModel>", "openapi::SimpleStatsModel", "openapi::TimeData",
        "openapi::RoomAlertsModel", "openapi::StatisticsGraphData", "openapi::EventHistoryData",
        "openapi::HourlyDistributionData", "openapi::ReportOrganizationsWithStatsGet$Response",
        "openapi::ReportOrganizationsWithStatsGet$Response$Data$Item", "openapi::ReportNgGet$Response",
        "openapi::ReportNgGet$Response$Data", "openapi::ReportNgGet$Response$Data$Pagination",
        "openapi::ReportNgGet$Response$Data$Filters", "openapi::NGStatistics", "openapi::NGAlert",
        "openapi::VideoUrlNGResponse", "openapi::VideoUrlNGWrappedResponse"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

}  // namespace
}  // namespace ulvi::wire
