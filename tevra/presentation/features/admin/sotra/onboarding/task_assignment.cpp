/*
 * Holds the logic behind a task matrix: maps from a column key to a set of task codes are copied
 * and changed, merged for display and split again by user id. User records of several shapes are
 * first reduced to plain OnboardingPerson values by personOf; the membership tests, the display
 * names and the matrix columns then work on those values alone. The functions keep no state
 * between calls, and the map functions leave their input unchanged.
 */
#include "tevra/presentation/features/admin/sotra/onboarding/task_assignment.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "base/json/json.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"

namespace tevra::admin::sotra {
namespace {

// Serves both typed user records, whose entries have the same two optional fields. A missing role
// becomes 0, which is not an administrator role.
template <class Extra>
std::vector<std::pair<std::string, std::int64_t>> extraOf(const std::vector<Extra>& list) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& e : list) out.emplace_back(e.organizationLabel.value_or(""), e.role.value_or(0));
  return out;
}

// A JSON user's extra organizations, none when they are not a list of objects.
std::optional<std::vector<std::pair<std::string, std::int64_t>>> extraOfJson(const base::json::Json& user) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  if (!user.is_object()) return out;
  auto it = user.find("extraOrganization");
  if (it == user.end() || it->is_null()) return out;
  if (!it->is_array()) return std::nullopt;
  for (const auto& e : *it) {
    // One entry that is not an object makes the whole list unreadable, so a partly read list is
    // not passed on as complete.
    if (!e.is_object()) return std::nullopt;
    auto label = e.find("organizationLabel");
    auto role = e.find("role");
    // A field of the wrong type is replaced, not treated as a failure: a role sent as the text "4"
    // becomes 0 and gives no administrator rights.
    out.emplace_back(label != e.end() && label->is_string() ? label->get<std::string>() : "",
                     role != e.end() && role->is_number_integer() ? role->get<std::int64_t>() : 0);
  }
  return out;
}

bool isAdminRole(std::int64_t role) { return role == 4 || role == 11; }

}  // namespace

const char* presetKey(TaskPreset preset) {
  switch (preset) {
    case TaskPreset::none:
      return "sotra.setup.matrix.preset.none";
    case TaskPreset::itManager:
      return "sotra.setup.matrix.preset.it_manager";
    case TaskPreset::technician:
      return "sotra.setup.matrix.preset.technician";
    case TaskPreset::all:
      break;
  }
  // `all` leaves the switch to end here, which also gives a value outside the enumeration a valid
  // key. presetCodes ends the same way.
  return "sotra.setup.matrix.preset.all";
}

std::set<std::string> presetCodes(TaskPreset preset) {
  switch (preset) {
    case TaskPreset::none:
      return {};
    case TaskPreset::itManager:
      return {"connectivity_strategy", "wifi_configurations", "configured"};
    case TaskPreset::technician:
      return {"labelled", "moved_to_unit", "oriented"};
    case TaskPreset::all:
      break;
  }
  return {kTaskCodes.begin(), kTaskCodes.end()};
}

// The count is the one before the new column is added, so 0 means that this is the first.
std::set<std::string> defaultTaskCodesForNewColumn(std::size_t existingColumns) {
  return existingColumns == 0 ? presetCodes(TaskPreset::all) : std::set<std::string>{};
}

TaskAssignments toggleTask(const TaskAssignments& map, const std::string& key, const std::string& code, bool ticked) {
  TaskAssignments out = map;
  auto& set = out[key];
  if (ticked)
    set.insert(code);
  else
    set.erase(code);
  return out;
}

TaskAssignments applyPreset(const TaskAssignments& map, const std::string& key, TaskPreset preset) {
  TaskAssignments out = map;
  out[key] = presetCodes(preset);
  return out;
}

TaskAssignments mergeAssignments(const TaskAssignments& users, const TaskAssignments& pending) {
  TaskAssignments out = pending;
  // On a key present in both maps the user's set replaces the pending one; the two are not united.
  // Pending {"oriented"} and user {"users"} under one key give {"users"}.
  for (const auto& [key, codes] : users) out[key] = codes;
  return out;
}

std::pair<TaskAssignments, TaskAssignments> splitAssignments(const TaskAssignments& merged,
                                                             const std::vector<std::string>& userIds) {
  std::pair<TaskAssignments, TaskAssignments> out;
  for (const auto& [key, codes] : merged) {
    const bool user = std::find(userIds.begin(), userIds.end(), key) != userIds.end();
    (user ? out.first : out.second)[key] = codes;
  }
  return out;
}

