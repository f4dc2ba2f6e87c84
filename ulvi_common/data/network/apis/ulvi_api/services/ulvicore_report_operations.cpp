#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_report_operations.h"

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/customization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/ticket.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/notification_event.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/rest/operation.h"

namespace ulvi::ulvi_api {

using base::async::Task;
using rest::Response;
namespace answer = rest::answer;

// Reports.

Task<Response<ulvicore::ULVIResponseNgAlertsResponse>> UlvicoreReportOperations::reportNgAlertsPost(
    ulvicore::NgAlertsRequest body) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseNgAlertsResponse>>("POST", "/report/ng_alerts", {}, {},
                                                                                   body);
}

Task<Response<ulvicore::ULVIResponseStatisticsResponse>> UlvicoreReportOperations::reportStatisticsPost(
    ulvicore::AlertFilter body) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseStatisticsResponse>>("POST", "/report/statistics", {},
                                                                                     {}, body);
}

Task<Response<ulvicore::ULVIResponseNotificationEventsResponse>> UlvicoreReportOperations::reportNotificationEventsPost(
    ulvicore::NotificationEventsRequest body) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseNotificationEventsResponse>>(
      "POST", "/report/notification-events", {}, {}, body);
}

Task<Response<ulvicore::ULVIResponseVideoUrlNGResponse>> UlvicoreReportOperations::reportVideourlCaptureOIDGet(
    std::string captureOID) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseVideoUrlNGResponse>>(
      "GET", "/report/videourl/{captureOID}", {{"captureOID", captureOID}});
}

// Notification channels.

Task<Response<ulvicore::ULVIResponseIEnumerableNotificationChannelDto>>
UlvicoreReportOperations::orgNotificationsOrgIdGet(std::string orgId) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseIEnumerableNotificationChannelDto>>(
      "GET", "/org_notifications/{orgId}", {{"orgId", orgId}});
}

Task<Response<ulvicore::ULVIResponseNotificationChannelDto>> UlvicoreReportOperations::notificationchannelPut(
    ulvicore::NotificationChannelCreateRequest body) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseNotificationChannelDto>>("PUT", "/notificationchannel",
                                                                                         {}, {}, body);
}

Task<Response<ulvicore::ULVIResponseNotificationChannelDto>> UlvicoreReportOperations::notificationchannelPost(
    ulvicore::NotificationChannelModel body) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseNotificationChannelDto>>("POST", "/notificationchannel",
                                                                                         {}, {}, body);
}

Task<Response<ulvicore::ULVIResponseBoolean>> UlvicoreReportOperations::notificationchannelNotificationChannelIdDelete(
    std::string notificationChannelId) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseBoolean>>(
      "DELETE", "/notificationchannel/{notificationChannelId}", {{"notificationChannelId", notificationChannelId}});
}

// Organization messages.

Task<Response<ulvicore::ULVIResponseGetMessagesResponse>> UlvicoreReportOperations::messageGet(
    std::optional<std::string> organizationLabel, std::optional<std::string> lang) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseGetMessagesResponse>>(
      "GET", "/message", {}, {{"organizationLabel", organizationLabel}, {"lang", lang}});
}

Task<Response<std::string>> UlvicoreReportOperations::messageGetText(std::optional<std::string> organizationLabel,
                                                                     std::optional<std::string> lang) {
  return restClient().call<answer::Text>("GET", "/message", {},
                                         {{"organizationLabel", organizationLabel}, {"lang", lang}});
}

Task<Response<ulvicore::ULVIResponseMessageDismissResponse>> UlvicoreReportOperations::messageMessageIdDismissPost(
    std::string messageId) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseMessageDismissResponse>>(
      "POST", "/message/{messageId}/dismiss", {{"messageId", messageId}});
}

Task<Response<ulvicore::ULVIResponseMessageClickResponse>> UlvicoreReportOperations::messageMessageIdClickPost(
    std::string messageId) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseMessageClickResponse>>(
      "POST", "/message/{messageId}/click", {{"messageId", messageId}});
}

Task<Response<ulvicore::ULVIResponseMessageImpressionResponse>>
UlvicoreReportOperations::messageMessageIdTrackImpressionPost(std::string messageId) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseMessageImpressionResponse>>(
      "POST", "/message/{messageId}/track-impression", {{"messageId", messageId}});
}

