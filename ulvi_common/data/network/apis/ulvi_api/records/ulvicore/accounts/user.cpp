#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

using ulvi::wire::secret;

ULVI_WIRE_ENUM_MEMBERS(UserRoleCode, userRoleCode, {"value_0", 0}, {"value_1", 1}, {"value_2", 2}, {"value_3", 3},
                       {"value_4", 4}, {"value_5", 5}, {"value_6", 6}, {"value_7", 7}, {"value_8", 8}, {"value_9", 9},
                       {"value_10", 10}, {"value_11", 11})

ULVI_WIRE_FIELDS(UserConfig, {"preferredLanguage", &UserConfig::preferredLanguage},
                 {"enableFallNotification", &UserConfig::enableFallNotification},
                 {"enableBedExitNotification", &UserConfig::enableBedExitNotification},
                 {"isFallNotificationScheduled", &UserConfig::isFallNotificationScheduled},
                 {"fallNotificationScheduledRanges", &UserConfig::fallNotificationScheduledRanges},
                 {"isBedNotificationScheduled", &UserConfig::isBedNotificationScheduled},
                 {"bedNotificationScheduledRanges", &UserConfig::bedNotificationScheduledRanges},
                 {"schedule", &UserConfig::schedule},
                 {"isNotificationSourceCustomRoomList", &UserConfig::isNotificationSourceCustomRoomList},
                 {"notificationSourceCustomRoomList", &UserConfig::notificationSourceCustomRoomList},
                 {"receiveWeeklyReport", &UserConfig::receiveWeeklyReport},
                 {"receiveMonthlyReport", &UserConfig::receiveMonthlyReport},
                 {"receiveYearlyReport", &UserConfig::receiveYearlyReport})

ULVI_WIRE_FIELDS(RoleInOrg, {"organizationLabel", &RoleInOrg::organizationLabel}, {"role", &RoleInOrg::role})

ULVI_WIRE_FIELDS(User, {"password", &User::password, secret}, {"username", &User::username}, {"email", &User::email},
                 {"phone", &User::phone}, {"isCall", &User::isCall}, {"isNotificationUser", &User::isNotificationUser},
                 {"firstName", &User::firstName}, {"lastName", &User::lastName}, {"role", &User::role},
                 {"sensor", &User::sensor}, {"config", &User::config}, {"needNewPassword", &User::needNewPassword},
                 {"organizationLabel", &User::organizationLabel}, {"lastActionAt", &User::lastActionAt},
                 {"deleted", &User::deleted}, {"createdAt", &User::createdAt},
                 {"extraOrganization", &User::extraOrganization}, {"twofaenabled", &User::twofaenabled},
                 {"rights", &User::rights}, {"oid", &User::oid}, {"version", &User::version})

ULVI_WIRE_FIELDS(UserAuthenticateRequest, {"username", &UserAuthenticateRequest::username},
                 {"password", &UserAuthenticateRequest::password, secret},
                 {"organizationLabel", &UserAuthenticateRequest::organizationLabel})

ULVI_WIRE_FIELDS(UserAuthenticateAnswer, {"oid", &UserAuthenticateAnswer::oid},
                 {"jwt", &UserAuthenticateAnswer::jwt, secret}, {"expiresAt", &UserAuthenticateAnswer::expiresAt},
                 {"username", &UserAuthenticateAnswer::username}, {"role", &UserAuthenticateAnswer::role},
                 {"needNewPassword", &UserAuthenticateAnswer::needNewPassword},
                 {"organizationLabel", &UserAuthenticateAnswer::organizationLabel},
                 {"extraOrganization", &UserAuthenticateAnswer::extraOrganization},
                 {"firstName", &UserAuthenticateAnswer::firstName}, {"lastName", &UserAuthenticateAnswer::lastName},
                 {"rights", &UserAuthenticateAnswer::rights},
                 {"twofactorauthtoken", &UserAuthenticateAnswer::twofactorauthtoken, secret},
                 {"needstwofactor", &UserAuthenticateAnswer::needstwofactor},
                 {"twofactorgeneratedauthkey", &UserAuthenticateAnswer::twofactorgeneratedauthkey, secret},
                 {"affinity", &UserAuthenticateAnswer::affinity})

ULVI_WIRE_FIELDS(WhoAmIResponse, {"user", &WhoAmIResponse::user},
                 {"lastActionDateBeforeExtend", &WhoAmIResponse::lastActionDateBeforeExtend},
                 {"lastActionDateAfterExtend", &WhoAmIResponse::lastActionDateAfterExtend},
                 {"secondsSinceLastAction", &WhoAmIResponse::secondsSinceLastAction},
                 {"tokenExpiresAt", &WhoAmIResponse::tokenExpiresAt},
                 {"secondsUntilExpiration", &WhoAmIResponse::secondsUntilExpiration})

ULVI_WIRE_FIELDS(UserImpersonateRequest, {"username", &UserImpersonateRequest::username},
                 {"organizationLabel", &UserImpersonateRequest::organizationLabel})

ULVI_WIRE_FIELDS(UpdatePasswordRequest, {"oldPassword", &UpdatePasswordRequest::oldPassword, secret},
                 {"password", &UpdatePasswordRequest::password, secret})

ULVI_WIRE_REGISTER(ULVIResponseUser)
ULVI_WIRE_REGISTER(ULVIResponseIEnumerableUser)
ULVI_WIRE_REGISTER(ULVIResponseUserAuthenticateAnswer)
ULVI_WIRE_REGISTER(ULVIResponseWhoAmIResponse)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::User>>;
template struct ulvi::wire::Envelope<std::vector<ulvicore::User>>;
template struct ulvi::wire::Envelope<std::optional<ulvicore::UserAuthenticateAnswer>>;
template struct ulvi::wire::Envelope<std::optional<ulvicore::WhoAmIResponse>>;
