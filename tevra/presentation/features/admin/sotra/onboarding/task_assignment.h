#pragma once

// The rules the project start and edit dialogs share with their task matrix: the nine set-up task codes, the
// presets, what a tick or a preset makes of the assignment map, how a matrix change is split back into the
// user and the pending assignments, the default tasks of a new column, and the people a dialog offers. Pure
// functions over plain values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project.h"

namespace ulvi {
class ObservableUlviUser;
}

namespace tevra::admin::sotra {

// Row order of the matrix and of the checklist.
inline constexpr std::array<const char*, 9> kTaskCodes{
    "users",         "care_units", "connectivity_strategy", "wifi_configurations", "configured", "labelled",
    "moved_to_unit", "oriented",   "notification_channels"};

enum class TaskPreset { all, none, itManager, technician };
inline constexpr std::array<TaskPreset, 4> kTaskPresets{TaskPreset::all, TaskPreset::none, TaskPreset::itManager,
                                                        TaskPreset::technician};
// "sotra.setup.matrix.preset.all" and so on.
const char* presetKey(TaskPreset preset);
std::set<std::string> presetCodes(TaskPreset preset);

struct TaskAssignmentColumn {
  std::string key;  // a user id, or a lower-cased e-mail address
  std::string label;
  std::optional<std::string> roleLabel;
  bool isPending = false;
  friend bool operator==(const TaskAssignmentColumn&, const TaskAssignmentColumn&) = default;
};

// All nine codes for the first column (no entry yet), none for a later one.
std::set<std::string> defaultTaskCodesForNewColumn(std::size_t existingColumns);

// A copy of `map` with `code` added to or removed from the column's set (created empty when missing; a cleared
// set stays, empty).
TaskAssignments toggleTask(const TaskAssignments& map, const std::string& key, const std::string& code, bool ticked);
// A copy of `map` with the column's set replaced by the preset's codes.
TaskAssignments applyPreset(const TaskAssignments& map, const std::string& key, TaskPreset preset);
// Both maps in one, for the matrix.
TaskAssignments mergeAssignments(const TaskAssignments& users, const TaskAssignments& pending);
// A matrix change split back: entries of a user in `userIds` to the first map, all others to the second.
std::pair<TaskAssignments, TaskAssignments> splitAssignments(const TaskAssignments& merged,
                                                             const std::vector<std::string>& userIds);

// "^[^\s@]+@[^\s@]+\.[^\s@]+$", on a trimmed text.
bool isValidEmail(std::string_view address);
std::string trimmed(std::string_view text);
std::string lowerCased(std::string text);
// 4 "admin", 11 "medAdmin", n "role n".
std::string roleLabel(std::int64_t role);

// What the dialogs read of a user.
struct OnboardingPerson {
  std::string id;  // empty: no chip
  std::string email, username, firstName, lastName, organizationLabel;
  std::int64_t role = 0;
  // Label and role of each extra organization; none when the record could not be read.
  std::optional<std::vector<std::pair<std::string, std::int64_t>>> extraOrganizations =
      std::vector<std::pair<std::string, std::int64_t>>{};
};
OnboardingPerson personOf(const ulvi::ObservableUlviUser& user);

// First and last name, else the e-mail address, the user name, the id, "?".
std::string userLabel(const OnboardingPerson& person);
// An administrator (4) or medical administrator (11) of the organization, directly or through an extra one.
bool administers(const OnboardingPerson& person, const std::string& organizationLabel);
// A member of the organization in any role, directly or through an extra one.
bool belongsTo(const OnboardingPerson& person, const std::string& organizationLabel);

// The matrix columns: the selected users (label: their e-mail, user name or user label, and their role; an id no
// person has: the id itself), then the pending addresses with `pendingRoleLabel`.
std::vector<TaskAssignmentColumn> matrixColumns(const std::vector<std::string>& selectedIds,
                                                const std::vector<OnboardingPerson>& people,
                                                const std::vector<std::string>& pendingKeys,
                                                const std::string& pendingRoleLabel);

}  // namespace tevra::admin::sotra
