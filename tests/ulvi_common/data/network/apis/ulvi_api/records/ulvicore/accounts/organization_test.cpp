// Organizations, their onboarding project and the Odoo partners: mixed-case keys, patch round trips.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/accounts_checks.h"
#include "ulvi_common/data/network/wire/factory_map.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::expectQuirks;
using tevra::test::expectReadFails;
using tevra::test::expectWrittenBack;
using tevra::test::json;

constexpr const char* kProject = R"({"OrganizationLabel":"org-a","Phase":"Commissioning",
  "ConnectivityStrategy":"Ethernet","TechLeadUserIds":["u-1","u-2"],"PendingTechLeadEmails":["lead@x.test"],
  "TaskAssignments":{"wifi":{"users":["u-1"],"done":false},"order":[3,1,{"z":null}]},
  "PendingTaskAssignments":{},"StartedAt":"2024-01-10T08:00:00.000Z","CompletedAt":"2024-02-01T12:00:00.000",
  "UpdatedAt":"2024-02-01T12:00:00.000001Z","LastTransitionAt":"2024-01-20T09:15:00.000Z"})";

TEST(OrganizationRecordTest, ReceivedRecordsAreWrittenBackKeyForKey) {
  const std::string organization = std::string(R"({"organizationLabel":"org-a",
      "CreatedAt":"2023-05-01T10:00:00.000Z","UpdatedAt":"2024-03-01T10:00:00.123","Deleted":false,
      "displayName":"Home A","erpPartnerIdentifier":1234,"erpPartnerName":"Home A SA","erpPartnerType":"customer",
      "erpPartnerGroup":"Group 1","erpPartnerGroupId":7,"csmMail":"csm@maker.test","__mongoMigrationId":"m-1",
      "readyToMigrate":true,"hasOdooTicketing":true,"odooTicketingPartnerIds":[11,12],
      "onboardingProject":)") + kProject +
                                   R"(,"licencing":{"inactivityLogoutSeconds":900},"oid":"o-1","version":5})";
  expectWrittenBack<ULVIResponseIEnumerableOrganization>(
      json(R"({"data":[)" + organization + R"(,{"odooTicketingPartnerIds":[]}],"status":200})"));
  expectWrittenBack<ULVIResponseIEnumerableOrganizationName>(
      json(R"({"data":[{"organizationLabel":"org-a","erpPartnerName":"Home A SA"},{}]})"));
  expectWrittenBack<OdooPartnerSummary>(json(R"({"Id":42,"Name":"Home A","Email":"a@x.test","Phone":"+32",
      "City":"Gent","IsCompany":true,"ParentId":7,"ParentName":"Group","Active":true,"Vat":"BE0123",
      "CreateDate":"2020-01-01T00:00:00.000Z","WriteDate":"2024-03-01T10:00:00.000Z",
      "OdooUrl":"https://erp.example.test/odoo/42"})"));
}

// An event-stream patch replaces one value in the written organization and reads it back.
TEST(OrganizationRecordTest, PatchedWrittenFormReadsBack) {
  const auto held = Organization::fromJson(json(R"({"organizationLabel":"org-a","CreatedAt":"2023-05-01T10:00:00Z",
      "version":5,"onboardingProject":{"Phase":"Setup"}})"));
  Json written = held.toJson();
  EXPECT_TRUE(Organization::fromJson(written) == held);
  written["version"] = 6.0;
  written["CreatedAt"] = "2023-05-01T12:00:00+02:00";
  const auto patched = Organization::fromJson(written);
  EXPECT_EQ(patched.version, 6);
  EXPECT_TRUE(patched.createdAt == held.createdAt);
  written["CreatedAt"] = 1682935200;
  expectReadFails<Organization>(written, "CreatedAt");
}

