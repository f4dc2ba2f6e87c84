#pragma once

// What the observable records read of the fleet store. The live fleet store implements it and is
// registered in the service locator under this type.

#include <memory>
#include <optional>
#include <string>

#include "base/rx/observable_list.h"

namespace ulvi {

class ObservableOrganization;

class FleetStoreInterface {
 public:
  virtual ~FleetStoreInterface() = default;

  // Every known organization.
  virtual const base::rx::ObservableList<std::shared_ptr<ObservableOrganization>>& organizationList() const = 0;
  // The core-server preview mode (a reactive flag; callers here read it untracked).
  virtual bool ulvicorePreviewModeEnabled() const = 0;
  // The source of the organization summary kept for `label` ("openapi", "ulvicore", "ulvicore-pending",
  // "unknown"), or none when no summary is known. Not reactive.
  virtual std::optional<std::string> getOrganizationSource(const std::string& label) const = 0;
};

}  // namespace ulvi
