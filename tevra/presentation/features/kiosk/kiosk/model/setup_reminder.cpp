/*
 * Chooses the reminder from the user's role and the project's phase, as translation keys with an
 * optional count that setupReminderText fills in afterwards.
 */
#include "tevra/presentation/features/kiosk/kiosk/model/setup_reminder.h"

#include "base/json/json.h"

namespace tevra::kiosk {

std::int64_t assignedTaskCount(const ulvicore::OnboardingProjectDto& project, const std::string& userOid) {
  if (!project.taskAssignments || userOid.empty()) return 0;
  const auto& all = project.taskAssignments->get();
  const auto it = all.find(userOid);
  // An entry that is neither an array nor an object counts as no tasks.
  if (it == all.end() || !(it->is_array() || it->is_object())) return 0;
  return static_cast<std::int64_t>(it->size());
}

std::optional<SetupReminder> setupReminder(const SetupReminderInputs& in) {
  if (!in.isAdmin && !in.isKarvoAdmin) return std::nullopt;
  if (!in.project) {
    // A missing project is reported to the isKarvoAdmin role only; a plain administrator sees no
    // reminder until a project exists.
    if (!in.isKarvoAdmin) return std::nullopt;
    return SetupReminder{"sotra.setup.banner.not_started.title", "sotra.setup.banner.not_started.subtitle",
                         "sotra.setup.action.init_project", std::nullopt};
  }
  // Any phase but setup ends the reminder, for both roles.
  if (in.project->phase != ulvicore::OnboardingPhase::setup) return std::nullopt;
  SetupReminder r{"sotra.setup.banner.in_setup.title", "sotra.setup.banner.in_setup.subtitle",
                  "sotra.setup.banner.action.open", std::nullopt};
  if (in.userOid && !in.userOid->empty()) {
    // With zero tasks the plain subtitle stays, so the text with a count is used from 1 upwards.
    if (const auto n = assignedTaskCount(*in.project, *in.userOid); n > 0) {
      r.textKey = "sotra.setup.banner.in_setup.subtitle_with_count";
      r.taskCount = n;
    }
  }
  return r;
}

std::string setupReminderText(const SetupReminder& r, const std::function<std::string(const std::string&)>& tr) {
  std::string text = tr(r.textKey);
  // Without a count the text is returned as translated, even if it contains the token.
  if (!r.taskCount) return text;
  static const std::string token = "{count}";
  if (const auto pos = text.find(token); pos != std::string::npos) {
    text.replace(pos, token.size(), std::to_string(*r.taskCount));
  }
  return text;
}

}  // namespace tevra::kiosk
