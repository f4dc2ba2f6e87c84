#pragma once

// The onboarding projects the demonstration server holds (DemoState::onboardingProjects): "horizon" in set-up
// with its administrator as lead holding tasks and one invited installer, "tilleuls" live for 60 days; none for
// the others. Made apart from the fixture's seed, so its rooms, users and alerts stay as they are.

#include <cstdint>
#include <string>

namespace tevra::demo {

class DemoState;

void seedOnboardingProjects(DemoState& state, std::int64_t nowMicros);

// What a PUT of `body` (the client's six keys) makes of the organization's stored project (`previous`, empty
// when there is none): the keys taken over in PascalCase, the start time kept (now for a new project), the update
// time now, and a history entry when the phase changes. Throws std::invalid_argument when `body` is not a JSON
// object.
std::string storedOnboardingProject(const std::string& organizationLabel, const std::string& previous,
                                    const std::string& body, const std::string& changedBy, std::int64_t nowMicros);

}  // namespace tevra::demo
