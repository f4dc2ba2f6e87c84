/*
 * Maps the administration's users, their roles and the page that lists them to JSON keys, together
 * with the short organization and roomset records. The records nest: a page holds users, a user
 * holds one optional organization and a list of roles, and a role holds a list of roomsets, so one
 * page can draw on all the tables here. The two short records are also nested in AdminRoomDto, so
 * a key changed in their tables changes how rooms are read as well as users.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_user.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

// Shares id, label, isActive, erpPartnerName, erpPartnerType and erpPartnerIdentifier with the
// full AdminOrganizationDto, spelled alike in both tables, and adds deleted, which the full record
// does not have. Nothing else of an organization is kept here, so code that needs csmMail or the
// ticketing settings has to work from the full record.
ULVI_WIRE_FIELDS(AdminOrganizationBasicDto, {"id", &AdminOrganizationBasicDto::id},
                 {"label", &AdminOrganizationBasicDto::label}, {"deleted", &AdminOrganizationBasicDto::deleted},
                 {"isActive", &AdminOrganizationBasicDto::isActive},
                 {"erpPartnerName", &AdminOrganizationBasicDto::erpPartnerName},
                 {"erpPartnerType", &AdminOrganizationBasicDto::erpPartnerType},
                 {"erpPartnerIdentifier", &AdminOrganizationBasicDto::erpPartnerIdentifier})

ULVI_WIRE_FIELDS(AdminRoomsetBasicDto, {"id", &AdminRoomsetBasicDto::id}, {"label", &AdminRoomsetBasicDto::label},
                 {"organizationLabel", &AdminRoomsetBasicDto::organizationLabel},
                 {"locationBuilding", &AdminRoomsetBasicDto::locationBuilding},
                 {"locationLevel", &AdminRoomsetBasicDto::locationLevel})

ULVI_WIRE_FIELDS(AdminUserRoleDto, {"userId", &AdminUserRoleDto::userId}, {"roleId", &AdminUserRoleDto::roleId},
                 {"roleName", &AdminUserRoleDto::roleName}, {"organizationLabel", &AdminUserRoleDto::organizationLabel},
                 {"roomsetIds", &AdminUserRoleDto::roomsetIds}, {"roomsets", &AdminUserRoleDto::roomsets})

ULVI_WIRE_FIELDS(
    AdminUserDto, {"id", &AdminUserDto::id}, {"username", &AdminUserDto::username}, {"email", &AdminUserDto::email},
    {"phoneNumber", &AdminUserDto::phoneNumber}, {"firstName", &AdminUserDto::firstName},
    {"lastName", &AdminUserDto::lastName}, {"preferedLanguage", &AdminUserDto::preferedLanguage},
    {"defaultOrganizationLabel", &AdminUserDto::defaultOrganizationLabel},
    {"emailConfirmed", &AdminUserDto::emailConfirmed}, {"phoneNumberConfirmed", &AdminUserDto::phoneNumberConfirmed},
    {"twoFactorEnabled", &AdminUserDto::twoFactorEnabled}, {"needsNewPassword", &AdminUserDto::needsNewPassword},
    {"isActive", &AdminUserDto::isActive}, {"receiveWeeklyReport", &AdminUserDto::receiveWeeklyReport},
    {"receiveMonthlyReport", &AdminUserDto::receiveMonthlyReport},
    {"receiveYearlyReport", &AdminUserDto::receiveYearlyReport},
    {"isExternalKarvoAdmin", &AdminUserDto::isExternalKarvoAdmin},
    {"karvoAdminRights", &AdminUserDto::karvoAdminRights}, {"canBashSensor", &AdminUserDto::canBashSensor},
    {"canUpgradeKiosk", &AdminUserDto::canUpgradeKiosk}, {"canBashKiosk", &AdminUserDto::canBashKiosk},
    {"canForceRoomToLocked", &AdminUserDto::canForceRoomToLocked},
    {"canForceRoomToReady", &AdminUserDto::canForceRoomToReady},
    {"canForceRoomToRunning", &AdminUserDto::canForceRoomToRunning},
    {"canForceRoomToSetup", &AdminUserDto::canForceRoomToSetup}, {"isFakeModerator", &AdminUserDto::isFakeModerator},
    {"createdAt", &AdminUserDto::createdAt}, {"updatedAt", &AdminUserDto::updatedAt},
    {"lastLoginAt", &AdminUserDto::lastLoginAt}, {"lastAuthenticationDate", &AdminUserDto::lastAuthenticationDate},
    {"lastPasswordChangeDate", &AdminUserDto::lastPasswordChangeDate},
    {"mongoMigrationId", &AdminUserDto::mongoMigrationId}, {"organization", &AdminUserDto::organization},
    {"userRoles", &AdminUserDto::userRoles})

ULVI_WIRE_FIELDS(EntityListResponseAdminUserDto, {"entities", &EntityListResponseAdminUserDto::entities},
                 {"totalCount", &EntityListResponseAdminUserDto::totalCount},
                 {"skip", &EntityListResponseAdminUserDto::skip}, {"take", &EntityListResponseAdminUserDto::take})

ULVI_WIRE_REGISTER(ULVIResponseEntityListResponseAdminUserDto)

}  // namespace ulvicore

// The page is the one payload that admin_user.h wraps in an envelope, so a single instantiation
// matches its single extern line. The payload is optional, which keeps an envelope without a page
// apart from one whose page has an empty entities list.
template struct ulvi::wire::Envelope<std::optional<ulvicore::EntityListResponseAdminUserDto>>;
