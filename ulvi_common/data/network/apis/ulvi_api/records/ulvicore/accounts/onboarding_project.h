#pragma once

// An organization's onboarding project and an Odoo ERP partner, both with capitalised keys. The two lead
// lists of the project may be unset: the fleet store builds a project from a label and a phase only, which
// is then written without them, while a project that was read always holds them.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// Distinct from the onboarding domain's own phase enum.
enum class OnboardingPhase { swaggerGeneratedUnknown, setup, commissioning, live, archived };
ULVI_WIRE_ENUM(OnboardingPhase, onboardingPhase)

enum class OnboardingConnectivityStrategy { swaggerGeneratedUnknown, wifi, ethernet, advanced };
ULVI_WIRE_ENUM(OnboardingConnectivityStrategy, onboardingConnectivityStrategy)

struct OnboardingProjectDto {
  std::optional<std::string> organizationLabel{};
  std::optional<OnboardingPhase> phase{};
  std::optional<OnboardingConnectivityStrategy> connectivityStrategy{};
  std::optional<std::vector<std::string>> techLeadUserIds{};
  std::optional<std::vector<std::string>> pendingTechLeadEmails{};
  std::optional<JsonObject> taskAssignments{};
  std::optional<JsonObject> pendingTaskAssignments{};
  std::optional<DateTime> startedAt{};
  std::optional<DateTime> completedAt{};
  std::optional<DateTime> updatedAt{};
  std::optional<DateTime> lastTransitionAt{};
  ULVI_WIRE_RECORD(OnboardingProjectDto)
};

// Element of the bare arrays of GET /admin/odoo/partners and /admin/odoo/partners/search (no envelope).
struct OdooPartnerSummary {
  std::optional<std::int64_t> id{};
  std::optional<std::string> name{};
  std::optional<std::string> email{};
  std::optional<std::string> phone{};
  std::optional<std::string> city{};
  std::optional<bool> isCompany{};
  std::optional<std::int64_t> parentId{};
  std::optional<std::string> parentName{};
  std::optional<bool> active{};
  std::optional<std::string> vat{};
  std::optional<DateTime> createDate{};
  std::optional<DateTime> writeDate{};
  std::optional<std::string> odooUrl{};
  ULVI_WIRE_RECORD(OdooPartnerSummary)
};

}  // namespace ulvicore
