#pragma once

// The core-server reports, notification channels, messages, customizations and tickets operations.
//
// How an operation is written here (one per endpoint; this file belongs to this group alone):
//
// Header: one virtual member (virtual, so that tests of callers can override it), taking its path
// parameters, the variable query parameters and the body record by value, in the order of the table:
//
//   virtual base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>> userPrTokenGet(std::string token);
//   virtual base::async::Task<rest::Response<base::json::Json>> adminReportOrganizationsGet();
//
// The header only declares the records of the signatures (add new ones to
// records/ulvicore/ulvicore_records_fwd.h); callers and the source include the record headers they
// use. Source (include "ulvi_common/data/network/rest/operation.h"): one return of
// restClient().call<Kind>(method, path template, path arguments, query entries, body). The kind is
// rest::answer::Record<T>, ListOf<T>, RawJson, Text, DateTime or None; query values may be texts, booleans,
// integers, dates, optionals (absent: left out), lists (key repeated) and QueryValue::Map (dotted keys).
//
//   base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>>
//   UlvicoreReportOperations::userPrTokenGet(std::string token) {
//     return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
//         "GET", "/user/pr/{token}", {{"token", token}});
//   }
//   ... call<rest::answer::RawJson>("GET", "/admin/report/organizations", {}, {{"includeOpenapi", false}});
//   ... call<rest::answer::Record<R>>("POST", "/user", {}, {}, request);   // a record body
//   ... call<rest::answer::ListOf<T>>("GET", "/x", {}, {{"query", query}, {"limit", 20}});
//
// Do not make an operation a coroutine of its own (no co_await inside it): return the call's task, so
// that no argument lives in a braced temporary across a suspension. The CacheBusterInterceptor adds "_t"
// to GET requests of "/version" and "/config.json" paths; operations never add it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_records_fwd.h"
#include "ulvi_common/data/network/rest/response.h"

namespace ulvi::rest {
class RestClient;
}

namespace ulvi::ulvi_api {

class UlvicoreReportOperations {
 public:
  virtual ~UlvicoreReportOperations() = default;

  // Reports.
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseNgAlertsResponse>> reportNgAlertsPost(
      ulvicore::NgAlertsRequest body);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseStatisticsResponse>> reportStatisticsPost(
      ulvicore::AlertFilter body);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseNotificationEventsResponse>>
  reportNotificationEventsPost(ulvicore::NotificationEventsRequest body);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseVideoUrlNGResponse>> reportVideourlCaptureOIDGet(
      std::string captureOID);

  // Notification channels: PUT creates, POST updates.
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseIEnumerableNotificationChannelDto>>
  orgNotificationsOrgIdGet(std::string orgId);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseNotificationChannelDto>> notificationchannelPut(
      ulvicore::NotificationChannelCreateRequest body);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseNotificationChannelDto>> notificationchannelPost(
      ulvicore::NotificationChannelModel body);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>>
  notificationchannelNotificationChannelIdDelete(std::string notificationChannelId);

  // Organization messages. messageGet sends organizationLabel, then lang; the server's scope and
  // includeResolved filters are never sent. The three tracking posts have no body.
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseGetMessagesResponse>> messageGet(
      std::optional<std::string> organizationLabel, std::optional<std::string> lang);
  // The same answer's text, for a reader that reads it record by record.
  virtual base::async::Task<rest::Response<std::string>> messageGetText(std::optional<std::string> organizationLabel,
                                                                        std::optional<std::string> lang);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseMessageDismissResponse>> messageMessageIdDismissPost(
      std::string messageId);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseMessageClickResponse>> messageMessageIdClickPost(
      std::string messageId);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseMessageImpressionResponse>>
  messageMessageIdTrackImpressionPost(std::string messageId);

  // Sensor customizations: PUT creates, POST updates; PUT /customization/request installs on sensors.
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseListCustomizationStatus>>
  customizationOrganizationLabelGet(std::string organizationLabel);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>> customizationPut(
      ulvicore::Customization body);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>> customizationPost(
      ulvicore::Customization body);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>> customizationOidDelete(std::string oid);
  virtual base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>> customizationRequestPut(
      ulvicore::CustomizationRequest body);

  // Tickets. The list always asks for the first 200 (limit=200, offset=0) and never filters by serial;
  // the answers other than the two lists are raw JSON. `id` is the ticket number.
  virtual base::async::Task<rest::Response<std::vector<ulvicore::TicketListItemDto>>> ticketingGet(
      std::optional<std::string> scope, std::optional<std::string> status);
  virtual base::async::Task<rest::Response<base::json::Json>> ticketingPost(ulvicore::CreateTicketRequest body);
  virtual base::async::Task<rest::Response<base::json::Json>> ticketingTicketsFromBluetoothLogsPost(
      ulvicore::CreateTicketFromBluetoothLogsRequest body);
  virtual base::async::Task<rest::Response<base::json::Json>> ticketingIdGet(std::int64_t id);
  virtual base::async::Task<rest::Response<base::json::Json>> ticketingIdMessagePost(
      std::int64_t id, ulvicore::PostTicketMessageRequest body);
  virtual base::async::Task<rest::Response<base::json::Json>> ticketingIdReopenPost(std::int64_t id);
  virtual base::async::Task<rest::Response<base::json::Json>> ticketingIdClosePost(std::int64_t id);
  virtual base::async::Task<rest::Response<std::vector<ulvicore::TicketFollowerDto>>> ticketingIdFollowersGet(
      std::int64_t id);
  virtual base::async::Task<rest::Response<base::json::Json>> ticketingIdFollowPost(std::int64_t id);
  virtual base::async::Task<rest::Response<base::json::Json>> ticketingIdUnfollowPost(std::int64_t id);

 protected:
  // The client of the service this group is part of.
  virtual rest::RestClient& restClient() const = 0;
};

}  // namespace ulvi::ulvi_api
