#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(OrganizationSettings, {"inactivityLogoutSeconds", &OrganizationSettings::inactivityLogoutSeconds})

ULVI_WIRE_FIELDS(Organization, {"organizationLabel", &Organization::organizationLabel},
                 {"CreatedAt", &Organization::createdAt}, {"UpdatedAt", &Organization::updatedAt},
                 {"Deleted", &Organization::deleted}, {"displayName", &Organization::displayName},
                 {"erpPartnerIdentifier", &Organization::erpPartnerIdentifier},
                 {"erpPartnerName", &Organization::erpPartnerName}, {"erpPartnerType", &Organization::erpPartnerType},
                 {"erpPartnerGroup", &Organization::erpPartnerGroup},
                 {"erpPartnerGroupId", &Organization::erpPartnerGroupId}, {"csmMail", &Organization::csmMail},
                 {"__mongoMigrationId", &Organization::mongoMigrationId},
                 {"readyToMigrate", &Organization::readyToMigrate},
                 {"hasOdooTicketing", &Organization::hasOdooTicketing},
                 {"odooTicketingPartnerIds", &Organization::odooTicketingPartnerIds},
                 {"onboardingProject", &Organization::onboardingProject}, {"licencing", &Organization::licencing},
                 {"oid", &Organization::oid}, {"version", &Organization::version})

ULVI_WIRE_FIELDS(OrganizationName, {"organizationLabel", &OrganizationName::organizationLabel},
                 {"erpPartnerName", &OrganizationName::erpPartnerName})

ULVI_WIRE_REGISTER(ULVIResponseIEnumerableOrganization)
ULVI_WIRE_REGISTER(ULVIResponseIEnumerableOrganizationName)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::vector<ulvicore::Organization>>;
template struct ulvi::wire::Envelope<std::vector<ulvicore::OrganizationName>>;
