#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_ENUM_MEMBERS(OnboardingPhase, onboardingPhase, {"setup", "Setup"}, {"commissioning", "Commissioning"},
                       {"live", "Live"}, {"archived", "Archived"})

ULVI_WIRE_ENUM_MEMBERS(OnboardingConnectivityStrategy, onboardingConnectivityStrategy, {"wifi", "Wifi"},
                       {"ethernet", "Ethernet"}, {"advanced", "Advanced"})

ULVI_WIRE_FIELDS(OnboardingProjectDto, {"OrganizationLabel", &OnboardingProjectDto::organizationLabel},
                 {"Phase", &OnboardingProjectDto::phase},
                 {"ConnectivityStrategy", &OnboardingProjectDto::connectivityStrategy},
                 {"TechLeadUserIds", &OnboardingProjectDto::techLeadUserIds},
                 {"PendingTechLeadEmails", &OnboardingProjectDto::pendingTechLeadEmails},
                 {"TaskAssignments", &OnboardingProjectDto::taskAssignments},
                 {"PendingTaskAssignments", &OnboardingProjectDto::pendingTaskAssignments},
                 {"StartedAt", &OnboardingProjectDto::startedAt}, {"CompletedAt", &OnboardingProjectDto::completedAt},
                 {"UpdatedAt", &OnboardingProjectDto::updatedAt},
                 {"LastTransitionAt", &OnboardingProjectDto::lastTransitionAt})

ULVI_WIRE_FIELDS(OdooPartnerSummary, {"Id", &OdooPartnerSummary::id}, {"Name", &OdooPartnerSummary::name},
                 {"Email", &OdooPartnerSummary::email}, {"Phone", &OdooPartnerSummary::phone},
                 {"City", &OdooPartnerSummary::city}, {"IsCompany", &OdooPartnerSummary::isCompany},
                 {"ParentId", &OdooPartnerSummary::parentId}, {"ParentName", &OdooPartnerSummary::parentName},
                 {"Active", &OdooPartnerSummary::active}, {"Vat", &OdooPartnerSummary::vat},
                 {"CreateDate", &OdooPartnerSummary::createDate}, {"WriteDate", &OdooPartnerSummary::writeDate},
                 {"OdooUrl", &OdooPartnerSummary::odooUrl})

}  // namespace ulvicore
