// Every record of this program reads a generated sample with every member set and writes it back key for
// key, with equal records and hashes; the group's records and envelopes are all registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/catalog_checks.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvi::wire {
namespace {

using base::json::Json;

TEST(OpenApiAccountCatalogTest, EveryRecordRoundTripsAFullSample) {
  const auto names = tevra::test::expectCatalogRoundTrips();
  tevra::test::expectNamesRegistered(names, {"openapi::GetSSEUrlRequest",
                                             "openapi::GetSSEUrlAnswer",
                                             "openapi::PostKioskEventRequest",
                                             "openapi::VersionInfo",
                                             "openapi::User",
                                             "openapi::UserConfig",
                                             "openapi::NotificationTimeRange",
                                             "openapi::RoleInOrg",
                                             "ULVIResponse<openapi::User>",
                                             "openapi::UserAuthenticateRequest",
                                             "openapi::UpdatePasswordRequest",
                                             "openapi::UserUpdateRequest",
                                             "openapi::UserUpdateConfig",
                                             "openapi::UserUpdateScheduledRange",
                                             "openapi::UserUpdateExtraOrganization",
                                             "openapi::UserCreateRequest",
                                             "openapi::CreateInvitationRequest",
                                             "openapi::ProcessInvitationRequest",
                                             "openapi::ProcessResetPasswordRequestRequest",
                                             "openapi::ShortPollRequest",
                                             "openapi::RoomsetVersion",
                                             "openapi::RoomVersion",
                                             "openapi::AdmissionVersion",
                                             "openapi::AlertVersion",
                                             "openapi::UserVersion",
                                             "ULVIResponse<openapi::StatisticsModel>",
                                             "openapi::SimpleStatsModel",
                                             "openapi::TimeData",
                                             "openapi::RoomAlertsModel",
                                             "openapi::StatisticsGraphData",
                                             "openapi::EventHistoryData",
                                             "openapi::HourlyDistributionData",
                                             "openapi::ReportOrganizationsWithStatsGet$Response",
                                             "openapi::ReportOrganizationsWithStatsGet$Response$Data$Item",
                                             "openapi::ReportNgGet$Response",
                                             "openapi::ReportNgGet$Response$Data",
                                             "openapi::ReportNgGet$Response$Data$Pagination",
                                             "openapi::ReportNgGet$Response$Data$Filters",
                                             "openapi::NGStatistics",
                                             "openapi::NGAlert",
                                             "openapi::VideoUrlNGResponse",
                                             "openapi::VideoUrlNGWrappedResponse"});
}

}  // namespace
}  // namespace ulvi::wire
