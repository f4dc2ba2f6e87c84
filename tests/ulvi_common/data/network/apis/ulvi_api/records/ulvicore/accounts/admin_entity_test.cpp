// The administration API's users, organizations and rooms, with their pages and update bodies.
#include <gtest/gtest.h>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/accounts_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_user.h"

namespace ulvicore {
namespace {

using tevra::test::expectQuirks;
using tevra::test::expectWrittenBack;
using tevra::test::json;

constexpr const char* kOrganization = R"({"id":"o-1","label":"org-a","deleted":false,"isActive":true,
  "erpPartnerName":"Home A SA","erpPartnerType":"customer","erpPartnerIdentifier":1234})";
constexpr const char* kRoomset = R"({"id":"rs-1","label":"Wing A","organizationLabel":"org-a",
  "locationBuilding":"B1","locationLevel":"2"})";

TEST(AdminEntityTest, ReceivedRecordsAreWrittenBackKeyForKey) {
  const std::string user = std::string(R"({"id":"u-1","username":"jdoe","email":"j@doe.test",
      "phoneNumber":"+3212","firstName":"Jo","lastName":"Doe","preferedLanguage":"fr",
      "defaultOrganizationLabel":"org-a","emailConfirmed":true,"phoneNumberConfirmed":false,
      "twoFactorEnabled":false,"needsNewPassword":false,"isActive":true,"receiveWeeklyReport":true,
      "receiveMonthlyReport":false,"receiveYearlyReport":false,"isExternalKarvoAdmin":false,
      "karvoAdminRights":["impersonate"],"canBashSensor":true,"canUpgradeKiosk":false,"canBashKiosk":false,
      "canForceRoomToLocked":false,"canForceRoomToReady":true,"canForceRoomToRunning":true,
      "canForceRoomToSetup":false,"isFakeModerator":false,"createdAt":"2023-05-01T10:00:00.000Z",
      "updatedAt":"2024-03-01T10:00:00.000Z","lastLoginAt":"2024-03-01T09:00:00.000123Z",
      "lastAuthenticationDate":"2024-03-01T09:00:00.000Z","lastPasswordChangeDate":"2023-06-01T00:00:00.000",
      "mongoMigrationId":"m-1","organization":)") +
                           kOrganization + R"(,"userRoles":[{"userId":"u-1",
      "roleId":"r-1","roleName":"ROLE_ADMIN","organizationLabel":"org-a","roomsetIds":["rs-1"],
      "roomsets":[)" + kRoomset +
                           R"(,{"id":"rs-2","label":"Wing B","organizationLabel":"org-a"}]}]})";
  expectWrittenBack<ULVIResponseEntityListResponseAdminUserDto>(
      json(R"({"data":{"entities":[)" + user + R"(],"totalCount":1,"skip":0,"take":200},"status":200})"));

  const std::string room = std::string(R"({"id":"room-1","label":"101","sensorHostname":"sotra-101",
      "sensorUserId":"su-1","organizationLabel":"org-a","roomsetId":"rs-1","roomStatusCode":3,
      "createdAt":"2023-05-01T10:00:00.000Z","updatedAt":"2024-03-01T10:00:00.000Z","roomset":)") +
                           kRoomset + R"(,"organization":)" + kOrganization + R"(,"sensor":{"id":"s-1","duid":"d-1",
      "serialNumber":"SN1","hardware":"v3","firmwareVersion":"1.2","kernelVersion":"6.1","algoVersion":"4.0",
      "hostname":"sotra-101","ip":"10.0.0.5","ipWan":"81.1.1.1","mobile4gIp":"100.64.0.1",
      "macAddress":"aa:bb","macAddressWan":"cc:dd","sensorIsOnline":1,
      "lastOnlineChange":"2024-03-01T08:00:00.000Z"},"sensorIsOnline":1,
      "sensorIsOnlineLastChangedAt":"2024-03-01T08:00:00.000Z","roomStableStateCode":"laidInBed",
      "roomStableStateCodeLastChangedAt":"2024-03-01T07:00:00.000Z","sensorSettingsEnableFallDetection":true,
      "sensorSettingsEnableBedexitdetection":false,"sensorSettingsEnableLongTermMissingDetection":true,
      "sensorSettingsEnableNoBedReturnDetection":false,"sensorSettingsEnableWanderingDetection":false,
      "alertCount24h":2,"alertCount7d":9,"lastAlertAt":"2024-03-01T06:00:00.000Z",
      "lastCalibratedDate":"2024-01-01T00:00:00.000Z","lastOrientedDate":"2024-01-02T00:00:00.000Z",
      "detectorIsRunningFall":true,"detectorIsRunningBedExit":true,"detectorIsRunningWandering":false,
      "detectorIsRunningLTM":true,"detectorIsRunningNoBedReturn":false,"erpContractStage":"signed",
      "erpContractId":55,"erpSerialId":66})";
  expectWrittenBack<ULVIResponseEntityListResponseAdminRoomDto>(
      json(R"({"data":{"entities":[)" + room + R"(],"totalCount":40,"skip":20,"take":20}})"));
  expectWrittenBack<ULVIResponseAdminRoomDto>(json(R"({"data":)" + room + "}"));

  expectWrittenBack<ULVIResponseAdminOrganizationDto>(json(R"({"data":{"id":"o-1","label":"org-a",
      "createdAt":"2023-05-01T10:00:00.000Z","updatedAt":"2024-03-01T10:00:00.000Z","isActive":true,
      "erpPartnerName":"Home A SA","erpPartnerIdentifier":1234,"erpPartnerType":"customer",
      "erpPartnerGroup":"Group 1","erpPartnerGroupId":7,"erpContractStages":["signed","live"],
      "erpContractIds":[55,56],"csmMail":"csm@maker.test","firstAlertReceived":true,
      "firstAlertReceivedNotifiedDate":"2023-06-01T10:00:00.000Z","readyToMigrate":false,
      "odooTicketingPartnerIds":[11],"odooTicketingTeamId":3,"odooTicketingInProgressStageId":4,
      "odooTicketingSolvedStageId":5,"odooTicketingUpdateTemplateId":6,"odooTicketingDelayCreateMinutes":30,
      "odooTicketingDelayUpdateMinutes":60,"odooTicketingOfflineThresholdMinutes":120}})"));
}

