/*
 * Ties the administration's organization record and the body of its update to their JSON keys, and
 * compiles the envelope that carries the record in an answer. Both tables use the same strings for
 * label and the odooTicketing settings, so a value read through the first can go back under the
 * same key through the second; a key has to be renamed in both or in neither. The envelope alias
 * is registered inside the namespace, and its members are instantiated after the namespace closes.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_organization.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

// The three lists of this record are plain vectors with no unset state, so an empty one is still
// written. The update body's partner list is an optional vector marked keepAbsent, because it has
// to keep three cases apart: unset leaves the key out, set but empty gives [], and 7 and 9 give
// [7,9].
ULVI_WIRE_FIELDS(AdminOrganizationDto, {"id", &AdminOrganizationDto::id}, {"label", &AdminOrganizationDto::label},
                 {"createdAt", &AdminOrganizationDto::createdAt}, {"updatedAt", &AdminOrganizationDto::updatedAt},
                 {"isActive", &AdminOrganizationDto::isActive},
                 {"erpPartnerName", &AdminOrganizationDto::erpPartnerName},
                 {"erpPartnerIdentifier", &AdminOrganizationDto::erpPartnerIdentifier},
                 {"erpPartnerType", &AdminOrganizationDto::erpPartnerType},
                 {"erpPartnerGroup", &AdminOrganizationDto::erpPartnerGroup},
                 {"erpPartnerGroupId", &AdminOrganizationDto::erpPartnerGroupId},
                 {"erpContractStages", &AdminOrganizationDto::erpContractStages},
                 {"erpContractIds", &AdminOrganizationDto::erpContractIds}, {"csmMail", &AdminOrganizationDto::csmMail},
                 {"firstAlertReceived", &AdminOrganizationDto::firstAlertReceived},
                 {"firstAlertReceivedNotifiedDate", &AdminOrganizationDto::firstAlertReceivedNotifiedDate},
                 {"readyToMigrate", &AdminOrganizationDto::readyToMigrate},
                 {"odooTicketingPartnerIds", &AdminOrganizationDto::odooTicketingPartnerIds},
                 {"odooTicketingTeamId", &AdminOrganizationDto::odooTicketingTeamId},
                 {"odooTicketingInProgressStageId", &AdminOrganizationDto::odooTicketingInProgressStageId},
                 {"odooTicketingSolvedStageId", &AdminOrganizationDto::odooTicketingSolvedStageId},
                 {"odooTicketingUpdateTemplateId", &AdminOrganizationDto::odooTicketingUpdateTemplateId},
                 {"odooTicketingDelayCreateMinutes", &AdminOrganizationDto::odooTicketingDelayCreateMinutes},
                 {"odooTicketingDelayUpdateMinutes", &AdminOrganizationDto::odooTicketingDelayUpdateMinutes},
                 {"odooTicketingOfflineThresholdMinutes", &AdminOrganizationDto::odooTicketingOfflineThresholdMinutes})

ULVI_WIRE_FIELDS(AdminOrganizationUpdateDto, {"label", &AdminOrganizationUpdateDto::label},
                 {"odooTicketingPartnerIds", &AdminOrganizationUpdateDto::odooTicketingPartnerIds,
                  ulvi::wire::keepAbsent},
                 {"odooTicketingTeamId", &AdminOrganizationUpdateDto::odooTicketingTeamId},
                 {"odooTicketingInProgressStageId", &AdminOrganizationUpdateDto::odooTicketingInProgressStageId},
                 {"odooTicketingSolvedStageId", &AdminOrganizationUpdateDto::odooTicketingSolvedStageId},
                 {"odooTicketingUpdateTemplateId", &AdminOrganizationUpdateDto::odooTicketingUpdateTemplateId},
                 {"odooTicketingDelayCreateMinutes", &AdminOrganizationUpdateDto::odooTicketingDelayCreateMinutes},
                 {"odooTicketingDelayUpdateMinutes", &AdminOrganizationUpdateDto::odooTicketingDelayUpdateMinutes},
                 {"odooTicketingOfflineThresholdMinutes",
                  &AdminOrganizationUpdateDto::odooTicketingOfflineThresholdMinutes})

ULVI_WIRE_REGISTER(ULVIResponseAdminOrganizationDto)

}  // namespace ulvicore

// Pairs with the extern template line in admin_organization.h, which keeps other sources from
// instantiating these members themselves; without this definition their calls would not link. It
// stands outside ulvicore because C++ accepts an explicit instantiation only in a namespace that
// encloses the template.
template struct ulvi::wire::Envelope<std::optional<ulvicore::AdminOrganizationDto>>;
