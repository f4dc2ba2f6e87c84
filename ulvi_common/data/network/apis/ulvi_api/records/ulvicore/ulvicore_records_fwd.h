#pragma once

// The core server's records and envelopes as the operations headers name them: declarations only, so that
// a file that includes an operations header parses a record's definition only where it uses the record.
#include <optional>
#include <string>
#include <vector>

namespace ulvi::wire {
template <class Data>
struct Envelope;
}  // namespace ulvi::wire

namespace ulvicore {

using ulvi::wire::Envelope;

struct AdminOrganizationDto;
struct AdminOrganizationUpdateDto;
struct AdminRoomDto;
struct AdminRoomUpdateDto;
struct AlertFilter;
struct AskPreviewEvaluationData;
struct BashCommandArguments;
struct CreateInvitationAnswer;
struct CreateInvitationRequest;
struct CreateResetPasswordRequest;
struct CreateTicketFromBluetoothLogsRequest;
struct CreateTicketRequest;
struct Customization;
struct CustomizationRequest;
struct CustomizationStatus;
struct EntityListResponseAdminRoomDto;
struct EntityListResponseAdminUserDto;
struct GetInvitationsAnwser;
struct GetMessagesResponse;
struct GetSSEUrlAnswer;
struct GetSSEUrlRequest;
struct HealthHistoryRequest;
struct HealthHistoryResult;
struct IImageReponse;
struct InvitationInfo;
struct KioskDiscoverRequest;
struct MessageClickResponse;
struct MessageDismissResponse;
struct MessageImpressionResponse;
struct NgAlertsRequest;
struct NgAlertsResponse;
struct NotificationChannelCreateRequest;
struct NotificationChannelDto;
struct NotificationChannelModel;
struct NotificationEventsRequest;
struct NotificationEventsResponse;
struct OdooPartnerSummary;
struct Organization;
struct OrganizationName;
struct PostCalibrationRequest;
struct PostKioskBashResultRequest;
struct PostKioskEventRequest;
struct PostRoomUpdateRequest;
struct PostScheduleRequest;
struct PostTakeChargeRequest;
struct PostTicketMessageRequest;
struct PostTimeRangesAndThresholdRequest;
struct ProcessInvitationRequest;
struct ProcessResetPasswordRequestRequest;
struct PutRoomsetCreateRequest;
struct Room;
struct Roomset;
struct StatisticsResponse;
struct TakeChargeResponse;
struct TicketFollowerDto;
struct TicketListItemDto;
struct UpdateNotificationPreferencesRequest;
struct UpdatePasswordRequest;
struct User;
struct UserAuthenticateAnswer;
struct UserAuthenticateRequest;
struct UserImpersonateRequest;
struct UserNotificationPreference;
struct UserUpdateRequest;
struct VersionInfo;
struct VideoUrlNGResponse;
struct WhoAmIResponse;
struct WifiConnectionActionRequest;
struct WifiConnectionActionResult;
struct WifiHistoryRequest;
struct WifiHistoryResult;
struct WifiScanResult;

using ULVIResponseAdminOrganizationDto = Envelope<std::optional<AdminOrganizationDto>>;
using ULVIResponseAdminRoomDto = Envelope<std::optional<AdminRoomDto>>;
using ULVIResponseBoolean = Envelope<std::optional<bool>>;
using ULVIResponseCreateInvitationAnswer = Envelope<std::optional<CreateInvitationAnswer>>;
using ULVIResponseEntityListResponseAdminRoomDto = Envelope<std::optional<EntityListResponseAdminRoomDto>>;
using ULVIResponseEntityListResponseAdminUserDto = Envelope<std::optional<EntityListResponseAdminUserDto>>;
using ULVIResponseGetInvitationsAnwser = Envelope<std::vector<GetInvitationsAnwser>>;
using ULVIResponseGetMessagesResponse = Envelope<std::optional<GetMessagesResponse>>;
using ULVIResponseHealthHistoryResult = Envelope<std::optional<HealthHistoryResult>>;
using ULVIResponseIEnumerableNotificationChannelDto = Envelope<std::vector<NotificationChannelDto>>;
using ULVIResponseIEnumerableOrganization = Envelope<std::vector<Organization>>;
using ULVIResponseIEnumerableOrganizationName = Envelope<std::vector<OrganizationName>>;
using ULVIResponseIEnumerableUser = Envelope<std::vector<User>>;
using ULVIResponseIImageReponse = Envelope<std::optional<IImageReponse>>;
using ULVIResponseInvitationInfo = Envelope<std::optional<InvitationInfo>>;
using ULVIResponseListCustomizationStatus = Envelope<std::vector<CustomizationStatus>>;
using ULVIResponseMessageClickResponse = Envelope<std::optional<MessageClickResponse>>;
using ULVIResponseMessageDismissResponse = Envelope<std::optional<MessageDismissResponse>>;
using ULVIResponseMessageImpressionResponse = Envelope<std::optional<MessageImpressionResponse>>;
using ULVIResponseNgAlertsResponse = Envelope<std::optional<NgAlertsResponse>>;
using ULVIResponseNotificationChannelDto = Envelope<std::optional<NotificationChannelDto>>;
using ULVIResponseNotificationEventsResponse = Envelope<std::optional<NotificationEventsResponse>>;
using ULVIResponsePostKioskBashResultRequest = Envelope<std::optional<PostKioskBashResultRequest>>;
using ULVIResponseRoom = Envelope<std::optional<Room>>;
using ULVIResponseRoomset = Envelope<std::optional<Roomset>>;
using ULVIResponseStatisticsResponse = Envelope<std::optional<StatisticsResponse>>;
using ULVIResponseString = Envelope<std::optional<std::string>>;
using ULVIResponseTakeChargeResponse = Envelope<std::optional<TakeChargeResponse>>;
using ULVIResponseUser = Envelope<std::optional<User>>;
using ULVIResponseUserAuthenticateAnswer = Envelope<std::optional<UserAuthenticateAnswer>>;
using ULVIResponseUserNotificationPreference = Envelope<std::optional<UserNotificationPreference>>;
using ULVIResponseVersionInfo = Envelope<std::optional<VersionInfo>>;
using ULVIResponseVideoUrlNGResponse = Envelope<std::optional<VideoUrlNGResponse>>;
using ULVIResponseWhoAmIResponse = Envelope<std::optional<WhoAmIResponse>>;
using ULVIResponseWifiConnectionActionResult = Envelope<std::optional<WifiConnectionActionResult>>;
using ULVIResponseWifiHistoryResult = Envelope<std::optional<WifiHistoryResult>>;
using ULVIResponseWifiScanResult = Envelope<std::optional<WifiScanResult>>;

}  // namespace ulvicore
