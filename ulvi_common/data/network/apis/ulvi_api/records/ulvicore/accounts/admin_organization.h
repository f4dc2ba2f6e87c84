#pragma once

// The administration view of one organization (GET and PUT /admin/entities/enriched/organizations/{id})
// and the body that changes its Odoo ticketing settings. The ticketing block edits the written form of
// AdminOrganizationDto, so a key is there only when the server sent a value, and the three lists always.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct AdminOrganizationDto {
  std::optional<std::string> id{};
  std::optional<std::string> label{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> updatedAt{};
  std::optional<bool> isActive{};
  std::optional<std::string> erpPartnerName{};
  std::optional<std::int64_t> erpPartnerIdentifier{};
  std::optional<std::string> erpPartnerType{};
  std::optional<std::string> erpPartnerGroup{};
  std::optional<std::int64_t> erpPartnerGroupId{};
  std::vector<std::string> erpContractStages{};
  std::vector<std::int64_t> erpContractIds{};
  std::optional<std::string> csmMail{};
  std::optional<bool> firstAlertReceived{};
  std::optional<DateTime> firstAlertReceivedNotifiedDate{};
  std::optional<bool> readyToMigrate{};
  std::vector<std::int64_t> odooTicketingPartnerIds{};
  std::optional<std::int64_t> odooTicketingTeamId{};
  std::optional<std::int64_t> odooTicketingInProgressStageId{};
  std::optional<std::int64_t> odooTicketingSolvedStageId{};
  std::optional<std::int64_t> odooTicketingUpdateTemplateId{};
  std::optional<std::int64_t> odooTicketingDelayCreateMinutes{};
  std::optional<std::int64_t> odooTicketingDelayUpdateMinutes{};
  std::optional<std::int64_t> odooTicketingOfflineThresholdMinutes{};
  ULVI_WIRE_RECORD(AdminOrganizationDto)
};

// Body of the PUT: `label` always (empty when unknown), each setting only when set; an empty partner list
// that is set is written as []. The server's other update members are never sent, so not declared.
struct AdminOrganizationUpdateDto {
  std::string label{};
  std::optional<std::vector<std::int64_t>> odooTicketingPartnerIds{};
  std::optional<std::int64_t> odooTicketingTeamId{};
  std::optional<std::int64_t> odooTicketingInProgressStageId{};
  std::optional<std::int64_t> odooTicketingSolvedStageId{};
  std::optional<std::int64_t> odooTicketingUpdateTemplateId{};
  std::optional<std::int64_t> odooTicketingDelayCreateMinutes{};
  std::optional<std::int64_t> odooTicketingDelayUpdateMinutes{};
  std::optional<std::int64_t> odooTicketingOfflineThresholdMinutes{};
  ULVI_WIRE_RECORD(AdminOrganizationUpdateDto)
};

using ULVIResponseAdminOrganizationDto = Envelope<std::optional<AdminOrganizationDto>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in admin_organization.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::AdminOrganizationDto>>;