TEST(OrganizationRecordTest, Quirks) {
  expectQuirks<Organization>({
      {"{}", R"({"odooTicketingPartnerIds":[]})"},
      {R"({"odooTicketingPartnerIds":null,"onboardingProject":null})", R"({"odooTicketingPartnerIds":[]})"},
      {R"({"odooTicketingPartnerIds":[3,4.0],"erpPartnerIdentifier":12.0})",
       R"({"erpPartnerIdentifier":12,"odooTicketingPartnerIds":[3,4]})"},
      // Only the server's spellings are read; the writer always uses them.
      {R"({"createdAt":"2024-03-01T10:00:00Z","deleted":true,"mongoMigrationId":"m"})",
       R"({"odooTicketingPartnerIds":[]})"},
      {R"({"CreatedAt":"2024-03-01T10:00:00Z","__mongoMigrationId":"m"})",
       R"({"CreatedAt":"2024-03-01T10:00:00.000Z","__mongoMigrationId":"m","odooTicketingPartnerIds":[]})"},
      {R"({"Deleted":"false"})", nullptr},
      {R"({"displayName":3})", nullptr},
      {R"({"odooTicketingPartnerIds":{}})", nullptr},
      {R"({"odooTicketingPartnerIds":["3"]})", nullptr},
      {R"({"onboardingProject":[]})", nullptr},
      {R"({"UpdatedAt":"2024-13-01T00:00:00Z"})", nullptr},
  });
  expectQuirks<OrganizationName>({{"{}", "{}"}, {R"({"organizationLabel":"a"})", R"({"organizationLabel":"a"})"}});
}

TEST(OnboardingProjectTest, Quirks) {
  expectWrittenBack<OnboardingProjectDto>(json(kProject));
  expectQuirks<OnboardingProjectDto>({
      // A project that was read holds both lead lists.
      {"{}", R"({"TechLeadUserIds":[],"PendingTechLeadEmails":[]})"},
      // Camel-case keys are not this record's.
      {R"({"organizationLabel":"a","phase":"Live","techLeadUserIds":["u"]})",
       R"({"TechLeadUserIds":[],"PendingTechLeadEmails":[]})"},
      // Enum texts match exactly; anything else reads as absent.
      {R"({"Phase":"commissioning","ConnectivityStrategy":"WiFi"})",
       R"({"TechLeadUserIds":[],"PendingTechLeadEmails":[]})"},
      {R"({"Phase":1,"ConnectivityStrategy":"Wifi"})",
       R"({"ConnectivityStrategy":"Wifi","TechLeadUserIds":[],"PendingTechLeadEmails":[]})"},
      {R"({"StartedAt":"2024-01-10T10:00:00+02:00"})",
       R"({"TechLeadUserIds":[],"PendingTechLeadEmails":[],"StartedAt":"2024-01-10T08:00:00.000Z"})"},
      {R"({"TechLeadUserIds":["u",3]})", nullptr},
      {R"({"TaskAssignments":[]})", nullptr},
      {R"({"LastTransitionAt":"soon"})", nullptr},
  });
  // The fleet store builds a project from a label and a phase: nothing else is written.
  EXPECT_EQ((OnboardingProjectDto{.organizationLabel = "org-a", .phase = OnboardingPhase::live}).toJson().dump(),
            R"({"OrganizationLabel":"org-a","Phase":"Live"})");
  EXPECT_EQ(onboardingPhaseNullableFromJson(json(R"("Archived")")), OnboardingPhase::archived);
  EXPECT_EQ(onboardingConnectivityStrategyNullableFromJson(json(R"("Advanced")")),
            OnboardingConnectivityStrategy::advanced);
  EXPECT_EQ(toString(OnboardingConnectivityStrategy::wifi), "OnboardingConnectivityStrategy.wifi");
}

// The partner answers are bare arrays, decoded element by element; one bad partner fails the answer.
TEST(OdooPartnerTest, BareArrayAnswers) {
  ulvi::wire::FactoryMap factories;
  factories.add<OdooPartnerSummary>();
  EXPECT_TRUE(factories.decodeList<OdooPartnerSummary>(json("[]")).empty());
  const auto partners = factories.decodeList<OdooPartnerSummary>(json(R"([{"Id":42.0,"Name":"A"},{"Id":7}])"));
  ASSERT_EQ(partners.size(), 2u);
  EXPECT_EQ(partners[0].id, 42);
  EXPECT_THROW((void)factories.decodeList<OdooPartnerSummary>(json(R"([{"Id":1},{"Id":"42"}])")),
               ulvi::wire::ReadError);
  expectQuirks<OdooPartnerSummary>({
      {R"({"id":1,"name":"lower-case keys"})", "{}"},
      {R"({"IsCompany":"yes"})", nullptr},
      {R"({"CreateDate":"2024-03-01 10:00:00"})", R"({"CreateDate":"2024-03-01T10:00:00.000"})"},
  });
}

}  // namespace
}  // namespace ulvicore
