#pragma once

// The open API server's records and envelopes as its operations header names them: declarations only, so
// that a file that includes the header parses a record's definition only where it uses the record.
#include <optional>

namespace ulvi::wire {
template <class Data>
struct Envelope;
}  // namespace ulvi::wire

namespace openapi {

using ulvi::wire::Envelope;

struct AskPreviewEvaluationData;
struct CreateInvitationRequest;
struct GetSSEUrlAnswer;
struct GetSSEUrlRequest;
struct PostKioskEventRequest;
struct PostRoomUpdateRequest;
struct PostScheduleRequest;
struct ProcessInvitationRequest;
struct ProcessResetPasswordRequestRequest;
struct PutRoomsetCreateRequest;
struct ReportNgGet$Response;
struct ReportNotificationEventsPost$RequestBody;
struct ReportOrganizationsWithStatsGet$Response;
struct RoomRoomOIDSyncCmdPost$RequestBody;
struct RoomRoomOIDSyncCmdPost$Response;
struct RoomRoomOidSensorSettingsEnableBedExitDetectionOnPost$RequestBody;
struct ShortPollRequest;
struct StatisticsModel;
struct UpdatePasswordRequest;
struct User;
struct UserAuthenticateRequest;
struct UserCreateRequest;
struct UserUpdateRequest;
struct VersionInfo;
struct VideoUrlNGWrappedResponse;
enum class VersionGetEnvironment;

using ULVIResponseStatisticsModel = Envelope<std::optional<StatisticsModel>>;
using ULVIResponseUser = Envelope<std::optional<User>>;

}  // namespace openapi
