#pragma once

// The core server's organization and its short form of the organization list. Keys mix cases as the
// server sends them ("CreatedAt", "UpdatedAt", "Deleted", "__mongoMigrationId"). Event-stream patches are
// applied to the written form and read back, so writer and reader agree key for key.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// The organization's settings as the core server nests them under "licencing".
struct OrganizationSettings {
  std::optional<std::int64_t> inactivityLogoutSeconds{};
  ULVI_WIRE_RECORD(OrganizationSettings)
};

struct Organization {
  std::optional<std::string> organizationLabel{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> updatedAt{};
  std::optional<bool> deleted{};
  std::optional<std::string> displayName{};
  std::optional<std::int64_t> erpPartnerIdentifier{};
  std::optional<std::string> erpPartnerName{};
  std::optional<std::string> erpPartnerType{};
  std::optional<std::string> erpPartnerGroup{};
  std::optional<std::int64_t> erpPartnerGroupId{};
  std::optional<std::string> csmMail{};
  std::optional<std::string> mongoMigrationId{};
  std::optional<bool> readyToMigrate{};
  std::optional<bool> hasOdooTicketing{};
  std::vector<std::int64_t> odooTicketingPartnerIds{};
  std::optional<OnboardingProjectDto> onboardingProject{};
  std::optional<OrganizationSettings> licencing{};
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  ULVI_WIRE_RECORD(Organization)
};

struct OrganizationName {
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> erpPartnerName{};
  ULVI_WIRE_RECORD(OrganizationName)
};

using ULVIResponseIEnumerableOrganization = Envelope<std::vector<Organization>>;
using ULVIResponseIEnumerableOrganizationName = Envelope<std::vector<OrganizationName>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in organization.cpp.
extern template struct ulvi::wire::Envelope<std::vector<ulvicore::Organization>>;
extern template struct ulvi::wire::Envelope<std::vector<ulvicore::OrganizationName>>;
