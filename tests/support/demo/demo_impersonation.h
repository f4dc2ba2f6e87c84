#pragma once

// What the maker's administrators' organization selector reads of the demonstration: the broker's report of
// every organization (figures, phase, source, ERP partner type, whether Odoo ticketing is on), the broker's
// people of one organization, the open API's organizations with their alert counts, and the deleted account
// the open API still lists to a maker administrator. The sessions an impersonation opens are the server's.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/json/json.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

// GET /admin/report/organizations (broker): a JSON list, one object per organization, in fixture order.
base::json::Json adminOrganizationsReport(const DemoState& state);
// GET /admin/entities/users?organizationLabel= (broker): the organization's people (no notification users),
// sorted by user name, the first `take`, in the server's envelope.
base::json::Json adminEntitiesUsers(const DemoState& state, const std::string& organizationLabel, std::size_t take);
// GET /report/organizations-with-stats (open API): every organization with its alert counts since `since`.
base::json::Json organizationsWithStats(const DemoState& state, std::int64_t since);
// The deleted account the open API keeps among an organization's users (shown to maker administrators only).
base::json::Json deletedOpenapiUser(const std::string& organizationLabel);

}  // namespace tevra::demo
