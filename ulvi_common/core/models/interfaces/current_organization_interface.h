#pragma once

// The fleet store's current organization, as the user record reads it to tell which server generation
// serves the session. The live fleet store implements it and is registered in the service locator.

#include <memory>

namespace ulvi {

class ObservableOrganization;

class CurrentOrganizationInterface {
 public:
  virtual ~CurrentOrganizationInterface() = default;
  // Tracked: readers follow a switch of organization. Null when none is chosen.
  virtual std::shared_ptr<ObservableOrganization> currentOrganization() const = 0;
};

}  // namespace ulvi