bool isValidEmail(std::string_view address) {
  static const std::regex kEmail(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return std::regex_match(address.begin(), address.end(), kEmail);
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  // Text that is empty or all white space must leave here, since substr throws when it starts at
  // npos.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

std::string lowerCased(std::string text) {
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
  // which is undefined. The change is made byte by byte.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string roleLabel(std::int64_t role) {
  if (role == 4) return "admin";
  if (role == 11) return "medAdmin";
  return "role " + std::to_string(role);
}

OnboardingPerson personOf(const ulvi::ObservableUlviUser& user) {
  OnboardingPerson p;
  p.id = user.computedId().value_or("");
  p.email = user.email().value_or("");
  p.username = user.username().value_or("");
  p.firstName = user.firstName().value_or("");
  p.lastName = user.lastName().value_or("");
  p.organizationLabel = user.organizationLabel().value_or("");
  p.role = user.role();
  // Two outcomes are kept apart: no record at all gives an empty list, while a malformed JSON list
  // or an exception gives no list. The fields read above are kept in either case.
  try {
    const auto best = user.getBest().user;
    if (!best) {
      p.extraOrganizations.emplace();
    } else if (const auto* c = std::get_if<ulvicore::User>(&*best)) {
      p.extraOrganizations = extraOf(c->extraOrganization);
    } else if (const auto* o = std::get_if<openapi::User>(&*best)) {
      p.extraOrganizations = extraOf(o->extraOrganization);
    } else if (const auto* j = std::get_if<base::json::Json>(&*best)) {
      p.extraOrganizations = extraOfJson(*j);
    }
  } catch (const std::exception&) {
    p.extraOrganizations.reset();
  }
  return p;
}

std::string userLabel(const OnboardingPerson& person) {
  // Trimming removes the joining blank when one part is missing: "Ana" and "" give "Ana", and two
  // empty parts give "", which moves on to the e-mail address.
  std::string name = trimmed(person.firstName + " " + person.lastName);
  if (!name.empty()) return name;
  if (!person.email.empty()) return person.email;
  if (!person.username.empty()) return person.username;
  if (!person.id.empty()) return person.id;
  return "?";
}

bool administers(const OnboardingPerson& person, const std::string& organizationLabel) {
  // A role counts only in the organization it belongs to. Someone with role 4 in "A" and an extra
  // entry ("B", 2) administers "A" but not "B".
  if (person.organizationLabel == organizationLabel && isAdminRole(person.role)) return true;
  if (!person.extraOrganizations) return false;
  return std::any_of(person.extraOrganizations->begin(), person.extraOrganizations->end(),
                     [&](const auto& e) { return e.first == organizationLabel && isAdminRole(e.second); });
}

bool belongsTo(const OnboardingPerson& person, const std::string& organizationLabel) {
  if (person.organizationLabel == organizationLabel) return true;
  // An unreadable list counts as no extra membership, so only the person's own organization can
  // match then.
  if (!person.extraOrganizations) return false;
  return std::any_of(person.extraOrganizations->begin(), person.extraOrganizations->end(),
                     [&](const auto& e) { return e.first == organizationLabel; });
}

std::vector<TaskAssignmentColumn> matrixColumns(const std::vector<std::string>& selectedIds,
                                                const std::vector<OnboardingPerson>& people,
                                                const std::vector<std::string>& pendingKeys,
                                                const std::string& pendingRoleLabel) {
  std::vector<TaskAssignmentColumn> out;
  // Columns follow the order of selection, not that of `people`, and an id selected twice gives
  // two columns.
  for (const auto& id : selectedIds) {
    auto it = std::find_if(people.begin(), people.end(), [&](const OnboardingPerson& p) { return p.id == id; });
    if (it == people.end()) {
      // An id without a person still gets a column, so tasks assigned to it stay visible in the
      // matrix.
      out.push_back({id, id, std::nullopt, false});
      continue;
    }
    // The e-mail address comes before the name here, the reverse of userLabel. That function is
    // reached only when address and user name are both empty, so it yields the full name or the
    // id.
    const std::string label = !it->email.empty() ? it->email : !it->username.empty() ? it->username : userLabel(*it);
    out.push_back({id, label, roleLabel(it->role), false});
  }
  for (const auto& key : pendingKeys) out.push_back({key, key, pendingRoleLabel, true});
  return out;
}

}  // namespace tevra::admin::sotra
