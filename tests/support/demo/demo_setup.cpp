/*
 * Adds two read-only routes to the control server that show, as JSON, the onboarding records and
 * Wi-Fi delivery requests held in memory. The handlers keep references, so the state and network
 * must outlive the server's routes.
 */
#include "tests/support/demo/demo_setup.h"

#include <string>

#include "base/json/json.h"
#include "tests/support/demo/demo_network.h"
#include "tests/support/demo/demo_state.h"
#include "tests/support/net/fake_server.h"

namespace tevra::demo {
namespace {

using base::json::Json;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

// The "organization" parameter; the demonstration's labels need no decoding.
std::string setupOrganization(const std::string& query) {
  const std::string key = "organization=";
  const auto at = query.find(key);
  // The name must open the query or follow '&', so a longer name ending in "organization" does not
  // count.
  if (at == std::string::npos || (at > 0 && query[at - 1] != '&')) return {};
  const auto end = query.find('&', at);
  // "organization=horizon&x=1" gives "horizon": 13 characters are skipped and the next 7 kept.
  return query.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

}  // namespace

void routeSetupControl(tevra::test::FakeServer& control, const DemoState& state, DemoNetwork& network) {
  control.route("GET", "/onboarding-projects", [&state](const RecordedRequest& req) {
    const auto it = state.onboardingProjects.find(setupOrganization(req.query));
    return Reply::json(it == state.onboardingProjects.end() ? "null" : it->second);
  });
  control.route("GET", "/customization-requests", [&state, &network](const RecordedRequest& req) {
    // Seeding comes first, so the list is filled even if this is the first request.
    network.ensureSeeded(state);
    const std::string org = setupOrganization(req.query);
    Json out = Json::array();
    // Without an organization, the requests of all are listed.
    for (const auto& c : network.customizations) {
      if (!org.empty() && c.organizationLabel != org) continue;
      for (const auto& r : c.requests)
        out.push_back({{"customization", c.oid}, {"name", c.name}, {"label", r.label}, {"roomIds", r.roomIds}});
    }
    return Reply::json(out.dump());
  });
}

}  // namespace tevra::demo
