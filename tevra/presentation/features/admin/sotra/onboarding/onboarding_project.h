#pragma once

// An organization's onboarding project as the application holds it: the phase of the installation, the
// chosen connectivity strategy, the tech leads (with accounts, and invited by e-mail) and who does which
// set-up task. A plain value, distinct from the wire record the organization data carries
// (ulvicore::OnboardingProjectDto): the server answers in PascalCase or camelCase, and this reader takes both
// and never fails; the writer sends the six editable keys only (the label travels in the path).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvicore {
struct OnboardingProjectDto;
}

namespace tevra::admin::sotra {

enum class OnboardingPhase { setup, commissioning, live, archived };
enum class ConnectivityStrategy { wifi, ethernet, advanced };

// "Setup", "Commissioning", "Live", "Archived" / "Wifi", "Ethernet", "Advanced".
const char* wireName(OnboardingPhase phase);
const char* wireName(ConnectivityStrategy strategy);
// "OnboardingPhase.setup" and so on.
std::string toString(OnboardingPhase phase);

// Key → set of task codes: a user id, or a lower-cased e-mail address for a person without an account.
using TaskAssignments = std::map<std::string, std::set<std::string>>;

struct OnboardingPhaseHistoryEntry {
  std::string id;
  OnboardingPhase toPhase = OnboardingPhase::setup;
  ulvi::wire::DateTime changedAt{};
  std::optional<std::string> changedByUsername;

  // `nowMicros` (UTC microseconds) stands in for a missing or unreadable "ChangedAt".
  static OnboardingPhaseHistoryEntry fromJson(const base::json::Json& json, std::int64_t nowMicros);
  friend bool operator==(const OnboardingPhaseHistoryEntry&, const OnboardingPhaseHistoryEntry&) = default;
};

struct OnboardingProject {
  std::string organizationLabel;
  OnboardingPhase phase = OnboardingPhase::setup;
  std::optional<ConnectivityStrategy> connectivityStrategy;
  std::vector<std::string> techLeadUserIds;
  std::vector<std::string> pendingTechLeadEmails;
  TaskAssignments taskAssignments;
  TaskAssignments pendingTaskAssignments;
  // Instants (UTC); shown on the local clock.
  std::optional<ulvi::wire::DateTime> startedAt;
  std::optional<ulvi::wire::DateTime> completedAt;
  std::optional<ulvi::wire::DateTime> updatedAt;
  std::vector<OnboardingPhaseHistoryEntry> history;

  // Never fails: what is missing or ill-typed falls back (setup, no strategy, empty). A JSON value that is
  // not an object gives the default project. `nowMicros` as for the history entries; default: the clock's.
  static OnboardingProject fromJson(const base::json::Json& json, std::optional<std::int64_t> nowMicros = {});
  // The default project of a label: phase setup and nothing else.
  static OnboardingProject defaultFor(std::string organizationLabel);

  // "phase", "connectivityStrategy" (null without one), "techLeadUserIds", "pendingTechLeadEmails",
  // "taskAssignments", "pendingTaskAssignments", in this order.
  base::json::Json toPutBody() const;

  // The same project as the wire record the organization data carries, so screens that read the
  // organization see it.
  ulvicore::OnboardingProjectDto toDto() const;

  struct Changes {
    std::optional<OnboardingPhase> phase;
    std::optional<ConnectivityStrategy> connectivityStrategy;
    bool clearConnectivity = false;
    std::optional<std::vector<std::string>> techLeadUserIds;
    std::optional<std::vector<std::string>> pendingTechLeadEmails;
    std::optional<TaskAssignments> taskAssignments;
    std::optional<TaskAssignments> pendingTaskAssignments;
    std::optional<ulvi::wire::DateTime> completedAt;
    bool clearCompletedAt = false;
  };
  // The label, the start and update times and the history are always carried over.
  OnboardingProject copyWith(const Changes& changes) const;

  // The first history entry, in history order, that entered the current phase.
  std::optional<OnboardingPhaseHistoryEntry> lastTransitionToCurrentPhase() const;

  friend bool operator==(const OnboardingProject&, const OnboardingProject&) = default;
};

}  // namespace tevra::admin::sotra
