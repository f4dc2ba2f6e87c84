#pragma once

// OnboardingProjectEventBus: carries "onboarding:project_updated" messages of the core-server event stream to
// the onboarding project store. A broadcast with no history; listeners hear events on a later loop turn.

#include <string>

#include "base/async/broadcast.h"
#include "base/json/json_fwd.h"

namespace ulvi::sse {

struct OnboardingProjectEvent {
  static constexpr const char* kType = "onboarding:project_updated";

  // "" when the message gave none.
  std::string organizationLabel;

  // From the message's "data" map: its "organizationLabel" as text.
  static OnboardingProjectEvent fromJson(const base::json::Json& data);
};

class OnboardingProjectEventBus {
 public:
  explicit OnboardingProjectEventBus(base::async::Scheduler& scheduler = base::async::Scheduler::current())
      : events_(scheduler) {}
  OnboardingProjectEventBus(const OnboardingProjectEventBus&) = delete;
  OnboardingProjectEventBus& operator=(const OnboardingProjectEventBus&) = delete;

  base::async::Broadcast<OnboardingProjectEvent>& stream() { return events_; }
  // Adds the event unless the bus is closed.
  void emit(OnboardingProjectEvent event);

 private:
  base::async::Broadcast<OnboardingProjectEvent> events_;
};

}  // namespace ulvi::sse