TEST(AdminEntityTest, Quirks) {
  expectQuirks<AdminUserDto>({
      // Both lists are always written, each in its table place; absent booleans stay absent.
      {"{}", R"({"karvoAdminRights":[],"userRoles":[]})"},
      {R"({"isExternalKarvoAdmin":true,"canBashSensor":false})",
       R"({"isExternalKarvoAdmin":true,"karvoAdminRights":[],"canBashSensor":false,"userRoles":[]})"},
      // The server's spellings only: one r in "prefered", no underscores before "mongoMigrationId".
      {R"({"preferredLanguage":"fr","__mongoMigrationId":"m"})", R"({"karvoAdminRights":[],"userRoles":[]})"},
      {R"({"preferedLanguage":"fr","mongoMigrationId":"m"})",
       R"({"preferedLanguage":"fr","karvoAdminRights":[],"mongoMigrationId":"m","userRoles":[]})"},
      {R"({"lastLoginAt":"2024-03-01T10:00:00-01:30"})",
       R"({"karvoAdminRights":[],"lastLoginAt":"2024-03-01T11:30:00.000Z","userRoles":[]})"},
      {R"({"canBashKiosk":"true"})", nullptr},
      {R"({"karvoAdminRights":[1]})", nullptr},
      {R"({"organization":"org-a"})", nullptr},
      {R"({"userRoles":[{"roomsets":[null]}]})", nullptr},
      {R"({"createdAt":"01/03/2024"})", nullptr},
  });
  expectQuirks<AdminUserRoleDto>({
      {R"({"roleName":"ROLE_ADMIN","organizationLabel":"org-a"})",
       R"({"roleName":"ROLE_ADMIN","organizationLabel":"org-a","roomsetIds":[],"roomsets":[]})"},
      {R"({"roomsetIds":[2]})", nullptr},
  });
  expectQuirks<AdminOrganizationBasicDto>({
      {R"({"erpPartnerIdentifier":1234.0})", R"({"erpPartnerIdentifier":1234})"},
      {R"({"erpPartnerIdentifier":"1234"})", nullptr},
  });
  expectQuirks<AdminRoomsetBasicDto>({{R"({"label":"W","id":"rs"})", R"({"id":"rs","label":"W"})"}});
  expectQuirks<EntityListResponseAdminUserDto>({
      {"{}", R"({"entities":[]})"},
      {R"({"entities":null,"take":200.0})", R"({"entities":[],"take":200})"},
      {R"({"entities":[1]})", nullptr},
  });
  expectQuirks<AdminOrganizationDto>({
      {"{}", R"({"erpContractStages":[],"erpContractIds":[],"odooTicketingPartnerIds":[]})"},
      {R"({"odooTicketingTeamId":12.0,"erpContractIds":[1.9]})",
       R"({"erpContractStages":[],"erpContractIds":[1],"odooTicketingPartnerIds":[],"odooTicketingTeamId":12})"},
      {R"({"odooTicketingPartnerIds":[11,"12"]})", nullptr},
      {R"({"erpContractStages":[5]})", nullptr},
  });
  expectQuirks<AdminRoomDto>({
      // No nested records, no counts: nothing invented on the way back.
      {R"({"id":"room-1","sensorIsOnline":1.0,"sensor":null,"roomset":null})", R"({"id":"room-1","sensorIsOnline":1})"},
      {R"({"alertCount24h":0,"alertCount7d":3.7})", R"({"alertCount24h":0,"alertCount7d":3})"},
      {R"({"sensorIsOnline":"1"})", nullptr},
      {R"({"sensor":[]})", nullptr},
      {R"({"sensor":{"sensorIsOnline":true}})", nullptr},
  });
  expectQuirks<EntityListResponseAdminRoomDto>({
      {"{}", R"({"entities":[]})"},
      {R"({"entities":["room-1"]})", nullptr},
  });
}

TEST(AdminEntityTest, UpdateBodiesWriteOnlyWhatIsSet) {
  EXPECT_EQ((AdminOrganizationUpdateDto{.label = "org-a", .odooTicketingDelayCreateMinutes = 30}).toJson().dump(),
            R"({"label":"org-a","odooTicketingDelayCreateMinutes":30})");
  EXPECT_EQ(AdminOrganizationUpdateDto{}.toJson().dump(), R"({"label":""})");
  EXPECT_EQ((AdminOrganizationUpdateDto{.label = "org-a", .odooTicketingPartnerIds = std::vector<std::int64_t>{}})
                .toJson()
                .dump(),
            R"({"label":"org-a","odooTicketingPartnerIds":[]})");
  EXPECT_EQ((AdminRoomUpdateDto{.sensorSettingsEnvironmentType = "common_room"}).toJson().dump(),
            R"({"sensorSettingsEnvironmentType":"common_room"})");
}

}  // namespace
}  // namespace ulvicore
