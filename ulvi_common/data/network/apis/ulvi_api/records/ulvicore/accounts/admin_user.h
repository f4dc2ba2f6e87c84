#pragma once

// The administration API's view of users across organizations (GET /admin/entities/users), with the short
// organization and care-unit records that the administration rooms nest too. Here the migration key is
// "mongoMigrationId" without underscores and the language key "preferedLanguage" has one r.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct AdminOrganizationBasicDto {
  std::optional<std::string> id{};
  std::optional<std::string> label{};
  std::optional<bool> deleted{};
  std::optional<bool> isActive{};
  std::optional<std::string> erpPartnerName{};
  std::optional<std::string> erpPartnerType{};
  std::optional<std::int64_t> erpPartnerIdentifier{};
  ULVI_WIRE_RECORD(AdminOrganizationBasicDto)
};

struct AdminRoomsetBasicDto {
  std::optional<std::string> id{};
  std::optional<std::string> label{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> locationBuilding{};
  std::optional<std::string> locationLevel{};
  ULVI_WIRE_RECORD(AdminRoomsetBasicDto)
};

// `roleName` is a key of the ROLES table.
struct AdminUserRoleDto {
  std::optional<std::string> userId{};
  std::optional<std::string> roleId{};
  std::optional<std::string> roleName{};
  std::optional<std::string> organizationLabel{};
  std::vector<std::string> roomsetIds{};
  std::vector<AdminRoomsetBasicDto> roomsets{};
  ULVI_WIRE_RECORD(AdminUserRoleDto)
};

struct AdminUserDto {
  std::optional<std::string> id{};
  std::optional<std::string> username{};
  std::optional<std::string> email{};
  std::optional<std::string> phoneNumber{};
  std::optional<std::string> firstName{};
  std::optional<std::string> lastName{};
  std::optional<std::string> preferedLanguage{};
  std::optional<std::string> defaultOrganizationLabel{};
  std::optional<bool> emailConfirmed{};
  std::optional<bool> phoneNumberConfirmed{};
  std::optional<bool> twoFactorEnabled{};
  std::optional<bool> needsNewPassword{};
  std::optional<bool> isActive{};
  std::optional<bool> receiveWeeklyReport{};
  std::optional<bool> receiveMonthlyReport{};
  std::optional<bool> receiveYearlyReport{};
  std::optional<bool> isExternalKarvoAdmin{};
  std::vector<std::string> karvoAdminRights{};
  std::optional<bool> canBashSensor{};
  std::optional<bool> canUpgradeKiosk{};
  std::optional<bool> canBashKiosk{};
  std::optional<bool> canForceRoomToLocked{};
  std::optional<bool> canForceRoomToReady{};
  std::optional<bool> canForceRoomToRunning{};
  std::optional<bool> canForceRoomToSetup{};
  std::optional<bool> isFakeModerator{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> updatedAt{};
  std::optional<DateTime> lastLoginAt{};
  std::optional<DateTime> lastAuthenticationDate{};
  std::optional<DateTime> lastPasswordChangeDate{};
  std::optional<std::string> mongoMigrationId{};
  std::optional<AdminOrganizationBasicDto> organization{};
  std::vector<AdminUserRoleDto> userRoles{};
  ULVI_WIRE_RECORD(AdminUserDto)
};

// One page of users; the counts are left out unless the server sent them.
struct EntityListResponseAdminUserDto {
  std::vector<AdminUserDto> entities{};
  std::optional<std::int64_t> totalCount{};
  std::optional<std::int64_t> skip{};
  std::optional<std::int64_t> take{};
  ULVI_WIRE_RECORD(EntityListResponseAdminUserDto)
};

using ULVIResponseEntityListResponseAdminUserDto = Envelope<std::optional<EntityListResponseAdminUserDto>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in admin_user.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::EntityListResponseAdminUserDto>>;
