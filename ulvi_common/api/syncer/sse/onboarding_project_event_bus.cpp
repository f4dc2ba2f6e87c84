#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"

#include "base/json/json.h"

namespace ulvi::sse {

OnboardingProjectEvent OnboardingProjectEvent::fromJson(const base::json::Json& data) {
  OnboardingProjectEvent event;
  if (!data.is_object()) return event;
  auto it = data.find("organizationLabel");
  if (it == data.end() || it->is_null()) return event;
  event.organizationLabel = it->is_string() ? it->get<std::string>() : it->dump();
  return event;
}

void OnboardingProjectEventBus::emit(OnboardingProjectEvent event) {
  if (events_.isClosed()) return;
  events_.add(std::move(event));
}

}  // namespace ulvi::sse
