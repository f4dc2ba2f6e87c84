#pragma once

// What the Sotra setup scenarios read back on the demonstration server's control endpoint: the onboarding
// project an organization holds (GET /onboarding-projects?organization=, the stored record or null) and the
// delivery requests of its configurations (GET /customization-requests?organization=: customization oid and
// name, label and room ids of each request, oldest first).

namespace tevra::test {
class FakeServer;
}

namespace tevra::demo {

class DemoState;
class DemoNetwork;

void routeSetupControl(tevra::test::FakeServer& control, const DemoState& state, DemoNetwork& network);

}  // namespace tevra::demo
