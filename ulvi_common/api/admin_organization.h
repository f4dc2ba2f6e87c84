#pragma once

// The "X-Karvo-Admin-Org" rule, shared by the API clients' authentication interceptor and the requests sent
// outside those clients (the support chat): a maker administrator working in another organization than their
// own names it, so the server answers for that organization.

#include <optional>
#include <string>

namespace ulvi::api {

// The current organization's label when AdminSessionInterface and CurrentOrganizationInterface are both
// registered in the service locator, a logged-in user has the maker-administrator role, and the label is
// non-empty and not the administrator's own organization; else none.
std::optional<std::string> adminOrganizationLabel();

}  // namespace ulvi::api
