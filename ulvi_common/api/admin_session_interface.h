#pragma once

// What the authentication interceptor reads of the user store to tell whether a maker administrator works in
// another organization than their own. The user store implements it and is registered in the service locator
// under this type; the current organization comes from CurrentOrganizationInterface (the fleet store).

#include <optional>
#include <string>

namespace ulvi::api {

class AdminSessionInterface {
 public:
  virtual ~AdminSessionInterface() = default;
  // A logged-in server user has the maker-administrator role.
  virtual bool isKarvoAdmin() const = 0;
  // The logged-in user's organization label, or none.
  virtual std::optional<std::string> userOrgLabel() const = 0;
};

}  // namespace ulvi::api