// Sensor customizations.

Task<Response<ulvicore::ULVIResponseListCustomizationStatus>>
UlvicoreReportOperations::customizationOrganizationLabelGet(std::string organizationLabel) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseListCustomizationStatus>>(
      "GET", "/customization/{organizationLabel}", {{"organizationLabel", organizationLabel}});
}

Task<Response<ulvicore::ULVIResponseBoolean>> UlvicoreReportOperations::customizationPut(ulvicore::Customization body) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseBoolean>>("PUT", "/customization", {}, {}, body);
}

Task<Response<ulvicore::ULVIResponseBoolean>> UlvicoreReportOperations::customizationPost(
    ulvicore::Customization body) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseBoolean>>("POST", "/customization", {}, {}, body);
}

Task<Response<ulvicore::ULVIResponseBoolean>> UlvicoreReportOperations::customizationOidDelete(std::string oid) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseBoolean>>("DELETE", "/customization/{oid}",
                                                                          {{"oid", oid}});
}

Task<Response<ulvicore::ULVIResponseBoolean>> UlvicoreReportOperations::customizationRequestPut(
    ulvicore::CustomizationRequest body) {
  return restClient().call<answer::Record<ulvicore::ULVIResponseBoolean>>("PUT", "/customization/request", {}, {},
                                                                          body);
}

// Tickets.

Task<Response<std::vector<ulvicore::TicketListItemDto>>> UlvicoreReportOperations::ticketingGet(
    std::optional<std::string> scope, std::optional<std::string> status) {
  return restClient().call<answer::ListOf<ulvicore::TicketListItemDto>>(
      "GET", "/ticketing", {}, {{"scope", scope}, {"status", status}, {"limit", 200}, {"offset", 0}});
}

Task<Response<base::json::Json>> UlvicoreReportOperations::ticketingPost(ulvicore::CreateTicketRequest body) {
  return restClient().call<answer::RawJson>("POST", "/ticketing", {}, {}, body);
}

Task<Response<base::json::Json>> UlvicoreReportOperations::ticketingTicketsFromBluetoothLogsPost(
    ulvicore::CreateTicketFromBluetoothLogsRequest body) {
  return restClient().call<answer::RawJson>("POST", "/ticketing/tickets/from-bluetooth-logs", {}, {}, body);
}

Task<Response<base::json::Json>> UlvicoreReportOperations::ticketingIdGet(std::int64_t id) {
  return restClient().call<answer::RawJson>("GET", "/ticketing/{id}", {{"id", id}});
}

Task<Response<base::json::Json>> UlvicoreReportOperations::ticketingIdMessagePost(
    std::int64_t id, ulvicore::PostTicketMessageRequest body) {
  return restClient().call<answer::RawJson>("POST", "/ticketing/{id}/message", {{"id", id}}, {}, body);
}

Task<Response<base::json::Json>> UlvicoreReportOperations::ticketingIdReopenPost(std::int64_t id) {
  return restClient().call<answer::RawJson>("POST", "/ticketing/{id}/reopen", {{"id", id}});
}

Task<Response<base::json::Json>> UlvicoreReportOperations::ticketingIdClosePost(std::int64_t id) {
  return restClient().call<answer::RawJson>("POST", "/ticketing/{id}/close", {{"id", id}});
}

Task<Response<std::vector<ulvicore::TicketFollowerDto>>> UlvicoreReportOperations::ticketingIdFollowersGet(
    std::int64_t id) {
  return restClient().call<answer::ListOf<ulvicore::TicketFollowerDto>>("GET", "/ticketing/{id}/followers",
                                                                        {{"id", id}});
}

Task<Response<base::json::Json>> UlvicoreReportOperations::ticketingIdFollowPost(std::int64_t id) {
  return restClient().call<answer::RawJson>("POST", "/ticketing/{id}/follow", {{"id", id}});
}

Task<Response<base::json::Json>> UlvicoreReportOperations::ticketingIdUnfollowPost(std::int64_t id) {
  return restClient().call<answer::RawJson>("POST", "/ticketing/{id}/unfollow", {{"id", id}});
}

}  // namespace ulvi::ulvi_api
